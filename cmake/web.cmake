# The browser edition (emscripten): the libraries come from the cache that
# web/build-deps.sh builds from Debian's sources (TIDELET_WEB_PREFIX); there is
# no libcurl (the browser fetches), no FFmpeg, no test or benchmark tools.
# Assets are packed by scripts/web into a data file that appears at /assets.
set(TIDELET_WEB_PREFIX "" CACHE PATH "the web edition's library prefix")
if(NOT TIDELET_WEB_PREFIX)
  message(FATAL_ERROR "TIDELET_WEB_PREFIX is not set: build the web edition with scripts/web")
endif()
list(PREPEND CMAKE_FIND_ROOT_PATH "${TIDELET_WEB_PREFIX}")
list(PREPEND CMAKE_PREFIX_PATH "${TIDELET_WEB_PREFIX}")
set(ENV{PKG_CONFIG_LIBDIR} "${TIDELET_WEB_PREFIX}/lib/pkgconfig")

# libc++ 14 needs C++ exceptions switched on to catch (the JSON readers catch
# parse errors); coroutine symmetric transfer needs WebAssembly tail calls.
add_compile_options(-fexceptions -mtail-call)
add_link_options(-fexceptions -mtail-call)

find_package(PNG REQUIRED)
# SDL2_image reads JPEG through its stb backend, yet its package file asks for
# libjpeg whenever JPEG is on; an empty target answers that question.
if(NOT TARGET JPEG::JPEG)
  add_library(JPEG::JPEG INTERFACE IMPORTED)
endif()
find_package(SDL2 REQUIRED CONFIG)
find_package(SDL2_mixer REQUIRED CONFIG)
find_package(SDL2_ttf REQUIRED CONFIG)
find_package(SDL2_image REQUIRED CONFIG)
find_package(box2d REQUIRED CONFIG)
find_package(PkgConfig REQUIRED)
# Static builds export "<name>-static" targets; the engine links the plain names.
foreach(pair "SDL2::SDL2;SDL2::SDL2-static" "SDL2_mixer::SDL2_mixer;SDL2_mixer::SDL2_mixer-static"
             "SDL2_ttf::SDL2_ttf;SDL2_ttf::SDL2_ttf-static" "SDL2_image::SDL2_image;SDL2_image::SDL2_image-static")
  list(GET pair 0 plain)
  list(GET pair 1 static)
  if(NOT TARGET ${plain} AND TARGET ${static})
    add_library(${plain} INTERFACE IMPORTED)
    set_target_properties(${plain} PROPERTIES INTERFACE_LINK_LIBRARIES ${static})
  endif()
endforeach()
# nlohmann-json is headers only: the copy web/build-deps.sh takes of Debian's.
add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
set_target_properties(nlohmann_json::nlohmann_json PROPERTIES
  INTERFACE_INCLUDE_DIRECTORIES "${TIDELET_WEB_PREFIX}/json/include")

# Where the packed assets appear in the page's file system.
set(TIDELET_SOURCE_ASSETS "/assets/source")
set(TIDELET_BUILD_ASSETS "/assets/build")

# The pictures, sounds and voices are made by the desktop build (art/); the
# activities name them here too, and this edition packs what that build made.
function(tidelet_image)
endfunction()
function(tidelet_sound)
endfunction()
function(tidelet_voice_lines)
endfunction()
function(tidelet_round_button)
endfunction()

# The program's link: a .js loader and a .wasm; the page (web/page) is ours.
set(TIDELET_WEB_LINK_OPTIONS
  -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=134217728 -sTOTAL_STACK=1048576
  -sFORCE_FILESYSTEM=1 -lidbfs.js -sFETCH=1 -sFETCH_SUPPORT_INDEXEDDB=0
  -sENVIRONMENT=web -sEXIT_RUNTIME=0 -sMIN_WEBGL_VERSION=1 -sMAX_WEBGL_VERSION=2
  "-sEXPORTED_RUNTIME_METHODS=['FS','IDBFS','ENV','addRunDependency','removeRunDependency']"
  # SDL2 built outside emscripten's port needs these, or the audio device
  # cannot open (and never resumes on the first touch). In a file: make
  # would mangle the "$" of the names.
  "-sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${CMAKE_BINARY_DIR}/web-library-funcs.json")
file(WRITE "${CMAKE_BINARY_DIR}/web-library-funcs.json" "[\"$autoResumeAudioContext\", \"$dynCall\"]\n")
# vorbisfile's package file names no Ogg for a static link.
set(TIDELET_WEB_LINK_LIBRARIES "${TIDELET_WEB_PREFIX}/lib/libvorbis.a" "${TIDELET_WEB_PREFIX}/lib/libogg.a")
