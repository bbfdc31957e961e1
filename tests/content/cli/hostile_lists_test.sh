#!/usr/bin/env bash
# First launches of the shipped hub against servers whose main-app file list is hostile: every
# line written twice, digests in upper case, entries with an empty or malformed digest. Each
# launch must end with the scripts running the updated hub after a pass that finds nothing
# left to do (not loop on the update), and every well-formed entry's installed file must hold
# the bytes its digest names.
#
#   tests/content/cli/hostile_lists_test.sh SPROUT OUT_DIR
set -euo pipefail
sprout=${1:?usage: hostile_lists_test.sh SPROUT OUT_DIR}
out=${2:?usage: hostile_lists_test.sh SPROUT OUT_DIR}
repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/../../.." && pwd)
answers="$repo/samples/hub/answers.json"
# Wall-clock bound of one launch; a launch that loops on the update ends here as a failure.
run_limit=120

rm -rf "$out" && mkdir -p "$out" && out=$(cd "$out" && pwd)
# One `sprout serve` at a time; whichever runs is stopped on every way out.
server_pid=""
trap '[[ -z "$server_pid" ]] || kill "$server_pid" 2>/dev/null || true' EXIT
failures=0
fail() { echo "  CHECK FAILED: $*"; failures=$((failures + 1)); }

"$repo/samples/hub/stage.sh" "$out/src"
"$sprout" pack "$out/src" "$out/pack" --plain -q
version_dir=android/production/2

# variant NAME: writes the variant's list from the packed one (stdin to stdout).
variant() {
  case "$1" in
    doubled) awk '{ print; print }' ;;
    upper) awk -F'|' 'BEGIN { OFS = "|" } { $2 = toupper($2); print }' ;;
    bad-digests) cat; printf 'mainapp/absent.bundle|\nmainapp/other.bundle|not-a-digest\n' ;;
  esac
}

for name in doubled upper bad-digests; do
  echo "== $name"
  dir="$out/$name"
  mkdir -p "$dir"
  cp -r "$out/pack/server" "$dir/server"
  list="$dir/server/$version_dir/mainapp.txt"
  variant "$name" <"$out/pack/server/$version_dir/mainapp.txt" >"$list"

  "$sprout" serve "$dir/server" --host 127.0.0.1 --port 0 >"$dir/serve.log" 2>&1 &
  server_pid=$!
  url=""
  for _ in $(seq 1 100); do
    url=$(grep -Eo 'http://127\.0\.0\.1:[0-9]+/' "$dir/serve.log" | head -n1 || true)
    [[ -n "$url" ]] && break
    sleep 0.1
  done
  if [[ -z "$url" ]]; then
    fail "$name: sprout serve did not start"
    kill "$server_pid" 2>/dev/null || true
    continue
  fi

  rc=0
  timeout "$run_limit" "$sprout" run -v --platform android --device --sdk "$answers" --assets "$out/pack/assets" \
    --data "$dir/data" --cache "$dir/cache" --server "$url" --launch-timeout 600 \
    >"$dir/run.story" 2>"$dir/run.log" || rc=$?
  kill "$server_pid" 2>/dev/null || true
  wait "$server_pid" 2>/dev/null || true
  server_pid=""
  [[ $rc -eq 0 ]] || fail "$name: sprout run exited with $rc"
  grep -q '^MainAppLauch 更新完成$' "$dir/run.log" || fail "$name: the update never found everything in place"
  grep -q '^Main>> running hub 2 ' "$dir/run.log" || fail "$name: Main did not run the updated hub"
  passes=$(grep -c "^Download\.\.\.${url}${version_dir}/mainapp\.txt" "$dir/run.log" || true)
  [[ $passes -le 3 ]] || fail "$name: $passes update passes"

  # Every well-formed entry (the last one of a path) holds its listed bytes.
  while IFS='|' read -r path digest; do
    digest=$(echo "$digest" | tr -d '\r' | tr 'A-F' 'a-f')
    [[ $digest =~ ^[0-9a-f]{32}$ ]] || continue
    got=$(md5sum "$dir/data/$path" 2>/dev/null | cut -d' ' -f1 || true)
    [[ "$got" == "$digest" ]] || fail "$name: $path holds $got, the list says $digest"
  done < <(tac "$list" | awk -F'|' '!seen[$1]++' )
  left=$(find "$dir/data" -type f \( -name '*_' -o -name '.*.tmp-*' \) | head -3)
  if [[ -n "$left" ]]; then fail "$name: pending or temp files left: $left"; fi
done

if [[ $failures -gt 0 ]]; then
  echo "hostile lists: $failures checks failed"
  exit 1
fi
echo "hostile lists: every launch ended with the scripts running on the listed bytes"
