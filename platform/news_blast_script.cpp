/*
 * Passes the receiver name and the start request to ZelInternalAdapter on a device build, and does
 * nothing on any other build.
 */
#include "platform/news_blast_script.h"

#include "platform/native_bridge.h"
#include "platform/zel_internal_adapter.h"

namespace sprout::platform {

void NewsBlastScript::SetGameObjectNameForNB(const std::string& name) {
  if (is_device_build()) ZelInternalAdapter::getInstance().setGameObjectName(name);
}

void NewsBlastScript::StartNews(bool) {
  if (is_device_build()) ZelInternalAdapter::getInstance().doNewsBlast();
}

}  // namespace sprout::platform
