// The check of signed downloads when the build holds a list key (content settings): the
// signature is fetched from beside the downloaded text (its URL + ".minisig") and checked
// with the key, the version the app accepted last and the maximum age. The signature of the
// newest list accepted for an app stays beside its installed list (app + ".txt.minisig"), so
// that a later list signed for an older version is refused.
#pragma once

#include <optional>
#include <string>

#include "content/signed_list.h"
#include "content/update/download_session.h"
#include "engine/core/task.h"

namespace sprout {

// True when the build holds a list key.
bool lists_are_signed();

// Fetches `signature_url` and checks `text` against it; `app` names whose accepted version
// bounds the list's (empty: none). Logs a refusal as an error naming `what`.
engine::Task check_signed_download(DownloadSession& session, std::string signature_url, std::string text,
                                   std::string what, std::string app, SignedListCheck* out);

// The version of the newest list accepted for `app`, when its kept signature is good.
std::optional<int64_t> accepted_list_version(const std::string& app);

// Keeps `signature` as the app's accepted list signature (atomically). False on a write error.
bool keep_list_signature(const std::string& app, const std::string& signature);

}  // namespace sprout
