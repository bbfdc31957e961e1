/*
 * Builds a starter hub from texts held here and three tunes computed on the spot. write_new_hub()
 * checks the folder name, has write_files() fill a temporary folder, and lets move_into_place()
 * rename the result to its final place. Errors travel up as a bool and a string. The moves are
 * plain renames, so the temporary folder must be on the target's file system, which is why it is
 * made beside or inside the target.
 */
#include "tools/pack/new_hub.h"

#include <stdio.h>
#include <stdlib.h>

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <initializer_list>
#include <numbers>
#include <span>
#include <string_view>
#include <system_error>
#include <vector>

#include "engine/io/file_util.h"

namespace sprout::tools {
namespace {

namespace fs = std::filesystem;

// The app names no "source", so its files are read from mainapp/, the folder write_files() fills.
// Version 1 is on the server too, since "server" defaults to true; that lets the config's default
// wrapVersion of 1 name a server version. The "_comment" key passes the strict key check because
// of its underscore.
constexpr const char* kPackJson = R"json({
  "_comment": "Made by sprout new. Version 1 of the hub ships in the package. To serve an update, add {\"version\": 2, \"overlay\": \"mainapp_v2\"} to the versions and put what changes into mainapp_v2/ (docs/content-authoring.md).",
  "apps": {
    "mainapp": {"versions": [{"version": 1, "package": true}]}
  }
}
)json";

// Main must stay a global: defines_lua_global() accepts `function Main()` but not `local function
// Main()`.
constexpr const char* kMainLua = R"lua(-- The hub's first script. Once the launch is over the Lua host runs this file, then calls the
-- global Main. The hub grows from here: modules of your own go below lua/ (lua/Tool.lua is
-- require "Tool"), pictures, sounds and prefabs into bundle folders below bundles/.

-- Which content this is; a later version's copy of this file says so (docs/content-authoring.md).
local VERSION = 1

function Main()
  Debug.Log("Main>> a new Sprout hub is running (content version " .. VERSION .. ")")
end
)lua";

// The launch screen: a sky, a title and the loading bar the launch fills, with the controller
// that drives the launch and the inactive object holding the Lua host, which it activates last.
constexpr const char* kLaunchJson = R"json({
 "format": "sprout-prefab",
 "version": 1,
 "objects": [
  {"name": "Launch",
   "transform": {"type": "RectTransform", "fields": {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]}},
   "components": [
    {"type": "Canvas", "fields": {"renderMode": 0, "sortingOrder": 10}},
    {"type": "CanvasScaler", "fields": {"uiScaleMode": 1, "referenceResolution": [1280, 720], "matchWidthOrHeight": 0.5}},
    {"type": "MainAppLaunchController", "fields": {
      "luaCom": {"ref": "LuaCom"},
      "loadingBarGroup": {"ref": "Launch/Bar", "component": "CanvasGroup"},
      "loadingProgressText": {"ref": "Launch/Bar/Text", "component": "Text"},
      "loadingBarImage": {"ref": "Launch/Bar/Fill", "component": "Image"}}}
   ],
   "children": [
    {"name": "Sky",
     "transform": {"type": "RectTransform", "fields": {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]}},
     "components": [{"type": "Image", "fields": {"color": "#F6C36BFF", "raycastTarget": false}}]},
    {"name": "Title",
     "transform": {"type": "RectTransform", "fields": {"anchorMin": [0, 0.5], "anchorMax": [1, 0.85], "sizeDelta": [0, 0]}},
     "components": [{"type": "Text", "fields": {"text": "My Hub", "fontSize": 100, "alignment": 4,
                                                "color": "#FFFFFFFF", "raycastTarget": false}}]},
    {"name": "Bar", "active": false,
     "transform": {"type": "RectTransform", "fields": {"anchorMin": [0.5, 0], "anchorMax": [0.5, 0],
                                                       "anchoredPosition": [0, 140], "sizeDelta": [800, 40]}},
     "components": [{"type": "CanvasGroup"}, {"type": "Image", "fields": {"color": "#8A5A19FF", "raycastTarget": false}}],
     "children": [
      {"name": "Fill",
       "transform": {"type": "RectTransform", "fields": {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]}},
       "components": [{"type": "Image", "fields": {"color": "#FFFFFFFF", "type": 3, "fillMethod": 0, "fillOrigin": 0,
                                                   "fillAmount": 0, "raycastTarget": false}}]},
      {"name": "Text", "active": false,
       "transform": {"type": "RectTransform", "fields": {"anchorMin": [0, 1], "anchorMax": [1, 1],
                                                         "anchoredPosition": [0, 36], "sizeDelta": [0, 40]}},
       "components": [{"type": "Text", "fields": {"text": "0%", "fontSize": 30, "alignment": 4, "color": "#FFFFFFFF",
                                                  "raycastTarget": false}}]}
     ]}
   ]},
  {"name": "LuaCom", "active": false, "components": [{"type": "LuaManager"}]}
 ]
}
)json";

// Appends the low `bytes` bytes of `v`, lowest first, as WAV fields need: 16000 (0x3E80) in 4
// bytes becomes 80 3E 00 00. `bytes` may be at most 4, as a shift by 32 or more is undefined.
void put_le(std::vector<uint8_t>& out, uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// A short tune as a WAV file: 16-bit mono PCM at 16 kHz, each note fading out so notes do not click.
std::vector<uint8_t> tune_wav(std::initializer_list<double> notes_hz) {
  constexpr uint32_t kRate = 16000;
  // Multiplying before dividing keeps this exact in integers: 48000 / 20 = 2400 frames, where 3 /
  // 20 alone would be 0.
  constexpr uint32_t kNoteFrames = kRate * 3 / 20;  // 0.15 s
  std::vector<uint8_t> pcm;
  for (double hz : notes_hz) {
    for (uint32_t i = 0; i < kNoteFrames; ++i) {
      // Falls from 1 at the first frame to 1/2400 at the last, so a note ends near silence; with i
      // at 0 again, the next note's sine starts at 0 too.
      double fade = 1.0 - static_cast<double>(i) / kNoteFrames;
      double sample = 9000.0 * fade * std::sin(2.0 * std::numbers::pi * hz * i / kRate);
      // The conversion to int16_t keeps the sign (the peak of 9000 fits easily) and the mask keeps
      // its 16 bits: -2 is stored as FE FF.
      put_le(pcm, static_cast<uint32_t>(static_cast<int16_t>(sample)) & 0xFFFF, 2);
    }
  }
  std::vector<uint8_t> out = {'R', 'I', 'F', 'F'};
  // A RIFF size leaves out its own 8-byte header: 4 for "WAVE", 24 for the format chunk and 8 for
  // the data header make 36. Four notes give 19200 sample bytes, so 19236 is stored.
  put_le(out, 36 + static_cast<uint32_t>(pcm.size()), 4);
  for (char c : std::string("WAVEfmt ")) out.push_back(static_cast<uint8_t>(c));
  put_le(out, 16, 4);         // format chunk size
  put_le(out, 1, 2);          // PCM
  put_le(out, 1, 2);          // mono
  put_le(out, kRate, 4);      // frames per second
  put_le(out, kRate * 2, 4);  // bytes per second
  put_le(out, 2, 2);          // bytes per frame
  put_le(out, 16, 2);         // bits per sample
  for (char c : std::string("data")) out.push_back(static_cast<uint8_t>(c));
  put_le(out, static_cast<uint32_t>(pcm.size()), 4);
  out.insert(out.end(), pcm.begin(), pcm.end());
  return out;
}

// Creates missing parent folders first, so callers may write files in any order. `error` must not
// be null.
bool write(const fs::path& path, std::span<const uint8_t> bytes, std::string* error) {
  if (!engine::make_dirs(path.parent_path().string())) {
    *error = "cannot create " + path.parent_path().string();
    return false;
  }
  return engine::write_file_atomic(path.string(), bytes, error);
}

bool write(const fs::path& path, std::string_view text, std::string* error) {
  return write(path, std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(text.data()), text.size()), error);
}

// Stops at the first failure and leaves what was written so far; the caller removes the whole
// staging folder.
bool write_files(const fs::path& root, std::string* error) {
  if (!write(root / "pack.json", kPackJson, error) || !write(root / "mainapp/lua/Comm/Main.lua", kMainLua, error) ||
      !write(root / "mainapp/bundles/mainapp_launchpage_assets/Launch.json", kLaunchJson, error)) {
    return false;
  }
  const std::vector<uint8_t> tracks[] = {tune_wav({523.25, 659.25, 783.99, 1046.5}), tune_wav({392.0, 493.88, 587.33, 493.88}),
                                         tune_wav({440.0, 554.37, 659.25, 554.37})};
  for (int n = 1; n <= 3; ++n) {
    std::string name = "bgm" + std::to_string(n);
    // Track 1 becomes mainapp/bundles/mainapp_bgm1/bgm1.wav; the array counts from 0, hence n - 1.
    if (!write(root / ("mainapp/bundles/mainapp_" + name) / (name + ".wav"), tracks[n - 1], error)) return false;
  }
  return true;
}

// Moves the hub written in `staging` to `target`. A new folder is moved as a whole; into an
// existing empty one (which may be the shell's working folder) its two entries are moved, and
// the first is taken back when the second fails.
bool move_into_place(const fs::path& staging, const fs::path& target, bool existed, std::string* error) {
  if (!existed) {
    if (::rename(staging.c_str(), target.c_str()) == 0) return true;
    *error = "cannot move the hub into place at " + target.string() + ": " + std::strerror(errno);
    return false;
  }
  std::vector<fs::path> moved;
  for (const char* entry : {"pack.json", "mainapp"}) {
    if (::rename((staging / entry).c_str(), (target / entry).c_str()) != 0) {
      *error = "cannot move " + std::string(entry) + " into " + target.string() + ": " + std::strerror(errno);
      // Back in staging, the entry is deleted along with it, which leaves the target empty again
      // so that the command can be repeated.
      for (const auto& m : moved) ::rename((target / m).c_str(), (staging / m).c_str());
      return false;
    }
    moved.push_back(entry);
  }
  return true;
}

}  // namespace

// The status starts as Failed, so the early returns that set only `error` report a failure;
// UsageError is for a DIR the caller must change.
NewHubResult write_new_hub(const std::string& dir) {
  NewHubResult result;
  std::error_code ec;
  fs::path target = dir.empty() ? fs::path() : fs::absolute(dir, ec).lexically_normal();
  // "hub/" and "." normalise to a path ending in a separator, whose filename is empty. Dropping it
  // makes filename() the hub's own name and parent_path() the folder around it, which the staging
  // path needs.
  if (target.has_parent_path() && target.filename().empty()) target = target.parent_path();
  if (dir.empty() || ec || target == target.root_path()) {
    result.status = NewHubStatus::UsageError;
    result.error = "DIR (" + dir + ") is not a usable folder name";
    return result;
  }
  bool existed = fs::exists(target, ec);
  // is_directory() goes first, so a plain file is refused before is_empty() is asked about it.
  if (existed && (!fs::is_directory(target, ec) || !fs::is_empty(target, ec))) {
    result.status = NewHubStatus::UsageError;
    result.error = "DIR (" + target.string() + ") exists and is not an empty folder; sprout new only writes into a new one";
    return result;
  }
  // An existing DIR holds the staging folder itself, so its parent need not be writable.
  fs::path home = existed ? target : target.parent_path();
  if (!engine::make_dirs(home.string())) {
    result.error = "cannot create the folder " + home.string();
    return result;
  }
  // mkdtemp() replaces the six X in this string itself, so from then on `staging` holds the real
  // path, ending in ".hub.new-" and six characters for a DIR named hub.
  std::string staging = (home / ("." + target.filename().string() + ".new-XXXXXX")).string();
  if (!mkdtemp(staging.data())) {
    result.error = "cannot create a folder in " + home.string() + ": " + std::strerror(errno);
    return result;
  }
  // mkdtemp() makes the folder private; the hub is an ordinary folder of the author's.
  fs::permissions(staging, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                               fs::perms::others_read | fs::perms::others_exec, ec);
  if (write_files(staging, &result.error) && move_into_place(staging, target, existed, &result.error)) {
    result.status = NewHubStatus::Ok;
    result.error.clear();
    result.dir = target.string();
  }
  // After a whole-folder move the path is gone, which remove_all() doesn't count as an error; `ec`
  // is ignored so that a failed cleanup does not change the result.
  fs::remove_all(staging, ec);  // what is left of it: all of it on failure, the empty folder otherwise
  return result;
}

}  // namespace sprout::tools
