#!/usr/bin/env bash
# A rewarded ad asked for by a hub's script, through the shipped sprout binary on a device run
# with the sample hub's fake SDK answers: the script's callback and the reward event are paid
# once with the SDK's reward, a second tap in the same second is refused, the ad table shows
# the ad while it is up, and the ads manager is asked for exactly one rewarded ad.
#
#   tests/platform/reward_ad_cli_test.sh SPROUT OUT_DIR
set -euo pipefail
sprout=$(cd "$(dirname "${1:?usage: reward_ad_cli_test.sh SPROUT OUT_DIR}")" && pwd)/$(basename "$1")
out=${2:?usage: reward_ad_cli_test.sh SPROUT OUT_DIR}
repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
rm -rf "$out" && mkdir -p "$out" && out=$(cd "$out" && pwd)

failures=0
fail() {
  echo "CHECK FAILED: $*"
  failures=$((failures + 1))
}

"$sprout" new "$out/hub" >"$out/new.txt" 2>&1 || { echo "sprout new failed"; cat "$out/new.txt"; exit 1; }
cat >"$out/hub/mainapp/lua/Comm/Main.lua" <<'LUA'
local pm
local was_up = false
local function each_frame()
  local up = pm:CheckScreenAdIsShowed()
  if up ~= was_up then
    Debug.Log("Probe>> full-screen ad up: " .. tostring(up) .. ", rewarded: " ..
              tostring(pm:CheckAdIsShowed(AdType.AdTypeRewardedAds)))
    was_up = up
  end
end

function Main()
  pm = PluginManager.Instance
  pm.OnAdsRewardHandler:Add(function(item, amount, skipped)
    Debug.Log("Probe>> reward event " .. item .. " " .. amount .. " " .. tostring(skipped))
  end)
  local first = pm:ShowRewardAdOrShowCrossIfRewardNotReady(function(item, amount, skipped)
    Debug.Log("Probe>> reward paid " .. item .. " " .. amount .. " " .. tostring(skipped))
  end)
  local second = pm:ShowRewardAdOrShowCrossIfRewardNotReady()
  Debug.Log("Probe>> requests answered " .. tostring(first) .. " " .. tostring(second))
  UpdateBeat:Add(each_frame)
end
LUA
"$sprout" pack "$out/hub" "$out/pack" --plain -q >"$out/pack.txt" 2>&1 || { echo "sprout pack failed"; cat "$out/pack.txt"; exit 1; }

# No content server answers on the discard port: the update fails at once and the scripts start.
rc=0
timeout 120 "$sprout" run -v --platform android --device --sdk "$repo/samples/hub/answers.json" \
  --sdk-log "$out/sdk.jsonl" --assets "$out/pack/assets" --data "$out/data" --cache "$out/cache" \
  --server http://127.0.0.1:9/ --seconds 20 >"$out/run.txt" 2>&1 || rc=$?

[[ $rc -eq 0 ]] || fail "sprout run exited with $rc"
grep -q 'Probe>> requests answered true false' "$out/run.txt" || fail "the two taps were not answered true, then false"
[[ $(grep -c 'Probe>> reward paid star 1 false' "$out/run.txt" || true) -eq 1 ]] ||
  fail "the script's reward callback was not paid exactly once"
[[ $(grep -c 'Probe>> reward event star 1 false' "$out/run.txt" || true) -eq 1 ]] ||
  fail "the reward event was not raised exactly once"
grep -q 'Probe>> full-screen ad up: true, rewarded: true' "$out/run.txt" || fail "the ad table never showed the rewarded ad"
grep -q 'Probe>> full-screen ad up: false, rewarded: false' "$out/run.txt" || fail "the rewarded ad never left the ad table"
rewarded=$(grep -c '"method":"showAd".*"args":\[2724\]' "$out/sdk.jsonl" || true)
[[ $rewarded -eq 1 ]] || fail "$rewarded rewarded ads asked for, not 1"

if [[ $failures -ne 0 ]]; then
  echo "--- run (last 40 lines)"; tail -n 40 "$out/run.txt"
  exit 1
fi
echo "reward ad: paid once through the shipped binary"
