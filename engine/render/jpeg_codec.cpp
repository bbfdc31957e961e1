// JPEG through libjpeg-turbo. libjpeg reports fatal errors by calling error_exit, which must not
// return; ours longjmps back to the setjmp in the calling function. Those functions keep only
// trivially destructible locals between setjmp and the jump (the library state lives in a plain
// struct), so the jump skips no destructors.
#include <csetjmp>
#include <cstdio>
#include <cstring>

#include <jpeglib.h>
#include <jerror.h>

#include "engine/render/image_codec.h"

namespace sprout::engine {
namespace {

struct JpegError {
  jpeg_error_mgr mgr;  // first, so the library's pointer to it is a pointer to us
  std::jmp_buf jump;
  char message[JMSG_LENGTH_MAX];
  bool truncated;
};

[[noreturn]] void on_error_exit(j_common_ptr cinfo) {
  auto* err = reinterpret_cast<JpegError*>(cinfo->err);
  (*cinfo->err->format_message)(cinfo, err->message);
  std::longjmp(err->jump, 1);
}

// Warnings are not printed; a premature end of data is remembered so the decode can fail
// instead of returning an image padded with grey.
void on_emit_message(j_common_ptr cinfo, int level) {
  auto* err = reinterpret_cast<JpegError*>(cinfo->err);
  if (level < 0) {
    if (cinfo->err->msg_code == JWRN_JPEG_EOF) err->truncated = true;
    cinfo->err->num_warnings++;
  }
}

void init_error(JpegError& err) {
  std::memset(&err, 0, sizeof err);
  jpeg_std_error(&err.mgr);
  err.mgr.error_exit = on_error_exit;
  err.mgr.emit_message = on_emit_message;
}

struct DecodeState {
  jpeg_decompress_struct cinfo;
  JpegError err;
};

// Writes compressed bytes straight into a vector owned by the caller (outside the jump's reach).
struct VectorDestination {
  jpeg_destination_mgr pub;  // first, as with the error manager
  std::vector<std::uint8_t>* out;
};

void dest_init(j_compress_ptr cinfo) {
  auto* d = reinterpret_cast<VectorDestination*>(cinfo->dest);
  d->out->resize(64 * 1024);
  d->pub.next_output_byte = d->out->data();
  d->pub.free_in_buffer = d->out->size();
}

boolean dest_empty(j_compress_ptr cinfo) {
  // Called only when the whole buffer is full, whatever free_in_buffer says.
  auto* d = reinterpret_cast<VectorDestination*>(cinfo->dest);
  std::size_t used = d->out->size();
  d->out->resize(used * 2);
  d->pub.next_output_byte = d->out->data() + used;
  d->pub.free_in_buffer = d->out->size() - used;
  return TRUE;
}

void dest_term(j_compress_ptr cinfo) {
  auto* d = reinterpret_cast<VectorDestination*>(cinfo->dest);
  d->out->resize(d->out->size() - d->pub.free_in_buffer);
}

struct EncodeState {
  jpeg_compress_struct cinfo;
  JpegError err;
  VectorDestination dest;
};

// CMYK and YCCK files (as written by Adobe tools) store inverted ink; libjpeg cannot turn them
// into RGB itself. Converts in place: each CMYK pixel has the size of an RGBA pixel.
void cmyk_to_rgba(Image& image, bool inverted) {
  std::uint8_t* p = image.bytes();
  std::size_t n = image.byte_size();
  for (std::size_t i = 0; i < n; i += 4) {
    unsigned c = p[i], m = p[i + 1], y = p[i + 2], k = p[i + 3];
    if (!inverted) {
      c = 255 - c; m = 255 - m; y = 255 - y; k = 255 - k;
    }
    p[i] = static_cast<std::uint8_t>((c * k + 127) / 255);
    p[i + 1] = static_cast<std::uint8_t>((m * k + 127) / 255);
    p[i + 2] = static_cast<std::uint8_t>((y * k + 127) / 255);
    p[i + 3] = 255;
  }
}

// Returns nullptr on success, otherwise a static or state-owned error text.
const char* decode_into(DecodeState* s, const std::uint8_t* data, std::size_t size, Image* out) {
  init_error(s->err);
  s->cinfo.err = &s->err.mgr;
  if (setjmp(s->err.jump)) {
    jpeg_destroy_decompress(&s->cinfo);
    return s->err.message;
  }
  jpeg_create_decompress(&s->cinfo);
  jpeg_mem_src(&s->cinfo, data, static_cast<unsigned long>(size));
  jpeg_read_header(&s->cinfo, TRUE);
  if (s->cinfo.image_width == 0 || s->cinfo.image_height == 0 ||
      s->cinfo.image_width > static_cast<JDIMENSION>(Image::kMaxDimension) ||
      s->cinfo.image_height > static_cast<JDIMENSION>(Image::kMaxDimension) ||
      static_cast<long long>(s->cinfo.image_width) * s->cinfo.image_height >
          Image::kMaxDecodedPixels) {
    jpeg_destroy_decompress(&s->cinfo);
    return "image size out of range";
  }
  bool cmyk = s->cinfo.jpeg_color_space == JCS_CMYK || s->cinfo.jpeg_color_space == JCS_YCCK;
  s->cinfo.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_RGBA;
  jpeg_start_decompress(&s->cinfo);
  out->reset(static_cast<int>(s->cinfo.output_width), static_cast<int>(s->cinfo.output_height));
  while (s->cinfo.output_scanline < s->cinfo.output_height) {
    JSAMPROW row = reinterpret_cast<JSAMPROW>(out->row(static_cast<int>(s->cinfo.output_scanline)));
    jpeg_read_scanlines(&s->cinfo, &row, 1);
  }
  bool inverted = s->cinfo.saw_Adobe_marker;
  jpeg_finish_decompress(&s->cinfo);
  jpeg_destroy_decompress(&s->cinfo);
  if (s->err.truncated) return "truncated data";
  if (cmyk) cmyk_to_rgba(*out, inverted);
  return nullptr;
}

const char* encode_into(EncodeState* s, const Image* image, int quality,
                        std::vector<std::uint8_t>* out) {
  init_error(s->err);
  std::memset(&s->dest, 0, sizeof s->dest);
  s->dest.out = out;
  s->dest.pub.init_destination = dest_init;
  s->dest.pub.empty_output_buffer = dest_empty;
  s->dest.pub.term_destination = dest_term;
  s->cinfo.err = &s->err.mgr;
  if (setjmp(s->err.jump)) {
    jpeg_destroy_compress(&s->cinfo);
    return s->err.message;
  }
  jpeg_create_compress(&s->cinfo);
  s->cinfo.dest = &s->dest.pub;
  s->cinfo.image_width = static_cast<JDIMENSION>(image->width());
  s->cinfo.image_height = static_cast<JDIMENSION>(image->height());
  s->cinfo.input_components = 4;
  s->cinfo.in_color_space = JCS_EXT_RGBA;
  jpeg_set_defaults(&s->cinfo);
  jpeg_set_quality(&s->cinfo, quality, TRUE);
  jpeg_start_compress(&s->cinfo, TRUE);
  while (s->cinfo.next_scanline < s->cinfo.image_height) {
    // libjpeg takes non-const rows but only reads them.
    JSAMPROW row = const_cast<JSAMPROW>(
        reinterpret_cast<const JSAMPLE*>(image->row(static_cast<int>(s->cinfo.next_scanline))));
    jpeg_write_scanlines(&s->cinfo, &row, 1);
  }
  jpeg_finish_compress(&s->cinfo);
  jpeg_destroy_compress(&s->cinfo);
  return nullptr;
}

}  // namespace

bool decode_jpeg(std::span<const std::uint8_t> bytes, Image& out, std::string* error) {
  out.reset(0, 0);
  if (bytes.empty()) {
    if (error) *error = "JPEG: no data";
    return false;
  }
  DecodeState state;
  const char* failure = decode_into(&state, bytes.data(), bytes.size(), &out);
  if (failure) {
    out.reset(0, 0);
    if (error) *error = std::string("JPEG: ") + failure;
    return false;
  }
  return true;
}

std::vector<std::uint8_t> encode_jpeg(const Image& image, int quality, std::string* error) {
  if (image.empty()) {
    if (error) *error = "JPEG: empty image";
    return {};
  }
  quality = quality < 1 ? 1 : (quality > 100 ? 100 : quality);
  EncodeState state;
  std::vector<std::uint8_t> out;
  const char* failure = encode_into(&state, &image, quality, &out);
  if (failure) {
    if (error) *error = std::string("JPEG: ") + failure;
    return {};
  }
  return out;
}

}  // namespace sprout::engine
