# Sourced by the binary probe tests: packs the staged hub in $out/src, runs it with this
# build's sprout, and fails unless the probe script logged "Probe>> done" and no
# "Probe>> failed:" line.
#
#   run_hub_probe SPROUT OUT_DIR NAME
run_hub_probe() {
  local sprout=$1 out=$2 name=$3 rc=0
  "$sprout" pack "$out/src" "$out/pack" --plain -q >/dev/null
  timeout 120 "$sprout" run -v --platform android --network none --assets "$out/pack/assets" --data "$out/data" \
    --cache "$out/cache" --launch-timeout 60 >"$out/run.story" 2>"$out/run.log" || rc=$?
  if ! grep -q '^Probe>> done ' "$out/run.log"; then
    echo "$name: the probe did not finish (sprout exited with $rc); log in $out/run.log" >&2
    grep -E 'Probe>>|rror' "$out/run.log" | tail -n 20 >&2 || tail -n 20 "$out/run.log" >&2
    return 1
  fi
  grep '^Probe>> ' "$out/run.log"
  if grep -q '^Probe>> failed: ' "$out/run.log"; then return 1; fi
}
