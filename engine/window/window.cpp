// SDL2 window: video subsystem per window (SDL counts subsystem initialisations, so the audio
// backend's use of SDL is unaffected), a renderer that streams the frame into a texture, and
// the event pump that feeds the engine.
#include "engine/window/window.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/input/input_system.h"
#include "engine/render/scene_renderer.h"

namespace sprout::engine {

// Shows the engine's frames in an SDL window and feeds the window's input back to the engine.
// Window::open() builds the SDL objects in this state, then registers three callbacks:
// pump_events() at the start of each frame, present() for each drawn frame and detach() at engine
// shutdown. Events are translated from window coordinates, with y down, to engine screen
// coordinates, with y up, before they reach the input system. detach() cuts the link to the engine
// but leaves the SDL objects alive until this struct is destroyed, so a window can outlast its
// engine.
struct Window::Impl {
  // Null once detached; pump_events() and detach() return at once on null, and to_screen_point()
  // falls back to the window's own size.
  Engine* engine = nullptr;
  SDL_Window* window = nullptr;
  SDL_Renderer* renderer = nullptr;
  SDL_Texture* texture = nullptr;
  int texture_w = 0;
  int texture_h = 0;
  // Set only after the video subsystem started, so the destructor gives back exactly the one
  // initialisation this window took.
  bool video = false;
  int hook = 0;
  int frame_listener = 0;
  int shutdown_listener = 0;
  PointerDevice pointer = PointerDevice::Mouse;
  // Starts as true, so a first focus-gained event changes nothing and is not passed on.
  bool focused = true;
  bool paused = false;
  // In touch mode, whether the left mouse button is currently holding down the simulated touch 0.
  bool touch_down = false;
  // SDL's finger ids by the engine's: a finger gets the lowest free slot while it is down.
  std::vector<SDL_FingerID> fingers;
  // Runs parallel to fingers. Freed slots stay in both vectors for reuse, so the index of a finger
  // still held never shifts.
  std::vector<bool> finger_used;
  int presented = 0;

  // A freed slot keeps its old SDL id, so the used flag must be checked too. Gives -1 for a finger
  // that is not down.
  int finger_slot(SDL_FingerID id) const {
    for (size_t i = 0; i < fingers.size(); ++i) {
      if (finger_used[i] && fingers[i] == id) return static_cast<int>(i);
    }
    return -1;
  }
  // With fingers A and B in slots 0 and 1, lifting A frees slot 0; a new finger C takes it while B
  // stays 1. A repeated down for a held finger returns the slot it already has.
  int take_finger_slot(SDL_FingerID id) {
    if (int slot = finger_slot(id); slot >= 0) return slot;
    for (size_t i = 0; i < fingers.size(); ++i) {
      if (!finger_used[i]) {
        fingers[i] = id;
        finger_used[i] = true;
        return static_cast<int>(i);
      }
    }
    fingers.push_back(id);
    finger_used.push_back(true);
    return static_cast<int>(fingers.size() - 1);
  }

  ~Impl() {
    // Children go before parents: the texture belongs to the renderer and the renderer to the
    // window. Each check lets a half-built window from a failed open() be cleaned up too.
    if (texture) SDL_DestroyTexture(texture);
    if (renderer) SDL_DestroyRenderer(renderer);
    if (window) SDL_DestroyWindow(window);
    if (video) SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }
};

namespace {

// Having no window is a warning, not a fatal error. The reason also goes to the caller when
// `error` is not null.
bool fail(std::string* error, const std::string& why) {
  Log::warning("Window>>> no window: " + why + "; running without one");
  if (error) *error = why;
  return false;
}

// Window size for a screen: the screen itself, scaled down (aspect kept) when the display's
// usable area is smaller.
void fit_to_display(int screen_w, int screen_h, int* w, int* h) {
  *w = std::max(screen_w, 1);
  *h = std::max(screen_h, 1);
  // If SDL cannot report a usable area, the size stays at the screen's own, which was already
  // raised to at least 1x1.
  SDL_Rect usable;
  if (SDL_GetDisplayUsableBounds(0, &usable) != 0 || usable.w <= 0 || usable.h <= 0) return;
  // The 1.0 prevents enlarging. A 1000x2000 screen on a usable 1920x1000 gives min(1, 1.92, 0.5) =
  // 0.5, so the window becomes 500x1000.
  const double scale = std::min({1.0, static_cast<double>(usable.w) / *w, static_cast<double>(usable.h) / *h});
  *w = std::max(1, static_cast<int>(std::floor(*w * scale)));
  *h = std::max(1, static_cast<int>(std::floor(*h * scale)));
}

// The engine's order is left, right, middle, whereas SDL numbers the middle button before the
// right. Other buttons give -1, which pump_events() drops.
int mouse_button_id(Uint8 button) {
  switch (button) {
    case SDL_BUTTON_LEFT: return 0;
    case SDL_BUTTON_RIGHT: return 1;
    case SDL_BUTTON_MIDDLE: return 2;
    default: return -1;
  }
}

}  // namespace

// Until the Window takes over `impl`, each early return lets its destructor release whatever was
// made so far. Callbacks are registered last, so a failed open leaves nothing behind in the
// engine.
std::unique_ptr<Window> Window::open(Engine& engine, const WindowOptions& options, std::string* error) {
  auto impl = std::make_unique<Impl>();
  impl->engine = &engine;
  impl->pointer = options.pointer;
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    fail(error, std::string("SDL video could not start (") + SDL_GetError() + ")");
    return nullptr;
  }
  impl->video = true;
  // Asked for no driver in particular, SDL falls back to its offscreen one when no display
  // answers: a window nobody would see.
  const char* asked = SDL_getenv("SDL_VIDEODRIVER");
  const std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
  // A driver named in the environment is accepted even if it is offscreen or dummy, which allows
  // running deliberately without a display.
  if ((!asked || !*asked) && (driver == "offscreen" || driver == "dummy")) {
    fail(error, "no display found (SDL reached none and offered its " + driver + " driver)");
    return nullptr;
  }

  int w = options.width, h = options.height;
  // One missing dimension replaces both: 800x0 does not keep the 800, because the fitted size
  // follows the screen's aspect.
  if (w <= 0 || h <= 0) fit_to_display(engine.profile().screen_width, engine.profile().screen_height, &w, &h);
  Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI | (options.hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN);
  impl->window = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h, flags);
  if (!impl->window) {
    fail(error, std::string("SDL could not create a window (") + SDL_GetError() + ")");
    return nullptr;
  }
  // SDL applies this hint when a texture is created, so it has to be set before present() makes
  // the first one.
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
  impl->renderer = SDL_CreateRenderer(impl->window, -1, 0);
  // The first attempt takes whichever driver SDL offers; the software renderer is the fallback
  // when that fails.
  if (!impl->renderer) impl->renderer = SDL_CreateRenderer(impl->window, -1, SDL_RENDERER_SOFTWARE);
  if (!impl->renderer) {
    fail(error, std::string("SDL could not create a renderer (") + SDL_GetError() + ")");
    return nullptr;
  }

  std::unique_ptr<Window> self(new Window(std::move(impl)));
  // The callbacks capture this plain pointer. It stays valid when the unique_ptr is moved to the
  // caller, and detach() removes the callbacks before the Window is gone.
  Window* raw = self.get();
  Impl& m = *raw->impl_;
  m.hook = engine.add_frame_hook(FramePhase::BeginFrame, [raw] { raw->pump_events(); });
  SceneRenderer& scene = SceneRenderer::of(engine);
  scene.set_frame_rendering(true);
  m.frame_listener = scene.frame_drawn.subscribe([raw](const Image& frame, int64_t) { raw->present(frame); });
  // The window must let go while the engine still exists; the later detach() from the destructor
  // then finds a null engine and does nothing.
  m.shutdown_listener = engine.shutting_down.subscribe([raw] { raw->detach(); });
  Log::info("Window>>> opened " + std::to_string(w) + "x" + std::to_string(h) + " (video driver " +
            SDL_GetCurrentVideoDriver() + ")");
  return self;
}

Window::Window(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

Window::~Window() { detach(); }

void Window::detach() {
  Impl& m = *impl_;
  if (!m.engine) return;
  Engine& engine = *m.engine;
  // Cleared before unregistering, so a nested or second call returns at the top instead of
  // removing the same registrations twice.
  m.engine = nullptr;
  engine.remove_frame_hook(m.hook);
  SceneRenderer::of(engine).frame_drawn.unsubscribe(m.frame_listener);
  engine.shutting_down.unsubscribe(m.shutdown_listener);
}

glm::ivec2 Window::size() const {
  int w = 0, h = 0;
  // This is in window units, the same as mouse events use. On a high-DPI display the renderer's
  // output can have more pixels than this.
  SDL_GetWindowSize(impl_->window, &w, &h);
  return {w, h};
}

glm::vec2 Window::to_screen_point(int window_x, int window_y) const {
  const glm::ivec2 s = size();
  const float ww = static_cast<float>(std::max(s.x, 1)), wh = static_cast<float>(std::max(s.y, 1));
  float sw = ww, sh = wh;
  if (impl_->engine) {
    sw = static_cast<float>(impl_->engine->profile().screen_width);
    sh = static_cast<float>(impl_->engine->profile().screen_height);
  }
  // The half aims at the pixel's centre, and y is flipped. With a 400x800 window and an 800x1600
  // screen, (0, 0) becomes x = 0.5 * 2 = 1 and y = 799.5 * 2 = 1599, near the top left.
  return {(static_cast<float>(window_x) + 0.5f) * sw / ww, (wh - static_cast<float>(window_y) - 0.5f) * sh / wh};
}

void Window::pump_events() {
  Impl& m = *impl_;
  if (!m.engine) return;
  Engine& engine = *m.engine;
  InputSystem& input = InputSystem::of(engine);
  // Only changes are passed on, so repeated SDL events do not notify the engine again.
  auto set_focus = [&](bool on) {
    if (m.focused == on) return;
    m.focused = on;
    engine.set_focus(on);
  };
  // Going to the background and being minimised share one flag; if both arrive for the same
  // switch, the engine is paused once.
  auto set_pause = [&](bool on) {
    if (m.paused == on) return;
    m.paused = on;
    engine.set_pause(on);
  };
  const bool touch = m.pointer == PointerDevice::Touch;
  // A finger on a touch screen reaches the engine as the touch it is; SDL's copy of it as a
  // mouse is left out, and so is its copy of the mouse as a finger.
  auto screen_of_finger = [&](const SDL_TouchFingerEvent& f) {
    // SDL gives finger positions as fractions of the window with y down. On an 800x1600 screen,
    // (0.25, 0.25) becomes (200, 1200).
    const float sw = static_cast<float>(engine.profile().screen_width);
    const float sh = static_cast<float>(engine.profile().screen_height);
    return glm::vec2(f.x * sw, (1.0f - f.y) * sh);
  };
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    switch (e.type) {
      case SDL_QUIT:
        engine.quit();
        break;
      case SDL_APP_WILLENTERBACKGROUND:
        set_pause(true);
        break;
      case SDL_APP_DIDENTERFOREGROUND:
        set_pause(false);
        break;
      case SDL_WINDOWEVENT:
        switch (e.window.event) {
          case SDL_WINDOWEVENT_FOCUS_GAINED: set_focus(true); break;
          case SDL_WINDOWEVENT_FOCUS_LOST: set_focus(false); break;
          case SDL_WINDOWEVENT_MINIMIZED: set_pause(true); break;
          case SDL_WINDOWEVENT_RESTORED: set_pause(false); break;
          case SDL_WINDOWEVENT_CLOSE: engine.quit(); break;
          default: break;
        }
        break;
      case SDL_FINGERDOWN:
      case SDL_FINGERMOTION:
      case SDL_FINGERUP: {
        if (e.tfinger.touchId == SDL_MOUSE_TOUCHID) break;
        const glm::vec2 p = screen_of_finger(e.tfinger);
        if (e.type == SDL_FINGERDOWN) {
          input.push({RawPointerKind::TouchDown, m.take_finger_slot(e.tfinger.fingerId), p});
          break;
        }
        const int slot = m.finger_slot(e.tfinger.fingerId);
        if (slot < 0) break;  // a finger that went down before the window saw it
        if (e.type == SDL_FINGERMOTION) {
          input.push({RawPointerKind::TouchMove, slot, p});
        } else {
          input.push({RawPointerKind::TouchUp, slot, p});
          // Freed only after the touch-up was pushed under this slot, so the number cannot pass to
          // another finger before its release is queued.
          m.finger_used[static_cast<size_t>(slot)] = false;
        }
        break;
      }
      case SDL_MOUSEMOTION: {
        if (e.motion.which == SDL_TOUCH_MOUSEID) break;
        const glm::vec2 p = to_screen_point(e.motion.x, e.motion.y);
        // A mouse can hover but a touch cannot, so in touch mode motion counts only while the
        // simulated finger is down.
        if (!touch) {
          input.push({RawPointerKind::MouseMove, 0, p});
        } else if (m.touch_down) {
          input.push({RawPointerKind::TouchMove, 0, p});
        }
        break;
      }
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP: {
        if (e.button.which == SDL_TOUCH_MOUSEID) break;
        const bool down = e.type == SDL_MOUSEBUTTONDOWN;
        const int id = mouse_button_id(e.button.button);
        if (id < 0) break;
        const glm::vec2 p = to_screen_point(e.button.x, e.button.y);
        // In touch mode only the left button acts, and only when it changes the state: a second
        // down, or an up without a down, sends nothing, which keeps downs and ups paired.
        if (!touch) {
          input.push({down ? RawPointerKind::MouseDown : RawPointerKind::MouseUp, id, p});
        } else if (id == 0 && down != m.touch_down) {
          m.touch_down = down;
          input.push({down ? RawPointerKind::TouchDown : RawPointerKind::TouchUp, 0, p});
        }
        break;
      }
      case SDL_MOUSEWHEEL:
        if (!touch) {
          // SDL reverses the values when the system uses flipped scrolling; multiplying by -1
          // restores the usual sign, so a flipped (0, -1) is pushed as (0, 1).
          const float flip = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0f : 1.0f;
          input.push({RawPointerKind::Scroll, 0,
                      glm::vec2(static_cast<float>(e.wheel.x), static_cast<float>(e.wheel.y)) * flip});
        }
        break;
      default:
        break;
    }
  }
}

// Returns false when the frame is empty or its texture cannot be made or filled; nothing is then
// drawn or counted.
bool Window::present(const Image& frame) {
  Impl& m = *impl_;
  if (frame.empty()) return false;
  // The texture is reused while the frame size stays the same. If creation fails the pointer is
  // left null, so the next frame tries again.
  if (!m.texture || m.texture_w != frame.width() || m.texture_h != frame.height()) {
    if (m.texture) SDL_DestroyTexture(m.texture);
    // RGBA32 names the byte order r, g, b, a in memory on any host, which is how Color32 sits.
    m.texture = SDL_CreateTexture(m.renderer, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STREAMING, frame.width(),
                                  frame.height());
    if (!m.texture) {
      Log::error(std::string("Window>>> cannot make the frame texture: ") + SDL_GetError());
      return false;
    }
    // The screen has no alpha: whatever blending left in the frame's alpha is not shown.
    SDL_SetTextureBlendMode(m.texture, SDL_BLENDMODE_NONE);
    m.texture_w = frame.width();
    m.texture_h = frame.height();
  }
  // The pitch is the byte length of one row, with the frame's rows packed without gaps.
  if (SDL_UpdateTexture(m.texture, nullptr, frame.pixels(), frame.width() * static_cast<int>(sizeof(Color32))) != 0) {
    Log::error(std::string("Window>>> cannot upload the frame: ") + SDL_GetError());
    return false;
  }
  SDL_SetRenderDrawColor(m.renderer, 0, 0, 0, 255);
  SDL_RenderClear(m.renderer);
  // Null rectangles stretch the whole frame over the whole output, each axis on its own;
  // to_screen_point() scales its axes separately to match.
  SDL_RenderCopy(m.renderer, m.texture, nullptr, nullptr);
  SDL_RenderPresent(m.renderer);
  ++m.presented;
  return true;
}

int Window::presented_frames() const { return impl_->presented; }

Image Window::read_back() const {
  int w = 0, h = 0;
  // The result has the renderer's output size in pixels, which can differ from both size() and the
  // frame. An empty image signals failure.
  if (SDL_GetRendererOutputSize(impl_->renderer, &w, &h) != 0 || w <= 0 || h <= 0) return {};
  Image out(w, h);
  if (SDL_RenderReadPixels(impl_->renderer, nullptr, SDL_PIXELFORMAT_RGBA32, out.pixels(),
                           w * static_cast<int>(sizeof(Color32))) != 0)
    return {};
  return out;
}

}  // namespace sprout::engine
