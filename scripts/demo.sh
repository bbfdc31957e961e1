#!/usr/bin/env bash
# The hub on the sample content (samples/hub), headless, three times over:
#   1. a first start on a fresh data folder: the packaged content is installed, the main app is
#      updated from version 1 to 2 on the local server, the scripts start and fetch two games;
#   2. a second start on the same data folder: nothing to install, nothing to download;
#   3. a start with the server gone: the update fails and the scripts start on what is installed;
#   4. an offline start that visits the puzzle: the hub opens it through the loading page, the
#      puzzle's own Main runs in a fresh Lua host and goes back to the hub the same way (run 1
#      makes that round trip too, once its downloads are done). A second copy of the run takes
#      a picture of the loading page in the middle of its fade. Back on the hub it opens the
#      blocks game the same way;
#   5. run 4 again, playing the blocks game from a recorded session (samples/hub/
#      blocks-session.jsonl, replayed with --replay): a tap on empty space, a piece dropped in
#      the wrong place that goes back, then every piece dragged onto its outline. Two copies of
#      the run take pictures: one mid-drag and one at the end.
# It prints what each run did, checks each run's log for the lines that flow must produce, and
# exits 0 only when all of them behaved. `make demo` runs it after a release build; the demo test
# (tests/demo) runs it against the test build.
#
#   scripts/demo.sh [BUILD_DIR [OUT_DIR]]     defaults: build/release, out/demo
#   SPROUT=path/to/sprout scripts/demo.sh ...  another sprout executable than BUILD_DIR/cli/sprout
set -euo pipefail

repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${1:-build/release}
out=${2:-out/demo}
sprout=${SPROUT:-$build/cli/sprout}
if [[ ! -x "$sprout" ]]; then
  echo "demo: no sprout executable at $sprout (build first: make)" >&2
  exit 2
fi
sprout=$(cd "$(dirname "$sprout")" && pwd)/sprout
answers="$repo/samples/hub/answers.json"
# Game time the first run covers: it must outlast the launch and the scripts' two downloads.
# On the virtual clock frames are paced only while web transfers run; while the content code
# waits for a worker job (file checks, extraction) frames spin at full speed, each a whole
# frame of game time, so those waits can cost tens of seconds of game time for a fraction of a
# second of wall time. Idle frames are cheap, so the margin is wide.
run1_seconds=900
# Runs 2 and 3 go until the launch is over (and a second more); this bounds the launch.
launch_timeout=600
# Game time of run 4: the launch, three seconds on the hub, the puzzle's round and the way back.
visit_seconds=10
# Wall-clock bound of one run, so that a stuck run fails the demo instead of hanging it.
run_limit=120

rm -rf "$out"
mkdir -p "$out"
out=$(cd "$out" && pwd)

# ---- the server, stopped on every way out ----
source "$repo/scripts/content_server.sh"
trap stop_content_server EXIT
trap 'exit 130' INT TERM

failures=0
fail() {
  echo "  CHECK FAILED: $*"
  failures=$((failures + 1))
}
# expect RUN FILE PATTERN WHAT: the extended regular expression must match a line of FILE.
expect() {
  grep -Eq -- "$3" "$2" || fail "run $1: $4 (no line matching '$3' in $(basename "$2"))"
}
# reject RUN FILE PATTERN WHAT: no line of FILE may match.
reject() {
  if grep -Eq -- "$3" "$2"; then
    fail "run $1: $4 (unexpected: $(grep -Em1 -- "$3" "$2"))"
  fi
}

echo "== packing samples/hub"
"$repo/samples/hub/stage.sh" "$out/src"
"$sprout" pack "$out/src" "$out/pack" --plain -q
echo "   packaged: $(ls "$out/pack/assets" | tr '\n' ' ')"
grep -q '"downloadStartsPerFrame": 10' "$out/pack/assets/build.json" ||
  fail "pack: build.json lacks the sample hub's downloads per frame"
echo "   server versions (android/production): $(ls "$out/pack/server/android/production" | tr '\n' ' ')"

echo "== starting sprout serve on a free loopback port"
start_content_server "$sprout" "$out/pack/server" "$out/serve.log" || exit 1
url=$server_url
echo "   serving $out/pack/server at $url (pid $server_pid)"

shots=0
"$sprout" run --help 2>/dev/null | grep -q -- '--screenshot' && shots=1

# run_hub N TITLE ARGS...: one start of the hub on the shared data folder; its story goes to
# runN.story (stdout of sprout run), the engine's full log to runN.log, the SDK calls to
# runN-sdk.jsonl.
run_hub() {
  local n=$1 title=$2
  shift 2
  echo
  echo "== run $n: $title"
  local started=$(date +%s.%N) rc=0
  timeout "$run_limit" "$sprout" run -v --platform android --device --sdk "$answers" \
    --sdk-log "$out/run$n-sdk.jsonl" --assets "$out/pack/assets" --data "$out/data" --cache "$out/cache" \
    --server "$url" "$@" >"$out/run$n.story" 2>"$out/run$n.log" || rc=$?
  local ended=$(date +%s.%N)
  sed 's/^/   /' "$out/run$n.story"
  if grep -Eq '^(Main|Puzzle)>> ' "$out/run$n.log"; then
    echo "   -- the scripts said:"
    sed -En 's/^Main>> /   | /p; s/^Puzzle>> /   | puzzle: /p' "$out/run$n.log"
  fi
  local sent
  sent=$(grep -Eo '"sendEventByMap".*"args":\["[a-z_]+"' "$out/run$n-sdk.jsonl" 2>/dev/null |
         grep -Eo '[a-z_]+"$' | tr -d '"' | tr '\n' ' ' || true)
  [[ -n "$sent" ]] && echo "   -- analytics events: $sent"
  awk -v n="$n" -v a="$started" -v b="$ended" -v rc="$rc" \
    'BEGIN { printf "   -- run %s took %.1f s of wall time (exit code %s)\n", n, b - a, rc }'
  [[ $rc -eq 0 ]] || fail "run $n: sprout run exited with $rc"
}

# ---- a picture of the launch page ----
# A screenshot makes every later frame render, which would slow a whole run down; the page is
# taken from a separate 20-frame start on a scratch data folder (it is still installing then).
if [[ $shots -eq 1 ]]; then
  echo
  echo "== the launch page (20 frames on a scratch data folder)"
  if timeout "$run_limit" "$sprout" run -v --platform android --assets "$out/pack/assets" --data "$out/page/data" \
      --cache "$out/page/cache" --frames 20 --screenshot "$out/launch-page.png" >"$out/page.story" 2>"$out/page.log"; then
    echo "   $(grep -m1 'screenshot written' "$out/page.story" | sed 's/^.*\] //')"
  fi
  [[ -s "$out/launch-page.png" ]] || fail "launch page: no screenshot"
fi

# ---- run 1: first start ----
run_hub 1 "first start on a fresh data folder" --seconds "$run1_seconds"
s="$out/run1.story" l="$out/run1.log" k="$out/run1-sdk.jsonl"
expect 1 "$l" '^CopyFile: .*/lua\.zip$' "packaged main-app Lua package copied"
expect 1 "$l" '^CopyFile: .*/mainapp\.zip$' "packaged main-app bundle package copied"
expect 1 "$l" '^======Enter Game========$' "launch page entered the game"
expect 1 "$l" '加载成功:mainapp/mainapp_launchpage_assets\.bundle' "launch bundle loaded"
expect 1 "$s" 'launch screen created' "launch screen instantiated"
expect 1 "$l" '加载成功:mainapp/mainapp_bgm[123]\.bundle' "a music bundle loaded"
expect 1 "$l" '^CopyFile: .*/puzzle\.zip$' "packaged sub-app puzzle installed"
expect 1 "$s" 'phase: installing packaged sub-apps' "sub-app phase shown"
expect 1 "$s" 'loading bar 30%' "bar moved during the sub-app installation"
expect 1 "$l" '^Copy Sub Finish$' "sub-app installation finished"
expect 1 "$l" '^AddNetworkCheckCallBack$' "network callback registered"
expect 1 "$k" '"method":"engineIsReady"' "SDK told the engine is ready"
expect 1 "$l" '^Network is OK$' "network callback ran"
expect 1 "$l" "^CheckURL:${url}android/production/2/mainapp\\.zip\\.txt" "server probed for version 2"
expect 1 "$l" '^DownloadSingleFiles>> success:.*lua/lua\.bundle_' "changed Lua bundle downloaded"
expect 1 "$l" '^OnComplete mainapp$' "update pass installed files"
expect 1 "$l" '^MainAppLauch 更新完成$' "update repeated until nothing was left"
expect 1 "$s" 'launch finished: Lua host started' "Lua host started"
expect 1 "$s" 'home_loading_finish recorded 1 time' "finish event sent once"
expect 1 "$l" '^Main>> running hub 2 ' "Main runs the updated content (version 2)"
expect 1 "$l" '^Main>> news: Blocks arrived' "module new in version 2 loaded"
expect 1 "$l" '^Main>> stickers: 1$' "first sticker kept in the store"
expect 1 "$l" '^Main>> bubbles reused from the pool: 3 of 3$' "the pool hands its copies out again"
expect 1 "$l" '^Main>> installed sub-apps: puzzle$' "only the packaged sub-app installed at first"
expect 1 "$l" '^Puzzle>> reward paid: 1 star$' "the puzzle's rewarded ad paid through the SDK"
expect 1 "$l" '^Main>> paint download 50%' "foreground download progress"
expect 1 "$l" '^Main>> download finished: paint installed=true$' "paint fetched by DownloadSonApp"
expect 1 "$l" '^Main>> background download finished: blocks installed=true$' "blocks fetched by BGDDownloadSonApp"
expect 1 "$k" '"args":\["download_completed"' "download analytics sent"
# expect_round_trip N: the hub went to the puzzle through the loading page and came back.
expect_round_trip() {
  local n=$1 s="$out/run$1.story" l="$out/run$1.log"
  expect "$n" "$l" '^Main>> opening puzzle through the loading page$' "the hub left for the puzzle"
  expect "$n" "$s" 'loading page: the previous stage is torn down' "the loading page tore the hub down"
  expect "$n" "$l" "^MainAppLoadingPage>>bundles released but the hub's shared and music bundles$" "bundles released"
  expect "$n" "$l" '^MainAppLoadingPage>>Lua host closed and sounds stopped$' "the hub's Lua host closed"
  expect "$n" "$s" 'loading page: canvas shown, fading in' "loading canvas shown"
  expect "$n" "$l" '^LuaManager>>starting the scripts of puzzle \(after mainapp\)$' "a fresh host for the puzzle"
  expect "$n" "$l" '^Puzzle>> running in a fresh Lua host' "the puzzle's own Main ran"
  expect "$n" "$l" '^Puzzle>> round over, back to the hub$' "the puzzle went back"
  expect "$n" "$l" '^LuaManager>>starting the scripts of mainapp \(after puzzle\)$' "a fresh host for the hub"
  expect "$n" "$l" '^Main>> back from puzzle in a fresh Lua host$' "the hub's Main ran again"
}
expect_round_trip 1
reject 1 "$s" ' error: ' "errors logged"

# ---- run 2: same data folder, nothing to do ----
shot2=()
[[ $shots -eq 1 ]] && shot2=(--screenshot "$out/launch-bar.png")
run_hub 2 "second start on the same data folder" --launch-timeout "$launch_timeout" "${shot2[@]}"
s="$out/run2.story" l="$out/run2.log" k="$out/run2-sdk.jsonl"
reject 2 "$l" '^CopyFile: ' "packaged content copied again"
expect 2 "$l" '^======Enter Game========$' "launch page entered the game"
expect 2 "$l" '^Copy Sub Finish$' "sub-app installation finished"
expect 2 "$l" '^Network is OK$' "network callback ran"
reject 2 "$l" '^DownloadSingleFiles>> success:' "files downloaded again"
reject 2 "$l" '^OnComplete mainapp$' "an update pass installed files"
expect 2 "$l" '^MainAppLauch 更新完成$' "first update pass found nothing"
expect 2 "$s" 'launch finished: Lua host started' "Lua host started"
expect 2 "$s" ' 0 files downloaded' "nothing downloaded"
expect 2 "$l" '^Main>> running hub 2 ' "Main runs version 2"
expect 2 "$l" '^Main>> installed sub-apps: puzzle, paint, blocks$' "every sub-app installed"
expect 2 "$l" '^Main>> stickers: 2$' "sticker count read back from the store after a restart"
reject 2 "$l" '^Main>> downloading paint' "paint fetched again"
expect 2 "$l" '^nothing to download$' "background downloader had nothing to do"
reject 2 "$s" ' error: ' "errors logged"
[[ $shots -eq 1 ]] && { [[ -s "$out/launch-bar.png" ]] || fail "run 2: no screenshot of the bar"; }

# ---- run 3: the server is gone ----
echo
echo "== stopping the server (pid $server_pid)"
stop_content_server
# Until the launch is over and a second more: the update gives up after its probe retries.
run_hub 3 "start with the server stopped" --launch-timeout "$launch_timeout"
s="$out/run3.story" l="$out/run3.log" k="$out/run3-sdk.jsonl"
reject 3 "$l" '^CopyFile: ' "packaged content copied again"
expect 3 "$l" '^Network is OK$' "network callback ran"
expect 3 "$l" "^CheckURL:${url}" "server probed"
reject 3 "$l" '^Download From:' "a server was chosen"
expect 3 "$l" '^MainAppLauch 更新失败$' "update failed and was skipped"
expect 3 "$s" 'launch finished: Lua host started' "Lua host started on the installed content"
expect 3 "$l" '^Main>> running hub 2 ' "Main runs the installed version 2"
expect 3 "$l" '^Main>> installed sub-apps: puzzle, paint, blocks$' "every sub-app still installed"
expect 3 "$l" '^Main>> stickers: 3$' "sticker count still counting offline"
expect 3 "$l" '^nothing to download$' "background downloader had nothing to do"
reject 3 "$l" '^Main>> opening puzzle' "the hub left before the run ended"

# ---- run 4: offline, a visit to the puzzle ----
# The data folder as run 4 starts on it, for the picture's copy of the run.
rm -rf "$out/visit" && mkdir -p "$out/visit" && cp -R "$out/data" "$out/visit/data"
run_hub 4 "offline: a visit to the puzzle and back" --network none --seconds "$visit_seconds"
s="$out/run4.story" l="$out/run4.log"
expect 4 "$s" 'network answer: internet not reachable' "offline"
expect_round_trip 4
expect 4 "$l" '^Main>> stickers: 4$' "the sticker counted once for the start, not again on the way back"
reject 4 "$s" ' error: ' "errors logged"

# ---- the loading page mid-fade ----
# Offline on the same data the run is frame for frame the same, so the copy is stopped a
# quarter of a second after the canvas appeared: 0.1 s of delay and half the 0.3 s fade.
if [[ $shots -eq 1 ]]; then
  echo
  echo "== the loading page mid-fade (run 4 again, on a copy of its data folder)"
  shown=$(grep -m1 'loading page: canvas shown' "$s" | sed -E 's/^.* f([0-9]+) .*$/\1/')
  if [[ -z "$shown" ]]; then
    fail "loading page: run 4 never showed the canvas"
  else
    shot_frame=$((shown + 15))
    timeout "$run_limit" "$sprout" run -v --platform android --device --sdk "$answers" --network none \
      --assets "$out/pack/assets" --data "$out/visit/data" --cache "$out/visit/cache" --frames "$((shot_frame + 1))" \
      --screenshot "$out/loading-page.png" --screenshot-frame "$shot_frame" >"$out/visit.story" 2>"$out/visit.log" ||
      fail "loading page: the copy of run 4 failed"
    again=$(grep -m1 'loading page: canvas shown' "$out/visit.story" | sed -E 's/^.* f([0-9]+) .*$/\1/')
    [[ "$again" == "$shown" ]] ||
      fail "loading page: the copy showed the canvas at frame ${again:-never}, run 4 at $shown (the picture is not mid-fade)"
    [[ -s "$out/loading-page.png" ]] || fail "loading page: no screenshot"
    echo "   canvas shown at frame $shown; picture of frame $shot_frame in $out/loading-page.png"
  fi
fi

# ---- run 5: the blocks game from a recorded session ----
# Offline on a copy of the data run 4 started on, the run takes the frames the session was
# recorded on, so its presses land on the pieces.
session="$repo/samples/hub/blocks-session.jsonl"
# blocks_run NAME ARGS...: run 4 again on a fresh copy of its data, with the session replayed.
blocks_run() {
  local name=$1
  shift
  rm -rf "$out/$name" && mkdir -p "$out/$name" && cp -R "$out/visit/data" "$out/$name/data"
  timeout "$run_limit" "$sprout" run -v --platform android --device --sdk "$answers" --network none \
    --assets "$out/pack/assets" --data "$out/$name/data" --cache "$out/$name/cache" --replay "$session" "$@" \
    >"$out/$name.story" 2>"$out/$name.log"
}
echo
echo "== run 5: the blocks game, played from the recorded session $(basename "$session")"
end_shot=()
[[ $shots -eq 1 ]] && end_shot=(--screenshot "$out/blocks-end.png")
blocks_run run5 "${end_shot[@]}" || fail "run 5: sprout run exited with $?"
s="$out/run5.story" l="$out/run5.log"
sed 's/^/   /' "$s"
echo "   -- the game said:"
sed -En 's/^Blocks>> /   | /p' "$l"
expect 5 "$s" 'replaying [0-9]+ pointer events over [0-9]+ frames' "the session replayed"
expect 5 "$l" '^LuaManager>>starting the scripts of blocks \(after mainapp\)$' "the hub opened blocks"
expect 5 "$l" '^Blocks>> a tap on empty space at ' "a tap on empty space reached the layer input"
expect 5 "$l" '^Blocks>> the circle goes back$' "a piece dropped far from its outline went back"
expect 5 "$l" '^Blocks>> the square snapped onto its outline \(1 of 3\)$' "the first piece snapped"
expect 5 "$l" '^Blocks>> every piece is in place$' "every piece placed"
reject 5 "$s" ' error: ' "errors logged"
[[ $shots -eq 1 ]] && { [[ -s "$out/blocks-end.png" ]] || fail "run 5: no picture of the end"; }
if [[ $shots -eq 1 ]]; then
  # The last piece is picked up at the session's last press; 18 frames on it is on its way.
  last_press=$(grep '"touch_down"' "$session" | tail -1 | sed -E 's/^\{"frame":([0-9]+),.*$/\1/')
  mid=$((last_press + 18))
  blocks_run blocks-mid --frames "$((mid + 1))" --screenshot "$out/blocks-mid-drag.png" --screenshot-frame "$mid" ||
    fail "blocks mid-drag: the copy of run 5 failed"
  expect 5 "$out/blocks-mid.log" '^Blocks>> picked up the triangle$' "the last piece was in the air for the picture"
  reject 5 "$out/blocks-mid.log" '^Blocks>> the triangle snapped' "the picture came after the drop"
  [[ -s "$out/blocks-mid-drag.png" ]] || fail "blocks mid-drag: no screenshot"
  echo "   pictures: frame $mid mid-drag in $out/blocks-mid-drag.png, the end in $out/blocks-end.png"
fi

echo
if [[ $failures -eq 0 ]]; then
  echo "== demo passed: five runs behaved (files in $out)"
  [[ $shots -eq 1 ]] && echo "   screenshots: $out/launch-page.png, $out/launch-bar.png, $out/loading-page.png," \
    "$out/blocks-mid-drag.png, $out/blocks-end.png"
  exit 0
fi
echo "== demo FAILED: $failures check(s) failed; logs in $out"
exit 1
