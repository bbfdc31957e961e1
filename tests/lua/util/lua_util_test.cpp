// Util, TransformExtension, StructCreater, LuaHelper and Messenger called from scripts inside a
// real Lua host: names, argument forms, results, and errors raised into the script.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "engine/core/event.h"
#include "engine/core/game_object.h"
#include "engine/io/file_util.h"
#include "engine/render/image_codec.h"
#include "engine/render/render_texture.h"
#include "engine/ui/rect_transform.h"
#include "lua/binding/lua_binder.h"
#include "lua/binding/lua_convert.h"
#include "lua/binding/lua_event.h"
#include "lua/binding/lua_thunk.h"
#include "lua/lua_manager.h"
#include "lua/util/lua_helper.h"
#include "lua/util/messenger.h"
#include "platform/fake_sdk.h"
#include "platform/native_bridge.h"
#include "platform/plugin_manager.h"
#include "tests/support/engine_fixture.h"

namespace {

// A component with two events, for ClearEvents and ClearAllEvents.
class UtilTestChime : public sprout::engine::Component {
 public:
  const char* type_name() const override { return "UtilTestChime"; }
  sprout::engine::Event<> OnRing;
  sprout::engine::Event<int> OnCount;
};

}  // namespace

SPROUT_LUA_BINDER(UtilTestChime) {
  using namespace sprout::lua;
  auto c = b.cls<UtilTestChime, sprout::engine::Component>("UtilTestChime");
  c.event("OnRing", event_get<&UtilTestChime::OnRing>, event_set<&UtilTestChime::OnRing>)
      .event("OnCount", event_get<&UtilTestChime::OnCount>, event_set<&UtilTestChime::OnCount>);
  set_component_factory<UtilTestChime>(c);
}

namespace sprout {
namespace {

class UtilLuaTest : public test::EngineTest {
 protected:
  UtilLuaTest() { Messenger::Reset(); }
  ~UtilLuaTest() override {
    Messenger::Reset();
    platform::set_native_bridge(nullptr);
  }

  LuaManager* host() {
    if (!host_) {
      host_ = LuaManager::Instance();
      EXPECT_TRUE(host_->running());
    }
    return host_;
  }
  lua_State* L() { return host()->Lua()->L(); }

  void run(const std::string& code) {
    lua::LuaError err;
    ASSERT_TRUE(host()->DoLuaString(code, "=test", &err)) << err.full();
  }
  std::string error_of(const std::string& code) {
    lua::LuaError err;
    EXPECT_FALSE(host()->DoLuaString(code, "=test", &err)) << "no error from: " << code;
    return err.message;
  }
  std::string str(const std::string& expr) {
    run("__result = tostring(" + expr + ")");
    lua_getglobal(L(), "__result");
    std::string s = lua_tostring(L(), -1);
    lua_pop(L(), 1);
    return s;
  }
  void set_global(const char* name, const std::shared_ptr<engine::RenderTexture>& rt) {
    lua::push(L(), rt);
    lua_setglobal(L(), name);
  }

  LuaManager* host_ = nullptr;
};

// Catches conversions, ids and hashes missing from Util or taking their arguments differently
// from scripts' calls, and C++ errors not reaching the script with the function's name.
TEST_F(UtilLuaTest, ValuesFromScripts) {
  EXPECT_EQ(str("Util.Int('42') + Util.Int(2.5) + Util.Int(3.5)"), "48");
  EXPECT_EQ(str("Util.Long(' -12 ') + Util.Long(7.5)"), "-4");
  EXPECT_EQ(str("Util.Float(3.14159) == Util.Float('3.14')"), "true");
  EXPECT_EQ(str("Util.RandomInt(0, 1)"), "0");
  EXPECT_EQ(str("Util.Random(2, 2)"), "2");
  EXPECT_EQ(str("Util.Uid('shop_item_7')"), "7");
  EXPECT_EQ(str("#Util.GUID()"), "36");
  EXPECT_EQ(str("Util.GetTimeString():match('^%d+$') ~= nil"), "true");
  EXPECT_EQ(str("Util.md5('abc')"), "900150983cd24fb0d6963f7d28e17f72");
  EXPECT_EQ(str("Util.CheckEnvironment()"), "true");

  std::string e = error_of("Util.Int('abc')");
  EXPECT_NE(e.find("Util.Int"), std::string::npos) << e;
  EXPECT_NE(e.find("not a number"), std::string::npos) << e;
  EXPECT_NE(error_of("Util.Int({})").find("number or numeric string"), std::string::npos);
  EXPECT_NE(error_of("Util.Long(1e300)").find("too large"), std::string::npos);
}

// Catches Child and Peer not taking both objects and transforms, and ClearChild or Enable not
// reaching the engine.
TEST_F(UtilLuaTest, SceneHelpersFromScripts) {
  run(R"(
    root = GameObject('root')
    a = GameObject('a'); a.transform:SetParent(root.transform)
    b = GameObject('b'); b.transform:SetParent(a.transform)
    s = GameObject('s'); s.transform:SetParent(root.transform)
    assert(Util.Child(root, 'a/b') == b)
    assert(Util.Child(root.transform, 'a') == a)
    assert(Util.Child(root, 'a/x') == nil)
    assert(Util.Peer(a, 's') == s)
    assert(Util.Peer(a.transform, 's') == s)
    assert(Util.Peer(root, 'a') == nil)
    chime = a:AddComponent(UtilTestChime)
    Util.Enable(chime, false)
    assert(chime.enabled == false)
    Util.ClearChild(root.transform)
    Util.ClearChild(nil)
  )");
  EXPECT_NE(error_of("Util.Child(42, 'a')").find("Util.Child"), std::string::npos);
  run_frames(1);
  EXPECT_EQ(str("root.transform.childCount"), "0");
}

// Catches file helpers missing or their errors escaping as anything but script errors.
TEST_F(UtilLuaTest, FileHelpersFromScripts) {
  std::string dir = data_dir_ + "/lua-files";
  run("dir = '" + dir + "'");
  run(R"(
    Util.WriteBytes(dir .. '/sub/a.txt', 'hello\0world')
    assert(Util.HaveDirectory(dir .. '/sub'))
    assert(Util.GetFileText(dir .. '/sub/a.txt') == 'hello\0world')
    assert(Util.md5file(dir .. '/sub/a.txt') == Util.md5('hello\0world'))
    Util.DeleteFile(dir .. '/sub/a.txt')
    Util.DeleteDirectory(dir, true)
    assert(not Util.HaveDirectory(dir))
  )");
  EXPECT_NE(error_of("Util.GetFileText(dir .. '/missing.txt')").find("missing.txt"), std::string::npos);
  EXPECT_NE(error_of("Util.md5file(dir .. '/missing.bin')").find("cannot open"), std::string::npos);
}

// Catches textures not crossing in either direction, and the saving functions not writing.
TEST_F(UtilLuaTest, TexturesFromScripts) {
  auto rt = engine::RenderTexture::create(4, 2);
  rt->target().fill_rect({0, 1, 4, 1}, {0, 0, 255, 255});  // bottom row blue
  set_global("rt", rt);
  std::vector<uint8_t> png = engine::encode_png(engine::Image(3, 3, {255, 0, 0, 255}));
  std::filesystem::create_directories(data_dir_ + "/img");
  ASSERT_TRUE(engine::write_file_atomic(data_dir_ + "/img/red.png", png));
  std::string out = data_dir_ + "/saved/rt.png";
  run("out = '" + out + "'");
  run(R"(
    local t = Util.RenderTextureToTexture2D(rt, Rect.New(0, 0, 4, 1))
    assert(t ~= nil)
    copy = t
    assert(Util.RenderTextureToTexture2D(nil, Rect.New(0, 0, 1, 1)) == nil)
    Util.SaveRenderTexture(out, rt)
    Util.SaveTexture2D(out .. '.copy.png', t)
    Util.SaveTexture2D(out .. '.none.png', nil)
    red = Util.LoadTexture2D('img/red.png', true)
    assert(red ~= nil)
    assert(Util.LoadTexture2D('img/none.png') == nil)
    assert(Util.LoadTexture2D('../data/img/red.png') == nil)
    assert(Util.GetDefaultFont() ~= nil)
  )");
  engine::Image decoded;
  ASSERT_TRUE(engine::decode_image(*engine::read_file(out + ".copy.png"), decoded));
  EXPECT_EQ(decoded.width(), 4);
  EXPECT_EQ(decoded.height(), 1);
  EXPECT_EQ(decoded.get_pixel(0, 0), (engine::Color32{0, 0, 255, 255}));
  EXPECT_TRUE(std::filesystem::exists(out));
  EXPECT_FALSE(std::filesystem::exists(out + ".none.png"));
}

// Catches CallMethod dropping results or arguments, raising for a missing function, and errors
// of the called function not reaching the calling script.
TEST_F(UtilLuaTest, CallMethodFromScripts) {
  run(R"(
    Game = { Shop = {} }
    function Game.Shop.price(a, b) return a * b, 'coins' end
    function Game.Shop.broken() error('shop is shut') end
    local n, unit = Util.CallMethod('Game.Shop', 'price', 6, 7)
    assert(n == 42 and unit == 'coins')
    assert(select('#', Util.CallMethod('Game.Shop', 'none', 1)) == 0)
  )");
  EXPECT_TRUE(log_->contains("Lua function Game.Shop.none not exists"));
  EXPECT_NE(error_of("Util.CallMethod('Game.Shop', 'broken')").find("shop is shut"), std::string::npos);
}

// Catches ClearEvents clearing more than the named event, ClearAllEvents missing one, and an
// unknown event or no object raising.
TEST_F(UtilLuaTest, ClearEventsFromScripts) {
  run(R"(
    local go = GameObject('chime')
    chime = go:AddComponent(UtilTestChime)
    chime.OnRing:Add(function() end)
    chime.OnRing:Add(function() end)
    chime.OnCount:Add(function(n) end)
    Util.ClearEvents(chime, 'OnRing')
    assert(chime.OnRing:Count() == 0 and chime.OnCount:Count() == 1)
    Util.ClearEvents(chime, 'OnNothing')
    Util.ClearEvents(nil, 'OnRing')
    chime.OnRing:Add(function() end)
    Util.ClearAllEvents(chime)
    assert(chime.OnRing:Count() == 0 and chime.OnCount:Count() == 0)
    Util.ClearAllEvents(nil)
  )");
}

// Catches the table form sending numbers as parameters or dropping the event without a table.
TEST_F(UtilLuaTest, SendEventMapFromScripts) {
  auto sdk = std::make_shared<platform::FakeSdk>();
  platform::set_native_bridge(sdk);
  restart_engine([](engine::EngineOptions& o) {
    o.profile.platform = engine::RuntimePlatform::Android;
    o.profile.device_build = true;
  });
  platform::PluginManager::Instance();  // the SDK starts, as at the app's start-up
  run("Util.SendEventMap('shop', { item = 'hat', price = 3, [1] = 'x' })  Util.SendEventMap('home')");
  const platform::FakeSdkCall* mapped = sdk->last("sendEventByMap");
  ASSERT_NE(mapped, nullptr);
  EXPECT_EQ(std::get<platform::JavaStringMap>(mapped->args[1]), (platform::JavaStringMap{{"item", "hat"}}));
  const platform::FakeSdkCall* plain = sdk->last("sendEvent");
  ASSERT_NE(plain, nullptr);
  EXPECT_EQ(plain->args, (std::vector<platform::JavaArg>{std::string("home"), std::string()}));
  EXPECT_NE(error_of("Util.SendEventMap('x', 5)").find("Util.SendEventMap"), std::string::npos);
}

// Catches the plane overloads picking the wrong form, and the extension operations missing as
// transform methods or accepting a plain transform for the UI ones.
TEST_F(UtilLuaTest, PlanesAndTransformExtensionsFromScripts) {
  run(R"(
    local p = StructCreater.Plane(Vector3.New(0, 2, 0), Vector3.New(0, 2, 1), Vector3.New(1, 2, 0))
    assert(math.abs(p.normal.y - 1) < 1e-5 and math.abs(p.distance + 2) < 1e-5)
    local q = StructCreater.Plane(Vector3.New(0, 0, 2), Vector3.New(0, 0, 3))
    assert(math.abs(q.distance + 3) < 1e-5 and q:GetSide(Vector3.New(0, 0, 4)))
    local r = StructCreater.Plane(Vector3.New(1, 0, 0), 5)
    assert(r.distance == 5 and math.abs(r:GetDistanceToPoint(Vector3.New(1, 0, 0)) - 6) < 1e-5)

    local t = GameObject('t').transform
    t.localPosition = Vector3.New(1, 2, 3)
    TransformExtension.SetLocalPosX(t, 9)
    t:SetLocalPosZ(8)
    t:SetLocalScaleY(4)
    local lp = t.localPosition
    assert(lp.x == 9 and lp.y == 2 and lp.z == 8 and t.localScale.y == 4 and t.localScale.x == 1)
    t:SetPosY(-1)
    assert(t.position.y == -1)
  )");
  engine::GameObject* ui = engine::RectTransform::create_object("ui");
  auto* rt = engine::RectTransform::of(*ui);
  rt->set_size_delta({10, 20});
  lua::push_ref(L(), rt, lua::class_info<engine::Transform>());
  lua_setglobal(L(), "ui");
  run("ui:SetWidth(30)  TransformExtension.SetAnchoredPosY(ui, 7)");
  EXPECT_EQ(rt->size_delta(), glm::vec2(30, 20));
  EXPECT_EQ(rt->anchored_position().y, 7.0f);
  EXPECT_NE(error_of("GameObject('plain').transform:SetWidth(3)").find("RectTransform"), std::string::npos);
}

// Catches GetType answering for unknown names, and the call-throughs calling and logging in
// the wrong order or with the wrong length.
TEST_F(UtilLuaTest, LuaHelperFromScripts) {
  run(R"(
    assert(LuaHelper.GetType('GameObject') == GameObject)
    assert(LuaHelper.GetType('NoSuchClass') == nil)
    got = {}
    LuaHelper.OnCallLuaFunc('\1\2\3', function(b) got[#got + 1] = #b; Util.Log('bytes called') end)
    LuaHelper.OnJsonCallFunc('{"a":"中"}', function(s) got[#got + 1] = s; Util.Log('json called') end)
    LuaHelper.OnCallLuaFunc('abcd', nil)
    assert(got[1] == 3 and got[2] == '{"a":"中"}')
  )");
  int called = log_->find("bytes called");
  int length = log_->find("OnCallLuaFunc length:>>3");
  ASSERT_GE(called, 0);
  EXPECT_GT(length, called);
  EXPECT_GE(log_->find("OnCallLuaFunc length:>>4"), 0);
  int json_log = log_->find("OnJsonCallback data:>>{\"a\":\"中\"} lenght:>>9");
  ASSERT_GE(json_log, 0);
  EXPECT_GT(log_->find("json called"), json_log);
  EXPECT_NE(error_of("LuaHelper.OnCallLuaFunc('x', function() error('inner') end)").find("inner"), std::string::npos);
}

// Catches the C++ call-throughs calling without a function, or not passing the data on.
TEST_F(UtilLuaTest, LuaHelperCallThroughsFromCpp) {
  run("function keep(x) kept = (kept or '') .. x end");
  lua_getglobal(L(), "keep");
  lua::LuaFunction keep = lua::LuaFunction::from_stack(L(), -1);
  lua_pop(L(), 1);
  LuaHelper::OnJsonCallFunc("{}", keep);
  LuaHelper::OnCallLuaFunc(std::string_view("\0z", 2), keep);
  LuaHelper::OnCallLuaFunc("abc", lua::LuaFunction());
  EXPECT_EQ(str("#kept .. ':' .. kept:sub(1, 2)"), "4:{}");
  EXPECT_TRUE(log_->contains("OnJsonCallback data:>>{} lenght:>>2"));
  EXPECT_TRUE(log_->contains("OnCallLuaFunc length:>>2"));
  EXPECT_TRUE(log_->contains("OnCallLuaFunc length:>>3"));
}

// Catches dispatched values lost or reordered (nil among them), and RemoveListener not finding a
// function given again.
TEST_F(UtilLuaTest, MessengerFromScripts) {
  run(R"(
    seen = {}
    function onScore(n, tag, t, last) seen[#seen + 1] = n .. ':' .. tostring(tag) .. ':' .. t.k .. ':' .. tostring(last) end
    Messenger.AddListener('score', onScore)
    assert(Messenger.HasEventListener('score'))
    Messenger.DispatchEvent('score', 5, nil, { k = 'v' }, true)
    assert(Messenger.RemoveListener('score', onScore))
    assert(not Messenger.RemoveListener('score', onScore))
    Messenger.DispatchEvent('score', 6, nil, { k = 'v' }, false)
    assert(#seen == 1 and seen[1] == '5:nil:v:true', seen[1])
    Messenger.AddListener('keep', onScore)
    Messenger.MarkAsPermanent('keep')
    Messenger.AddListener('drop', onScore)
    Messenger.Cleanup()
    assert(Messenger.HasEventListener('keep') and not Messenger.HasEventListener('drop'))
  )");
}

}  // namespace
}  // namespace sprout
