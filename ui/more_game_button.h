// MoreGameButton: the launcher's cross-promotion button. A framed picture shows the icons of
// the maker's other apps, as the SDK's more-games service delivers them, one after another:
// a random other icon every five seconds, fading out and in. A tap reports the app on display.
// The service sends its messages to the object "[MoreGameButton]" (the component names its
// object so): OnMoreGameDownloadImagesFinished (fresh icons: the rotation starts over),
// OnMoreGameDidAppear and OnMoreGameDidDisappear (the service's full page).
//
// The layout is the built-in prefab "[MoreGameButton]" with the children "BgImage",
// "FrontImage" (the frame picture) and "IconButton" (the icon, an image; the button adds the
// Button that makes it tappable when the layout has none):
//
//   GameObject* button = MoreGameButton::ShowMoreGameBtn(&launcher->transform());
//
// The editor's preview mode (icons from `configFile` instead of the service) has no place
// outside an editor, so the button always asks the service.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/object.h"
#include "engine/core/task.h"

namespace sprout::engine {
class AudioClip;
class GameObject;
class Material;
class Sprite;
class Transform;
class UIImage;
struct TextAsset;
}  // namespace sprout::engine

namespace sprout {

class MoreGameButton : public engine::Component {
 public:
  static constexpr const char* kObjectName = "[MoreGameButton]";
  static constexpr double kFadeSeconds = 0.3;
  static constexpr double kIconSeconds = 5.0;

  struct IconSprite {
    std::string path;
    std::shared_ptr<engine::Sprite> sprite;
  };

  // The editor's preview configuration; kept for the layouts that carry it.
  std::shared_ptr<engine::TextAsset> configFile;
  // Played at the main camera on a tap that has no indexed listener.
  std::shared_ptr<engine::AudioClip> clickSound;
  // Applied to the background and icon images.
  std::shared_ptr<engine::Material> material;

  engine::Event<> OnMoreGameAppear;
  engine::Event<> OnMoreGameDisappear;
  engine::Event<> OnMoreGameButtonClicked;
  engine::Event<int> OnMoreGameButtonClickedWithIndex;

  engine::Ref<engine::UIImage> m_bgImage;
  engine::Ref<engine::UIImage> m_Image;
  engine::Ref<engine::UIImage> m_childImage;
  int m_iconIndex = 0;
  int m_showingIconIndex = -1;
  std::vector<std::string> _icons;
  std::shared_ptr<engine::Sprite> _currentIconSprite;
  std::vector<IconSprite> _iconSprites;

  // A copy of the built-in "[MoreGameButton]" below `parent`, at local position zero and
  // scale one; null (logged) without that prefab.
  static engine::GameObject* ShowMoreGameBtn(engine::Transform* parent = nullptr);

  MoreGameButton();
  ~MoreGameButton() override;
  const char* type_name() const override { return "MoreGameButton"; }

  // The frame picture, then the icon rotation from the service's current list.
  void Show();
  // The tap: the index on display (0 before any) goes to the indexed listeners when there are
  // any, else to the plain ones and the service, with the click sound.
  void OnClick();

  void OnMoreGameDownloadImagesFinished(const std::string& message);
  void OnMoreGameDidAppear(const std::string& message);
  void OnMoreGameDidDisappear(const std::string& message);

 protected:
  void awake() override;
  void start() override;
  void on_enable() override;
  void on_disable() override;
  void on_destroy() override;

 private:
  void UpdateButtonImage();
  engine::Task RotateIcons();
  engine::Task LoadIcon(std::string path);
  // The icon to show next: a random one other than the one on display.
  int PickIcon() const;
  void ApplyIcon(const std::shared_ptr<engine::Sprite>& sprite, bool fade_in);
  void StopRotation();

  engine::TaskHandle rotation_;
  bool images_known_ = false;
};

}  // namespace sprout
