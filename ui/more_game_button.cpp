// The more-games button: its layout's images, the frame picture, the icon rotation and the tap.
#include "ui/more_game_button.h"

#include <algorithm>
#include <filesystem>
#include <random>
#include <system_error>

#include "engine/audio/one_shot_audio.h"
#include "engine/bundle/text_asset.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/io/file_util.h"
#include "engine/render/camera.h"
#include "engine/render/material.h"
#include "engine/render/sprite.h"
#include "engine/render/texture.h"
#include "engine/tween/tween.h"
#include "engine/tween/tweens.h"
#include "engine/ui/button.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_image.h"
#include "engine/web/web_request.h"
#include "lua/util/string_map.h"
#include "platform/analytics_sdk_script.h"
#include "platform/more_game_manager_script.h"
#include "platform/plugin_manager.h"
#include "platform/sdk_handler.h"
#include "resources/builtin_resources.h"

namespace sprout {

namespace {

void say(const std::string& line) { engine::Log::info(line); }

platform::MoreGameManagerScript& service() { return *platform::PluginManager::Instance()->moreGame(); }

// An empty path or a file system error counts as no file; the callers then try the built-in
// resources.
bool file_exists(const std::string& path) {
  std::error_code ec;
  return !path.empty() && std::filesystem::is_regular_file(path, ec);
}

// A sprite over the full texture. It reads the size from `texture`, which must not be null and
// must already hold its picture.
std::shared_ptr<engine::Sprite> whole(const std::shared_ptr<engine::Texture>& texture, glm::vec2 pivot) {
  return engine::Sprite::create(texture, engine::Rect{0, 0, static_cast<float>(texture->width()),
                                                      static_cast<float>(texture->height())},
                                pivot, 100.0f, texture->name());
}

// Null both for a missing child and for a child without an image; start() then skips that part of
// the set-up.
engine::UIImage* child_image(engine::GameObject& go, const char* name) {
  engine::Transform* t = go.transform().find(name);
  engine::UIImage* image = t ? t->game_object().get_component<engine::UIImage>() : nullptr;
  if (!image) engine::Log::error(std::string("MoreGameButton>>no image \"") + name + "\" in the button's layout");
  return image;
}

}  // namespace

engine::GameObject* MoreGameButton::ShowMoreGameBtn(engine::Transform* parent) {
  engine::GameObject* go = BuiltinResources::current().instantiate(kObjectName, parent);
  if (!go) return nullptr;
  go->transform().set_local_position({0.0f, 0.0f, 0.0f});
  go->transform().set_local_scale({1.0f, 1.0f, 1.0f});
  return go;
}

MoreGameButton::MoreGameButton() = default;
MoreGameButton::~MoreGameButton() = default;

void MoreGameButton::awake() {
  // start() hands this same name to the service.
  game_object().set_name(kObjectName);
  _iconSprites.clear();
  auto on = [this](const char* name, void (MoreGameButton::*fn)(const std::string&)) {
    platform::on_sdk_message(*this, "MoreGameButton", name, [this, fn](const std::string& m) { (this->*fn)(m); });
  };
  on("OnMoreGameDownloadImagesFinished", &MoreGameButton::OnMoreGameDownloadImagesFinished);
  on("OnMoreGameDidAppear", &MoreGameButton::OnMoreGameDidAppear);
  on("OnMoreGameDidDisappear", &MoreGameButton::OnMoreGameDidDisappear);
}

void MoreGameButton::start() {
  say(">>>>>>Start");
  platform::PluginManager::Instance()->analyticsPlugin()->SendEvent("moregame_show", StringMap{{"show", "yes"}});
  if (engine::UIImage* bg = child_image(game_object(), "BgImage")) {
    m_bgImage = engine::Ref<engine::UIImage>(bg);
    bg->set_material(material);
    // Transparent until UpdateButtonImage() has a picture, so no blank white box shows before
    // that.
    bg->set_color(engine::Color(1.0f, 1.0f, 1.0f, 0.0f));
  }
  if (engine::UIImage* front = child_image(game_object(), "FrontImage")) {
    m_Image = engine::Ref<engine::UIImage>(front);
    // The frame must not catch the taps meant for the icon.
    front->set_raycast_target(false);
    front->set_color(engine::Color(1.0f, 1.0f, 1.0f, 0.0f));
    front->game_object().set_active(false);
  }
  service().setGameObjectNameForMGM(kObjectName);
  if (engine::UIImage* icon = child_image(game_object(), "IconButton")) {
    m_childImage = engine::Ref<engine::UIImage>(icon);
    engine::GameObject& go = icon->game_object();
    // The icon is the button: a layout without one gets one.
    auto* button = go.get_component<engine::Button>();
    if (!button) button = go.add_component<engine::Button>();
    // The handler holds a Ref and not a bare `this`, so a tap that comes after this component is
    // gone does nothing.
    engine::Ref<MoreGameButton> self(this);
    button->on_click.subscribe([self] {
      if (auto* b = self.get()) b->OnClick();
    });
    // No taps while there is no picture; ApplyIcon() turns them on with the first sprite.
    icon->set_raycast_target(false);
    icon->set_material(material);
    go.transform().set_local_scale({1.0f, 1.0f, 1.0f});
    go.transform().set_local_position({0.0f, 0.0f, 0.0f});
    if (auto* rect = engine::RectTransform::of(go)) rect->set_anchored_position({0.0f, 0.0f});
  }
  // Stays false if the layout lacks one of the three images; on_enable() then never shows the
  // button again.
  images_known_ = m_bgImage && m_Image && m_childImage;
  Show();
}

void MoreGameButton::on_enable() {
  if (!images_known_) return;  // the first enable comes before start, which shows the button
  say("===MoreGameButton: OnEnable===");
  Show();
}

// Forgets the position in the rotation but keeps the loaded sprites, so the next on_enable()
// starts afresh without reading the same files again.
void MoreGameButton::on_disable() {
  say("===MoreGameButton: OnDisable===");
  StopRotation();
  m_iconIndex = 0;
  m_showingIconIndex = -1;
}

void MoreGameButton::on_destroy() {
  stop_all_tasks();
  rotation_ = {};
  configFile.reset();
}

// Starts over from whatever the service has now, and may be called at any time: from start(), on
// each later enable and when new images have arrived. Without icon paths the list is empty and the
// rotation ends at once.
void MoreGameButton::Show() {
  say(">>>>>>Show More Games");
  UpdateButtonImage();
  // Must come before `_icons` is replaced: the running task picks an index, waits for the fade and
  // only then reads `_icons` with it, which could lie past the end of a shorter list.
  StopRotation();
  m_iconIndex = 0;
  m_showingIconIndex = -1;
  _icons = service().getIconsPath().value_or(std::vector<std::string>{});
  rotation_ = start_task(RotateIcons());
}

void MoreGameButton::StopRotation() {
  if (rotation_) stop_task(rotation_);
  rotation_ = {};
}

// Takes the frame picture from a file if the service's path names one, else from the built-in
// resources under the same path. If neither gives a picture it returns early and the images stay
// as they were.
void MoreGameButton::UpdateButtonImage() {
  const std::string path = service().getButtonImagePath();
  std::shared_ptr<engine::Sprite> sprite;
  if (file_exists(path)) {
    say(">>>>>>File.Exists:" + path);
    auto bytes = engine::read_file(path);
    auto texture = engine::Texture::create(2, 2);
    std::string why;
    if (!bytes || !texture->load_image(*bytes, &why)) {
      engine::Log::error("MoreGameButton>>the frame picture " + path + " did not decode: " + why);
      return;
    }
    say(">>>>>>File.isLoaded:" + path);
    sprite = whole(texture, {0.285f, 0.285f});
    say(">>>>>>File.sprite:" + path);
  } else {
    say(">>>>>>LoadFromLocal----: " + path);
    auto texture = BuiltinResources::current().load_texture(path);
    if (!texture) return;
    sprite = whole(texture, {0.5f, 0.5f});
    say(">>>>>>LoadFromLocal----3");
  }
  engine::UIImage* front = m_Image.get();
  if (!sprite || !front) return;
  front->set_sprite(sprite);
  front->game_object().set_active(true);
  front->set_color(engine::Color::white());
  // The background appears only together with the frame picture.
  if (auto* bg = m_bgImage.get()) bg->set_color(engine::Color::white());
}

// A random index other than the one on display, each equally likely. It draws from one value fewer
// and steps over the current index: with 4 icons and 1 showing, a draw of 0, 1 or 2 gives 0, 2 or
// 3.
int MoreGameButton::PickIcon() const {
  const int count = static_cast<int>(_icons.size());
  // Also keeps the range below valid: one icon on display would give an upper bound of -1.
  if (count <= 1) return 0;
  static std::mt19937 random{std::random_device{}()};
  // An index left from a longer list counts as nothing showing, so the draw covers all icons.
  const bool showing = m_showingIconIndex >= 0 && m_showingIconIndex < count;
  std::uniform_int_distribution<int> pick(0, showing ? count - 2 : count - 1);
  int index = pick(random);
  if (showing && index >= m_showingIconIndex) ++index;
  return index;
}

// Each pass picks an index, reports it to the service, fades the old icon out, finds or loads the
// new picture, applies it and waits. Show() runs this as a task and StopRotation() ends it, so
// members may change only across a stop and a restart.
engine::Task MoreGameButton::RotateIcons() {
  // One pass per icon, looping while there are two or more to take turns.
  for (;;) {
    if (_icons.empty()) co_return;
    const bool several = _icons.size() >= 2;
    const int before = m_showingIconIndex;
    const int index = PickIcon();
    say(">>>>>>The random index is: " + std::to_string(index));
    m_showingIconIndex = index;
    service().moreGameIconChanged(index);

    engine::UIImage* icon = m_childImage.get();
    // A lone icon has nothing to alternate with, and without a frame picture the icon changes at
    // once.
    const bool fades = several && m_Image && m_Image->sprite();
    if (fades && icon) {
      // The fade and the wait both ignore the time scale, so they end together even while the game
      // is slowed or paused.
      engine::Tweens::fade(*icon, 0.0f, kFadeSeconds)->set_ignore_time_scale(true);
      co_await engine::wait_real_seconds(kFadeSeconds);
    }
    const std::string path = _icons[static_cast<size_t>(index)];
    std::shared_ptr<engine::Sprite> shown;
    if (file_exists(path)) {
      for (const IconSprite& cached : _iconSprites) {
        if (cached.path == path) shown = cached.sprite;
      }
      if (!shown) {
        // LoadIcon() returns no result; it adds to `_iconSprites` on success, hence the second
        // search. After a failure `shown` stays null.
        co_await LoadIcon(path);
        for (const IconSprite& cached : _iconSprites) {
          if (cached.path == path) shown = cached.sprite;
        }
      }
    } else if (auto texture = BuiltinResources::current().load_texture(path)) {
      shown = whole(texture, {1.0f, 1.0f});
    }
    if (!shown) {
      // The icon did not come: the one on display stays, and so does the index a tap reports.
      m_showingIconIndex = before;
      // On the first pass `before` is -1 and there is no earlier icon to report.
      if (before >= 0) service().moreGameIconChanged(before);
      // Applying the earlier sprite again also undoes the fade-out, which left the icon
      // transparent. It may be null if nothing has loaded yet, and then nothing is applied.
      shown = _currentIconSprite;
    } else if (file_exists(path)) {
      // LoadIcon() has done this for a fresh picture; this covers one found among the loaded
      // sprites.
      _currentIconSprite = shown;
    }
    if (shown) ApplyIcon(shown, fades);
    co_await engine::wait_seconds(kIconSeconds);
    // A single icon is shown once and stays; the next Show() starts a new task.
    if (!several) co_return;
  }
}

// Takes `path` by value, so the coroutine owns its copy across the waits. A failed request or
// decode only logs and stores nothing, so the next pass that picks this path tries again.
engine::Task MoreGameButton::LoadIcon(std::string path) {
  const std::string url = "file://" + path;
  say("####LoadIconByWWW:" + url);
  auto request = engine::WebRequest::get(url);
  request->send();
  co_await engine::wait_for(request);
  if (request->has_network_error() || request->has_http_error()) {
    say("####LoadIconByWWW, error:" + request->error());
    co_return;
  }
  std::string why;
  auto texture = engine::Texture::decode(request->data(), path, &why);
  if (!texture) {
    say("####LoadIconByWWW, error:" + why);
    co_return;
  }
  auto sprite = whole(texture, {0.5f, 0.5f});
  co_await engine::next_frame();
  if (!sprite) co_return;
  say("####LoadIconByWWW: 成功加载Icon精灵");
  _currentIconSprite = sprite;
  _iconSprites.push_back(IconSprite{path, sprite});
}

void MoreGameButton::ApplyIcon(const std::shared_ptr<engine::Sprite>& sprite, bool fade_in) {
  engine::UIImage* icon = m_childImage.get();
  if (!icon) return;
  icon->set_sprite(sprite);
  if (fade_in) {
    // White, from the transparency of the fade-out back to opaque.
    icon->set_color(engine::Color(1.0f, 1.0f, 1.0f, icon->color().a));
    engine::Tweens::fade(*icon, 1.0f, kFadeSeconds)->set_ignore_time_scale(true);
  } else {
    icon->set_color(engine::Color::white());
  }
  icon->set_raycast_target(true);
}

// Handlers that take the index replace everything else: with one subscribed, the plain event, the
// service call and the sound are all skipped. The plain event comes in addition to the service
// call.
void MoreGameButton::OnClick() {
  // Before the first icon the index is -1; the tap then reports 0.
  const int index = std::max(0, m_showingIconIndex);
  say(">>>>>>>>>>>>>>Clicked More Game Button, index2:" + std::to_string(index));
  if (!OnMoreGameButtonClickedWithIndex.empty()) {
    OnMoreGameButtonClickedWithIndex.invoke(index);
    return;
  }
  if (!OnMoreGameButtonClicked.empty()) OnMoreGameButtonClicked.invoke();
  service().clickedMoreGameButton(index);
  engine::Camera* camera = engine::Camera::main();
  // The sound plays at the main camera's position, so without a camera there is none.
  if (clickSound && camera) {
    engine::OneShotAudio::play_clip_at_point(clickSound, camera->game_object().transform().position());
  }
}

// The service may now have other paths for the frame and the icons, so both are read again and the
// rotation restarts.
void MoreGameButton::OnMoreGameDownloadImagesFinished(const std::string&) {
  say(">>>>>>OnMoreGameDownloadImagesFinished");
  Show();
}

void MoreGameButton::OnMoreGameDidAppear(const std::string&) {
  say(">>>>>>OnMoreGameDidAppear");
  OnMoreGameAppear.invoke();
}

void MoreGameButton::OnMoreGameDidDisappear(const std::string&) {
  say(">>>>>>OnMoreGameDidDisappear");
  OnMoreGameDisappear.invoke();
}

}  // namespace sprout
