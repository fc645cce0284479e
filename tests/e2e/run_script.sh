#!/usr/bin/env bash
# run_script.sh APP SCRIPT OUTDIR EXPECTED_EXIT [app args...]
# Runs the app headless on a script in a fresh data folder, from OUTDIR (so a
# script's relative screenshot paths land there), and checks the exit code.
set -u
app="$1"; script="$2"; out="$3"; expected="$4"; shift 4
rm -rf "$out"
mkdir -p "$out/data"
cd "$out"
"$app" --headless --log-level debug --data-dir "$out/data" --script "$script" "$@" 2>&1 | tee "$out/run.log"
code=${PIPESTATUS[0]}
if [ "$code" != "$expected" ]; then
  echo "run_script.sh: exit code $code, expected $expected" >&2
  exit 1
fi
exit 0
