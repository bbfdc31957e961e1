// The script view of the audio manager and controller: names, defaults of the optional
// arguments, GUIDs as strings (nil for none) and sources as AudioSource handles.
#include <string>

#include <gtest/gtest.h>

#include "audio/audio_controller.h"
#include "tests/audio/audio_test_fixture.h"
#include "tests/support/lua_vm_fixture.h"

namespace sprout {
namespace {

using AudioManagerLuaTest = test::WithLuaVm<test::AudioManagerTest>;

// Catches a member missing or misnamed for scripts, wrong defaults for omitted arguments, and
// GUIDs or sources that do not convert.
TEST_F(AudioManagerLuaTest, ScriptsPlayAndStop) {
  builtin("Music/theme", 5.0);
  builtin("Sfx/pop", 0.2);
  builtin("Bgm/main", 5.0);
  run(R"(
    local m = AudioManager.Instance
    m.volume = 0.5
    m.bgMusicVolume = 0.25
    m.searchPath = ""
    settings = tostring(m.loadPath) .. "," .. m.volume .. "," .. m.bgMusicVolume
    g = m:PlayMusic("Music/theme")
    local s = m:GetMusicByGUID(g)
    music = tostring(s.isPlaying) .. "," .. tostring(s.loop) .. "," .. s.volume .. "," .. s.clip.name ..
            "," .. tostring(m:GetMusicByPath("Music/theme") == s)
    none = tostring(m:PlayMusic("Music/absent"))
    m:PlaySoundEffect("Sfx/pop")
    m:PlayBgMusic("Bgm/main")
    bg = tostring(m.BgmAudioSource.isPlaying) .. "," .. m.BgmAudioSource.clip.name
    m:StopMusicByGUID(g)
    stopped = tostring(m:GetMusicByGUID(g))
    m:StopAll()
    bg_after = tostring(m.BgmAudioSource.isPlaying)
    m:StopBgMusic()
  )");
  EXPECT_EQ(global("settings"), "false,0.5,0.25");
  EXPECT_EQ(global("g").size(), 36u);
  EXPECT_EQ(global("music"), "true,true,1,Music/theme,true");
  EXPECT_EQ(global("none"), "nil");
  EXPECT_EQ(global("bg"), "true,Bgm/main");
  EXPECT_EQ(global("stopped"), "nil");
  EXPECT_EQ(global("bg_after"), "true");
  EXPECT_FALSE(manager->BgmAudioSource()->is_playing());
}

// Catches the controller's names missing for scripts.
TEST_F(AudioManagerLuaTest, ScriptsUseTheController) {
  auto* go = engine::GameObject::create("sounds");
  go->set_active(false);
  auto* c = go->add_component<AudioController>();
  c->audios = {{"tap", clip(0.5, "tap")}};
  go->set_active(true);
  run(R"(
    local c = AudioController.Instance
    c.maxCountAtSameTime = 1
    c:PlayOnce("tap")
    c:PlayOnce("tap")
    g = c:Play("tap", true)
    c:Stop(g)
    missing = tostring(c:Play("nope"))
    c:StopAll()
  )");
  EXPECT_EQ(c->maxCountAtSameTime, 1);
  EXPECT_EQ(c->PlayingCount("tap"), 1);
  EXPECT_EQ(global("g").size(), 36u);
  EXPECT_EQ(global("missing"), "nil");
}

// Catches a script that cannot hand the controller its clips after it woke (a list that is
// stored but never indexed), a list that does not read back, and bad lists taken silently.
TEST_F(AudioManagerLuaTest, ScriptsFillTheControllersClips) {
  auto* go = engine::GameObject::create("sounds");
  auto* c = go->add_component<AudioController>();
  run(R"(
    local c = AudioController.Instance
    c.audios = {{key = "tap"}, {key = "quiet"}}
    n = #c.audios
    first = c.audios[1].key .. "," .. tostring(c.audios[1].clip)
  )");
  EXPECT_EQ(global("n"), "2");
  EXPECT_EQ(global("first"), "tap,nil");

  c->SetAudios({{"tap", clip(0.5, "tap")}});
  run(R"(
    local c = AudioController.Instance
    local tap = c.audios[1].clip
    c.audios = {{key = "again", clip = tap}}
    g = c:Play("again")
    name = c.audios[1].clip.name
  )");
  EXPECT_EQ(global("g").size(), 36u);
  EXPECT_EQ(global("name"), "tap");

  struct Case {
    const char* list;
    const char* error;
  };
  const Case cases[] = {
      {"42", "bad value for audios (table expected, got number)"},
      {"{{key = {}}}", "bad value for audios[1].key (string expected, got table)"},
      {"{{key = 'x', clip = 'pop'}}", "bad value for audios[1].clip (audio expected, got string)"},
      {"{{key = 'x', clip = AudioController.Instance}}", "bad value for audios[1].clip (audio expected"},
  };
  for (const auto& bad : cases) {
    SCOPED_TRACE(bad.list);
    lua::LuaError error;
    EXPECT_FALSE(vm_->do_string(std::string("AudioController.Instance.audios = ") + bad.list, "bad", &error));
    EXPECT_NE(error.message.find(bad.error), std::string::npos) << error.message;
  }
  EXPECT_EQ(c->audios.size(), 1u);  // refused lists leave the clips as they were
}

}  // namespace
}  // namespace sprout
