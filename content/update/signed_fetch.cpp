/*
 * Decides whether a downloaded text may be accepted, by fetching its signature and handing both to
 * check_signed_list with a policy built from the settings. The signature kept on disk for an app
 * is the memory between runs: its trusted comment yields the version that the next check is
 * measured against. Checking does not store anything, so a new signature counts only after
 * keep_list_signature() has written it.
 */
#include "content/update/signed_fetch.h"

#include <ctime>

#include "content/content_layout.h"
#include "content/downloader/simple_download.h"
#include "content/update/content_settings.h"
#include "engine/core/log.h"
#include "engine/io/file_util.h"

namespace sprout {
namespace {

std::string kept_signature_path(const std::string& app) {
  return data_folder() + "/" + file_list_name(app) + kSignatureSuffix;
}

}  // namespace

bool lists_are_signed() { return content_settings().list_public_key.has_value(); }

std::optional<int64_t> accepted_list_version(const std::string& app) {
  auto text = engine::read_text(kept_signature_path(app));
  if (!text || !lists_are_signed()) return std::nullopt;
  // The trusted comment's own signature is enough here: it proves the version was signed with
  // the key, whatever file it came with.
  std::string why;
  auto comment = minisign_trusted_comment(*text, *content_settings().list_public_key, &why);
  if (!comment) return std::nullopt;
  return parse_signed_comment(*comment).version;
}

bool keep_list_signature(const std::string& app, const std::string& signature) {
  std::string error;
  if (engine::write_file_atomic(kept_signature_path(app), signature, &error)) return true;
  engine::Log::error("AppUpdateAndDownload>> cannot keep the list signature: " + error);
  return false;
}

engine::Task check_signed_download(DownloadSession& session, std::string signature_url, std::string text,
                                   std::string what, std::string app, SignedListCheck* out) {
  *out = SignedListCheck{};
  const ContentSettings& settings = content_settings();
  if (!settings.list_public_key) {
    // With no key configured the text passes as it is, and no signature is requested.
    out->ok = true;
    co_return;
  }
  std::string signature;
  auto request = session.start_plain(signature_url, 0, settings.meta_max_bytes);
  {
    auto wait = engine::wait_for(std::shared_ptr<const engine::WaitObject>(request));
    co_await wait;
  }
  // A failed fetch does not end the check: the signature stays empty and check_signed_list still
  // gives the verdict.
  if (!request->isError()) signature = request->Text();
  session.release_plain(request);

  SignedListPolicy policy;
  policy.key = *settings.list_public_key;
  // An empty app leaves installed_version unset, as does an app whose kept signature is missing or
  // does not verify.
  if (!app.empty()) policy.installed_version = accepted_list_version(app);
  policy.now = std::time(nullptr);
  policy.max_age_seconds = settings.list_max_age_seconds;
  *out = check_signed_list(text, signature, policy);
  if (!out->ok) engine::Log::error("AppUpdateAndDownload>> " + what + " refused (" + out->why + "): " + signature_url);
}

}  // namespace sprout
