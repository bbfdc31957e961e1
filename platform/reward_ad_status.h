// What the current ad request of the plugin manager is waiting for.
#pragma once

namespace sprout::platform {

enum RequestRewardAdStatus : int {
  RequestRewardAdStatusNone = 0,          // nothing pending
  RequestRewardAdStatusRewarding = 1,     // a rewarded ad was shown for a reward request
  RequestRewardAdStatusCrossing = 2,      // an interstitial was shown in place of a rewarded ad
  RequestRewardAdStatusFailed = 3,        // the last full-screen ad failed to play
  RequestInterstitialReward = 4,          // an interstitial was shown for an interstitial request
};

// The member's name as the log lines write it ("RequestRewardAdStatusRewarding").
inline const char* request_reward_ad_status_name(RequestRewardAdStatus status) {
  switch (status) {
    case RequestRewardAdStatusNone: return "RequestRewardAdStatusNone";
    case RequestRewardAdStatusRewarding: return "RequestRewardAdStatusRewarding";
    case RequestRewardAdStatusCrossing: return "RequestRewardAdStatusCrossing";
    case RequestRewardAdStatusFailed: return "RequestRewardAdStatusFailed";
    case RequestInterstitialReward: return "RequestInterstitialReward";
  }
  return "RequestRewardAdStatusNone";
}

}  // namespace sprout::platform
