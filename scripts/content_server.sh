# `sprout serve` on a free loopback port, for scripts that run the hub against a local content
# server. Source this file, then:
#
#   start_content_server SPROUT ROOT LOG   serves ROOT, its output in LOG; sets server_url and
#                                          server_pid; fails (with LOG shown) when it did not start
#   stop_content_server                    stops it; safe to call again, and from an EXIT trap
server_pid=""
server_url=""

start_content_server() {
  local sprout=$1 root=$2 log=$3
  "$sprout" serve "$root" --host 127.0.0.1 --port 0 >"$log" 2>&1 &
  server_pid=$!
  server_url=""
  for _ in $(seq 100); do
    server_url=$(grep -Eo 'http://127\.0\.0\.1:[0-9]+/' "$log" | head -n1 || true)
    [[ -n "$server_url" ]] && return 0
    kill -0 "$server_pid" 2>/dev/null || break
    sleep 0.1
  done
  echo "sprout serve did not start:" >&2
  cat "$log" >&2
  stop_content_server
  return 1
}

stop_content_server() {
  if [[ -n "$server_pid" ]]; then
    kill "$server_pid" 2>/dev/null || true
    wait "$server_pid" 2>/dev/null || true
    server_pid=""
  fi
}
