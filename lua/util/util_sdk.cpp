/*
 * Holds the single UtilSdk, built on first call and shared by reference.
 */
#include "lua/util/util_sdk.h"

namespace sprout {

UtilSdk& util_sdk() {
  static UtilSdk sdk;
  return sdk;
}

}  // namespace sprout
