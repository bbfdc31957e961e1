/*
 * Reads and writes recorded pointer input as JSON lines. On loading, the first non-blank line goes
 * through read_header, which sets the frame count, and later ones through read_event, which checks
 * them against that count and the event before. These helpers return a reason, empty on success,
 * and the loader puts the path and line number in front. Results gather in a local timeline that
 * is moved to the caller at the very end, while saving builds the whole text before it opens the
 * writer.
 */
#include "cli/pointer_timeline_file.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string_view>

#include <fmt/core.h>
#include <nlohmann/json.hpp>

#include "engine/io/atomic_file_writer.h"

namespace sprout::cli {
namespace {

// Keys stay in the order written, so a file reads as the format describes it.
using Json = nlohmann::ordered_json;
using engine::RawPointerKind;

constexpr const char* kFormat = "sprout pointer timeline";
constexpr int kVersion = 1;
// Far beyond any session a person records, small enough that a hostile file cannot exhaust
// memory: the whole file, one line, the events, the run length, a pointer's distance from the
// screen and the fingers.
constexpr uintmax_t kMaxFileBytes = 64u << 20;
constexpr size_t kMaxLineBytes = 4096;
constexpr size_t kMaxEvents = 2000000;
constexpr int64_t kMaxFrames = 1000000000;
constexpr double kMaxCoordinate = 1000000;
constexpr int kMaxScreenSide = 16384;
constexpr int kMaxFinger = 1023;

struct KindName {
  RawPointerKind kind;
  const char* name;
};
// Used in both directions, so a new kind needs a row here: without one kind_name gives "" and
// kind_of refuses the name on reading.
constexpr KindName kKinds[] = {
    {RawPointerKind::TouchDown, "touch_down"}, {RawPointerKind::TouchMove, "touch_move"},
    {RawPointerKind::TouchUp, "touch_up"},     {RawPointerKind::TouchCancel, "touch_cancel"},
    {RawPointerKind::MouseMove, "mouse_move"}, {RawPointerKind::MouseDown, "mouse_down"},
    {RawPointerKind::MouseUp, "mouse_up"},     {RawPointerKind::Scroll, "scroll"},
};

const char* kind_name(RawPointerKind kind) {
  for (const auto& k : kKinds) {
    if (k.kind == kind) return k.name;
  }
  return "";
}

std::optional<RawPointerKind> kind_of(const std::string& name) {
  for (const auto& k : kKinds) {
    if (name == k.name) return k.kind;
  }
  return std::nullopt;
}

bool is_touch(RawPointerKind k) {
  return k == RawPointerKind::TouchDown || k == RawPointerKind::TouchMove || k == RawPointerKind::TouchUp ||
         k == RawPointerKind::TouchCancel;
}

// The largest id an event of `kind` may carry: a finger, a mouse button, or none.
int max_id(RawPointerKind kind) {
  if (is_touch(kind)) return kMaxFinger;
  if (kind == RawPointerKind::MouseDown || kind == RawPointerKind::MouseUp) return 2;
  // Moves of the mouse and scrolls must still have the 'id' key, with 0 as its one allowed value.
  return 0;
}

// Why the object lacks exactly `keys`, or empty.
std::string check_keys(const Json& object, std::initializer_list<std::string_view> keys) {
  // Missing keys are looked for first, since the callers then index a const object, where
  // nlohmann's operator[] requires the key to exist.
  for (std::string_view key : keys) {
    if (!object.contains(key)) return fmt::format("'{}' is missing", key);
  }
  for (const auto& [key, value] : object.items()) {
    bool known = false;
    for (std::string_view k : keys) known = known || key == k;
    if (!known) return fmt::format("unknown key '{}'", key);
  }
  return {};
}

// True when `value` is an integer from `lo` to `hi`; otherwise `*out` is left alone. A number
// written as 5.0 is a float to the parser and is refused. `hi` must not be negative, as it is
// compared as unsigned.
bool whole_in(const Json& value, int64_t lo, int64_t hi, int64_t* out) {
  if (!value.is_number_integer()) return false;
  // Compared before the conversion to signed: 18446744073709551615 would turn into -1 and could
  // pass a range with a negative `lo`.
  if (value.is_number_unsigned()) {
    if (value.get<uint64_t>() > static_cast<uint64_t>(hi)) return false;
  }
  const int64_t v = value.get<int64_t>();
  if (v < lo || v > hi) return false;
  *out = v;
  return true;
}

// Negative values pass, so a pointer may lie outside the screen. The bound is checked on the
// double, before narrowing to float.
bool coordinate(const Json& value, float* out) {
  if (!value.is_number()) return false;
  const double v = value.get<double>();
  if (!std::isfinite(v) || std::fabs(v) > kMaxCoordinate) return false;
  *out = static_cast<float>(v);
  return true;
}

std::string read_header(const Json& line, PointerTimeline* t) {
  // Tested before the keys, so some other JSON file is reported as having no header instead of
  // lacking a key. An absent 'format' becomes null, which differs from the string.
  if (line.value("format", Json()) != kFormat) return fmt::format("the first line is no \"{}\" header", kFormat);
  if (auto why = check_keys(line, {"format", "version", "screen_width", "screen_height", "frames"}); !why.empty()) {
    return "header: " + why;
  }
  if (line["version"] != kVersion) return fmt::format("header: version {} is not the version {} this build reads", line["version"].dump(), kVersion);
  int64_t w = 0, h = 0;
  if (!whole_in(line["screen_width"], 1, kMaxScreenSide, &w) || !whole_in(line["screen_height"], 1, kMaxScreenSide, &h)) {
    return fmt::format("header: the screen sides must be whole numbers from 1 to {}", kMaxScreenSide);
  }
  // 0 is allowed for a run without frames; the range for an event's frame is then 1 to 0, so no
  // event can follow.
  if (!whole_in(line["frames"], 0, kMaxFrames, &t->frames)) {
    return fmt::format("header: 'frames' must be a whole number from 0 to {}", kMaxFrames);
  }
  t->screen_width = static_cast<int>(w);
  t->screen_height = static_cast<int>(h);
  return {};
}

// Needs the header's frame count and the earlier events in `t`. On a failure `out` may be partly
// filled, and the caller drops it.
std::string read_event(const Json& line, const PointerTimeline& t, engine::RecordedPointerEvent* out) {
  if (auto why = check_keys(line, {"frame", "kind", "id", "x", "y"}); !why.empty()) return why;
  // Several events may share a frame: after one at frame 5, another at 5 or 7 passes and one at 4
  // is refused.
  const int64_t first = t.events.empty() ? 1 : t.events.back().frame;
  if (!whole_in(line["frame"], 1, t.frames, &out->frame)) {
    return fmt::format("'frame' must be a whole number from 1 to the header's {} frames", t.frames);
  }
  if (out->frame < first) return fmt::format("frame {} comes after frame {}: events must be in frame order", out->frame, first);
  // The type is tested first because get<std::string> throws on a number or null. The kind must be
  // known before the id, whose upper limit depends on it.
  const std::optional<RawPointerKind> kind = line["kind"].is_string() ? kind_of(line["kind"].get<std::string>()) : std::nullopt;
  if (!kind) return fmt::format("unknown kind {}", line["kind"].dump());
  out->event.kind = *kind;
  int64_t id = 0;
  if (!whole_in(line["id"], 0, max_id(*kind), &id)) {
    return fmt::format("'id' of a {} event must be a whole number from 0 to {}", kind_name(*kind), max_id(*kind));
  }
  out->event.id = static_cast<int>(id);
  if (!coordinate(line["x"], &out->event.position.x) || !coordinate(line["y"], &out->event.position.y)) {
    return fmt::format("'x' and 'y' must be numbers within {} of the screen", kMaxCoordinate);
  }
  return {};
}

}  // namespace

bool load_pointer_timeline(const std::string& path, PointerTimeline* out, std::string* error) {
  // With an error code, a missing file becomes a message instead of an exception.
  std::error_code ec;
  const uintmax_t size = std::filesystem::file_size(path, ec);
  if (ec) {
    *error = "cannot read '" + path + "': " + ec.message();
    return false;
  }
  if (size > kMaxFileBytes) {
    *error = fmt::format("'{}' is larger than the {} MiB a pointer timeline may have", path, kMaxFileBytes >> 20);
    return false;
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    *error = "cannot read '" + path + "'";
    return false;
  }
  PointerTimeline t;
  bool header = false;
  int64_t number = 0;
  auto fail = [&](const std::string& why) {
    *error = fmt::format("'{}' line {}: {}", path, number, why);
    return false;
  };
  for (std::string text; std::getline(in, text);) {
    // Blank lines count too, so the number in a message matches what an editor shows.
    ++number;
    // Binary mode keeps the '\r' of Windows line ends, so it is removed here.
    if (!text.empty() && text.back() == '\r') text.pop_back();
    if (text.find_first_not_of(" \t") == std::string::npos) continue;
    if (text.size() > kMaxLineBytes) return fail(fmt::format("longer than {} bytes", kMaxLineBytes));
    // Only objects are read, which also keeps nesting shallow.
    const Json line = Json::parse(text, nullptr, false);
    // With exceptions switched off in the call above, a syntax error comes back as a discarded
    // value.
    if (line.is_discarded() || !line.is_object()) return fail("not a JSON object");
    if (!header) {
      if (auto why = read_header(line, &t); !why.empty()) return fail(why);
      header = true;
      continue;
    }
    // Checked before adding, so exactly kMaxEvents events pass and the next one is refused.
    if (t.events.size() >= kMaxEvents) return fail(fmt::format("more than {} events", kMaxEvents));
    engine::RecordedPointerEvent e;
    if (auto why = read_event(line, t, &e); !why.empty()) return fail(why);
    t.events.push_back(e);
  }
  // getline ends the loop on a read error just as at the end of the file; without this test a
  // partly read file would pass as a shorter timeline.
  if (in.bad()) {
    *error = "cannot read '" + path + "'";
    return false;
  }
  if (!header) {
    *error = fmt::format("'{}' is empty: a pointer timeline starts with its \"{}\" header", path, kFormat);
    return false;
  }
  *out = std::move(t);
  return true;
}

// Writes `t` as it stands, so its events must already be in frame order and within `frames` for
// load_pointer_timeline to accept the file.
bool save_pointer_timeline(const std::string& path, const PointerTimeline& t, std::string* error) {
  std::string text = Json{{"format", kFormat},
                          {"version", kVersion},
                          {"screen_width", t.screen_width},
                          {"screen_height", t.screen_height},
                          {"frames", t.frames}}
                         .dump() +
                     "\n";
  for (const auto& e : t.events) {
    Json line = Json::object();
    line["frame"] = e.frame;
    line["kind"] = kind_name(e.event.kind);
    line["id"] = e.event.id;
    // Through double, the shortest text that reads back as the same float.
    line["x"] = static_cast<double>(e.event.position.x);
    line["y"] = static_cast<double>(e.event.position.y);
    text += line.dump() + "\n";
  }
  engine::AtomicFileWriter writer;
  std::string why;
  // The first failing step ends the chain and leaves its reason in `why`, so commit is not reached
  // after a failed write.
  if (!writer.open(path, &why) || !writer.write(text, &why) || !writer.commit(true, &why)) {
    *error = "cannot write '" + path + "': " + why;
    return false;
  }
  return true;
}

}  // namespace sprout::cli
