# Sourced by the end-to-end scripts that play against the bundled content
# server. start_content_server PROGRAM POSTS_LOG starts it on a free loopback
# port and sets server_pid and server_url (http://127.0.0.1:PORT); false when
# it did not say where it listens within 10 s. stop_content_server ends it by
# its process id.
server_pid=""
server_url=""
start_content_server() {
  local line fd
  exec {fd}< <("$1" --port 0 --log "$2" 2>&1)
  server_pid=$!
  server_url=""
  while IFS= read -r -t 10 line <&"$fd"; do
    if [[ "$line" =~ listening\ on\ ([0-9.]+:[0-9]+) ]]; then server_url="http://${BASH_REMATCH[1]}"; return 0; fi
  done
  stop_content_server
  return 1
}
stop_content_server() {
  [ -n "$server_pid" ] || return 0
  kill "$server_pid" 2>/dev/null
  wait "$server_pid" 2>/dev/null
  server_pid=""
}
