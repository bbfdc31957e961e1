#!/usr/bin/env bash
# `sprout pack` on hubs that miss what a hub needs, through the shipped binary: what stops the
# launch fails the pack (exit 1, nothing written) with a message naming the file; what only
# degrades it (a launch track) packs with a warning naming the file. Each case starts from a
# fresh `sprout new` hub.
#
#   tests/binary/pack_required_content_test.sh SPROUT OUT_DIR
set -euo pipefail
sprout=${1:?usage: pack_required_content_test.sh SPROUT OUT_DIR}
out=${2:?usage: pack_required_content_test.sh SPROUT OUT_DIR}

rm -rf "$out"
mkdir -p "$out"
"$sprout" new "$out/template" >/dev/null
launch=mainapp/bundles/mainapp_launchpage_assets/Launch.json
main=mainapp/lua/Comm/Main.lua

# prefab TEXT: replaces the launch prefab's objects.
prefab() {
  printf '{"format": "sprout-prefab", "version": 1, "objects": [%s]}\n' "$1" >"$launch"
}

# One mutation per case, run inside the case's copy of the template.
no_launch_prefab() { rm "$launch"; }
no_controller() { prefab '{"name": "Launch", "components": [{"type": "Canvas"}]}, {"name": "LuaCom", "components": [{"type": "LuaManager"}]}'; }
lua_com_unset() { prefab '{"name": "Launch", "components": [{"type": "MainAppLaunchController"}]}, {"name": "LuaCom", "components": [{"type": "LuaManager"}]}'; }
lua_com_dangling() { prefab '{"name": "Launch", "components": [{"type": "MainAppLaunchController", "fields": {"luaCom": {"ref": "Launch/Host"}}}]}'; }
lua_com_without_host() { prefab '{"name": "Launch", "components": [{"type": "MainAppLaunchController", "fields": {"luaCom": {"ref": "LuaCom"}}}]}, {"name": "LuaCom"}'; }
controller_on_a_child() { prefab '{"name": "Launch", "children": [{"name": "Screen", "components": [{"type": "MainAppLaunchController", "fields": {"luaCom": {"ref": "Launch/Host"}}}]}, {"name": "Host", "active": false, "components": [{"type": "LuaManager"}]}]}'; }
no_main_script() { rm "$main"; }
main_is_local() { printf 'local function Main()\nend\nreturn Main\n' >"$main"; }
main_in_a_comment() { printf -- '-- function Main() end\nprint("no Main here")\n' >"$main"; }
both_missing() { rm "$launch" "$main"; }
next_version_drops_the_launch() {
  mkdir -p mainapp_v2/lua
  echo 'return {}' >mainapp_v2/lua/Tool.lua
  cat >pack.json <<'JSON'
{"apps": {"mainapp": {"versions": [{"version": 1, "package": true},
  {"version": 2, "overlay": "mainapp_v2", "remove": ["bundles/mainapp_launchpage_assets"]}]}}}
JSON
}
no_second_track() { rm -r mainapp/bundles/mainapp_bgm2; }
track_misnamed() { mv mainapp/bundles/mainapp_bgm3/bgm3.wav mainapp/bundles/mainapp_bgm3/music.wav; }
own_library_copy() { printf 'UpdateBeat = {}\n' >mainapp/lua/ScriptHost.lua; }

# case | exit code | a line of the pack's output must match (extended regular expression)
cases=(
  "no_launch_prefab|1|mainapp 1: the hub cannot start without:"
  "no_launch_prefab|1|^  $launch: missing"
  "no_controller|1|$launch: no object carries MainAppLaunchController"
  "lua_com_unset|1|$launch: MainAppLaunchController.luaCom is not set"
  "lua_com_dangling|1|$launch: MainAppLaunchController.luaCom refers to 'Launch/Host', which the prefab does not hold"
  "lua_com_without_host|1|$launch: 'LuaCom' \\(MainAppLaunchController.luaCom\\) holds no LuaManager"
  "controller_on_a_child|0|sprout pack: 1 apps"
  "no_main_script|1|^  $main: missing"
  "main_is_local|1|$main: defines no global function Main"
  "main_in_a_comment|1|$main: defines no global function Main"
  "both_missing|1|^  $launch: missing"
  "both_missing|1|^  $main: missing"
  "next_version_drops_the_launch|1|mainapp 2: the hub cannot start without:"
  "next_version_drops_the_launch|1|^  $launch: missing"
  "no_second_track|0|^warning: mainapp 1: mainapp/bundles/mainapp_bgm2/bgm2.wav \\(or .ogg\\): missing"
  "track_misnamed|0|^warning: mainapp 1: mainapp/bundles/mainapp_bgm3/bgm3.wav \\(or .ogg\\): missing"
  "own_library_copy|0|^warning: mainapp/lua/ScriptHost.lua: replaces ScriptHost.lua of sprout's Lua library"
)

failures=0
for row in "${cases[@]}"; do
  IFS='|' read -r name want pattern <<<"$row"
  dir="$out/$name"
  if [[ ! -d "$dir/src" ]]; then
    mkdir -p "$dir"
    cp -R "$out/template" "$dir/src"
    (cd "$dir/src" && "$name")
    rc=0
    "$sprout" pack "$dir/src" "$dir/pack" --plain -q >"$dir/output" 2>&1 || rc=$?
    echo "$rc" >"$dir/rc"
  fi
  rc=$(cat "$dir/rc")
  problem=""
  [[ $rc -eq $want ]] || problem="exit code $rc, not $want"
  grep -Eq -- "$pattern" "$dir/output" || problem="${problem:+$problem; }no line matching '$pattern'"
  if [[ $want -ne 0 && -e "$dir/pack" ]]; then problem="${problem:+$problem; }a failed pack wrote $dir/pack"; fi
  if [[ -n "$problem" ]]; then
    echo "CHECK FAILED: $name: $problem"
    sed 's/^/    /' "$dir/output"
    failures=$((failures + 1))
  fi
done
[[ $failures -eq 0 ]] || exit 1
echo "ok"
