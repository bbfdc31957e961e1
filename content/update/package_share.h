// The slice of a sub-app's progress bar that each of its packages fills: with three packages
// (Lua, bundles, raw) 0-0.1, 0.1-0.5 and 0.5-0.9; with two, 0-0.4 and 0.5-0.9. The rest of the
// bar belongs to the file list and the finish.
#pragma once

namespace sprout {

struct PackageShare {
  float start = 0;
  float width = 0;
};

inline PackageShare package_share(int step, int total) {
  if (total == 3) {
    switch (step) {
      case 1: return {0.f, 0.1f};
      case 2: return {0.1f, 0.4f};
      case 3: return {0.5f, 0.4f};
      default: return {};
    }
  }
  switch (step) {
    case 1: return {0.f, 0.4f};
    case 2:
    case 3: return {0.5f, 0.4f};
    default: return {};
  }
}

}  // namespace sprout
