#!/usr/bin/env bash
# run_pictures.sh APP PICTURE_DIFF OUTDIR [SIZE...]
# (CONTENT_SERVER=PROGRAM: the bundled content server, for the scripts with a
# "# picture-server FLAGS..." line; without it they are skipped, with a note)
# (PICTURE_RENDERERS="opengl opengles2" compares with OpenGL ES 2 as well; default opengl)
# The picture test: every screen's scripted session (the *.script files beside
# this one, each with its seed and scene at the top) at each size, drawn
# headless by the software renderer and by the OpenGL renderer on an X display
# (Xvfb, started here), the same frames on the same virtual clock. Each
# session checks its edge buttons with "uncovered"; then every screenshot of
# the software run is compared with the OpenGL one by picture_diff. Runs two
# sessions at a time. Leaves the pictures, diffs and logs in OUTDIR.
set -u
app="$(realpath "$1")"; diff_tool="$(realpath "$2")"; out="$(realpath -m "$3")"; shift 3
sizes=("$@")
read -r -a accelerated <<<"${PICTURE_RENDERERS:-opengl}"
[ ${#sizes[@]} -gt 0 ] || sizes=(1560x720 1280x800 2048x1536 2400x1080)
here="$(cd "$(dirname "$0")" && pwd)"
rm -rf "$out"
mkdir -p "$out"

# Without a display, each accelerated session gets an X server of its own (large enough for the
# largest size): on a shared one, the window another session maps takes the focus, and a window
# that loses the focus cancels its pointers, which cut a scripted drag short.
own_display=""
[ -n "${DISPLAY:-}" ] || own_display=1
# One content server on a free loopback port for the screens that need one
# (each session still starts in a data folder of its own).
. "$here/../content_server.sh"
if [ -n "${CONTENT_SERVER:-}" ] && ! start_content_server "$CONTENT_SERVER" "$out/server_posts.log"; then
  echo "run_pictures.sh: the content server did not start" >&2
  exit 1
fi
trap stop_content_server EXIT

# One session: renderer size script.
session() {
  local renderer="$1" size="$2" script="$3" name dir
  name="$(basename "$script" .script)"
  dir="$out/$renderer-$size/$name"
  mkdir -p "$dir/data"
  local xvfb_pid="" number fd
  if [ "$renderer" != software ] && [ -n "$own_display" ]; then
    exec {fd}<> <(:)
    Xvfb -displayfd "$fd" -screen 0 2560x1600x24 -nolisten tcp >"$dir/xvfb.log" 2>&1 &
    xvfb_pid=$!
    if ! read -r -t 20 number <&"$fd"; then
      echo "FAIL $renderer $size $name: Xvfb did not start"
      kill "$xvfb_pid" 2>/dev/null
      return
    fi
    export DISPLAY=":$number"
  fi
  if [ "$renderer" != software ]; then
    # Mesa's software GL on one thread: two sessions at a time already fill two cores.
    export SDL_VIDEODRIVER=x11 SDL_RENDER_DRIVER="$renderer" LP_NUM_THREADS=1
  else
    unset SDL_VIDEODRIVER SDL_RENDER_DRIVER
  fi
  # A screen that needs the server names its flags on a "# picture-server" line.
  local extra=()
  if grep -q '^# picture-server' "$script"; then
    if [ -z "$server_url" ]; then
      echo "skipped $renderer $size $name: no content server (CONTENT_SERVER)"
      return
    fi
    read -r -a extra <<<"$(sed -n 's/^# picture-server//p' "$script" | head -1)"
    extra+=(--server "$server_url")
  fi
  (cd "$dir" && SDL_AUDIODRIVER=dummy "$app" --headless --log-level debug \
     --data-dir "$dir/data" --size "$size" --script "$script" "${extra[@]}" >run.log 2>&1)
  local code=$?
  if [ -n "$xvfb_pid" ]; then
    kill "$xvfb_pid" 2>/dev/null
    wait "$xvfb_pid" 2>/dev/null
  fi
  if [ $code -ne 0 ]; then
    echo "FAIL $renderer $size $name: exit $code: $(grep -h 'script: line' "$dir/run.log" | grep -v '^\[debug\]' | head -1)"
  elif ! grep -q "render: $renderer renderer" "$dir/run.log"; then
    echo "FAIL $renderer $size $name: drawn by $(grep -ho 'render: [a-z0-9]* renderer' "$dir/run.log" | head -1)"
  else
    echo "ok $renderer $size $name"
  fi
}
export -f session
export app out own_display server_url

for size in "${sizes[@]}"; do
  for script in "$here"/*.script; do
    for renderer in software "${accelerated[@]}"; do printf '%s %s %s\n' "$renderer" "$size" "$script"; done
  done
done | xargs -P 2 -L 1 bash -c 'session "$0" "$1" "$2"' >"$out/sessions.txt"
cat "$out/sessions.txt"
failed=$(grep -c '^FAIL' "$out/sessions.txt")

# Every screenshot of the software run against the same frame from each accelerated renderer.
for renderer in "${accelerated[@]}"; do
  for size in "${sizes[@]}"; do
    for picture in "$out/software-$size"/*/*.png; do
      [ -e "$picture" ] || continue
      case "$picture" in *.diff*.png) continue ;; esac
      other="$out/$renderer-$size/${picture#"$out/software-$size/"}"
      if [ ! -e "$other" ]; then
        echo "FAIL no $renderer frame for $picture"
        continue
      fi
      "$diff_tool" "$picture" "$other" "${picture%.png}.diff-$renderer.png"
      [ $? -ne 2 ] || echo "FAIL cannot compare $picture"
    done
  done
done | tee "$out/figures.txt"
failed=$((failed + $(grep -c 'FAIL' "$out/figures.txt")))
echo "picture test: $failed failed"
[ "$failed" -eq 0 ]
