// Util: the small static helpers the Lua scripts (and a few system parts) call: conversions,
// random numbers and identifiers, time stamps, MD5 of strings and files, child and sibling
// lookups, file and folder helpers, PNG saving of textures, texture loading from the content
// folders, platform tests, logging, calls into Lua by module and function name, analytics
// events from a table and the interstitial switch of the SDK.
//
// Errors: the operations that the scripts expect to fail loudly (bad conversions, file-system
// errors, md5file of a file that cannot be opened) throw std::exception subclasses; the Lua
// binding turns them into script errors. Everything else reports "none" (a null pointer).
// Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/render/rect.h"
#include "lua/binding/lua_ref.h"
#include "lua/util/string_map.h"

namespace sprout::engine {
class Font;
class RenderTexture;
class Texture;
}  // namespace sprout::engine

namespace sprout {

class Util {
 public:
  // ---- conversions ----
  // A number, or a numeric string (optional sign, decimal digits with an optional fraction and
  // exponent, surrounding white space). Fractions round to the nearest integer, ties to even.
  // Throw std::invalid_argument for text that is no number (or NaN) and std::out_of_range for
  // values outside the type.
  static int32_t Int(double value);
  static int32_t Int(std::string_view text);
  static int64_t Long(double value);
  static int64_t Long(std::string_view text);
  // Converts to a 32-bit float, then rounds to 2 decimal places (ties to even).
  static float Float(double value);
  static float Float(std::string_view text);

  // ---- random numbers, identifiers, time ----
  // Uniform in [min, max); min when max == min; (max, min] when max < min.
  static int RandomInt(int min, int max);
  // Uniform in [min, max], both ends included.
  static float Random(float min, float max);
  // What follows the last "_" (the whole text when there is none).
  static std::string Uid(std::string_view uid);
  // A new random identifier, "xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx" in lower-case hex.
  static std::string GUID();
  // Milliseconds since 1970-01-01 00:00 UTC, rounded (ties to even), as decimal digits.
  static std::string GetTimeString();

  // ---- scene objects ----
  // The object at the relative path ("a/b") below `go`; null when `go` is null or the path
  // leads nowhere.
  static engine::GameObject* Child(engine::GameObject* go, std::string_view path);
  static engine::GameObject* Child(engine::Transform* t, std::string_view path);
  // The same, looked up from the object's parent; null for a root object.
  static engine::GameObject* Peer(engine::GameObject* go, std::string_view path);
  static engine::GameObject* Peer(engine::Transform* t, std::string_view path);
  // Switches a component (renderers are components too) on or off; nothing for null.
  static void Enable(engine::Component* component, bool enabled);
  // Destroys every child object, from the last to the first (at the end of the frame).
  static void ClearChild(engine::Transform* t);

  // Destroys every component of kind T on the object, then adds a new one and returns it;
  // null for no object. The old ones go at the end of the frame, as every destroy does.
  template <class T>
  static T* Add(engine::GameObject* go) {
    if (!go) return nullptr;
    for (T* old : go->get_components<T>()) old->destroy();
    return go->add_component<T>();
  }
  template <class T>
  static T* Add(engine::Transform* t) {
    return t ? Add<T>(&t->game_object()) : nullptr;
  }
  // The component of kind T on the object at the relative path; null when the object, the
  // descendant or the component is missing.
  template <class T>
  static T* Get(engine::GameObject* go, std::string_view path) {
    engine::GameObject* target = Child(go, path);
    return target ? target->get_component<T>() : nullptr;
  }
  template <class T>
  static T* Get(engine::Component* c, std::string_view path) {
    return c ? Get<T>(&c->game_object(), path) : nullptr;
  }

  // ---- hashes ----
  // MD5 of the bytes as 32 lower-case hex digits.
  static std::string md5(std::string_view text);
  // MD5 of the file's bytes. A file that cannot be opened (missing, a folder, no access)
  // throws std::runtime_error; a read error while hashing logs "md5file() fail, error:" with
  // the reason and returns "". The file is closed in every case.
  static std::string md5file(const std::string& path);

  // ---- files and folders (paths inside the content folders only: content_paths.h) ----
  static bool HaveDirectory(const std::string& path);
  // Throws std::runtime_error when `path` is no folder, or is not empty and `recursive` is off.
  static void DeleteDirectory(const std::string& path, bool recursive);
  // Nothing when the file is missing; throws when its folder is missing, when `path` is a
  // folder, or when it cannot be removed.
  static void DeleteFile(const std::string& path);
  // The whole file as text (a UTF-8 byte-order mark is dropped); throws when it cannot be read.
  static std::string GetFileText(const std::string& path);
  // Creates the file's folder when missing, then replaces the file with `bytes` (atomically).
  // Throws std::runtime_error on failure.
  static void WriteBytes(const std::string& path, std::span<const uint8_t> bytes);
  static void WriteBytes(const std::string& path, std::string_view bytes);

  // ---- textures ----
  // The pixels of `rect` (origin bottom-left, as render-texture reads count rows) in a new
  // readable texture of the rectangle's size; null for no render texture.
  static std::shared_ptr<engine::Texture> RenderTextureToTexture2D(const engine::RenderTexture* rt,
                                                                   engine::Rect rect);
  // The whole render texture (or texture) as PNG, written with WriteBytes; nothing for null.
  // Throw std::runtime_error when encoding or writing fails (a non-readable texture).
  static void SaveRenderTexture(const std::string& path, const engine::RenderTexture* rt);
  static void SaveTexture2D(const std::string& path, const engine::Texture* texture);
  // The PNG or JPEG at `relative_path` in the writable data folder, else in the package assets
  // folder (a "jar:file://" package too); null when neither has it, or when the path would
  // leave those folders. Non-readable when `read_only` is set. The caller owns the texture.
  static std::shared_ptr<engine::Texture> LoadTexture2D(std::string_view relative_path, bool read_only);

  // ---- platform ----
  static bool IsMobile();
  static bool IsAndroid();
  static bool IsIOS();
  // The editor platform; false in every device build.
  static bool IsEditor();
  static std::string AppContentPath();
  static std::string DataPath();
  // Mobile platforms: "file:///" + DataPath(); elsewhere: "file://" + package assets folder + "/".
  static std::string GetRelativePath();
  // Development check of the packaged content: 0 on device builds; elsewhere -1 when the
  // package assets folder is missing or empty, else 0.
  static int CheckRuntimeFile();
  static bool CheckEnvironment() { return true; }
  // The engine's built-in font (null, with an error logged, when it is not installed).
  static std::shared_ptr<engine::Font> GetDefaultFont();

  // ---- logging ----
  static void Log(std::string_view text);
  static void LogWarning(std::string_view text);
  static void LogError(std::string_view text);

  // ---- script and SDK ----
  // Frees what can be freed: the Lua host's VM gets a full collection when the host is live.
  // (Assets are reference counted and go with their last user, so the engine has nothing
  // unused to unload.)
  static void ClearMemory();
  // When the Lua host is live: calls the Lua function `module.function` with the arguments and
  // returns its results; a missing function is logged as "Lua function <name> not exists", an
  // error with its traceback. nullopt when the host is not live, the function is missing or it
  // raised.
  static std::optional<std::vector<lua::LuaValue>> CallMethod(std::string_view module, std::string_view function,
                                                             std::span<const lua::LuaValue> args = {});
  // Sends the analytics event `event_name`: with no parameters (null) as an event with an empty
  // label, otherwise with the parameters copied into the shared map. Not re-entrant.
  static void SendEventMap(const std::string& event_name, const StringMap* parameters);
  // Android only: tells the activity whether interstitials may show ("setCanShowAd").
  static void SendCanShowInterstitialAd(bool flag);

 private:
  static StringMap _map;
};

}  // namespace sprout
