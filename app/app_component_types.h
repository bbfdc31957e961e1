// Registers the app shell's components with the component registry, so that scenes and
// prefabs (the launch screen's "Launch") can create them with their fields:
//
//   MainAppLaunchController  luaCom, loadingBarGroup, loadingProgressText, loadingBarImage,
//                            progress, targetProgress, progressSpeed
//   MainAppLaunchPageManager _linkTrans, _link
//   LinkImageTextEx          text (with link markup) and the fields of Text
//   GlobalManager            frameRate, multiTouchEnabled, resumeShowAd
//   ModuleManager
//
// It also registers the engine's UI components and the Lua host under their content names
// (RectTransform, Canvas, CanvasScaler, CanvasGroup, GraphicRaycaster, Image, Text,
// EventSystem, Camera, LuaManager) when nothing has registered them yet. Idempotent.
#pragma once

namespace sprout {

void register_app_component_types();
// The engine's part alone: types already registered are left as they are.
void register_engine_ui_types();

}  // namespace sprout
