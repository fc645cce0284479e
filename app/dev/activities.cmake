# tidelet_activity(): how an activity folder under app/dev joins the build.
#
# An activity lives in one folder, app/dev/<content id>/, whose CMakeLists.txt
# calls tidelet_activity() once and names its pictures and sounds:
#
#   tidelet_activity(bread TYPE bread REGISTER RegisterBreadComponents
#                    VOICES ...           # voice lines from art/voices/lines.json
#                    DETERMINISM ...)     # scripts that must replay bit for bit
#   tidelet_image(art/bread_bg.svg "gamescenes/games/bread/images/bg")
#   tidelet_sound(sounds/catch.recipe "gamescenes/games/bread/sounds/catch")
#
# and the folder holds, by convention:
#   *.cpp, *.h   the activity's code, built into the app; REGISTER names its
#                function that registers its component types
#   assets/      hand-made resources, found at gamescenes/games/<id>/...
#   scenes/      scene files (previews), found at scenes/...
#   art/         drawings (*.svg) and README.md, the table of its pictures
#   sounds/      sound recipes
#   tests/       *_test.cpp (a GoogleTest program, app_dev_<id>_tests) and
#                *.script (each an end-to-end run of the app)
#
# Nothing outside the folder names the activity: the app's table of activities
# (component registration, analytics type word, asset folders) is generated
# from these calls, and the e2e, art and sound checks read the same records.

set_property(GLOBAL PROPERTY TIDELET_ACTIVITIES "")

function(tidelet_activity name)
  cmake_parse_arguments(A "" "TYPE;REGISTER" "VOICES;DETERMINISM" ${ARGN})
  if(NOT A_TYPE OR NOT A_REGISTER)
    message(FATAL_ERROR "tidelet_activity(${name}): TYPE (the analytics word) and REGISTER (the function) are required")
  endif()
  set(dir "${CMAKE_CURRENT_SOURCE_DIR}")

  file(GLOB sources CONFIGURE_DEPENDS "${dir}/*.cpp")
  target_sources(tidelet_app PRIVATE ${sources})

  set(assets "")
  if(IS_DIRECTORY "${dir}/assets")
    set(assets "${dir}/assets")
  endif()
  set(scenes "")
  if(IS_DIRECTORY "${dir}/scenes")
    set(scenes "${dir}/scenes")
  endif()
  set_property(GLOBAL APPEND PROPERTY TIDELET_ACTIVITIES "${name}")
  set_property(GLOBAL PROPERTY TIDELET_ACTIVITY_${name}_TYPE "${A_TYPE}")
  set_property(GLOBAL PROPERTY TIDELET_ACTIVITY_${name}_REGISTER "${A_REGISTER}")
  set_property(GLOBAL PROPERTY TIDELET_ACTIVITY_${name}_ASSETS "${assets}")
  set_property(GLOBAL PROPERTY TIDELET_ACTIVITY_${name}_SCENES "${scenes}")
  set_property(GLOBAL PROPERTY TIDELET_ACTIVITY_${name}_VOICES "${A_VOICES}")
  if(EXISTS "${dir}/art/README.md")
    set_property(GLOBAL APPEND PROPERTY TIDELET_ART_READMES "${dir}/art/README.md")
  endif()

  # Scripted sessions: every tests/*.script is an end-to-end run; those named
  # in DETERMINISM are also run twice and compared (tests/e2e adds both).
  file(GLOB scripts CONFIGURE_DEPENDS "${dir}/tests/*.script")
  set_property(GLOBAL APPEND PROPERTY TIDELET_E2E_SCRIPTS ${scripts})
  foreach(script ${A_DETERMINISM})
    if(NOT EXISTS "${dir}/tests/${script}")
      message(FATAL_ERROR "tidelet_activity(${name}): DETERMINISM names ${script}, which tests/ does not hold")
    endif()
    set_property(GLOBAL APPEND PROPERTY TIDELET_DETERMINISM_SCRIPTS "${dir}/tests/${script}")
  endforeach()

  file(GLOB tests CONFIGURE_DEPENDS RELATIVE "${dir}" "${dir}/tests/*_test.cpp")
  if(tests)
    tidelet_add_test(app_dev_${name}_tests SOURCES ${tests} LIBS test_support tidelet_app)
  endif()

  if(A_VOICES)
    tidelet_voice_lines(${name} ${A_VOICES})
    set(TIDELET_VOICE_FILES ${TIDELET_VOICE_FILES} PARENT_SCOPE)
  endif()
  # The pictures and sounds the folder names after this call get one target
  # when the folder's CMakeLists.txt has been read.
  # (Deferred arguments are read when the call runs: the name is written in.)
  cmake_language(EVAL CODE "cmake_language(DEFER CALL _tidelet_activity_assets [[${name}]])")
endfunction()

function(_tidelet_activity_assets name)
  set(files ${TIDELET_IMAGE_FILES} ${TIDELET_SOUND_FILES} ${TIDELET_VOICE_FILES})
  if(files)
    add_custom_target(tidelet_assets_${name} ALL DEPENDS ${files})
    tidelet_asset_target(tidelet_assets_${name})
  endif()
endfunction()

# The table the app reads its activities from (app/dev/activity_registry.h),
# and the same records as JSON for the checks that do not link the app.
function(tidelet_write_activity_table)
  get_property(names GLOBAL PROPERTY TIDELET_ACTIVITIES)
  list(SORT names)
  set(declarations "")
  set(rows "")
  set(json "")
  foreach(name ${names})
    foreach(key TYPE REGISTER ASSETS SCENES VOICES)
      get_property(${key} GLOBAL PROPERTY TIDELET_ACTIVITY_${name}_${key})
    endforeach()
    string(APPEND declarations "void ${REGISTER}();\n")
    set(assets_root "${ASSETS}")
    set(scenes_root "${SCENES}")
    if(EMSCRIPTEN)
      # The browser edition packs each activity's folders at these paths (web/pack.sh).
      if(assets_root)
        set(assets_root "/assets/activities/${name}/assets")
      endif()
      if(scenes_root)
        set(scenes_root "/assets/activities/${name}/scenes")
      endif()
    endif()
    string(APPEND rows "    {\"${name}\", \"${TYPE}\", &${REGISTER}, \"${assets_root}\", \"${scenes_root}\"},\n")
    set(voices "")
    foreach(v ${VOICES})
      list(APPEND voices "\"${v}\"")
    endforeach()
    list(JOIN voices ", " voices)
    if(json)
      string(APPEND json ",\n")
    endif()
    string(APPEND json "  \"${name}\": {\"type\": \"${TYPE}\", \"assets\": \"${ASSETS}\", \"scenes\": \"${SCENES}\", \"voices\": [${voices}]}")
  endforeach()
  set(TIDELET_ACTIVITY_DECLARATIONS "${declarations}")
  set(TIDELET_ACTIVITY_ROWS "${rows}")
  configure_file("${CMAKE_CURRENT_SOURCE_DIR}/dev/activity_table.cpp.in"
                 "${CMAKE_CURRENT_BINARY_DIR}/activity_table.cpp" @ONLY)
  target_sources(tidelet_app PRIVATE "${CMAKE_CURRENT_BINARY_DIR}/activity_table.cpp")
  file(CONFIGURE OUTPUT "${CMAKE_BINARY_DIR}/activities.json" CONTENT "{\n${json}\n}\n")
endfunction()
