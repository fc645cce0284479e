#!/usr/bin/env bash
# Packs what the page downloads into build/web/dist: the program (.js, .wasm),
# the assets as one data file (the hand-made ones, the ones the desktop build
# generated, and the fonts cut down to the characters of the app's texts), the
# page, and a gzip copy of each that the server hands to browsers that take
# it. Sounds go in as Ogg Vorbis (a tenth of the WAV size; the engine reads
# both). Work already done is kept: a file is converted again only when its
# source is newer.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/env.sh"

assets_built="${TIDELET_BUILD_DIR:-$web_root/build}/assets"
stage="$web_build/stage"
dist="$web_build/dist"
mkdir -p "$stage" "$dist"

# Mirrors a folder into the stage, WAV files as Ogg Vorbis.
stage_folder() {  # source, target
  local from="$1" to="$2"
  mkdir -p "$to"
  (cd "$from" && find . -type f ! -name '*.md' ! -name '*.svg' -print0) | while IFS= read -r -d '' rel; do
    local src="$from/${rel#./}" dst="$to/${rel#./}"
    if [[ "$src" == *.wav ]]; then dst="${dst%.wav}.ogg"; fi
    [ "$dst" -nt "$src" ] && continue
    mkdir -p "$(dirname "$dst")"
    if [[ "$src" == *.wav ]]; then
      sox -q "$src" -C 3 "$dst.tmp.ogg" && mv "$dst.tmp.ogg" "$dst"
    else
      cp "$src" "$dst"
    fi
  done
  # Files that left the source leave the stage too.
  (cd "$to" && find . -type f -print0) | while IFS= read -r -d '' rel; do
    local base="${rel#./}" wav="${rel#./}"
    [[ "$base" == *.ogg ]] && wav="${base%.ogg}.wav"
    [ -e "$from/$base" ] || [ -e "$from/$wav" ] || rm -f "$to/$base"
  done
}

[ -d "$assets_built" ] || { echo "web: no generated assets in $assets_built (run scripts/build)" >&2; exit 1; }
stage_folder "$web_root/assets" "$stage/assets/source"
stage_folder "$assets_built" "$stage/assets/build"
# Each activity's own folders (app/dev/<id>/assets, scenes), where the edition's
# table of activities looks for them.
activities="${TIDELET_BUILD_DIR:-$web_root/build}/activities.json"
[ -f "$activities" ] || { echo "web: no $activities (run scripts/build)" >&2; exit 1; }
/usr/bin/python3 -c '
import json, sys
for name, a in sorted(json.load(open(sys.argv[1])).items()):
    for part in ("assets", "scenes"):
        if a.get(part):
            print("%s/%s\t%s" % (name, part, a[part]))
' "$activities" | while IFS=$'\t' read -r rel folder; do
  stage_folder "$folder" "$stage/assets/activities/$rel"
done

# The video zone and player (not an activity): its scenes, and its hand-made
# assets should it gain some.
for part in scenes assets; do
  if [ -d "$web_root/app/dev/video/$part" ]; then
    stage_folder "$web_root/app/dev/video/$part" "$stage/assets/video/$part"
  fi
done

fonts="$stage/usr/share/fonts/opentype/noto"
if [ ! -f "$fonts/.stamp" ] || [ -n "$(find "$web_root/assets" "$assets_built" "$web_root/app" "$web_root/engine" -newer "$fonts/.stamp" -name '*.json' -o -newer "$fonts/.stamp" -name '*.cpp' | head -1)" ]; then
  /usr/bin/python3 "$web_root/web/subset-fonts.py" "$fonts" "$web_root/assets" "$assets_built" "$web_root/app" "$web_root/engine"
  touch "$fonts/.stamp"
fi

# One data file; the loader it comes with fills the page's file system before main.
/usr/bin/python3 /usr/share/emscripten/tools/file_packager.py "$dist/app.data" --preload "$stage@/" \
  --exclude "*/.stamp" --js-output="$dist/app-data.js" --no-node >"$web_build/pack.log" 2>&1 \
  || { cat "$web_build/pack.log" >&2; exit 1; }
cp "$web_build/cmake/app/tidelet-play.js" "$web_build/cmake/app/tidelet-play.wasm" "$dist/"
cp "$web_root/web/page/index.html" "$web_root/web/page/shell.js" "$dist/"
for f in "$dist"/*; do
  case "$f" in *.gz) continue ;; esac
  if [ ! -f "$f.gz" ] || [ "$f" -nt "$f.gz" ]; then gzip -9 -k -f -n "$f"; fi
done
total=0
for f in "$dist"/*.gz; do total=$((total + $(stat -c %s "$f"))); done
printf 'web: packed %s: wasm %s KB, data %s KB, download %s KB gzipped\n' "$dist" \
  $(( $(stat -c %s "$dist/tidelet-play.wasm") / 1024 )) $(( $(stat -c %s "$dist/app.data") / 1024 )) $((total / 1024)) >&2
