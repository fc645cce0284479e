#!/usr/bin/env bash
# Builds the C libraries of the browser edition from Debian's source packages
# with emscripten, once, into build/web-deps/prefix. A library is rebuilt only
# when its stamp is missing. Emscripten's own "ports" would download sources
# at build time, which this project does not do.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/env.sh"

src="$web_deps/src"
work="$web_deps/work"
mkdir -p "$src" "$work" "$web_prefix"
web_make_em_config

# Debian source package -> our name for it.
declare -A PACKAGES=(
  [zlib]=zlib [libpng1.6]=libpng [freetype]=freetype [libogg]=libogg [libvorbis]=libvorbis
  [libsdl2]=sdl2 [libsdl2-ttf]=sdl2_ttf [libsdl2-image]=sdl2_image [libsdl2-mixer]=sdl2_mixer
  [box2d]=box2d
)

fetch_sources() {
  local need=()
  for pkg in "${!PACKAGES[@]}"; do
    [ -f "$src/${PACKAGES[$pkg]}.dir" ] || need+=("$pkg")
  done
  [ ${#need[@]} -eq 0 ] && return 0
  echo "web: fetching Debian sources: ${need[*]}" >&2
  (cd "$src" && apt-get source -qq "${need[@]}" >/dev/null 2>"$src/apt-source.log") || {
    cat "$src/apt-source.log" >&2; exit 1; }
  for pkg in "${need[@]}"; do
    # The unpacked tree is "<source>-<upstream version>".
    local dir
    dir="$(find "$src" -maxdepth 1 -mindepth 1 -type d -name "${pkg}-[0-9]*" | sort | tail -1)"
    [ -n "$dir" ] || { echo "web: no unpacked tree for $pkg" >&2; exit 1; }
    echo "$dir" > "$src/${PACKAGES[$pkg]}.dir"
  done
}

tree() { cat "$src/$1.dir"; }

cmake_lib() {  # name, extra cmake arguments...
  local name="$1"; shift
  [ -f "$web_prefix/.$name.stamp" ] && return 0
  echo "web: building $name" >&2
  local b="$work/$name"
  rm -rf "$b"
  emcmake cmake -S "$(tree "$name")" -B "$b" -G "Unix Makefiles" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$web_prefix" \
    -DCMAKE_PREFIX_PATH="$web_prefix" -DCMAKE_FIND_ROOT_PATH="$web_prefix" \
    -DCMAKE_CROSSCOMPILING_EMULATOR="$web_emulator" \
    -DBUILD_SHARED_LIBS=OFF -DCMAKE_POLICY_DEFAULT_CMP0074=NEW "$@" >"$b.log" 2>&1 \
    && cmake --build "$b" -j "$web_jobs" >>"$b.log" 2>&1 \
    && cmake --install "$b" >>"$b.log" 2>&1 || { tail -40 "$b.log" >&2; exit 1; }
  touch "$web_prefix/.$name.stamp"
}

build_zlib() {
  [ -f "$web_prefix/.zlib.stamp" ] && return 0
  echo "web: building zlib" >&2
  # Debian's trimmed zlib tree has no working CMake build: its configure does.
  local b="$work/zlib"
  rm -rf "$b"; cp -a "$(tree zlib)" "$b"
  (cd "$b" && emconfigure ./configure --static --prefix="$web_prefix" && emmake make -j "$web_jobs" libz.a \
     && emmake make install) >"$b.log" 2>&1 || { tail -40 "$b.log" >&2; exit 1; }
  touch "$web_prefix/.zlib.stamp"
}

fetch_sources
Z=(-DZLIB_INCLUDE_DIR="$web_prefix/include" -DZLIB_LIBRARY="$web_prefix/lib/libz.a")
S=(-DSDL2_DIR="$web_prefix/lib/cmake/SDL2")

# CMake's checks run one at a time and take most of the time (SDL2's alone
# minutes): libraries that do not need each other are made side by side.
group_codecs() {
  build_zlib
  cmake_lib libpng "${Z[@]}" -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF -DPNG_BUILD_ZLIB=OFF
  cmake_lib freetype "${Z[@]}" -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON -DFT_DISABLE_BZIP2=ON \
    -DFT_DISABLE_PNG=ON -DFT_REQUIRE_ZLIB=ON
  cmake_lib libogg -DINSTALL_DOCS=OFF -DBUILD_TESTING=OFF
  cmake_lib libvorbis -DOGG_ROOT="$web_prefix" -DBUILD_TESTING=OFF
}
group_sdl() {
  cmake_lib sdl2 -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL_THREADS=OFF
  cmake_lib box2d -DBOX2D_BUILD_UNIT_TESTS=OFF -DBOX2D_BUILD_TESTBED=OFF -DBOX2D_BUILD_DOCS=OFF
}
sdl_ttf() {
  cmake_lib sdl2_ttf "${S[@]}" -DSDL2TTF_VENDORED=OFF -DSDL2TTF_HARFBUZZ=OFF -DSDL2TTF_SAMPLES=OFF \
    -DFREETYPE_INCLUDE_DIRS="$web_prefix/include/freetype2" -DFREETYPE_LIBRARY="$web_prefix/lib/libfreetype.a"
}
sdl_image() {
  cmake_lib sdl2_image "${S[@]}" -DSDL2IMAGE_VENDORED=OFF -DSDL2IMAGE_BACKEND_STB=ON -DSDL2IMAGE_SAMPLES=OFF \
    -DSDL2IMAGE_AVIF=OFF -DSDL2IMAGE_JXL=OFF -DSDL2IMAGE_TIF=OFF -DSDL2IMAGE_WEBP=OFF -DSDL2IMAGE_DEPS_SHARED=OFF
}
sdl_mixer() {
  cmake_lib sdl2_mixer "${S[@]}" -DSDL2MIXER_VENDORED=OFF -DSDL2MIXER_SAMPLES=OFF -DSDL2MIXER_DEPS_SHARED=OFF \
    -DSDL2MIXER_VORBIS=VORBISFILE -DSDL2MIXER_FLAC=OFF -DSDL2MIXER_MOD=OFF -DSDL2MIXER_MIDI=OFF \
    -DSDL2MIXER_OPUS=OFF -DSDL2MIXER_MP3=OFF -DSDL2MIXER_WAVPACK=OFF -DOgg_ROOT="$web_prefix" -DVorbis_ROOT="$web_prefix"
}

side_by_side() {  # runs the functions named at once; fails if any failed
  local pids=() failed=0
  for f in "$@"; do "$f" & pids+=($!); done
  for pid in "${pids[@]}"; do wait "$pid" || failed=1; done
  [ "$failed" = 0 ] || { echo "web: a library did not build (logs in $work)" >&2; exit 1; }
}

side_by_side group_codecs group_sdl
side_by_side sdl_ttf sdl_image sdl_mixer
# nlohmann-json is headers only: a copy of Debian's, outside the host's /usr/include.
if [ ! -f "$web_prefix/json/include/nlohmann/json.hpp" ]; then
  mkdir -p "$web_prefix/json/include"
  cp -r /usr/include/nlohmann "$web_prefix/json/include/"
fi
echo "web: libraries ready in $web_prefix" >&2
