// Decoding goes through libsndfile's virtual I/O so that clips come straight from bundle bytes
// without a temporary file. Frames are read in chunks until the decoder stops, rather than
// trusting the frame count in the header, so a lying header cannot make us allocate or read
// past what the data actually holds.
#include "engine/audio/audio_clip.h"

#include <sndfile.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace sprout::engine {
namespace {

// More channels than this is not a sound a game ships; refusing keeps mixing simple.
constexpr int kMaxChannels = 8;
constexpr int kMaxFrequency = 384000;
constexpr sf_count_t kChunkFrames = 4096;

struct MemoryReader {
  const unsigned char* data;
  sf_count_t size;
  sf_count_t pos;
};

sf_count_t mem_length(void* user) { return static_cast<MemoryReader*>(user)->size; }

sf_count_t mem_seek(sf_count_t offset, int whence, void* user) {
  auto* r = static_cast<MemoryReader*>(user);
  sf_count_t base = 0;
  switch (whence) {
    case SEEK_SET: base = 0; break;
    case SEEK_CUR: base = r->pos; break;
    case SEEK_END: base = r->size; break;
    default: return -1;
  }
  sf_count_t target = base + offset;
  if (target < 0) return -1;
  // Seeking past the end is allowed (reads then return nothing), as with a file.
  r->pos = target;
  return r->pos;
}

sf_count_t mem_read(void* ptr, sf_count_t count, void* user) {
  auto* r = static_cast<MemoryReader*>(user);
  if (count <= 0 || r->pos >= r->size) return 0;
  sf_count_t n = std::min(count, r->size - r->pos);
  std::memcpy(ptr, r->data + r->pos, static_cast<size_t>(n));
  r->pos += n;
  return n;
}

sf_count_t mem_write(const void*, sf_count_t, void*) { return 0; }

sf_count_t mem_tell(void* user) { return static_cast<MemoryReader*>(user)->pos; }

std::shared_ptr<AudioClip> fail(std::string* error, const std::string& name, std::string reason) {
  if (error) *error = "Failed to decode audio clip '" + name + "': " + std::move(reason);
  return nullptr;
}

}  // namespace

AudioClip::AudioClip(std::string name, std::vector<float> samples, int channels, int frequency)
    : name_(std::move(name)),
      data_(std::move(samples)),
      channels_(std::max(1, channels)),
      frequency_(std::max(1, frequency)) {
  frames_ = data_.size() / static_cast<size_t>(channels_);
  data_.resize(frames_ * static_cast<size_t>(channels_));
}

double AudioClip::length() const {
  return static_cast<double>(frames_) / static_cast<double>(frequency_);
}

std::shared_ptr<AudioClip> AudioClip::decode(const void* data, std::size_t size, std::string name,
                                             std::string* error) {
  if (!data || size == 0) return fail(error, name, "no data");

  MemoryReader reader{static_cast<const unsigned char*>(data), static_cast<sf_count_t>(size), 0};
  SF_VIRTUAL_IO io{mem_length, mem_seek, mem_read, mem_write, mem_tell};
  SF_INFO info{};
  SNDFILE* file = sf_open_virtual(&io, SFM_READ, &info, &reader);
  if (!file) return fail(error, name, sf_strerror(nullptr));

  struct Closer {
    SNDFILE* f;
    ~Closer() { sf_close(f); }
  } closer{file};

  if (info.channels < 1 || info.channels > kMaxChannels)
    return fail(error, name, "unsupported channel count " + std::to_string(info.channels));
  if (info.samplerate < 1 || info.samplerate > kMaxFrequency)
    return fail(error, name, "unsupported sample rate " + std::to_string(info.samplerate));

  const auto channels = static_cast<size_t>(info.channels);
  std::vector<float> pcm;
  std::vector<float> chunk(static_cast<size_t>(kChunkFrames) * channels);
  for (;;) {
    sf_count_t got = sf_readf_float(file, chunk.data(), kChunkFrames);
    if (got <= 0) break;
    pcm.insert(pcm.end(), chunk.begin(), chunk.begin() + static_cast<std::ptrdiff_t>(got) * info.channels);
  }
  if (sf_error(file) != SF_ERR_NO_ERROR) return fail(error, name, sf_strerror(file));
  if (pcm.empty()) return fail(error, name, "no audio frames");

  return std::make_shared<AudioClip>(std::move(name), std::move(pcm), info.channels, info.samplerate);
}

}  // namespace sprout::engine
