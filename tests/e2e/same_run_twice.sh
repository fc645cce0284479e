#!/usr/bin/env bash
# same_run_twice.sh APP SCRIPT OUTDIR PATTERN [app args...]
# Runs a script twice headless (run_script.sh, each run in its own data
# folder) and checks that both runs logged the same lines matching PATTERN
# and wrote the same screenshots, byte for byte.
set -u
app="$1"; script="$2"; out="$3"; pattern="$4"; shift 4
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
for run in first second; do
  "$here/run_script.sh" "$app" "$script" "$out/$run" 0 "$@" > /dev/null || { echo "the $run run failed: $out/$run/run.log" >&2; exit 1; }
done
if ! diff <(grep -E "$pattern" "$out/first/run.log") <(grep -E "$pattern" "$out/second/run.log"); then
  echo "the two runs logged different results" >&2; exit 1
fi
if [ "$(grep -cE "$pattern" "$out/first/run.log")" = 0 ]; then echo "no line matches '$pattern'" >&2; exit 1; fi
status=0
for shot in "$out"/first/*.png; do
  name="$(basename "$shot")"
  cmp -s "$shot" "$out/second/$name" || { echo "screenshot $name differs" >&2; status=1; }
done
grep -E "$pattern" "$out/first/run.log"
exit $status
