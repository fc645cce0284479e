#!/usr/bin/env bash
# run_with_server.sh SERVER APP SCRIPT OUTDIR POST_PATTERN [app args...]
# Starts the bundled content server on a free loopback port, runs the app's
# script against it (run_script.sh, expecting exit 0), stops the server, then
# checks that a post the server collected matches POST_PATTERN (grep -E on
# the server's one-JSON-line-a-post log).
set -u
server="$1"; app="$2"; script="$3"; out="$4"; pattern="$5"; shift 5
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
mkdir -p "$out"
posts="$out/posts.log"
rm -f "$posts"
. "$here/content_server.sh"
if ! start_content_server "$server" "$posts"; then
  echo "run_with_server.sh: the content server did not start" >&2
  exit 1
fi
"$here/run_script.sh" "$app" "$script" "$out/run" 0 --server "$server_url" "$@"
code=$?
stop_content_server
[ "$code" = 0 ] || exit 1
if ! grep -Eq "$pattern" "$posts"; then
  echo "run_with_server.sh: no collected post matches $pattern" >&2
  cat "$posts" >&2
  exit 1
fi
exit 0
