// The curl multi handle and the list of running requests. Invariants:
// - Everything runs on the main thread; requests are progressed only inside poll() and idle().
// - While the system is busy (inside curl callbacks, local reads or handler calls) it never
//   changes the multi handle or the running list on behalf of a caller: send() and abort()
//   coming from a handler are queued and carried out when the step ends.
// - A running request is owned by running_ (or deferred_starts_) until it is done.
#include "engine/web/web_system.h"

#include <curl/curl.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <mutex>

#include "engine/core/log.h"
#include "engine/web/web_request.h"

namespace sprout::engine {
namespace {

// Drives the process's web requests on the main thread: each pass lets curl move the http
// transfers, advances local reads one slice and hands out results. A request enters through
// start(), sits in running_ while it progresses and leaves when it finishes or is aborted. Work
// inside a pass is guarded by busy_; calls arriving meanwhile wait in the deferred lists, which
// end_step() empties once the guard is gone. poll() makes one pass and flushes partly filled
// buffers, while idle() repeats passes until a deadline. Systems nest, with g_current naming the
// innermost.
WebSystem* g_current = nullptr;
std::once_flag g_curl_init;

// Raises the busy count for one block and lowers it on every way out, so an early exit cannot
// leave the system refusing to poll.
class BusyScope {
 public:
  explicit BusyScope(int& depth) : depth_(depth) { ++depth_; }
  ~BusyScope() { --depth_; }
  BusyScope(const BusyScope&) = delete;
  BusyScope& operator=(const BusyScope&) = delete;

 private:
  int& depth_;
};

}  // namespace

WebSystem::WebSystem() {
  // curl's global set-up belongs to the process, while several web systems may be created in it,
  // hence the once flag.
  std::call_once(g_curl_init, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
  multi_ = curl_multi_init();
  if (multi_ == nullptr) Log::error("WebSystem: cannot create the curl multi handle");
  previous_ = g_current;
  g_current = this;
}

WebSystem::~WebSystem() {
  busy_ = 1;  // aborting calls no handlers, but keep callers' send()/abort() out of the lists
  // The lists are emptied before any request is finished, so nothing done while finishing can
  // touch a list being walked. Queued starts are included because their callers already count them
  // as sent.
  std::vector<std::shared_ptr<WebRequest>> all = std::move(running_);
  all.insert(all.end(), deferred_starts_.begin(), deferred_starts_.end());
  running_.clear();
  deferred_starts_.clear();
  deferred_aborts_.clear();
  for (const auto& request : all) {
    if (request->easy() != nullptr && multi_ != nullptr) {
      curl_multi_remove_handle(static_cast<CURLM*>(multi_), static_cast<CURL*>(request->easy()));
    }
    request->finish_aborted();
  }
  all.clear();
  // The easy handles were detached in the loop above; curl wants them out before the multi handle
  // is cleaned up.
  if (multi_ != nullptr) curl_multi_cleanup(static_cast<CURLM*>(multi_));
  if (g_current == this) g_current = previous_;
}

WebSystem& WebSystem::current() {
  if (g_current == nullptr) {
    std::fputs("WebSystem::current(): no web system is installed\n", stderr);
    std::abort();
  }
  return *g_current;
}

bool WebSystem::has_current() { return g_current != nullptr; }

void WebSystem::start(std::shared_ptr<WebRequest> request) {
  // Marked as running even when only queued, so the request counts as sent from this moment.
  request->state_ = WebRequest::State::Running;
  request->system_ = this;
  if (busy_ > 0) {
    deferred_starts_.push_back(std::move(request));
  } else {
    start_now(request);
  }
}

void WebSystem::start_now(const std::shared_ptr<WebRequest>& request) {
  // A handler may send and abort a request within one step. It then finishes here without joining
  // running_, and its queued abort later finds it done.
  if (request->aborted_) {
    request->finish_aborted();
    return;
  }
  if (request->is_local()) {
    running_.push_back(request);
    return;
  }
  if (multi_ == nullptr) {
    request->finish_error("The web system could not start");
    return;
  }
  // On false the request is already done with its own error, so it must not enter running_.
  if (!request->begin_http()) return;
  CURLMcode code = curl_multi_add_handle(static_cast<CURLM*>(multi_), static_cast<CURL*>(request->easy()));
  if (code != CURLM_OK) {
    request->finish_error(std::string("Cannot start the transfer: ") + curl_multi_strerror(code));
    return;
  }
  running_.push_back(request);
}

void WebSystem::abort(WebRequest* request) {
  if (busy_ > 0) {
    deferred_aborts_.push_back(request->shared_from_this());
  } else {
    abort_now(request);
  }
}

void WebSystem::abort_now(WebRequest* request) {
  if (request->is_done()) return;
  // The list may hold the last reference; without this copy, remove_running() could destroy the
  // request before finish_aborted() runs.
  std::shared_ptr<WebRequest> keep = request->shared_from_this();
  if (request->easy() != nullptr && multi_ != nullptr) {
    curl_multi_remove_handle(static_cast<CURLM*>(multi_), static_cast<CURL*>(request->easy()));
  }
  remove_running(request);
  request->finish_aborted();
}

void WebSystem::remove_running(WebRequest* request) {
  auto it = std::find_if(running_.begin(), running_.end(),
                         [request](const std::shared_ptr<WebRequest>& r) { return r.get() == request; });
  if (it != running_.end()) running_.erase(it);
}

void WebSystem::perform() {
  if (multi_ == nullptr) return;
  auto* multi = static_cast<CURLM*>(multi_);
  int still_running = 0;
  curl_multi_perform(multi, &still_running);
  int left = 0;
  while (CURLMsg* msg = curl_multi_info_read(multi, &left)) {
    if (msg->msg != CURLMSG_DONE) continue;
    // The message dies with remove_handle, so take what it says first.
    CURL* easy = msg->easy_handle;
    CURLcode result = msg->data.result;
    // The easy handle carries its WebRequest as private data, which leads from curl's message back
    // to the owner without a search.
    char* owner = nullptr;
    curl_easy_getinfo(easy, CURLINFO_PRIVATE, &owner);
    curl_multi_remove_handle(multi, easy);
    auto* request = reinterpret_cast<WebRequest*>(owner);
    std::shared_ptr<WebRequest> keep = request->shared_from_this();
    remove_running(request);
    request->finish_http(result);
  }
}

bool WebSystem::step_local() {
  bool any_left = false;
  for (size_t i = 0; i < running_.size();) {
    if (!running_[i]->is_local()) {
      ++i;
      continue;
    }
    std::shared_ptr<WebRequest> request = running_[i];
    // Erasing moves the next request into index i, so i advances only when the request stays. With
    // a 4 MiB slice, a 10 MiB file needs at least three passes.
    if (request->step_local(kLocalStepBytes)) {
      running_.erase(running_.begin() + static_cast<std::ptrdiff_t>(i));
    } else {
      any_left = true;
      ++i;
    }
  }
  return any_left;
}

void WebSystem::flush_buffers() {
  for (const auto& request : running_) {
    // The abort is queued because abort_now() would erase from running_ during this loop.
    if (!request->flush_buffer()) deferred_aborts_.push_back(request);
  }
}

void WebSystem::end_step() {
  // Starts go before aborts, so a request sent and then aborted in the same step is settled by the
  // time its abort is handled.
  std::vector<std::shared_ptr<WebRequest>> starts = std::move(deferred_starts_);
  deferred_starts_.clear();
  for (const auto& request : starts) start_now(request);
  std::vector<std::shared_ptr<WebRequest>> aborts = std::move(deferred_aborts_);
  deferred_aborts_.clear();
  for (const auto& request : aborts) abort_now(request.get());
}

void WebSystem::poll() {
  if (busy_ > 0) return;
  {
    BusyScope busy(busy_);
    perform();
    step_local();
    flush_buffers();
  }
  end_step();
}

void WebSystem::idle(double seconds) {
  if (busy_ > 0) return;
  using Clock = std::chrono::steady_clock;
  const Clock::time_point deadline =
      Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
  for (;;) {
    bool local_left;
    {
      BusyScope busy(busy_);
      perform();
      local_left = step_local();
    }
    end_step();
    // end_step() may just have started a local read that step_local() did not see; without this
    // check the loop would sleep in curl while that file waits.
    local_left = local_left || std::any_of(running_.begin(), running_.end(),
                                           [](const auto& r) { return r->is_local(); });
    Clock::time_point now = Clock::now();
    if (now >= deadline) break;
    if (local_left) continue;  // disk reads are always ready; keep reading until the deadline
    // Rounded up: with 0.4 ms left, rounding down would give a zero wait and spin until the
    // deadline, whereas this waits 1 ms.
    auto wait = std::chrono::ceil<std::chrono::milliseconds>(deadline - now).count();
    if (multi_ == nullptr) break;
    // Unlike curl_multi_wait, this sleeps for the full time even when curl has no sockets to
    // watch.
    curl_multi_poll(static_cast<CURLM*>(multi_), nullptr, 0, static_cast<int>(wait), nullptr);
  }
}

}  // namespace sprout::engine
