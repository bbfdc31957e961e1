/*
 * Keeps the progress state behind one mutex and turns it into terminal output. begin sets the
 * total, phase and advance update the label and count, and finish fills the bar. Bar style redraws
 * a single line, Lines style prints only on phase, and Quiet prints nothing of its own. Functions
 * ending in _locked expect the caller to hold mutex_, which is not recursive.
 */
#include "tools/pack/pack_progress.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>

namespace sprout::tools {
namespace {

constexpr auto kRedrawEvery = std::chrono::milliseconds(80);

// The result is at least 21, so the width limit in draw_locked stays positive; a failed query, as
// on a pipe, gives 80.
int terminal_columns(std::FILE* out) {
  winsize ws{};
  if (ioctl(fileno(out), TIOCGWINSZ, &ws) == 0 && ws.ws_col > 20) return ws.ws_col;
  return 80;
}

}  // namespace

PackProgress::PackProgress(Style style, std::FILE* out) : style_(style), out_(out) {}

PackProgress::Style PackProgress::style_for(std::FILE* out) {
  return out && isatty(fileno(out)) ? Style::Bar : Style::Lines;
}

void PackProgress::begin(size_t total_units) {
  std::lock_guard<std::mutex> lock(mutex_);
  total_ = std::max<size_t>(total_units, 1);
  done_ = 0;
}

// Clamps done_ so extra units cannot pass 100, and divides by at least 1 because phase may run
// before begin. With 1 of 3 units done it returns 33.
int PackProgress::percent_locked() const {
  return static_cast<int>(std::min<size_t>(done_, total_) * 100 / std::max<size_t>(total_, 1));
}

void PackProgress::phase(std::string_view label) {
  std::lock_guard<std::mutex> lock(mutex_);
  phase_ = label;
  detail_.clear();
  if (style_ == Style::Lines) {
    std::fprintf(out_, "[%3d%%] %.*s\n", percent_locked(), static_cast<int>(label.size()), label.data());
    std::fflush(out_);
  } else if (style_ == Style::Bar) {
    draw_locked(true);
  }
}

void PackProgress::advance(size_t units, std::string_view detail) {
  std::lock_guard<std::mutex> lock(mutex_);
  done_ += units;
  if (!detail.empty()) detail_ = detail;
  if (style_ == Style::Bar) draw_locked(false);
}

void PackProgress::message(std::FILE* stream, std::string_view line) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (style_ == Style::Bar && bar_shown_) {
    // Erases and flushes the bar first, since stream may be a different FILE with its own buffer.
    std::fputs("\r\x1b[K", out_);
    std::fflush(out_);
  }
  std::fprintf(stream, "%.*s\n", static_cast<int>(line.size()), line.data());
  std::fflush(stream);
  if (style_ == Style::Bar && bar_shown_) draw_locked(true);
}

void PackProgress::finish() {
  std::lock_guard<std::mutex> lock(mutex_);
  done_ = total_;
  if (style_ == Style::Bar && bar_shown_) {
    phase_ = "done";
    detail_.clear();
    draw_locked(true);
    std::fputc('\n', out_);
    std::fflush(out_);
    // A second finish then prints nothing, and a later message does not redraw the bar.
    bar_shown_ = false;
  }
}

size_t PackProgress::done() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return done_;
}

void PackProgress::draw_locked(bool force) {
  auto now = std::chrono::steady_clock::now();
  // Unforced redraws are dropped within 80 ms of the last one; the counts are already updated, so
  // the next draw catches up.
  if (!force && bar_shown_ && now - last_draw_ < kRedrawEvery) return;
  last_draw_ = now;
  int columns = terminal_columns(out_);
  constexpr int kBar = 24;
  // Rounds down: 50% fills 12 of 24 cells and 99% fills 23, so a full bar means 100%.
  int filled = percent_locked() * kBar / 100;
  std::string line =
      "[" + std::string(static_cast<size_t>(filled), '#') + std::string(static_cast<size_t>(kBar - filled), '.') + "] ";
  char pct[8];
  std::snprintf(pct, sizeof pct, "%3d%% ", percent_locked());
  line += pct;
  line += phase_;
  if (!detail_.empty()) line += ": " + detail_;
  // One line only: a wrapped line cannot be redrawn with a carriage return.
  size_t keep = static_cast<size_t>(columns - 1);
  if (line.size() > keep) {
    // Cut before a UTF-8 continuation byte, never inside a character.
    while (keep > 0 && (static_cast<unsigned char>(line[keep]) & 0xC0) == 0x80) --keep;
    line.resize(keep);
  }
  std::fputs("\r\x1b[K", out_);
  std::fputs(line.c_str(), out_);
  std::fflush(out_);
  bar_shown_ = true;
}

}  // namespace sprout::tools
