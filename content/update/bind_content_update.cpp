// AppUpdateAndDownloader and AppBackgroundDownload for scripts, under the same names. Arrays
// from scripts are Lua arrays indexed from 1.
#include <string>
#include <vector>

#include "content/update/app_background_download.h"
#include "content/update/app_update_and_downloader.h"
#include "lua/binding/lua_binder.h"
#include "lua/binding/lua_callback.h"
#include "lua/binding/lua_convert.h"
#include "lua/binding/lua_thunk.h"

using sprout::AppBackgroundDownload;
using sprout::AppUpdateAndDownloader;
using sprout::SubAppConfig;
namespace lua = sprout::lua;

namespace {

// The object sits at stack index 1 for a property or method call, so a setter finds its new value
// at 2 and a method's first script argument is also at 2.
AppUpdateAndDownloader* updater(lua_State* L) { return lua::check_object<AppUpdateAndDownloader>(L, 1); }
AppBackgroundDownload* background(lua_State* L) { return lua::check_object<AppBackgroundDownload>(L, 1); }

// The values of a Lua array, each as its text (numbers as Lua writes them).
std::vector<std::string> text_array(lua_State* L, int idx) {
  lua::check_table(L, idx);
  std::vector<std::string> out;
  // The length is read once, so an empty table skips the loop and yields an empty vector.
  int n = static_cast<int>(lua_objlen(L, idx));
  for (int i = 1; i <= n; ++i) {
    // The raw read ignores metamethods, so the values come from the table itself.
    lua_rawgeti(L, idx, i);
    size_t len = 0;
    // lua_tolstring turns a number into a string in place, but only in the copy on the stack; the
    // script's table keeps its number. Passing the length preserves text with embedded zero bytes.
    const char* s =
        lua_type(L, -1) == LUA_TSTRING || lua_type(L, -1) == LUA_TNUMBER ? lua_tolstring(L, -1, &len) : nullptr;
    // A value that is neither string nor number still adds an empty entry, so later positions
    // don't shift: {"a", true, "b"} gives "a", "", "b".
    out.emplace_back(s ? std::string(s, len) : std::string());
    // The pop comes after the copy, since the pointer belongs to a string the stack keeps alive,
    // and it stops a long array from filling the stack.
    lua_pop(L, 1);
  }
  return out;
}

int w_instance(lua_State* L) {
  lua::push_object(L, AppUpdateAndDownloader::Instance());
  return 1;
}
int w_is_inited(lua_State* L) {
  // Reads no argument and doesn't go through Instance(), so a script can ask this without holding
  // the object.
  lua_pushboolean(L, AppUpdateAndDownloader::IsInited() ? 1 : 0);
  return 1;
}

int w_get_progress(lua_State* L) {
  lua::push_callback(L, updater(L)->OnProgress);
  return 1;
}
int w_set_progress(lua_State* L) {
  // The template argument fixes what the script function receives, here one float; the text names
  // the callback for the check.
  updater(L)->OnProgress = lua::check_callback<float>(L, 2, "AppUpdateAndDownloader.OnProgress");
  return 0;
}
int w_get_complete(lua_State* L) {
  lua::push_callback(L, updater(L)->OnComplete);
  return 1;
}
int w_set_complete(lua_State* L) {
  updater(L)->OnComplete = lua::check_callback<const std::string&>(L, 2, "AppUpdateAndDownloader.OnComplete");
  return 0;
}
int w_get_fail(lua_State* L) {
  lua::push_callback(L, updater(L)->OnFail);
  return 1;
}
int w_set_fail(lua_State* L) {
  updater(L)->OnFail = lua::check_callback<const std::string&>(L, 2, "AppUpdateAndDownloader.OnFail");
  return 0;
}
int w_get_no_update(lua_State* L) {
  lua::push_callback(L, updater(L)->OnNoUpdate);
  return 1;
}
int w_set_no_update(lua_State* L) {
  // This event carries no value, hence the empty argument list, while completion and failure each
  // pass one string.
  updater(L)->OnNoUpdate = lua::check_callback<>(L, 2, "AppUpdateAndDownloader.OnNoUpdate");
  return 0;
}
int w_get_multi(lua_State* L) {
  lua_pushboolean(L, updater(L)->allowMultiThreadDownload() ? 1 : 0);
  return 1;
}
int w_set_multi(lua_State* L) {
  updater(L)->set_allowMultiThreadDownload(lua::check_bool(L, 2));
  return 0;
}

// DownloadAFile(app, serverPath, localPath, onProgress, onComplete, onFail, isZip)
int w_download_a_file(lua_State* L) {
  auto* u = updater(L);
  std::string app(lua::check_string(L, 2));
  std::string server_path(lua::check_string(L, 3));
  std::string local_path(lua::check_string(L, 4));
  auto progress = lua::check_callback<float>(L, 5, "DownloadAFile progress");
  // Completion and failure of a single file take no arguments, unlike the object's own OnComplete
  // and OnFail, which pass text.
  auto complete = lua::check_callback<>(L, 6, "DownloadAFile completion");
  auto fail = lua::check_callback<>(L, 7, "DownloadAFile failure");
  // Script arguments start at index 2, so the seventh, isZip, is at 8; leaving it out means a
  // plain file.
  bool is_zip = lua::opt_bool(L, 8, false);
  // The callbacks are moved into the call, so the three locals must not be used after this line.
  u->DownloadAFile(app, server_path, local_path, std::move(progress), std::move(complete), std::move(fail), is_zip);
  return 0;
}

// BGDDownloadSonApp(names, versions, kinds, bundlePrefix, rawPrefix)
int w_bgd_download(lua_State* L) {
  auto* u = updater(L);
  // Names and versions are separate arrays that text_array reads without dropping entries, so an
  // index means the same position in each as in the script's tables.
  auto names = text_array(L, 2);
  auto versions = text_array(L, 3);
  int kinds = lua::check_int(L, 4);
  // Both prefixes may be left out and then arrive as empty strings.
  std::string ab(lua::opt_string(L, 5, ""));
  std::string raw(lua::opt_string(L, 6, ""));
  u->BGDDownloadSonApp(names, versions, kinds, ab, raw);
  return 0;
}

int w_bg_instance(lua_State* L) {
  lua::push_object(L, AppBackgroundDownload::Instance());
  return 1;
}
int w_bg_is_inited(lua_State* L) {
  // Asks about the background downloader alone; the updater has its own IsInited.
  lua_pushboolean(L, AppBackgroundDownload::IsInited() ? 1 : 0);
  return 1;
}
int w_bg_get_progress(lua_State* L) {
  lua::push_callback(L, background(L)->OnBGDProgress);
  return 1;
}
int w_bg_set_progress(lua_State* L) {
  background(L)->OnBGDProgress = lua::check_callback<float>(L, 2, "AppBackgroundDownload.OnBGDProgress");
  return 0;
}
int w_bg_get_complete(lua_State* L) {
  lua::push_callback(L, background(L)->OnBGDComplete);
  return 1;
}
int w_bg_set_complete(lua_State* L) {
  background(L)->OnBGDComplete = lua::check_callback<const std::string&>(L, 2, "AppBackgroundDownload.OnBGDComplete");
  return 0;
}
int w_bg_get_fail(lua_State* L) {
  lua::push_callback(L, background(L)->OnBGDFail);
  return 1;
}
int w_bg_set_fail(lua_State* L) {
  background(L)->OnBGDFail = lua::check_callback<const std::string&>(L, 2, "AppBackgroundDownload.OnBGDFail");
  return 0;
}
int w_bg_list(lua_State* L) {
  const auto& list = background(L)->getDownloadSubappList();
  // A new table is built for each call, sized for the list, so a script may add or remove entries
  // without changing the downloader's list. An empty list gives an empty table, not nil.
  lua_createtable(L, static_cast<int>(list.size()), 0);
  for (size_t i = 0; i < list.size(); ++i) {
    lua::push(L, list[i]);
    // With the value on top, the table is at -2. Setting pops the value, leaving the table on top
    // for the next round and for the return; C++ index 0 lands at Lua index 1.
    lua_rawseti(L, -2, static_cast<int>(i) + 1);
  }
  return 1;
}

}  // namespace

// Plain signatures go through thunk; the hand-written wrappers serve callbacks, Lua arrays and
// optional arguments.
SPROUT_LUA_BINDER(AppUpdateAndDownloader) {
  using lua::field_get;
  using lua::field_set;
  using lua::thunk;
  // Each value is its own bit, so a sum stays unambiguous: 1 + 4 = 5 can only be LuaFile with
  // RawFile.
  b.enumeration({"DownloadFileEnum", {{"LuaFile", 1}, {"ABFile", 2}, {"RawFile", 4}}});
  b.cls<SubAppConfig>("SubAppConfig")
      .property("_ProjectName", field_get<&SubAppConfig::_ProjectName>, field_set<&SubAppConfig::_ProjectName>)
      .property("_Version", field_get<&SubAppConfig::_Version>, field_set<&SubAppConfig::_Version>);
  b.cls<AppUpdateAndDownloader, sprout::engine::Component>("AppUpdateAndDownloader")
      .constant("MAINAPP", AppUpdateAndDownloader::MAINAPP)
      .instance(w_instance)
      .static_method("IsInited", w_is_inited)
      .property("OnProgress", w_get_progress, w_set_progress)
      .property("OnComplete", w_get_complete, w_set_complete)
      .property("OnFail", w_get_fail, w_set_fail)
      .property("OnNoUpdate", w_get_no_update, w_set_no_update)
      .property("allowMultiThreadDownload", w_get_multi, w_set_multi)
      .method("InitGame", thunk<&AppUpdateAndDownloader::InitGame>)
      .method("InitSubApp", thunk<&AppUpdateAndDownloader::InitSubApp>)
      .method("UpdateGame", thunk<&AppUpdateAndDownloader::UpdateGame>)
      .method("CancelDownload", thunk<&AppUpdateAndDownloader::CancelDownload>)
      .method("DownloadAFile", w_download_a_file)
      .method("IsAppIsInstalled", thunk<&AppUpdateAndDownloader::IsAppIsInstalled>)
      .method("DownloadSonApp", thunk<&AppUpdateAndDownloader::DownloadSonApp>)
      .method("DeleteApp", thunk<&AppUpdateAndDownloader::DeleteApp>)
      .method("BGDDownloadSonApp", w_bgd_download)
      .method("BGDCancelDownload", thunk<&AppUpdateAndDownloader::BGDCancelDownload>)
      .method("GetResRootPath", thunk<&AppUpdateAndDownloader::GetResRootPath>)
      .method("EncodeURL", thunk<&AppUpdateAndDownloader::EncodeURL>)
      .method("ToastServer", thunk<&AppUpdateAndDownloader::ToastServer>);
  // BGDCancelDownload is registered here as well as on the updater, each bound to its own class's
  // method.
  b.cls<AppBackgroundDownload, sprout::engine::Component>("AppBackgroundDownload")
      .instance(w_bg_instance)
      .static_method("IsInited", w_bg_is_inited)
      .property("OnBGDProgress", w_bg_get_progress, w_bg_set_progress)
      .property("OnBGDComplete", w_bg_get_complete, w_bg_set_complete)
      .property("OnBGDFail", w_bg_get_fail, w_bg_set_fail)
      .method("BGDCancelDownload", thunk<&AppBackgroundDownload::BGDCancelDownload>)
      .method("getNowDownloadingApp", thunk<&AppBackgroundDownload::getNowDownloadingApp>)
      .method("getDownloadSubappList", w_bg_list);
}
