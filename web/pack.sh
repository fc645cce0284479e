#!/usr/bin/env bash
# Packs what the page downloads into build/web/dist: the program (.js, .wasm),
# the assets as one data file (the hand-made ones, the ones the desktop build
# generated, and the fonts cut down to the characters of the app's texts), the
# page, and a gzip copy of each that the server hands to browsers that take
# it. Sounds go in as Ogg Vorbis (a tenth of the WAV size; the engine reads
# both). Pictures are recompressed losslessly by optipng (a fifth smaller,
# every pixel the same). Work already done is kept: a file is converted again
# only when its source is newer. Prints what each kind of file takes.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/env.sh"

assets_built="${TIDELET_BUILD_DIR:-$web_root/build}/assets"
stage="$web_build/stage"
dist="$web_build/dist"
mkdir -p "$stage" "$dist"
png_jobs="$web_build/png-jobs.txt"
: > "$png_jobs"
# Stages packed before pictures were optimised hold them as copies: once, anew.
if [ ! -f "$web_build/pictures-optipng" ]; then
  find "$stage" -name '*.png' -delete
  touch "$web_build/pictures-optipng"
fi

# Mirrors a folder into the stage, WAV files as Ogg Vorbis, PNG files queued
# for optipng (run in parallel below). Paths given after the two folders
# (relative to the source, e.g. ./gamescenes/games/sample) are left out.
stage_folder() {  # source, target, [left-out path...]
  local from="$1" to="$2"
  shift 2
  local prune=()
  for skip in "$@"; do prune+=(-path "$skip" -prune -o); done
  mkdir -p "$to"
  (cd "$from" && find . "${prune[@]}" -type f ! -name '*.md' ! -name '*.svg' -print0) | while IFS= read -r -d '' rel; do
    local src="$from/${rel#./}" dst="$to/${rel#./}"
    if [[ "$src" == *.wav ]]; then dst="${dst%.wav}.ogg"; fi
    [ "$dst" -nt "$src" ] && continue
    mkdir -p "$(dirname "$dst")"
    if [[ "$src" == *.wav ]]; then
      sox -q "$src" -C 3 "$dst.tmp.ogg" && mv "$dst.tmp.ogg" "$dst"
    elif [[ "$src" == *.png ]]; then
      printf '%s\0%s\0' "$src" "$dst" >> "$png_jobs"
    else
      cp "$src" "$dst"
    fi
  done
  # Files that left the source (or are left out) leave the stage too.
  (cd "$to" && find . -type f ! -name '*.tmp.png' -print0) | while IFS= read -r -d '' rel; do
    local base="${rel#./}" wav="${rel#./}"
    [[ "$base" == *.ogg ]] && wav="${base%.ogg}.wav"
    local gone=1
    { [ -e "$from/$base" ] || [ -e "$from/$wav" ]; } && gone=0
    for skip in "$@"; do [[ "./$base" == "$skip"/* ]] && gone=1; done
    [ "$gone" = 0 ] || rm -f "$to/$base"
  done
}

[ -d "$assets_built" ] || { echo "web: no generated assets in $assets_built (run scripts/build)" >&2; exit 1; }
stage_folder "$web_root/assets" "$stage/assets/source"
# The sample activity is the developers' walk-through: no menu button opens it.
stage_folder "$assets_built" "$stage/assets/build" ./gamescenes/games/sample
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
  [[ "$rel" == sample/* ]] && continue
  stage_folder "$folder" "$stage/assets/activities/$rel"
done
rm -rf "$stage/assets/activities/sample"

# Lossless: optipng keeps every pixel and writes a smaller file (or the same
# one); the result replaces the stage's copy only when whole.
if [ -s "$png_jobs" ]; then
  echo "web: optimising $(( $(tr -cd '\0' < "$png_jobs" | wc -c) / 2 )) pictures" >&2
  xargs -0 -n 2 -P "$web_jobs" sh -c '
    optipng -quiet -o2 -clobber -out "$2.tmp.png" "$1" && { [ -f "$2.tmp.png" ] || cp "$1" "$2.tmp.png"; } &&
      mv "$2.tmp.png" "$2"' optimise < "$png_jobs"
fi
rm -f "$png_jobs"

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
# What the download is made of: each kind of staged file, then each file sent.
/usr/bin/python3 - "$stage" "$dist" <<'PY'
import os, sys
stage, dist = sys.argv[1:]
kinds = {}
for folder, _, files in os.walk(stage):
    for name in files:
        ext = os.path.splitext(name)[1].lower() or "(none)"
        if name == ".stamp":
            continue
        n, size = kinds.get(ext, (0, 0))
        kinds[ext] = (n + 1, size + os.path.getsize(os.path.join(folder, name)))
print("web: the data file holds:", file=sys.stderr)
for ext, (n, size) in sorted(kinds.items(), key=lambda kv: -kv[1][1]):
    print("web:   %-6s %4d files %8d KB" % (ext, n, size // 1024), file=sys.stderr)
total = 0
print("web: the download:", file=sys.stderr)
for name in sorted(os.listdir(dist)):
    if name.endswith(".gz"):
        continue
    raw, gz = os.path.getsize(os.path.join(dist, name)), os.path.getsize(os.path.join(dist, name + ".gz"))
    total += gz
    print("web:   %-18s %8d KB, %8d KB gzipped" % (name, raw // 1024, gz // 1024), file=sys.stderr)
print("web:   %-18s %8s     %8d KB gzipped (%.2f MB)" % ("whole download", "", total // 1024, total / 1e6),
      file=sys.stderr)
PY
printf 'web: packed %s: wasm %s KB, data %s KB, download %s KB gzipped\n' "$dist" \
  $(( $(stat -c %s "$dist/tidelet-play.wasm") / 1024 )) $(( $(stat -c %s "$dist/app.data") / 1024 )) \
  $(( $(for f in "$dist"/*.gz; do stat -c %s "$f"; done | awk '{s+=$1} END {print s}') / 1024 )) >&2
