// Field values to and from Lua, by the field's description; lists and records recurse.
#include "lua/binding/lua_fields.h"

#include <cmath>
#include <string>

#include "engine/audio/audio_clip.h"
#include "engine/bundle/prefab.h"
#include "engine/bundle/text_asset.h"
#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/render/sprite.h"
#include "engine/render/texture.h"
#include "lua/binding/lua_convert.h"

namespace sprout::lua {
namespace {

using engine::AssetKind;
using engine::FieldInfo;
using engine::FieldType;
using engine::FieldValue;

// Where a value sits in a field, for messages: "audios[2].clip".
struct Path {
  // Points at the Path of the enclosing value, which lives in the calling check_value. The chain
  // is therefore valid only during the check, and its text is put together only when a message
  // needs it.
  const Path* parent;
  std::string part;
  std::string text() const { return parent ? parent->text() + part : part; }
};

// Reads the offending value's type from idx, so that value must still be on the stack. For a
// nested value idx is a temporary slot, and it is the path that tells the script author where to
// look.
[[noreturn]] void mismatch(lua_State* L, int idx, const Path& where, const std::string& expected) {
  throw LuaArgError(idx, "bad value for " + where.text() + " (" + expected + " expected, got " +
                             type_name_at(L, idx) + ")");
}

void push_asset(lua_State* L, const engine::LoadedAsset& a) {
  switch (a.kind) {
    case AssetKind::Texture: push(L, a.texture); return;
    case AssetKind::Sprite: push(L, a.sprite); return;
    case AssetKind::Text: push(L, a.text); return;
    case AssetKind::AudioClip: push(L, a.audio_clip); return;
    case AssetKind::Prefab: push(L, a.prefab); return;
    // A manifest has no Lua form here and reads as nil.
    case AssetKind::Manifest: break;
  }
  lua_pushnil(L);
}

template <class T>
std::shared_ptr<T> asset_at(lua_State* L, int idx, const Path& where, AssetKind kind) {
  const ClassInfo* cls = class_at(L, idx);
  // Checked here first so that a wrong class is reported with the field's path and the asset kind
  // it expects.
  if (!cls || !cls->is_a(&class_info<T>())) mismatch(L, idx, where, engine::asset_kind_name(kind));
  return check_shared_ptr<T>(L, idx);
}

engine::LoadedAsset check_asset(lua_State* L, int idx, const Path& where, AssetKind kind) {
  engine::LoadedAsset a;
  a.kind = kind;
  // Nil is accepted and gives an asset of the right kind with no pointer set, which is how a
  // script empties an asset field.
  if (is_none_or_nil(L, idx)) return a;
  switch (kind) {
    case AssetKind::Texture: a.texture = asset_at<engine::Texture>(L, idx, where, kind); break;
    case AssetKind::Sprite: a.sprite = asset_at<engine::Sprite>(L, idx, where, kind); break;
    case AssetKind::Text: a.text = asset_at<engine::TextAsset>(L, idx, where, kind); break;
    case AssetKind::AudioClip: a.audio_clip = asset_at<engine::AudioClip>(L, idx, where, kind); break;
    case AssetKind::Prefab: a.prefab = asset_at<engine::Prefab>(L, idx, where, kind); break;
    case AssetKind::Manifest: mismatch(L, idx, where, "nothing (manifests are not fields)");
  }
  return a;
}

// Pushes exactly one value on every path. The type is passed apart from f because list items share
// their list's description: a list of Int is pushed with type List, then each item with type
// f.element and the same f.
void push_value(lua_State* L, const FieldValue& v, FieldType type, const FieldInfo& f) {
  switch (type) {
    case FieldType::None: lua_pushnil(L); return;
    case FieldType::Bool: push(L, v.b); return;
    case FieldType::Int: lua_pushnumber(L, static_cast<lua_Number>(v.i)); return;
    case FieldType::Float: lua_pushnumber(L, v.f); return;
    case FieldType::String: push(L, v.s); return;
    case FieldType::Vector2: push(L, glm::vec2(v.v.x, v.v.y)); return;
    case FieldType::Vector3: push(L, glm::vec3(v.v.x, v.v.y, v.v.z)); return;
    // The field stores x, y, z, w while the glm::quat constructor takes w first. A stored (0, 0,
    // 0, 1) thus becomes quat(1, 0, 0, 0), the identity.
    case FieldType::Vector4: push(L, glm::quat(v.v.w, v.v.x, v.v.y, v.v.z)); return;
    case FieldType::Color: push(L, engine::Color{v.v.r, v.v.g, v.v.b, v.v.a}); return;
    case FieldType::GameObject: push(L, v.object.get()); return;
    case FieldType::Component: push(L, v.component.get()); return;
    case FieldType::Asset: push_asset(L, v.asset); return;
    case FieldType::List: {
      lua_createtable(L, static_cast<int>(v.list.size()), 0);
      for (size_t k = 0; k < v.list.size(); ++k) {
        push_value(L, v.list[k], f.element, f);
        // Lua lists start at 1, so item 0 goes to index 1. The call pops the item and leaves the
        // table on top.
        lua_rawseti(L, -2, static_cast<int>(k + 1));
      }
      return;
    }
    case FieldType::Record: {
      lua_createtable(L, 0, static_cast<int>(f.members.size()));
      // Bounded by both sizes: a record value that holds fewer items than the description has
      // members leaves the rest out of the table, and they read as nil.
      for (size_t k = 0; k < f.members.size() && k < v.list.size(); ++k) {
        const FieldInfo& m = f.members[k];
        push_value(L, v.list[k], m.type, m);
        lua_setfield(L, -2, m.name.c_str());
      }
      return;
    }
  }
  lua_pushnil(L);
}

// idx must be a positive index, because nested values are pushed above it and a negative one would
// shift. Lists and records recurse on the slot just pushed, and each level adds its own part to
// the path.
FieldValue check_value(lua_State* L, int idx, FieldType type, const FieldInfo& f, const Path& where) {
  switch (type) {
    case FieldType::None: return {};
    case FieldType::Bool:
      if (lua_type(L, idx) != LUA_TBOOLEAN) mismatch(L, idx, where, "boolean");
      return FieldValue::of_bool(lua_toboolean(L, idx) != 0);
    case FieldType::Int: {
      // As every integer argument of the binding: any number, truncated toward zero.
      int is_number = 0;
      double d = lua_tonumberx(L, idx, &is_number);
      // Written as a negated comparison so that NaN, for which every comparison is false, is
      // refused along with infinities. The limit lies below 2^53, so integers within it are exact
      // in a double; -2.7 passes and is stored as -2.
      if (!is_number || !(std::fabs(d) < 9e15)) mismatch(L, idx, where, "number in integer range");
      return FieldValue::of_int(static_cast<int64_t>(d));
    }
    case FieldType::Float: {
      int is_number = 0;
      double d = lua_tonumberx(L, idx, &is_number);
      if (!is_number) mismatch(L, idx, where, "number");
      return FieldValue::of_float(d);
    }
    case FieldType::String:
      // As every string argument: a number reads as its text.
      if (lua_type(L, idx) != LUA_TSTRING && lua_type(L, idx) != LUA_TNUMBER) mismatch(L, idx, where, "string");
      return FieldValue::of_string(std::string(check_string(L, idx)));
    case FieldType::Vector2: {
      glm::vec2 p = check_arg<glm::vec2>(L, idx);
      return FieldValue::of_vector(type, glm::vec4(p, 0.0f, 0.0f));
    }
    case FieldType::Vector3:
      return FieldValue::of_vector(type, glm::vec4(check_arg<glm::vec3>(L, idx), 0.0f));
    case FieldType::Vector4: {
      // The reverse of push_value: the components go back to x, y, z, w order.
      glm::quat q = check_arg<glm::quat>(L, idx);
      return FieldValue::of_vector(type, glm::vec4(q.x, q.y, q.z, q.w));
    }
    case FieldType::Color: {
      engine::Color c = check_arg<engine::Color>(L, idx);
      return FieldValue::of_vector(type, glm::vec4(c.r, c.g, c.b, c.a));
    }
    case FieldType::GameObject:
      return FieldValue::of_object(opt_object<engine::GameObject>(L, idx));
    case FieldType::Component: {
      engine::Component* c = opt_object<engine::Component>(L, idx);
      // A null component skips the test, so f.accepts is asked only about a real one.
      if (c && f.accepts && !f.accepts(*c)) mismatch(L, idx, where, "a component this field takes");
      return FieldValue::of_component(c);
    }
    case FieldType::Asset: return FieldValue::of_asset(check_asset(L, idx, where, f.asset_kind));
    case FieldType::List: {
      if (!lua_istable(L, idx)) mismatch(L, idx, where, "table");
      std::vector<FieldValue> items;
      // The length is Lua's raw length, which is not well defined for a table with nil holes; a
      // nil met below it is still checked as an item.
      int n = static_cast<int>(lua_objlen(L, idx));
      items.reserve(n);
      for (int k = 1; k <= n; ++k) {
        lua_rawgeti(L, idx, k);
        Path item{&where, "[" + std::to_string(k) + "]"};
        items.push_back(check_value(L, lua_gettop(L), f.element, f, item));
        lua_pop(L, 1);
      }
      return FieldValue::of_list(std::move(items));
    }
    case FieldType::Record: {
      if (!lua_istable(L, idx)) mismatch(L, idx, where, "table");
      std::vector<FieldValue> members(f.members.size());
      for (size_t k = 0; k < f.members.size(); ++k) {
        const FieldInfo& m = f.members[k];
        // Unlike the raw read of list items, this one honours __index, so a record may take
        // members from a metatable.
        lua_getfield(L, idx, m.name.c_str());
        // A missing member keeps its default FieldValue instead of failing, so a script may give
        // only some members. The temporary Path lives until the call ends, long enough for any
        // message made inside it.
        if (!lua_isnil(L, -1)) members[k] = check_value(L, lua_gettop(L), m.type, m, Path{&where, "." + m.name});
        lua_pop(L, 1);
      }
      return FieldValue::of_record(std::move(members));
    }
  }
  mismatch(L, idx, where, "a known type");
}

}  // namespace

void push_field_value(lua_State* L, const FieldValue& v, const FieldInfo& f) { push_value(L, v, f.type, f); }

FieldValue check_field_value(lua_State* L, int idx, const FieldInfo& f) {
  // check_value needs a positive index. With three values on the stack, -1 becomes 3 - 1 + 1 = 3.
  if (idx < 0) idx = lua_gettop(L) + idx + 1;
  return check_value(L, idx, f.type, f, Path{nullptr, f.name});
}

}  // namespace sprout::lua
