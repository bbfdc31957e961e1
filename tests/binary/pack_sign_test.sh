#!/usr/bin/env bash
# `sprout pack --sign KEYFILE` through the shipped binary, with keys made by the real minisign
# tool: every file list and package meta file of the server tree gets a signature that
# minisign verifies, carrying the content version; the build's public key reaches build.json;
# unusable key files are usage errors; the secret key appears nowhere in the output.
#
#   tests/binary/pack_sign_test.sh SPROUT OUT_DIR
set -euo pipefail
sprout=${1:?usage: pack_sign_test.sh SPROUT OUT_DIR}
out=${2:?usage: pack_sign_test.sh SPROUT OUT_DIR}

fail() { echo "FAIL: $*" >&2; exit 1; }

rm -rf "$out"
mkdir -p "$out"
minisign -G -W -p "$out/key.pub" -s "$out/key.sec" >/dev/null
"$sprout" new "$out/hub" >/dev/null
mkdir -p "$out/hub/mainapp_v2/lua"
echo 'return {}' >"$out/hub/mainapp_v2/lua/Tool.lua"
pub=$(tail -n 1 "$out/key.pub")
cat >"$out/hub/pack.json" <<JSON
{"apps": {"mainapp": {"versions": [{"version": 1, "package": true}, {"version": 2, "overlay": "mainapp_v2"}]}},
 "build": {"listPublicKey": "$pub", "listMaxAgeDays": 30}}
JSON

# Catches: lists or meta files left unsigned, signatures minisign refuses, or a trusted comment
# without the version the list was built for.
"$sprout" pack -q --sign "$out/key.sec" "$out/hub" "$out/packed" >"$out/pack.log" 2>&1 || { cat "$out/pack.log"; fail "signed pack failed"; }
signed=0
while IFS= read -r f; do
  [ -f "$f.minisig" ] || fail "no signature beside $f"
  minisign -V -q -p "$out/key.pub" -m "$f" -x "$f.minisig" || fail "minisign refuses the signature of $f"
  version=$(basename "$(dirname "$f")")
  sed -n 3p "$f.minisig" | grep -q "version:$version" || fail "$f.minisig does not carry version:$version"
  signed=$((signed + 1))
done < <(find "$out/packed/server" -name '*.zip.txt' -o -name 'mainapp.txt')
[ "$signed" -gt 0 ] || fail "no list was found to check"
# Catches: a signature that still verifies after its list changed.
list=$(find "$out/packed/server" -name mainapp.txt | head -n 1)
echo 'extra|0123456789abcdef0123456789abcdef' >>"$list"
if minisign -V -q -p "$out/key.pub" -m "$list" -x "$list.minisig" 2>/dev/null; then fail "a changed list still verifies"; fi
# Catches: the public key setting not reaching the build's settings.
grep -q "\"listPublicKey\": \"$pub\"" "$out/packed/assets/build.json" || fail "build.json lacks listPublicKey"
grep -q '"listMaxAgeDays": 30' "$out/packed/assets/build.json" || fail "build.json lacks listMaxAgeDays"
# Catches: the secret key copied into the output or the log.
secret=$(tail -n 1 "$out/key.sec")
if grep -rqF "${secret:20:40}" "$out/packed" "$out/pack.log"; then fail "the secret key shows in the output"; fi

# Catches: a missing, foreign or damaged key file taken as a key or failing as a content error.
for key in "$out/missing.sec" "$out/key.pub"; do
  status=0
  "$sprout" pack -q --sign "$key" "$out/hub" "$out/refused" >"$out/refused.log" 2>&1 || status=$?
  [ "$status" -eq 2 ] || fail "--sign $key: exit $status, expected 2"
  grep -q -- "--sign" "$out/refused.log" || fail "--sign $key: the message does not name the option"
  [ ! -e "$out/refused" ] || fail "--sign $key: output written"
done
echo "pack_sign_test: ok ($signed signed files)"
