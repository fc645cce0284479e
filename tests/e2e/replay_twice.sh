#!/usr/bin/env bash
# replay_twice.sh APP SCRIPT OUTDIR [app args...]
# Runs the app headless on a script twice, each time in a fresh data folder
# at the same path, and fails unless both runs wrote the same log (the
# wall-clock time at the start of each line left out) and the same
# screenshots, byte for byte. The script's own `seed` line (or --seed) fixes
# the draws. The servers are a closed loopback port, so that every request
# fails at once, and the durations of requests (wall-clock milliseconds) are
# left out of the comparison too.
set -u
app="$(realpath "$1")"; script="$(realpath "$2")"; out="$3"; shift 3
run() {
  local name="$1"
  shift
  rm -rf "$out/run"
  mkdir -p "$out/run/data"
  (cd "$out/run" && "$app" --headless --server http://127.0.0.1:9 --log-level debug --data-dir "$out/run/data" \
     --script "$script" "$@" >/dev/null 2>&1)
  local code=$?
  if [ "$code" != 0 ]; then
    echo "replay_twice.sh: run $name exited with $code (log: $out/$name)" >&2
  fi
  rm -rf "$out/$name"
  mv "$out/run" "$out/$name"
  sed -E -e 's/^[0-9]{4}-[0-9]{2}-[0-9]{2} [0-9:]{8} //' -e 's/, [0-9]+ ms$/, (ms)/' -e 's/after [0-9]+ ms/after (ms)/' \
    "$out/$name/data/tidelet-play.log" > "$out/$name.log"
  return $code
}
rm -rf "$out"
mkdir -p "$out"
run first "$@" || exit 1
run second "$@" || exit 1
status=0
if ! diff -u "$out/first.log" "$out/second.log" > "$out/log.diff"; then
  echo "replay_twice.sh: the two logs differ ($out/log.diff):" >&2
  head -40 "$out/log.diff" >&2
  status=1
fi
shots=0
for shot in $(cd "$out/first" && find . -name '*.png' | sort); do
  shots=$((shots + 1))
  if ! cmp -s "$out/first/$shot" "$out/second/$shot"; then
    echo "replay_twice.sh: the screenshots $shot differ" >&2
    status=1
  fi
  sha256sum "$out/first/$shot" | cut -c1-16 | sed "s|$| $shot|"
done
echo "replay_twice.sh: $(wc -l < "$out/first.log") log lines and $shots screenshots compared"
exit $status
