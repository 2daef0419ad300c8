/*
 * Draws small worlds through the real renderer into a picture of 400 by 400 pixels and judges the
 * colours found in it. A test adds objects to its world, calls Draw, and samples or counts pixels
 * at places that come from the renderer's own projection or follow from the layout. Pixel y counts
 * up from the bottom edge. The GL window is shared by the suite, while world, materials and
 * renderer are new for each test. Counts are lower bounds below the full disc, which leaves room
 * for edges and shading.
 */
#include "gfx/renderer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "app/gl_fixture.h"
#include "gfx/capture.h"
#include "platform/camera/camera.h"
#include "platform/content/asset_database.h"
#include "platform/feedback/feedback_log.h"
#include "platform/log/log.h"
#include "platform/render/material.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/outline.h"
#include "platform/render/sprite_renderer.h"
#include "platform/render/text_mesh.h"
#include "platform/scene/world.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/ui_rect.h"

namespace {

using namespace Platform;
using Quillfen::Gfx::Picture;

constexpr int kWidth = 400, kHeight = 400;
// What the renderer clears to when the world has no camera.
const Rgba kNoCamera = Quillfen::Gfx::View{}.background;
const Rgba kSky{0.2f, 0.3f, 0.5f, 1};

// A small hand-built world: a square screen, and a camera at -Z looking along +Z when a test
// asks for one.
class RendererTest : public GlFixture {
 protected:
  void SetUp() override {
    GlFixture::SetUp();
    world_.CreateScene("Test");
    // The same size as Draw captures, so that places worked out for the screen and pixels of the
    // picture agree.
    world_.input().SetScreenSize(kWidth, kHeight);
    std::string error;
    renderer_ = Quillfen::Gfx::Renderer::Create(world_, {}, &error);
    ASSERT_TRUE(renderer_) << error;
  }
  // The renderer was made on the world, so it goes first. The materials are unregistered by hand
  // because members are destroyed in reverse order: `materials_` goes before `world_`, which would
  // otherwise be left with registrations of objects that are gone.
  void TearDown() override {
    renderer_.reset();
    for (const auto& m : materials_) world_.Unregister(*m);
  }

  Camera& AddCamera(Vec3 at = {0, 0, -6}, Vec3 euler = {}) {
    GameObject& go = world_.CreateObject("Main Camera");
    go.transform().SetPosition(at);
    go.transform().SetEulerAngles(euler);
    Camera& camera = go.AddComponent<Camera>();
    camera.backgroundColor = kSky;
    return camera;
  }
  // Each material has its own allocation, since the world and the mesh renderers are given its
  // address: growing the vector moves the pointers but not the materials.
  Material& AddMaterial(Rgba color) {
    materials_.push_back(std::make_unique<Material>());
    world_.Register(*materials_.back());
    materials_.back()->color = color;
    return *materials_.back();
  }
  // No mesh is named, so the default one is drawn; the tests take it for a cube one unit wide,
  // with its faces 0.5 from the centre.
  GameObject& AddBox(const std::string& name, Vec3 at, Rgba color, Vec3 scale = Vec3::One()) {
    GameObject& go = world_.CreateObject(name);
    go.transform().SetPosition(at);
    go.transform().SetLocalScale(scale);
    MeshRenderer& mesh = go.AddComponent<MeshRenderer>();
    mesh.material = &AddMaterial(color);
    return go;
  }
  // A UI image `size` canvas units across at the middle of the screen.
  Image& AddUiImage(GameObject& parent, Vec2 size, Rgba color) {
    GameObject& go = world_.CreateObject("Image", &parent);
    go.AddComponent<UiRect>().sizeDelta = size;
    Image& image = go.AddComponent<Image>();
    image.color = color;
    return image;
  }
  GameObject& AddCanvas() {
    GameObject& go = world_.CreateObject("Canvas");
    Canvas& canvas = go.AddComponent<Canvas>();
    // Equal to the screen size, so that one canvas unit is one pixel and the tests can name pixels
    // outright.
    canvas.referenceResolution = {kWidth, kHeight};
    return go;
  }
  // Captures the world as it stands without ticking it. A test that needs time to pass ticks the
  // world and updates the renderer itself.
  Picture Draw() { return Quillfen::Gfx::Capture(*renderer_, kWidth, kHeight); }
  Vec3 Pixel(Vec3 at) { return renderer_->ViewFor(kWidth, kHeight).WorldToPixel(at); }

  // Declared before the world, which is given its address, so that the log is made first and
  // outlives it.
  Log log_;
  World world_{WorldContext{&log_}};
  std::vector<std::unique_ptr<Material>> materials_;
  std::unique_ptr<Quillfen::Gfx::Renderer> renderer_;
};

TEST_F(RendererTest, PlusXIsToTheRightOfACameraLookingAlongPlusZ) {
  AddCamera();
  AddBox("Right", {1.5f, 0, 0}, {1, 0, 0, 1});
  AddBox("Up", {0, 1.5f, 0}, {0, 0, 1, 1});
  const Picture picture = Draw();
  auto reddish = [](Rgba c) { return c.r > 0.5f && c.g < 0.2f && c.b < 0.2f; };
  auto bluish = [](Rgba c) { return c.b > 0.5f && c.r < 0.2f && c.g < 0.2f; };
  // Each box has to show on its own side of the centre, and the spot mirrored across the centre
  // must have none of its colour, so a picture flipped left to right or upside down fails.
  EXPECT_GT(CountPixels(picture, 300, 200, 15, reddish), 500);
  EXPECT_EQ(CountPixels(picture, 100, 200, 15, reddish), 0);
  EXPECT_GT(CountPixels(picture, 200, 300, 15, bluish), 500);
  EXPECT_EQ(CountPixels(picture, 200, 100, 15, bluish), 0);
  // The projection the tests pick pixels with agrees with the picture.
  const Vec3 right = Pixel({1.5f, 0, 0});
  // A disc of radius 5 holds 81 pixels, so the box must cover about three quarters of it.
  EXPECT_GT(CountPixels(picture, right.x, right.y, 5, reddish), 60);
}

TEST_F(RendererTest, AShadowCastingObjectDarkensTheGroundBelowIt) {
  AddCamera({0, 6, -6}, {45, 0, 0});
  // Centred half a unit down with a height of 1, so its top is at y = 0, where the shadow is
  // sampled. It casts no shadow of its own, which leaves the floating box as the one thing that
  // can darken it.
  AddBox("Ground", {0, -0.5f, 0}, {0.6f, 0.8f, 0.5f, 1}, {20, 1, 20})
      .GetComponent<MeshRenderer>()
      ->castShadows = false;
  AddBox("Floating", {2, 1.2f, 0}, {1, 1, 1, 1}, {0.6f, 0.6f, 0.6f});
  const Picture picture = Draw();
  // Straight below the box, the box itself does not hide the ground from this camera.
  const Vec3 below = Pixel({2, 0, -0.15f});
  // The mirror image of `below` about the camera's x = 0, so both spots are seen from the same
  // distance and angle and differ only in the shadow.
  const Vec3 open = Pixel({-2, 0, -0.15f});
  const Rgba shaded = picture.At(static_cast<int>(below.x), static_cast<int>(below.y));
  const Rgba lit = picture.At(static_cast<int>(open.x), static_cast<int>(open.y));
  EXPECT_LT(shaded.g, lit.g * 0.85f);
  EXPECT_GT(shaded.g, lit.g * 0.3f) << "a blob shadow is soft, not black";
}

TEST_F(RendererTest, AnEnabledOutlineRingsItsMeshesOnly) {
  AddCamera();
  GameObject& box = AddBox("Box", {0, 0, 0}, {0.2f, 0.2f, 0.2f, 1});
  Outline& outline = box.AddComponent<Outline>();
  outline.color = {1, 0, 1, 1};
  outline.width = 6;
  auto magenta = Near({1, 0, 1, 1}, 0.05f);
  // The right edge of the box's front face, the face nearest the camera. The disc is centred 3
  // pixels outside it, half the outline's width.
  const Vec3 edge = Pixel({0.5f, 0, -0.5f});
  const Picture on = Draw();
  EXPECT_GT(CountPixels(on, edge.x + 3, edge.y, 4, magenta), 10);
  EXPECT_EQ(CountPixels(on, 200, 200, 20, magenta), 0) << "the outline stays behind the mesh";
  // Nothing else changes between the two pictures, so the magenta beside the box must have come
  // from the outline.
  outline.SetEnabled(false);
  EXPECT_EQ(CountPixels(Draw(), edge.x + 3, edge.y, 4, magenta), 0);
}

TEST_F(RendererTest, ImagesShowOnlyTheirFilledPart) {
  GameObject& canvas = AddCanvas();
  Image& image = AddUiImage(canvas, {200, 200}, {0, 0, 1, 1});
  struct Case {
    FillMethod method;
    int origin;
    float amount;
    Vec2 filled, empty;  // fractions of the image from its lower-left corner
  };
  // The two spots of a case lie on either side of the fill's edge. Vertical from origin 1 at 0.3
  // fills from the top down to 0.7, so 0.9 is blue and 0.4 is empty. Without a fill method the
  // amount of 0.1 is ignored and the whole image shows, so the empty spot has to lie outside it,
  // at x = -0.2.
  const Case cases[] = {
      {FillMethod::None, 0, 0.1f, {0.9f, 0.9f}, {-0.2f, 0.5f}},
      {FillMethod::Horizontal, 0, 0.5f, {0.25f, 0.5f}, {0.75f, 0.5f}},
      {FillMethod::Horizontal, 1, 0.5f, {0.75f, 0.5f}, {0.25f, 0.5f}},
      {FillMethod::Vertical, 0, 0.3f, {0.5f, 0.1f}, {0.5f, 0.6f}},
      {FillMethod::Vertical, 1, 0.3f, {0.5f, 0.9f}, {0.5f, 0.4f}},
      // Clockwise from the bottom, a quarter covers the lower-left quadrant.
      {FillMethod::Radial, 0, 0.25f, {0.3f, 0.3f}, {0.7f, 0.3f}},
      {FillMethod::Radial, 2, 0.25f, {0.7f, 0.7f}, {0.3f, 0.7f}},
      {FillMethod::Radial, 0, 0.0f, {-1, -1}, {0.3f, 0.3f}},
  };
  auto blue = Near({0, 0, 1, 1}, 0.02f);
  for (const Case& c : cases) {
    image.fillMethod = c.method;
    image.fillOrigin = c.origin;
    image.SetFillAmount(c.amount);
    const Picture picture = Draw();
    const Rect r = ScreenRectOf(image.gameObject());
    // Turns a fraction of the image into a pixel. The image covers 100 to 300 both ways, so 0.25
    // becomes 150, and -0.2 becomes 60, left of the image.
    auto at = [&](Vec2 f) {
      return picture.At(static_cast<int>(r.x + f.x * r.width),
                        static_cast<int>(r.y + f.y * r.height));
    };
    const std::string what = "fill " + std::to_string(static_cast<int>(c.method)) + " origin " +
                             std::to_string(c.origin);
    // A negative x marks the case with amount 0, which has no filled spot to look at.
    if (c.filled.x >= 0) {
      EXPECT_TRUE(blue(at(c.filled))) << what;
    }
    EXPECT_TRUE(Near(kNoCamera, 0.02f)(at(c.empty))) << what;
  }
}

// A sprite that is not one of the shapes drawn in code names a picture file below the assets:
// it shows the right way up, in the world at its pixel size over pixelsPerUnit and on the
// screen over its image's rectangle. A file that is missing or no picture, or a name that
// leaves the assets, is logged once with the file and the object, and the sprite draws plain.
TEST_F(RendererTest, APictureSpriteShowsItsFileAndABadOneIsLoggedOnceAndDrawnPlain) {
  // An array and not a pointer to a literal, because mkdtemp writes the name it picks over the
  // X's.
  char folder[] = "/tmp/pictures-XXXXXX";
  ASSERT_TRUE(mkdtemp(folder));
  const std::string root = folder;
  std::filesystem::create_directories(root + "/Sprites");
  // Top half green, bottom half red; a file stores the top row first.
  Picture flag{4, 4, {}};
  // Here y counts stored rows from the top, unlike the y handed to CountPixels, so the rows below
  // 2 are the upper, green half.
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x)
      flag.rgba.insert(flag.rgba.end(),
                       {uint8_t(y < 2 ? 0 : 255), uint8_t(y < 2 ? 255 : 0), 0, 255});
  std::string error;
  ASSERT_TRUE(Quillfen::Gfx::SavePng(flag, root + "/Sprites/Flag.png", &error)) << error;
  std::ofstream(root + "/Sprites/Broken.png") << "not a picture";
  TypeRegistry types;
  // Puts the assets at the temporary folder, so that a sprite named Sprites/Flag is looked up
  // there with .png added.
  world_.AddSubsystem<AssetDatabase>(world_, types, root);

  AddCamera();
  auto sprite = [&](const char* name, const std::string& file, Vec3 at) -> SpriteRenderer& {
    GameObject& go = world_.CreateObject(name);
    go.transform().SetPosition(at);
    SpriteRenderer& s = go.AddComponent<SpriteRenderer>();
    s.sprite = file;
    s.pixelsPerUnit = 2;
    return s;
  };
  sprite("Flag", "Sprites/Flag", {0, 0, 0});
  auto green = Near({0, 1, 0, 1}, 0.1f), red = Near({1, 0, 0, 1}, 0.1f);
  auto white = Near({1, 1, 1, 1}, 0.05f), sky = Near(kSky, 0.05f);
  {
    const Picture picture = Draw();
    // Four pixels at 2 a unit reach from y = -1 to 1, so 0.5 and -0.5 are the middles of the two
    // halves and 1.2 is just past the top.
    const Vec3 top = Pixel({0, 0.5f, 0}), bottom = Pixel({0, -0.5f, 0});
    EXPECT_GT(CountPixels(picture, top.x, top.y, 8, green), 150);
    EXPECT_GT(CountPixels(picture, bottom.x, bottom.y, 8, red), 150);
    const Vec3 past = Pixel({0, 1.2f, 0});
    EXPECT_TRUE(sky(picture.At(static_cast<int>(past.x), static_cast<int>(past.y))))
        << "4 pixels at 2 a unit are 2 units across";
  }
  world_.Find("Flag")->SetActive(false);
  const char* bad[] = {"Sprites/Missing", "Sprites/Broken", "../Sprites/Flag"};
  std::vector<GameObject*> plain;
  for (int i = 0; i < 3; ++i)
    plain.push_back(&sprite("Bad", bad[i], {static_cast<float>(i - 1) * 1.5f, 0, 0}).gameObject());
  // Two frames, because logging at each draw would only show from the second one on: it would make
  // 6 errors in place of 3.
  for (int frame = 0; frame < 2; ++frame) {
    const Picture picture = Draw();
    for (int i = 0; i < 3; ++i) {
      const Vec3 at = Pixel({static_cast<float>(i - 1) * 1.5f, 0, 0});
      EXPECT_GT(CountPixels(picture, at.x, at.y, 5, white), 60) << bad[i] << " draws plain";
    }
  }
  // Counts errors from any source, so an unrelated one fails the test as well.
  int errors = 0;
  for (const Log::Line& line : log_.Lines()) errors += line.level == Log::Level::Error;
  EXPECT_EQ(errors, 3) << "each bad picture is logged once";
  EXPECT_TRUE(log_.Contains(root + "/Sprites/Missing.png"));
  EXPECT_TRUE(log_.Contains(root + "/Sprites/Broken.png"));
  // The name that leaves the assets is looked for in quotes as the sprite gave it, not as a file
  // path.
  EXPECT_TRUE(log_.Contains("\"../Sprites/Flag\""));
  EXPECT_TRUE(log_.Contains("(the sprite of Bad in Test)"));
  for (GameObject* go : plain) go->SetActive(false);

  // On the screen the picture fills its image's rectangle.
  Image& image = AddUiImage(AddCanvas(), {100, 100}, {1, 1, 1, 1});
  image.sprite = "Sprites/Flag";
  const Picture picture = Draw();
  // The image covers 150 to 250, split at 200. Discs of radius 10 at 230 and 170 stay clear of the
  // split, and 260 is above the image, where the camera's background shows.
  EXPECT_GT(CountPixels(picture, 200, 230, 10, green), 250);
  EXPECT_GT(CountPixels(picture, 200, 170, 10, red), 250);
  EXPECT_TRUE(sky(picture.At(200, 260)));
  std::filesystem::remove_all(root);
}

TEST_F(RendererTest, AButtonTintsItsOwnGraphicButNotWhatItHolds) {
  GameObject& canvas = AddCanvas();
  Image& face = AddUiImage(canvas, {300, 300}, {1, 1, 1, 1});
  Button& button = face.gameObject().AddComponent<Button>();
  // The face covers 50 to 350 and the icon 170 to 230, so pixel (100, 100) shows the face alone
  // and (200, 200) the icon.
  Image& icon = AddUiImage(face.gameObject(), {60, 60}, {0, 1, 0, 1});
  struct Case {
    bool interactable;
    Rgba face;
  };
  const Rgba d = button.disabledColor;
  // The face is white, so its tinted colour is the disabled colour itself, blended by its alpha
  // over what the screen is cleared to.
  const Rgba disabled{d.r * d.a + kNoCamera.r * (1 - d.a), d.g * d.a + kNoCamera.g * (1 - d.a),
                      d.b * d.a + kNoCamera.b * (1 - d.a), 1};
  for (const Case& c : {Case{true, {1, 1, 1, 1}}, Case{false, disabled}}) {
    button.SetInteractable(c.interactable);
    const Picture picture = Draw();
    EXPECT_TRUE(Near(c.face, 0.02f)(picture.At(100, 100))) << "interactable " << c.interactable;
    EXPECT_TRUE(Near(icon.color, 0.02f)(picture.At(200, 200))) << "interactable " << c.interactable;
  }
}

TEST_F(RendererTest, AWorldSpaceRingRunsDownWithItsFill) {
  AddCamera();
  GameObject& go = world_.CreateObject("Progress");
  go.transform().SetLocalScale({3, 3, 3});
  Image& ring = go.AddComponent<Image>();
  ring.sprite = "Ring";
  ring.color = {0, 1, 0, 1};
  ring.fillMethod = FillMethod::Radial;
  // Loose enough for pixels that are part ring and part sky: green drops from 1 to 0.8 when a bit
  // over a quarter of the pixel is sky.
  auto green = [](Rgba c) { return c.g > 0.8f && c.r < 0.4f && c.b < 0.5f; };
  auto count = [&](float fill) {
    ring.SetFillAmount(fill);
    // A radius of 190 takes in nearly the whole width of the picture, so the ring is counted
    // wherever its remaining part lies.
    return CountPixels(Draw(), 200, 200, 190, green);
  };
  const int full = count(1);
  ASSERT_GT(full, 2000);
  // Measured against the full ring, so the check does not depend on how many pixels the ring
  // covers; half a fill may give 0.45 to 0.55 of them.
  EXPECT_NEAR(count(0.5f) / static_cast<double>(full), 0.5, 0.05);
  EXPECT_NEAR(count(0.25f) / static_cast<double>(full), 0.25, 0.05);
  EXPECT_EQ(count(0), 0);
  ring.SetFillAmount(1);
  EXPECT_TRUE(Near(kSky, 0.02f)(Draw().At(200, 200))) << "a ring has a hole";
}

TEST_F(RendererTest, WorldTextShowsAtItsPosition) {
  AddCamera();
  GameObject& go = world_.CreateObject("PopUp");
  go.transform().SetPosition({-1, 1, 0});
  TextMesh& text = go.AddComponent<TextMesh>();
  text.text = "+1";
  text.color = {1, 0.9f, 0.2f, 1};
  text.fontSize = 0.8f;
  text.faceCamera = true;
  auto yellow = Near(text.color, 0.08f);
  // The second spot is the first one turned about the screen's centre, where text drawn with both
  // axes flipped would land.
  const Vec3 at = Pixel({-1, 1, 0}), mirrored = Pixel({1, -1, 0});
  const Picture picture = Draw();
  EXPECT_GT(CountPixels(picture, at.x, at.y, 25, yellow), 80);
  EXPECT_EQ(CountPixels(picture, mirrored.x, mirrored.y, 25, yellow), 0);
}

TEST_F(RendererTest, AFlashCoversTheScreenAndFadesOut) {
  FeedbackLog& log = world_.AddSubsystem<FeedbackLog>();
  // The renderer listens to plays from the time it is made.
  renderer_.reset();
  std::string error;
  renderer_ = Quillfen::Gfx::Renderer::Create(world_, {}, &error);
  ASSERT_TRUE(renderer_) << error;
  GameObject& go = world_.CreateObject("Feedbacks");
  FeedbackPlayer& player = go.AddComponent<FeedbackPlayer>();
  player.feedbacks.push_back({FeedbackKind::Flash, "white", 1, 0.3f});
  player.PlayFeedbacks();
  ASSERT_EQ(log.playCount(), 1);
  // A pixel near the corner, to show that the flash reaches the edges; it is drawn before any time
  // passes.
  EXPECT_GT(Draw().At(10, 10).r, kNoCamera.r + 0.3f);
  // Carries the world past the 0.3 the flash was given. The renderer takes this up in Update, so
  // the next drawing shows the plain background again.
  world_.Tick(0.35f);
  renderer_->Update();
  EXPECT_TRUE(Near(kNoCamera, 0.02f)(Draw().At(10, 10)));
}

}  // namespace
