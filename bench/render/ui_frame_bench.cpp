// A 1280x720 UI frame on one core: a full-screen background, 20 images and 10 text-sized quads,
// drawn by our rasteriser and by cairo (the peer) from the same pixels. Prints frames per second
// for both and their ratio; the target is >= 120 frames per second for ours.
#include <cairo.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

#include "bench/support/bench_result.h"
#include "engine/render/material.h"
#include "engine/render/rasterizer.h"
#include "engine/render/render_texture.h"
#include "engine/render/texture.h"

namespace sprout::engine {
namespace {

constexpr int kWidth = 1280, kHeight = 720;

// A rectangle in target pixels; bench_cairo takes x and y as its top left corner.
struct Placement {
  float x, y, w, h;
};

// The shared input of both sides. Each side makes its own textures or surfaces from these images,
// so neither can alter what the other draws.
struct Scene {
  Image background;  // opaque
  Image icon;        // 256x256, round with a soft edge
  Image text;        // a line of "glyphs": alpha-only shapes
  std::vector<Placement> icons, texts;
  // Stays the size of the frame whatever the size of the background image, which is what makes a
  // 1920x1080 background scale by two thirds.
  Placement background_rect{0, 0, kWidth, kHeight};
};

Image make_background(int w, int h) {
  Image img(w, h);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      // Red and green are smooth ramps, while the xor in blue changes from pixel to pixel, which
      // gives the filter fine detail to work on.
      img.row(y)[x] = {static_cast<std::uint8_t>(x * 255 / w), static_cast<std::uint8_t>(y * 255 / h),
                       static_cast<std::uint8_t>((x ^ y) & 0xFF), 255};
    }
  }
  return img;
}

Image make_icon() {
  Image img(256, 256);
  for (int y = 0; y < 256; ++y) {
    for (int x = 0; x < 256; ++x) {
      double d = std::hypot(x - 127.5, y - 127.5);
      // Opaque within radius 112 of the centre and clear from 120 on, with a straight ramp
      // between: at 116 the alpha is 0.5, stored as 127.
      double a = std::clamp(120.0 - d, 0.0, 8.0) / 8.0;
      img.row(y)[x] = {static_cast<std::uint8_t>(200 - y / 2), static_cast<std::uint8_t>(80 + x / 3), 90,
                       static_cast<std::uint8_t>(a * 255)};
    }
  }
  return img;
}

Image make_text() {
  // 320x32: glyph-like bars with anti-aliased edges, mostly transparent like real text.
  Image img(320, 32);
  for (int y = 0; y < 32; ++y) {
    for (int x = 0; x < 320; ++x) {
      int gx = x % 16;
      // Each 16-pixel cell holds an upright three pixels wide and a crossbar from its middle. The
      // stem test comes before the edge test below, so column 6 is opaque where the crossbar
      // passes (rows 14 to 16) and 100 in the other glyph rows.
      bool stem = (gx >= 3 && gx <= 5) || (y >= 14 && y <= 16 && gx >= 3 && gx <= 11);
      bool edge = gx == 2 || gx == 6;
      std::uint8_t a = (y >= 6 && y < 26) ? (stem ? 255 : edge ? 100 : 0) : 0;
      img.row(y)[x] = {255, 255, 255, a};
    }
  }
  return img;
}

Scene make_scene(int background_w, int background_h) {
  Scene s;
  s.background = make_background(background_w, background_h);
  s.icon = make_icon();
  s.text = make_text();
  // Five columns by four rows: icon 7 falls in column 2, row 1, at (520, 205). The last one ends
  // at (1160, 695), still inside the frame.
  for (int i = 0; i < 20; ++i) {
    s.icons.push_back({static_cast<float>(40 + (i % 5) * 240), static_cast<float>(40 + (i / 5) * 165),
                       160.0f, 160.0f});
  }
  // Two columns by five rows. Some lines lie over icons, so text blends with what is under it and
  // has to be drawn last.
  for (int i = 0; i < 10; ++i) {
    s.texts.push_back({static_cast<float>(60 + (i % 2) * 620), static_cast<float>(80 + (i / 2) * 130),
                       320.0f, 32.0f});
  }
  return s;
}

// Ten untimed frames come first; then the best of three averages over 100 frames is returned, so
// lower is better.
double time_frames(const std::function<void()>& frame) {
  for (int i = 0; i < 10; ++i) frame();
  double best = 1e9;
  for (int round = 0; round < 3; ++round) {
    const int frames = 100;
    auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < frames; ++i) frame();
    std::chrono::duration<double> spent = std::chrono::steady_clock::now() - start;
    best = std::min(best, spent.count() / frames);
  }
  return best;  // seconds per frame
}

double bench_sprout(const Scene& s, std::uint32_t* checksum) {
  auto rt = RenderTexture::create(kWidth, kHeight);
  auto background = Texture::from_image(s.background, "background");
  auto icon = Texture::from_image(s.icon, "icon");
  auto text = Texture::from_image(s.text, "text");
  // Bilinear filtering matches the filter that bench_cairo sets for its images.
  for (auto* t : {background.get(), icon.get(), text.get()}) {
    t->set_filter_mode(FilterMode::Bilinear);
    t->set_wrap_mode(WrapMode::Clamp);
  }
  Material bg_mat("UI/Default"), icon_mat("UI/Default"), text_mat("UI/Default");
  bg_mat.set_main_texture(background);
  icon_mat.set_main_texture(icon);
  text_mat.set_main_texture(text);
  Rasterizer r(rt->target());
  // Textures, materials and the rasteriser are made outside this lambda, so only clearing and
  // drawing are timed.
  auto frame = [&] {
    rt->clear({0.1f, 0.1f, 0.1f, 1});
    const Placement& b = s.background_rect;
    r.draw_quad({b.x, b.y, b.w, b.h}, bg_mat);
    for (const Placement& p : s.icons) r.draw_quad({p.x, p.y, p.w, p.h}, icon_mat);
    // The text image is white, so its colour comes from this tint, the same one bench_cairo paints
    // through its mask.
    for (const Placement& p : s.texts) r.draw_quad({p.x, p.y, p.w, p.h}, text_mat, {0.2f, 0.2f, 0.3f, 1});
  };
  double spf = time_frames(frame);
  std::uint32_t sum = 0;
  // Hashes the green of every 97th pixel of the last frame, 9,502 samples, after the timing has
  // ended. The sum wraps at 32 bits. A different value for the same scene means the picture
  // changed.
  for (int i = 0; i < kWidth * kHeight; i += 97) sum = sum * 31 + rt->image().pixels()[i].g;
  *checksum = sum;
  return spf;
}

// cairo wants premultiplied native-endian ARGB.
cairo_surface_t* to_cairo(const Image& img) {
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, img.width(), img.height());
  unsigned char* data = cairo_image_surface_get_data(surface);
  int stride = cairo_image_surface_get_stride(surface);
  for (int y = 0; y < img.height(); ++y) {
    auto* row = reinterpret_cast<std::uint32_t*>(data + y * stride);
    for (int x = 0; x < img.width(); ++x) {
      Color32 c = img.row(y)[x];
      // Scales a channel by alpha, rounding to nearest: 200 at alpha 100 gives (20000 + 127) / 255
      // = 78.
      auto pm = [&](std::uint8_t v) { return static_cast<std::uint32_t>((v * c.a + 127) / 255); };
      // Packing into a whole 32-bit word gives cairo's native byte order on any machine.
      row[x] = (static_cast<std::uint32_t>(c.a) << 24) | (pm(c.r) << 16) | (pm(c.g) << 8) | pm(c.b);
    }
  }
  cairo_surface_mark_dirty(surface);
  return surface;
}

double bench_cairo(const Scene& s) {
  cairo_surface_t* target = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kWidth, kHeight);
  cairo_t* cr = cairo_create(target);
  cairo_surface_t* background = to_cairo(s.background);
  cairo_surface_t* icon = to_cairo(s.icon);
  cairo_surface_t* text = to_cairo(s.text);
  auto draw = [&](cairo_surface_t* src, const Placement& p, bool tinted) {
    double sw = cairo_image_surface_get_width(src), sh = cairo_image_surface_get_height(src);
    // Saving and restoring keeps each placement's move and scale from piling up on the next.
    cairo_save(cr);
    cairo_translate(cr, p.x, p.y);
    cairo_scale(cr, p.w / sw, p.h / sh);
    if (tinted) {
      // Text is a coloured mask, as a text renderer paints it.
      cairo_set_source_rgb(cr, 0.2, 0.2, 0.3);
      // Only the alpha of the surface counts here; its own colour is ignored.
      cairo_mask_surface(cr, src, 0, 0);
    } else {
      cairo_set_source_surface(cr, src, 0, 0);
      // The filter belongs to the source pattern, which the call above has just replaced, so it
      // must be set after it for every image.
      cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_BILINEAR);
      // Given in the image's own pixels; the scale above turns it into p.w by p.h on the target.
      cairo_rectangle(cr, 0, 0, sw, sh);
      cairo_fill(cr);
    }
    cairo_restore(cr);
  };
  auto frame = [&] {
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_rgb(cr, 0.1, 0.1, 0.1);
    cairo_paint(cr);
    // SOURCE overwrites the last frame for the clear. Without going back to OVER, the icons'
    // transparent corners would wipe out the background.
    cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
    draw(background, s.background_rect, false);
    for (const Placement& p : s.icons) draw(icon, p, false);
    for (const Placement& p : s.texts) draw(text, p, true);
    cairo_surface_flush(target);
  };
  double spf = time_frames(frame);
  cairo_surface_destroy(background);
  cairo_surface_destroy(icon);
  cairo_surface_destroy(text);
  cairo_destroy(cr);
  cairo_surface_destroy(target);
  return spf;
}

void run(const char* name, const Scene& scene) {
  std::uint32_t checksum = 0;
  // A B A B: each side's best block of frames counts.
  double ours = 1e9, peer = 1e9;
  for (int block = 0; block < 2; ++block) {
    ours = std::min(ours, bench_sprout(scene, &checksum));
    peer = std::min(peer, bench_cairo(scene));
  }
  std::printf("render/%s  sprout %8.1f fps (%6.3f ms/frame)  [checksum %08x]\n", name, 1.0 / ours,
              ours * 1e3, checksum);
  std::printf("render/%s  cairo  %8.1f fps (%6.3f ms/frame)\n", name, 1.0 / peer, peer * 1e3);
  // Both values are seconds per frame, so the peer's goes on top: 8 ms against our 4 ms is 2.00x.
  // The 120 fps target allows about 8.33 ms a frame.
  std::printf("render/%s  speed sprout/cairo %.2fx  target >= 120 fps: %s\n", name, peer / ours,
              1.0 / ours >= 120.0 ? "met" : "MISSED");
  sprout::bench::print_result({std::string("UI frame ") + name + " vs cairo", sprout::bench::figure(1.0 / ours, "fps"),
                               sprout::bench::figure(1.0 / peer, "fps"), peer / ours, "1", "1"});
}

}  // namespace
}  // namespace sprout::engine

int main() {
  using namespace sprout::engine;
  // The background scaled down from 1920x1080, as a canvas scaler shows it on a 720p screen.
  run("ui_frame_1080p_background", make_scene(1920, 1080));
  // The background at its own size: every row is a straight copy.
  run("ui_frame_720p_background", make_scene(kWidth, kHeight));
  return 0;
}
