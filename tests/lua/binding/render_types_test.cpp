// The rendering types as scripts see them: camera conversions, texture pixels with their
// bounds and read-back, sprites over script rectangles, materials by property name, renderers'
// own and shared materials, meshes and Vector4.
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "engine/core/game_object.h"
#include "engine/render/camera.h"
#include "engine/render/material.h"
#include "engine/render/sprite.h"
#include "engine/render/sprite_renderer.h"
#include "engine/render/texture.h"
#include "lua/binding/lua_convert.h"
#include "tests/lua/binding/lua_test_fixture.h"

namespace sprout::test {
namespace {

using RenderTypesTest = LuaTest;

// Catches a conversion that inverts y, ignores the camera's position or size, loses the
// distance in z, refuses a Vector2 point, or a ray that does not leave along the view.
TEST_F(RenderTypesTest, CameraConvertsBetweenScreenViewportAndWorld) {
  run(R"(
    local go = GameObject.New("cam")
    go.tag = "MainCamera"
    cam = go:AddComponent(Camera)
    cam.orthographic = true
    cam.orthographicSize = 5
    go.transform.position = Vector3(1, 2, -10)
    w, h = cam.pixelWidth, cam.pixelHeight
  )");
  const char* truths[] = {
      "Camera.main == cam",
      "w > 0 and h > 0 and math.abs(cam.aspect - w / h) < 1e-5",
      "cam:ScreenToWorldPoint(Vector3(w / 2, h / 2, 10)) == Vector3(1, 2, 0)",
      "cam:ScreenToWorldPoint(Vector3(w / 2, h, 10)) == Vector3(1, 7, 0)",
      "cam:ScreenToWorldPoint(Vector2(w / 2, 0)).y == -3",
      "cam:WorldToScreenPoint(Vector3(1, 7, 0)) == Vector3(w / 2, h, 10)",
      "cam:WorldToViewportPoint(Vector3(1, 2, 0)) == Vector3(0.5, 0.5, 10)",
      "cam:ViewportToWorldPoint(Vector3(0.5, 1, 10)) == Vector3(1, 7, 0)",
      "cam:ScreenToViewportPoint(Vector3(w, h / 2, 3)) == Vector3(1, 0.5, 3)",
      "cam:ViewportToScreenPoint(Vector3(1, 0.5, 3)) == Vector3(w, h / 2, 3)",
      "cam:ScreenPointToRay(Vector3(w / 2, h / 2, 0)).direction == Vector3.forward",
      "math.abs(cam:ScreenPointToRay(Vector2(w / 2, h / 2)):GetPoint(10).z - cam.nearClipPlane) < 1e-4",
      "#Camera.allCameras == Camera.allCamerasCount and Camera.allCameras[1] == cam",
  };
  for (const char* expr : truths) EXPECT_TRUE(boolean(expr)) << expr;
  run("cam.rect = Rect.New(0, 0, 0.5, 1)");
  EXPECT_TRUE(boolean("cam.pixelWidth == w / 2 and cam.rect.width == 0.5"));
  run("GameObject.DestroyImmediate(cam.gameObject)");
  EXPECT_TRUE(boolean("Camera.main == nil"));
  EXPECT_NE(run_error("cam:ScreenToWorldPoint(Vector3.zero)").find("destroyed"), std::string::npos);
}

// Catches pixel rows read from the wrong end, out-of-range reads that crash or ignore the wrap
// mode, out-of-range writes that land somewhere, blocks not in bottom-row-first order, size or
// block checks missing, and read-back from the active render texture taking the wrong rows.
TEST_F(RenderTypesTest, TexturePixelsAreBoundedAndReadBack) {
  run(R"(
    t = Texture2D(3, 2)
    t:SetPixel(0, 0, Color.red)      -- bottom-left
    t:SetPixel(2, 1, Color.blue)     -- top-right
    t:SetPixel(3, 0, Color.green)    -- outside: ignored
    t:SetPixel(-1, 5, Color.green)
    t:Apply()
    px = t:GetPixels()
  )");
  auto t = lua::check_shared_ptr<engine::Texture>(L(), (lua_getglobal(L(), "t"), -1));
  lua_pop(L(), 1);
  EXPECT_EQ(t->image().get_pixel(0, 1), (engine::Color32{255, 0, 0, 255}));  // engine rows count from the top
  EXPECT_EQ(t->image().get_pixel(2, 0), (engine::Color32{0, 0, 255, 255}));
  EXPECT_TRUE(boolean("Texture == Texture2D and t.width == 3 and t.height == 2 and t.isReadable"));
  EXPECT_TRUE(boolean("t:GetPixel(0, 0) == Color.red and t:GetPixel(2, 1) == Color.blue"));
  EXPECT_TRUE(boolean("#px == 6 and px[1] == Color.red and px[6] == Color.blue"));
  EXPECT_TRUE(boolean("t:GetPixel(3, 0) == Color.red and t:GetPixel(-3, 2) == Color.red"));  // repeat wraps
  run("t.wrapMode = TextureWrapMode.Clamp");
  EXPECT_TRUE(boolean("t:GetPixel(9, 9) == Color.blue and t:GetPixel(-4, -4) == Color.red"));  // clamp holds
  EXPECT_TRUE(boolean("#t:GetPixels(1, 0, 2, 2) == 4 and t:GetPixels(1, 0, 2, 2)[4] == Color.blue"));

  struct Bad {
    const char* code;
    const char* message;
  };
  const Bad bad[] = {
      {"Texture2D(0, 4)", "bad texture size"},
      {"Texture2D(100000, 100000)", "bad texture size"},
      {"RenderTexture(20000, 1)", "bad texture size"},
      {"t:GetPixels(2, 0, 2, 1)", "is not inside"},
      {"Texture2D(4096, 2048):GetPixels()", "read at most 4194304 per call"},
      {"t:GetPixels(0, -1, 1, 1)", "is not inside"},
      {"t:SetPixels({Color.red})", "needs 6 colours"},
      {"t:SetPixels(0, 0, 1, 1, {1})", "Color expected"},
      {"Texture2D(2, 2):ReadPixels(Rect.New(0, 0, 1, 1), 0, 0)", "RenderTexture.active"},
  };
  for (const Bad& b : bad) {
    SCOPED_TRACE(b.code);
    EXPECT_NE(run_error(b.code).find(b.message), std::string::npos);
  }
  EXPECT_TRUE(boolean("t:GetPixel(0, 0) == Color.red"));  // a refused SetPixels changed nothing

  // Read-back from the active render texture, rows from the bottom on both sides.
  run(R"(
    rt = RenderTexture(4, 4)
    RenderTexture.active = rt
    dst = Texture2D(2, 2)
  )");
  auto rt = lua::check_shared_ptr<engine::Texture>(L(), (lua_getglobal(L(), "rt"), -1));
  lua_pop(L(), 1);
  rt->mutable_image().set_pixel(1, 3, {0, 255, 0, 255});  // script (1, 0)
  run("dst:ReadPixels(Rect.New(1, 0, 1, 1), 0, 1)");
  run("dst:ReadPixels(Rect.New(1e30, -1e30, 1e30, 0/0), 2e9, -2e9); RenderTexture.active = nil");  // clipped away
  EXPECT_TRUE(boolean("dst:GetPixel(0, 1) == Color.green and dst:GetPixel(0, 0) == Color.clear"));
  EXPECT_TRUE(boolean("RenderTexture.active == nil and rt.width == 4"));

  // A texture that is not readable: an error line, transparent reads, no writes.
  run(R"(
    local png = t:EncodeToPNG()
    locked = Texture2D(1, 1)
    loaded = locked:LoadImage(png, true)
    bad = Texture2D(1, 1):LoadImage("not a picture")
    locked:SetPixel(0, 0, Color.white)
  )");
  EXPECT_TRUE(boolean("loaded and not bad and locked.width == 3 and not locked.isReadable"));
  EXPECT_TRUE(boolean("locked:GetPixel(0, 0) == Color.clear and #locked:GetPixels() == 0"));
  EXPECT_TRUE(log_->contains("is not readable"));
  EXPECT_TRUE(log_->contains("Texture>>> LoadImage"));
}

// Catches a script rectangle taken with rows from the top, a rectangle outside the texture
// accepted, and pivot or scale not read back as given.
TEST_F(RenderTypesTest, SpritesOverScriptRectangles) {
  run(R"(
    tex = Texture2D(4, 8)
    s = Sprite.Create(tex, Rect.New(1, 0, 2, 2), Vector2(0.5, 0), 50)
  )");
  lua_getglobal(L(), "s");
  auto s = lua::check_shared_ptr<engine::Sprite>(L(), -1);
  lua_pop(L(), 1);
  EXPECT_EQ(s->rect(), (engine::Rect{1, 6, 2, 2}));
  EXPECT_TRUE(boolean("s.rect.y == 0 and s.rect.x == 1 and s.texture == tex"));
  EXPECT_TRUE(boolean("s.pivot == Vector2(1, 0) and s.pixelsPerUnit == 50 and s.size == Vector2(0.04, 0.04)"));
  EXPECT_NE(run_error("Sprite.Create(tex, Rect.New(0, 7, 4, 2), Vector2(0.5, 0.5))").find("Sprite.Create"), std::string::npos);
  EXPECT_NE(run_error("Sprite.Create(nil, Rect.New(0, 0, 1, 1))").find("Texture2D expected"), std::string::npos);
}

// Catches a property set under one name and read under another, the wrong kind read back,
// ids and names not naming one property, and a copied material that shares its properties.
TEST_F(RenderTypesTest, MaterialPropertiesByName) {
  run(R"(
    m = Material("Unlit/Texture")
    tex = Texture2D(1, 1)
    m:SetFloat("_Cutoff", 0.25)
    m:SetColor("_Color", Color(1, 0, 0, 0.5))
    m:SetTexture("_MaskTex", tex)
    m:SetVector(Shader.PropertyToID("_FactorA"), Vector4(1, 2, 3, 4))
    m:SetInt("_CullMode", 2)
    copy = Material(m)
    copy:SetFloat("_Cutoff", 0.75)
  )");
  const char* truths[] = {
      "m.shader.name == 'Unlit/Texture' and m.shader == Shader.Find('Unlit/Texture')",
      "m:GetFloat('_Cutoff') == 0.25 and m:GetFloat(Shader.PropertyToID('_Cutoff')) == 0.25",
      "m:GetColor('_Color') == Color(1, 0, 0, 0.5) and m.color == Color(1, 0, 0, 0.5)",
      "m:GetTexture('_MaskTex') == tex and m:GetTexture('_MainTex') == nil",
      "m:GetVector('_FactorA') == Vector4(1, 2, 3, 4) and m:GetInt('_CullMode') == 2",
      "m:GetFloat('_Missing') == 0 and m:GetColor('_Missing') == Color.clear and not m:HasProperty('_Missing')",
      "m:GetFloat('_Color') == 0",  // a colour is not a float
      "copy:GetFloat('_Cutoff') == 0.75 and m:GetFloat('_Cutoff') == 0.25",
      "copy:GetTexture('_MaskTex') == tex",
  };
  for (const char* expr : truths) EXPECT_TRUE(boolean(expr)) << expr;
  run("m.shader = 'Sprites/Default'; m.mainTexture = tex");
  EXPECT_TRUE(boolean("m.shader.name == 'Sprites/Default' and m.mainTexture == tex and m:GetTexture('_MainTex') == tex"));
}

// Catches `material` handing out the shared (or default) material, so that tinting one sprite
// tints every sprite, and a second read making yet another copy.
TEST_F(RenderTypesTest, RenderersOwnTheirMaterial) {
  run(R"(
    shared = Material("Sprites/Default")
    a = GameObject.New("a"):AddComponent(SpriteRenderer)
    b = GameObject.New("b"):AddComponent(SpriteRenderer)
    c = GameObject.New("c"):AddComponent(SpriteRenderer)
    a.sharedMaterial = shared
    b.sharedMaterial = shared
    a.material:SetColor("_Color", Color.red)
    c.material:SetColor("_Color", Color.blue)
    a.sortingOrder = 3
    a.flipX = true
    a.sprite = Sprite.Create(Texture2D(100, 50), Rect.New(0, 0, 100, 50), Vector2(0.5, 0.5))
  )");
  const char* truths[] = {
      "a.material == a.material and a.material ~= shared and b.sharedMaterial == shared",
      "shared:GetColor('_Color') == Color.clear and a.material:GetColor('_Color') == Color.red",
      "c.material:GetColor('_Color') == Color.blue and b.material:GetColor('_Color') == Color.clear",
      "a.sortingOrder == 3 and a.flipX and a.size == Vector2(1, 0.5) and a.enabled",
      "a:GetComponent(Renderer) == a and a:GetComponent('SpriteRenderer') == a",
  };
  for (const char* expr : truths) EXPECT_TRUE(boolean(expr)) << expr;
  EXPECT_EQ(engine::SpriteRenderer::default_material()->get_color("_Color", engine::Color::white()),
            engine::Color::white());
  // A new shared material ends the renderer's own copy: the next `material` copies the new one.
  run("other = Material('Unlit/Texture'); other:SetFloat('_Alpha', 0.5); a.sharedMaterial = other");
  EXPECT_TRUE(boolean("a.material ~= other and a.material:GetFloat('_Alpha') == 0.5 and a.material == a.material"));
  EXPECT_TRUE(boolean("a.material:GetColor('_Color') == Color.clear and a.sharedMaterial == a.material"));
  run("m = GameObject.New('m'):AddComponent(MeshRenderer); m.mesh = Mesh()");
  EXPECT_TRUE(boolean("m.mesh.vertexCount == 0 and m.sharedMaterial.shader.name == 'Unlit/Texture'"));
}

// Catches arrays that do not reach the mesh, triangles read 1-based, and a broken mesh not told.
TEST_F(RenderTypesTest, MeshesTakeWholeArrays) {
  run(R"(
    mesh = Mesh.New()
    mesh.vertices = {Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(0, 1, 0)}
    mesh.uv = {Vector2(0, 0), Vector2(1, 0), Vector2(0, 1)}
    mesh.triangles = {0, 1, 2}
    ok = mesh:IsValid()
    local v = mesh.vertices
    v[1] = Vector3(9, 9, 9)  -- a copy: the mesh keeps its own
    first = mesh.vertices[1]
    mesh.triangles = {0, 1, 3}
    bad, why = mesh:IsValid()
  )");
  EXPECT_TRUE(boolean("ok and mesh.vertexCount == 3 and first == Vector3.zero and mesh.triangles[3] == 3"));
  EXPECT_TRUE(boolean("not bad and why == 'index out of range'"));
  EXPECT_TRUE(boolean("Vector4(1, 2, 3, 4) + Vector4.one == Vector4(2, 3, 4, 5) and Vector4(0, 3, 0, 4).magnitude == 5"));
  EXPECT_TRUE(boolean("tostring(Vector4(1, 2, 3, 4)) == '(1.00, 2.00, 3.00, 4.00)' and 2 * Vector4.one == Vector4(2, 2, 2, 2)"));
}

}  // namespace
}  // namespace sprout::test
