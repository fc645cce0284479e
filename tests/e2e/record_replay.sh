#!/usr/bin/env bash
# record_replay.sh APP SCRIPT OUTDIR window|headless [SLOW_MS [SERVER [app args...]]]
# Plays a script with --record, in a window under Xvfb (window) or headless,
# then replays the recording headless and fails unless both runs logged the
# same (leaving out the script's own lines, screenshots, the device's
# renderer and audio lines, and wall-clock durations) and the screenshots
# the script took came out the same, byte for byte. SLOW_MS (0: none) makes
# every recorded frame that much longer (--slow-frames), as on a slow
# machine; SERVER is the bundled content server, started afresh on a free
# loopback port for each run (without one the servers are a closed port).
# Exits 77 (skipped) when a window is asked for and xvfb-run is missing.
set -u
app="$(realpath "$1")"; script="$(realpath "$2")"; out="$3"; mode="$4"
slow="${5:-0}"; server="${6:-}"
shift $(($# < 6 ? $# : 6))
rm -rf "$out"
mkdir -p "$out/recorded/data" "$out/replayed/data"
# A window run goes on after the script's last line: end it there.
(cat "$script"; echo; echo quit) > "$out/session.script"
. "$(dirname "${BASH_SOURCE[0]}")/content_server.sh"
trap stop_content_server EXIT
url="http://127.0.0.1:9"
start_server() {
  [ -n "$server" ] || return 0
  if ! start_content_server "$server" "$out/posts_$1.log"; then
    echo "record_replay.sh: the content server did not start" >&2
    exit 1
  fi
  url="$server_url"
}
start_server recorded
common=(--log-level debug --server "$url" "$@")
if [ "$mode" = window ]; then
  if ! command -v xvfb-run >/dev/null; then
    echo "record_replay.sh: xvfb-run is missing (scripts/setup installs xvfb); skipped"
    exit 77
  fi
  # The window is X11 on the virtual screen, whatever the caller set (scripts/test
  # exports the offscreen driver, whose 1024x768 screen would shrink the window).
  (cd "$out/recorded" && SDL_VIDEODRIVER=x11 SDL_RENDER_DRIVER=software xvfb-run -a -s "-screen 0 2600x1700x24" \
     "$app" "${common[@]}" --data-dir "$out/recorded/data" --script "$out/session.script" \
     --record "$out/session.rec" --slow-frames "$slow" >/dev/null 2>&1)
else
  (cd "$out/recorded" && "$app" --headless "${common[@]}" --data-dir "$out/recorded/data" \
     --script "$out/session.script" --record "$out/session.rec" --slow-frames "$slow" >/dev/null 2>&1)
fi
code=$?
stop_content_server
if [ "$code" != 0 ] || [ ! -s "$out/session.rec" ]; then
  echo "record_replay.sh: the recorded run exited with $code (log: $out/recorded/data)" >&2
  exit 1
fi
start_server replayed
common=(--log-level debug --server "$url" "$@")
(cd "$out/replayed" && "$app" --headless "${common[@]}" --data-dir "$out/replayed/data" \
   --script "$out/session.rec" >/dev/null 2>&1)
code=$?
stop_content_server
if [ "$code" != 0 ]; then
  echo "record_replay.sh: the replay exited with $code (log: $out/replayed/data)" >&2
  exit 1
fi
# Lines that say where the machine's parts are, or that a worker thread logs
# when it gets there (the video decoder module is loaded by the thread that
# prepares the clip), are left out of the comparison.
for run in recorded replayed; do
  sed -E -e 's/^[0-9]{4}-[0-9]{2}-[0-9]{2} [0-9:]{8} //' \
      -e '/\] (script: |record: |screenshot |render: |renderer: |audio: (SDL|null|sdl)|video: decoder module )/d' \
      -e 's/, [0-9]+ ms$/, (ms)/' -e 's/after [0-9]+ ms/after (ms)/' -e "s#$out/$run/data#DATA#" \
      -e 's/127\.0\.0\.1:[0-9]+/SERVER/g' \
      "$out/$run/data/tidelet-play.log" > "$out/$run.log"
done
if ! diff -u "$out/recorded.log" "$out/replayed.log" > "$out/log.diff"; then
  echo "record_replay.sh: the replay logged differently ($out/log.diff):" >&2
  head -40 "$out/log.diff" >&2
  exit 1
fi
shots=0
for shot in $(cd "$out/recorded" && find . -name '*.png' | sort); do
  shots=$((shots + 1))
  if ! cmp -s "$out/recorded/$shot" "$out/replayed/$shot"; then
    echo "record_replay.sh: the screenshots $shot differ (recorded and replayed in $out)" >&2
    exit 1
  fi
done
echo "record_replay.sh: $(grep -c '^at ' "$out/session.rec") recorded lines ($(grep -c ' ready ' "$out/session.rec") handovers), $(wc -l < "$out/replayed.log") log lines and $shots screenshots the same"
