#!/usr/bin/env bash
# run_pictures.sh APP PICTURE_DIFF OUTDIR [SIZE...]
# The picture test: every screen's scripted session (the *.script files beside
# this one, each with its seed and scene at the top) at each size, drawn
# headless by the software renderer and by the OpenGL renderer on an X display
# (Xvfb, started here), the same frames on the same virtual clock. Each
# session checks its edge buttons with "uncovered"; then every screenshot of
# the software run is compared with the OpenGL one by picture_diff. Runs two
# sessions at a time. Leaves the pictures, diffs and logs in OUTDIR.
set -u
app="$1"; diff_tool="$2"; out="$3"; shift 3
sizes=("$@")
[ ${#sizes[@]} -gt 0 ] || sizes=(1560x720 1280x800 2048x1536 2400x1080)
here="$(cd "$(dirname "$0")" && pwd)"
rm -rf "$out"
mkdir -p "$out"

# One X display for the OpenGL sessions, on a free number, large enough for the largest size.
xvfb_pid=""
if [ -z "${DISPLAY:-}" ]; then
  exec {fd}<> <(:)
  Xvfb -displayfd "$fd" -screen 0 2560x1600x24 -nolisten tcp >"$out/xvfb.log" 2>&1 &
  xvfb_pid=$!
  read -r -t 20 number <&"$fd" || { echo "run_pictures.sh: Xvfb did not start" >&2; kill "$xvfb_pid"; exit 1; }
  export DISPLAY=":$number"
fi
trap '[ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null' EXIT

# One session: renderer size script.
session() {
  local renderer="$1" size="$2" script="$3" name dir
  name="$(basename "$script" .script)"
  dir="$out/$renderer-$size/$name"
  mkdir -p "$dir/data"
  if [ "$renderer" = opengl ]; then
    # Mesa's software GL on one thread: two sessions at a time already fill two cores.
    export SDL_VIDEODRIVER=x11 SDL_RENDER_DRIVER=opengl LP_NUM_THREADS=1
  else
    unset SDL_VIDEODRIVER SDL_RENDER_DRIVER
  fi
  (cd "$dir" && SDL_AUDIODRIVER=dummy TIDELET_RANDOM_SEED=7 "$app" --headless --log-level debug \
     --data-dir "$dir/data" --size "$size" --script "$script" >run.log 2>&1)
  local code=$?
  if [ $code -ne 0 ]; then
    echo "FAIL $renderer $size $name: exit $code: $(grep -h 'script: line' "$dir/run.log" | grep -v '^\[debug\]' | head -1)"
  elif ! grep -q "render: $renderer renderer" "$dir/run.log"; then
    echo "FAIL $renderer $size $name: drawn by $(grep -ho 'render: [a-z0-9]* renderer' "$dir/run.log" | head -1)"
  else
    echo "ok $renderer $size $name"
  fi
}
export -f session
export app out

for size in "${sizes[@]}"; do
  for script in "$here"/*.script; do
    printf '%s %s %s\n' software "$size" "$script" opengl "$size" "$script"
  done
done | xargs -P 2 -L 1 bash -c 'session "$0" "$1" "$2"' >"$out/sessions.txt"
cat "$out/sessions.txt"
failed=$(grep -c '^FAIL' "$out/sessions.txt")

# Every screenshot of the software run against the same frame from OpenGL.
for size in "${sizes[@]}"; do
  for picture in "$out/software-$size"/*/*.png; do
    [ -e "$picture" ] || continue
    other="$out/opengl-$size/${picture#"$out/software-$size/"}"
    if [ ! -e "$other" ]; then
      echo "FAIL no OpenGL frame for $picture"
      continue
    fi
    "$diff_tool" "$picture" "$other" "${picture%.png}.diff.png"
    [ $? -ne 2 ] || echo "FAIL cannot compare $picture"
  done
done | tee "$out/figures.txt"
failed=$((failed + $(grep -c 'FAIL' "$out/figures.txt")))
echo "picture test: $failed failed"
[ "$failed" -eq 0 ]
