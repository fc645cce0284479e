# Sourced by the web scripts: where the browser edition's tool chain, library
# cache and output live, and the environment Debian's emscripten needs.
web_root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
web_build="${TIDELET_WEB_BUILD_DIR:-${TIDELET_BUILD_DIR:-$web_root/build}/web}"
web_deps="${TIDELET_WEB_DEPS_DIR:-${TIDELET_BUILD_DIR:-$web_root/build}/web-deps}"
web_prefix="$web_deps/prefix"
web_jobs="${TIDELET_JOBS:-$(nproc)}"

# Debian's emscripten config freezes its cache (nothing may be built into
# it); ours is a copy with a writable cache of its own.
export EM_CONFIG="$web_deps/emscripten-config.py"
# Linking at -O1 and above runs a JS pass that needs Debian's acorn.
export NODE_PATH=/usr/share/nodejs
# CMake's try-run checks go through node; the default emulator line passes a
# flag Node 20 rejects, and the checks then quietly read garbage.
web_emulator="/usr/bin/node;--no-experimental-fetch"

web_make_em_config() {
  [ -f "$EM_CONFIG" ] && return 0
  mkdir -p "$web_deps"
  if [ ! -d "$web_deps/em-cache" ]; then
    echo "web: copying emscripten's cache to $web_deps/em-cache" >&2
    rm -rf "$web_deps/em-cache.tmp"
    cp -a /usr/share/emscripten/cache "$web_deps/em-cache.tmp"
    mv "$web_deps/em-cache.tmp" "$web_deps/em-cache"
  fi
  sed -e 's/^FROZEN_CACHE *=.*/FROZEN_CACHE = False/' /usr/share/emscripten/.emscripten > "$EM_CONFIG.tmp"
  printf '\nCACHE = %s\n' "'$web_deps/em-cache'" >> "$EM_CONFIG.tmp"
  mv "$EM_CONFIG.tmp" "$EM_CONFIG"
}
