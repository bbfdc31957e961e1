// The two folder rules of the content scheme, re-exported to scripts by the utility library.
// Both end with "/" on every platform. They read the current engine's profile on each call.
#pragma once

#include <string>

namespace sprout {

// On Android and iOS: writable data folder + "/"; elsewhere: package assets folder + "/".
std::string DataPath();
// On Android: "jar:file://" + application data path + "!/assets/"; on iOS: application data
// path + "/Raw/"; elsewhere: application data path + "/".
std::string AppContentPath();

}  // namespace sprout
