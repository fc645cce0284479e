#!/usr/bin/env bash
# run_starts.sh SERVER APP OUTDIR FORBIDDEN [app args...] -- SCRIPT...
# App starts one after another in one fresh data folder, each headless on its
# own script, against the bundled content server (SERVER, the program) on a
# free loopback port; "-" for SERVER runs without one. Every start must end
# with exit code 0; FORBIDDEN (unless empty) must not appear in the last
# start's log. Each start's log is OUTDIR/run<N>.log; screenshots land in
# OUTDIR. The server is stopped by its process id.
set -u
server="$1"; app="$2"; out="$3"; forbidden="$4"; shift 4
args=()
while [ $# -gt 0 ] && [ "$1" != "--" ]; do args+=("$1"); shift; done
[ $# -gt 0 ] && shift
rm -rf "$out"
mkdir -p "$out/data"
cd "$out"

server_pid=""
stop_server() { [ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null && wait "$server_pid" 2>/dev/null; }
trap stop_server EXIT
if [ "$server" != "-" ]; then
  "$server" --port 0 >"$out/server.log" 2>&1 &
  server_pid=$!
  port=""
  for _ in $(seq 1 200); do
    port="$(sed -n 's/^listening on 127\.0\.0\.1:\([0-9]*\).*/\1/p' "$out/server.log" | head -n1)"
    [ -n "$port" ] && break
    kill -0 "$server_pid" 2>/dev/null || break
    sleep 0.05
  done
  if [ -z "$port" ]; then
    echo "run_starts.sh: the content server did not start" >&2
    cat "$out/server.log" >&2
    exit 1
  fi
  args+=(--server "http://127.0.0.1:$port")
fi

n=0
for script in "$@"; do
  n=$((n + 1))
  echo "run_starts.sh: start $n: $(basename "$script")"
  "$app" --headless --log-level debug --data-dir "$out/data" --script "$script" "${args[@]}" >"$out/run$n.log" 2>&1
  code=$?
  cat "$out/run$n.log"
  if [ "$code" != 0 ]; then
    echo "run_starts.sh: start $n exited with $code" >&2
    exit 1
  fi
done
if [ -n "$forbidden" ] && grep -qF -- "$forbidden" "$out/run$n.log"; then
  echo "run_starts.sh: the last start logged '$forbidden'" >&2
  exit 1
fi
exit 0
