#!/usr/bin/env bash
# `sprout serve` with its connection cap and time-out given on the command line: a client that
# sends half a request and waits holds the only connection, so another client is refused with
# 503 at once; after the time-out the stalled one is dropped and the other is served.
#
#   tests/binary/serve_limits_test.sh SPROUT OUT_DIR
set -euo pipefail
sprout=${1:?usage: serve_limits_test.sh SPROUT OUT_DIR}
out=${2:?usage: serve_limits_test.sh SPROUT OUT_DIR}

rm -rf "$out"
mkdir -p "$out/tree/android/test/1"
printf '0123456789' >"$out/tree/android/test/1/app.txt"

server_pid=""
stop_server() {
  if [[ -n "$server_pid" ]]; then
    kill "$server_pid" 2>/dev/null || true
    wait "$server_pid" 2>/dev/null || true
  fi
}
trap stop_server EXIT

"$sprout" serve "$out/tree" --port 0 --max-connections 1 --timeout 1 >"$out/serve.log" 2>&1 &
server_pid=$!
url=""
for _ in $(seq 100); do
  url=$(grep -Eo 'http://127\.0\.0\.1:[0-9]+/' "$out/serve.log" | head -n1 || true)
  [[ -n "$url" ]] && break
  sleep 0.1
done
[[ -n "$url" ]] || { echo "sprout serve did not start"; cat "$out/serve.log"; exit 1; }
port=${url##*:}
port=${port%/}

failures=0
fail() {
  echo "CHECK FAILED: $*"
  failures=$((failures + 1))
}

exec 3<>"/dev/tcp/127.0.0.1/$port"
printf 'GET /android/test/1/app.txt HTTP/1.1\r\nHost: 127.0.0.1\r\n' >&3
sleep 0.2
status=$(curl -s -o /dev/null -w '%{http_code}' --max-time 5 "${url}android/test/1/app.txt" || true)
[[ $status == 503 ]] || fail "with the only connection stalled, another client got '$status', not 503"
# The stalled connection is dropped after the time-out: reading it ends.
timeout 10 cat <&3 >/dev/null || fail "the stalled connection was not closed"
exec 3<&-
body=$(curl -s --max-time 5 "${url}android/test/1/app.txt" || true)
[[ $body == 0123456789 ]] || fail "after the time-out the file was not served (got '$body')"
grep -q ' 503 0 refused: 1 connections open' "$out/serve.log" || fail "the refusal was not logged"

if [[ $failures -gt 0 ]]; then
  cat "$out/serve.log"
  exit 1
fi
echo "ok"
