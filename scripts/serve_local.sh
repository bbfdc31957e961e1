# Sourced by the scripts that serve a packed tree to a local sprout run.
# serve_local SPROUT DIR LOG: starts `sprout serve DIR` on a free loopback port in the
# background and sets server_pid and url; on failure shows LOG on stderr and returns 1.
serve_local() {
  "$1" serve "$2" --host 127.0.0.1 --port 0 >"$3" 2>&1 &
  server_pid=$!
  url=""
  for _ in $(seq 100); do
    url=$(grep -Eo 'http://127\.0\.0\.1:[0-9]+/' "$3" | head -n1 || true)
    [[ -n "$url" ]] && return 0
    kill -0 "$server_pid" 2>/dev/null || break
    sleep 0.1
  done
  cat "$3" >&2
  return 1
}
