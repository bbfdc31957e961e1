// AdsManagerScript for scripts: ads by AdType code; the banner size comes back as a Vector2.
#include "lua/binding/lua_binder.h"
#include "platform/ads_manager_script.h"
#include "platform/lua_wrapper_handle.h"

using sprout::platform::AdsManagerScript;
using sprout::platform::wrapper_thunk;

SPROUT_LUA_BINDER(AdsManagerScript) {
  using W = AdsManagerScript;
  // Each member is named by &W::Name alone, which does not pick one of several overloads. An
  // overloaded operation needs a function of its own, as SendEvent has in the analytics binding.
  // Scripts depend on the strings, so changing one breaks its callers.
  b.cls<W>("AdsManagerScript")
      .method("SetGameObjectName", wrapper_thunk<&W::SetGameObjectName>)
      .method("ShowAd", wrapper_thunk<&W::ShowAd>)
      .method("RemoveAd", wrapper_thunk<&W::RemoveAd>)
      .method("SetPosition", wrapper_thunk<&W::SetPosition>)
      .method("GetBannerSize", wrapper_thunk<&W::GetBannerSize>)
      .method("StartAdsRequests", wrapper_thunk<&W::StartAdsRequests>)
      .method("StopAdsRequests", wrapper_thunk<&W::StopAdsRequests>)
      .method("CanShowAdOnResume", wrapper_thunk<&W::CanShowAdOnResume>);
}
