// The updater's callback fields as callers use them.
#include <gtest/gtest.h>

#include <string>

#include "content/content_callbacks.h"

namespace sprout {
namespace {

// Catches a callback destroyed while it runs: the launch page clears its completion callback
// from inside it, and the captured state must still be alive for the rest of the call.
TEST(ContentCallbacksTest, CallbackMayClearItselfWhileRunning) {
  ContentCallbacks callbacks;
  std::string seen;
  std::string tail(64, 'x');  // heap-allocated capture: freed early, the sanitizer sees it
  callbacks.OnComplete = [&callbacks, &seen, tail](const std::string& app) {
    callbacks.OnComplete = nullptr;
    callbacks.OnFail = [](const std::string&) {};
    seen = app + tail;
  };
  callbacks.complete("mainapp");
  EXPECT_EQ(seen, "mainapp" + tail);
  EXPECT_FALSE(callbacks.OnComplete);
  callbacks.complete("again");  // unset now: nothing happens
  callbacks.progress(0.5f);
  callbacks.no_update();
}

}  // namespace
}  // namespace sprout
