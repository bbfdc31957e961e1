// The painting components' operations for scripts; their fields come from the registry
// (painting_types.cpp). Optional arguments take the defaults the components document; a
// missing camera means the main camera where the component says so.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/render/camera.h"
#include "engine/render/material.h"
#include "engine/render/render_texture.h"
#include "engine/render/renderer.h"
#include "engine/render/texture.h"
#include "gameplay/painting/completion_checker.h"
#include "gameplay/painting/painter.h"
#include "gameplay/painting/render_texture_painter.h"
#include "gameplay/painting/sprite_mask.h"
#include "lua/binding/lua_binder.h"
#include "lua/binding/lua_box.h"
#include "lua/binding/lua_convert.h"
#include "lua/binding/lua_thunk.h"
#include "lua/binding/value_binding.h"

namespace engine = sprout::engine;
namespace lua = sprout::lua;
using lua::values::point3;
using sprout::gameplay::PaintCompleteChecker;
using sprout::gameplay::Painter;
using sprout::gameplay::PainterProgressChecker;
using sprout::gameplay::RenderTexturePainter;
using sprout::gameplay::SpriteMask;
using sprout::gameplay::SpriteMask2;

namespace {

// Connects the painters, checkers and masks to Lua through small C functions. Such a function
// takes its object from stack slot 1, reads the script's arguments from slot 2 on, calls the C++
// method and returns the number of results it pushed. Hand-written wrappers serve calls with
// optional arguments, shared pointers or shader names, while members that need no such care are
// bound through lua::thunk. The binder at the end ties script names to these functions, and both
// checker classes share one set of templates.
template <class T>
T& self(lua_State* L) {
  return *lua::check_object<T>(L, 1);
}

engine::Camera* camera_at(lua_State* L, int idx) { return lua::opt_object<engine::Camera>(L, idx); }
// Returns a shared_ptr, which callers keep in a local so that the texture stays alive while the
// painter works on the raw pointer.
std::shared_ptr<engine::RenderTexture> rt_at(lua_State* L, int idx) {
  return lua::opt_shared_ptr<engine::RenderTexture>(L, idx);
}
std::shared_ptr<engine::Texture> tex_at(lua_State* L, int idx) { return lua::opt_shared_ptr<engine::Texture>(L, idx); }
std::shared_ptr<engine::Material> mat_at(lua_State* L, int idx) {
  return lua::opt_shared_ptr<engine::Material>(L, idx);
}

// ---- Painter ----

// Drawing(position, camera, rt, drawOutside = false, posIsUV = false)
int w_painter_drawing(lua_State* L) {
  Painter& p = self<Painter>(L);
  auto rt = rt_at(L, 4);
  // Nothing is filled in for a missing camera or texture on this path: Painter::Drawing logs an
  // error and draws nothing without rt, and does the same when it needs a camera and has none.
  p.Drawing(point3(L, 2), camera_at(L, 3), rt.get(), lua::opt_bool(L, 5, false), lua::opt_bool(L, 6, false));
  return 0;
}

// ClickDraw(position, camera?, pen?, penScale = 1, material?, rt?, posIsUV = false)
int w_painter_click(lua_State* L) {
  Painter& p = self<Painter>(L);
  auto pen = tex_at(L, 4);
  auto mat = mat_at(L, 6);
  auto rt = rt_at(L, 7);
  // A null pen, material or rt is replaced inside ClickDraw by the painter's own pen texture,
  // penMat and canvas, and a null camera by the main one.
  p.ClickDraw(point3(L, 2), camera_at(L, 3), pen.get(), lua::opt_float(L, 5, 1.0f), mat.get(), rt.get(),
              lua::opt_bool(L, 8, false));
  return 0;
}

// Arguments are source, target and an optional material. Without a material the painter's penMat
// is used, and if either texture is null nothing is drawn.
int w_painter_rt2rt(lua_State* L) {
  Painter& p = self<Painter>(L);
  auto a = rt_at(L, 2), b = rt_at(L, 3);
  auto mat = mat_at(L, 4);
  p.DrawRT2OtherRT(a.get(), b.get(), mat.get());
  return 0;
}

int w_painter_reset(lua_State* L) {
  auto rt = rt_at(L, 2);
  // A null texture means the painter's own canvas, which is cleared to the colour its mode and
  // eraser setting call for.
  self<Painter>(L).ResetCanvas(rt.get());
  return 0;
}

int w_painter_clear(lua_State* L) {
  auto rt = rt_at(L, 2);
  // Takes the same argument as ResetCanvas but clears to transparent black whatever the mode.
  self<Painter>(L).ClearCanvas(rt.get());
  return 0;
}

int w_painter_show(lua_State* L) {
  auto t = tex_at(L, 2);
  // Copies into the painter's own canvas, so it does nothing before that canvas exists or when the
  // texture is null.
  self<Painter>(L).ShowTexture(t.get());
  return 0;
}

// The member pointer lets three getters share one body. The shared_ptr itself is pushed, not a
// bare pointer, so ownership goes with the value.
int w_painter_mats(lua_State* L, std::shared_ptr<engine::Material> Painter::*member) {
  lua::push_shared_ptr(L, self<Painter>(L).*member);
  return 1;
}
int w_pen_mat(lua_State* L) { return w_painter_mats(L, &Painter::penMat); }
int w_canvas_mat(lua_State* L) { return w_painter_mats(L, &Painter::canvasMat); }
int w_canvas_mat2(lua_State* L) { return w_painter_mats(L, &Painter::canvasMat2); }
// A plain assignment that writes nothing into the material. Set it before Init, which needs a pen
// material and gives it its blend factors.
int w_set_pen_mat(lua_State* L) {
  self<Painter>(L).penMat = mat_at(L, 2);
  return 0;
}
// Set this before Init too: Init refuses to run without it, reads the canvas colour from it and
// binds the canvas texture to it.
int w_set_canvas_mat(lua_State* L) {
  self<Painter>(L).canvasMat = mat_at(L, 2);
  return 0;
}
// Needed by Init in ScribbleOverlay mode alone. Once present, it is also the material that
// set_sourceTex writes to, in place of canvasMat.
int w_set_canvas_mat2(lua_State* L) {
  self<Painter>(L).canvasMat2 = mat_at(L, 2);
  return 0;
}
int w_render_texture(lua_State* L) {
  lua::push_shared_ptr(L, self<Painter>(L).renderTexture());
  return 1;
}
// Uses the setter, not the field, so that canvasMat is given the new texture as well. A texture
// set before Init is kept, and Init then creates none.
int w_set_render_texture(lua_State* L) {
  self<Painter>(L).set_renderTexture(rt_at(L, 2));
  return 0;
}
int w_render_texture2(lua_State* L) {
  lua::push_shared_ptr(L, self<Painter>(L).renderTexture2());
  return 1;
}
// The same for the overlay canvas, whose texture is passed on to canvasMat2.
int w_set_render_texture2(lua_State* L) {
  self<Painter>(L).set_renderTexture2(rt_at(L, 2));
  return 0;
}

// ---- RenderTexturePainter ----

// A shader argument: its name, or a Shader (which scripts get from Shader.Find) by its name.
std::string shader_name_at(lua_State* L, int idx) {
  if (lua_type(L, idx) == LUA_TSTRING) return std::string(lua::check_string(L, idx));
  if (lua_type(L, idx) != LUA_TUSERDATA) return std::string(lua::check_string(L, idx));  // raises the type error
  lua_getfield(L, idx, "name");
  // Copied before the pop, because Lua may collect the string once it is off the stack.
  std::string name(lua::check_string(L, -1));
  lua_pop(L, 1);
  return name;
}

int w_rtp_paint_shader(lua_State* L) {
  lua::push(L, self<RenderTexturePainter>(L).paintShader());
  return 1;
}
// Accepts a string or a Shader object; what reaches the painter is the name in both cases.
int w_rtp_set_paint_shader(lua_State* L) {
  self<RenderTexturePainter>(L).set_paintShader(shader_name_at(L, 2));
  return 0;
}
int w_rtp_scribble_shader(lua_State* L) {
  lua::push(L, self<RenderTexturePainter>(L).scribbleShader());
  return 1;
}
int w_rtp_set_scribble_shader(lua_State* L) {
  self<RenderTexturePainter>(L).set_scribbleShader(shader_name_at(L, 2));
  return 0;
}

// Takes no target texture, unlike Painter's Drawing, so the optional flag sits in slot 4 instead
// of 5.
int w_rtp_drawing(lua_State* L) {
  self<RenderTexturePainter>(L).Drawing(point3(L, 2), camera_at(L, 3), lua::opt_bool(L, 4, false));
  return 0;
}

// Slots match Painter's ClickDraw up to the render texture in 7, but there is no flag after it.
int w_rtp_click(lua_State* L) {
  RenderTexturePainter& p = self<RenderTexturePainter>(L);
  auto pen = tex_at(L, 4);
  auto mat = mat_at(L, 6);
  auto rt = rt_at(L, 7);
  p.ClickDraw(point3(L, 2), camera_at(L, 3), pen.get(), lua::opt_float(L, 5, 1.0f), mat.get(), rt.get());
  return 0;
}

// CreateMat(shader, colour, src, dst, alpha = 1, cutoff = 0)
int w_rtp_create_mat(lua_State* L) {
  RenderTexturePainter& p = self<RenderTexturePainter>(L);
  // The shader, colour and both blend factors have no default and must be given; alpha and cutoff
  // may be left out.
  lua::push_shared_ptr(L, p.CreateMat(shader_name_at(L, 2), lua::check_arg<engine::Color>(L, 3),
                                      lua::check_float(L, 4), lua::check_float(L, 5), lua::opt_float(L, 6, 1.0f),
                                      lua::opt_float(L, 7, 0.0f)));
  return 1;
}

// Registered below without a setter, so scripts can read this texture but not replace it.
int w_rtp_render_texture(lua_State* L) {
  lua::push_shared_ptr(L, self<RenderTexturePainter>(L).renderTexture());
  return 1;
}
int w_rtp_pen_mat(lua_State* L) {
  lua::push_shared_ptr(L, self<RenderTexturePainter>(L).penMat());
  return 1;
}
int w_rtp_canvas_mat(lua_State* L) {
  lua::push_shared_ptr(L, self<RenderTexturePainter>(L).canvasMat());
  return 1;
}

// ---- checkers ----

template <class C>
int w_set_data_by_texture(lua_State* L) {
  auto pic = tex_at(L, 2), pen = tex_at(L, 3);
  int min_alpha = lua::opt_int(L, 5, 10);
  // Clamped before the narrowing cast, which would otherwise wrap: 300 would become 44 and -1
  // would become 255.
  if (min_alpha < 0) min_alpha = 0;
  if (min_alpha > 255) min_alpha = 255;
  // The script gets false when no record could be made, and the checker then goes on with the data
  // it had.
  lua_pushboolean(L, self<C>(L).SetDataByTexture(pic.get(), pen.get(), lua::check_float(L, 4),
                                                 static_cast<std::uint8_t>(min_alpha)));
  return 1;
}
template <class C>
int w_checker_click(lua_State* L) {
  // Does nothing, and reports nothing, when there is neither a given camera nor a main one.
  self<C>(L).ClickDraw(point3(L, 2), camera_at(L, 3), lua::opt_bool(L, 4, false));
  return 0;
}
template <class C>
int w_checker_valid(lua_State* L) {
  // A pure query: it leaves the check points as they are, and it also answers false when no camera
  // is found.
  lua_pushboolean(L, self<C>(L).CheckPosValid(point3(L, 2), camera_at(L, 3), lua::opt_bool(L, 4, false)));
  return 1;
}
template <class C>
int w_checker_drawing(lua_State* L) {
  self<C>(L).Drawing(point3(L, 2), camera_at(L, 3));
  return 0;
}
template <class C>
int w_checker_painter(lua_State* L) {
  // The pointer is null until start or Reset has found a painter on the same object.
  lua::push(L, self<C>(L).painter());
  return 1;
}

// The checkers' members live in their shared base, which scripts do not see as a class, so
// every one goes through the checker's own class here.
template <class C>
int w_checker_progress(lua_State* L) {
  // Read from the check points at the time of the call, so a script can poll it after its strokes.
  lua_pushnumber(L, self<C>(L).Progress());
  return 1;
}
template <class C>
int w_checker_reset(lua_State* L) {
  // What Reset restores depends on canResetData: when true it takes a fresh copy of the record's
  // points, when false it goes on with those the record still holds.
  self<C>(L).Reset();
  return 0;
}
template <class C>
int w_checker_end(lua_State* L) {
  // Scripts must call this when the pointer is lifted, or the next Drawing joins its first point
  // to the end of the last stroke.
  self<C>(L).EndDraw();
  return 0;
}

// Instantiated per concrete checker, so the object in slot 1 is checked against that very class.
// An operation added to the shared template needs a wrapper and a line here to reach scripts.
template <class C>
void bind_checker(lua::LuaBinder& b) {
  b.extend<C>()
      .property("Progress", w_checker_progress<C>)
      .property("painter", w_checker_painter<C>)
      .method("SetDataByTexture", w_set_data_by_texture<C>)
      .method("Reset", w_checker_reset<C>)
      .method("ClickDraw", w_checker_click<C>)
      .method("CheckPosValid", w_checker_valid<C>)
      .method("Drawing", w_checker_drawing<C>)
      .method("EndDraw", w_checker_end<C>);
}

// ---- masks ----

int w_mask_materials(lua_State* L) {
  lua::push(L, self<SpriteMask>(L).maskMaterials);
  return 1;
}
int w_set_mask_materials(lua_State* L) {
  // Replaces the whole list. Its shared_ptr elements keep the materials alive for as long as the
  // mask holds them.
  self<SpriteMask>(L).maskMaterials = lua::check_arg<std::vector<std::shared_ptr<engine::Material>>>(L, 2);
  return 0;
}
int w_mask_renderers(lua_State* L) {
  lua::push(L, self<SpriteMask2>(L).maskRenderer);
  return 1;
}
int w_set_mask_renderers(lua_State* L) {
  // Also replaces the whole list, but its elements are engine::Ref handles, not shared_ptr.
  self<SpriteMask2>(L).maskRenderer = lua::check_arg<std::vector<engine::Ref<engine::Renderer>>>(L, 2);
  return 0;
}

}  // namespace

// A property given one function can only be read, and a second function makes it writable. Names
// here are what scripts use, so renaming one breaks them.
SPROUT_LUA_BINDER(GameplayPainting) {
  b.extend<Painter>()
      .property("isInited", lua::thunk<&Painter::isInited>)
      .property("renderTexWidth", lua::thunk<&Painter::renderTexWidth>)
      .property("renderTexHeight", lua::thunk<&Painter::renderTexHeight>)
      .property("penMat", w_pen_mat, w_set_pen_mat)
      .property("canvasMat", w_canvas_mat, w_set_canvas_mat)
      .property("canvasMat2", w_canvas_mat2, w_set_canvas_mat2)
      .property("renderTexture", w_render_texture, w_set_render_texture)
      .property("renderTexture2", w_render_texture2, w_set_render_texture2)
      .method("Init", lua::thunk<&Painter::Init>)
      .method("Drawing", w_painter_drawing)
      .method("EndDraw", lua::thunk<&Painter::EndDraw>)
      .method("ClickDraw", w_painter_click)
      .method("DrawRT2OtherRT", w_painter_rt2rt)
      .method("ResetCanvas", w_painter_reset)
      .method("ClearCanvas", w_painter_clear)
      .method("ShowTexture", w_painter_show)
      .method("ShowScribbleComplete", lua::thunk<&Painter::ShowScribbleComplete>);
  // penMat and canvasMat have no setter here, unlike Painter's; scripts choose the shaders by name
  // instead.
  b.extend<RenderTexturePainter>()
      .property("canvasAlpha", lua::thunk<&RenderTexturePainter::canvasAlpha>,
                lua::thunk<&RenderTexturePainter::set_canvasAlpha>)
      .property("renderTexture", w_rtp_render_texture)
      .property("paintShader", w_rtp_paint_shader, w_rtp_set_paint_shader)
      .property("scribbleShader", w_rtp_scribble_shader, w_rtp_set_scribble_shader)
      .property("isInited", lua::thunk<&RenderTexturePainter::isInited>)
      .property("penMat", w_rtp_pen_mat)
      .property("canvasMat", w_rtp_canvas_mat)
      .method("Init", lua::thunk<&RenderTexturePainter::Init>)
      .method("Drawing", w_rtp_drawing)
      .method("EndDraw", lua::thunk<&RenderTexturePainter::EndDraw>)
      .method("ClickDraw", w_rtp_click)
      .method("ResetCanvas", lua::thunk<&RenderTexturePainter::ResetCanvas>)
      .method("ClearCanvas", lua::thunk<&RenderTexturePainter::ClearCanvas>)
      .method("ShowScribbleComplete", lua::thunk<&RenderTexturePainter::ShowScribbleComplete>)
      .method("CreateMat", w_rtp_create_mat)
      .method("Dispose", lua::thunk<&RenderTexturePainter::Dispose>);
  // Both calls are needed, since the shared base is not registered and gives scripts nothing by
  // itself.
  bind_checker<PaintCompleteChecker>(b);
  bind_checker<PainterProgressChecker>(b);
  b.extend<SpriteMask>()
      .property("maskMaterials", w_mask_materials, w_set_mask_materials)
      .method("UpdateClip", lua::thunk<&SpriteMask::UpdateClip>);
  b.extend<SpriteMask2>()
      .property("maskRenderer", w_mask_renderers, w_set_mask_renderers)
      .method("UpdateClip", lua::thunk<&SpriteMask2::UpdateClip>);
}
