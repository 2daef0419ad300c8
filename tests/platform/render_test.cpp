/*
 * Builds scene objects from JSON text through the asset database and checks that the presentation
 * components come out with the values the content gave them. The fixture holds one world with its
 * type registry and a temporary asset folder. A test first writes the asset files it needs, then
 * builds objects that name them, then reads the components back. Spline points are also followed
 * through a dump, a reload and a clone, and through malformed input. The texture test at the end
 * needs no world and checks the size limit on PNG files.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/camera/camera.h"
#include "platform/camera/camera_director.h"
#include "platform/camera/virtual_camera.h"
#include "platform/content/asset_database.h"
#include "platform/feedback/feedback_player.h"
#include "platform/log/log.h"
#include "platform/render/material.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/outline.h"
#include "platform/render/presentation_types.h"
#include "platform/render/sprite_renderer.h"
#include "platform/render/sprite_shape.h"
#include "platform/render/text_mesh.h"
#include "platform/render/texture.h"
#include "platform/scene/world.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/event_trigger.h"
#include "platform/ui/image.h"
#include "platform/ui/layout_group.h"
#include "platform/ui/slider.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_rect.h"
#include "support/temp_dir.h"

namespace Platform {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using ::testing::HasSubstr;

class RenderTest : public ::testing::Test {
 protected:
  // Runs after the members below are constructed and before a test body. Build puts its objects in
  // the active scene and looks types up by name, so both the scene and the registered types have
  // to be in place by then.
  RenderTest() {
    world.CreateScene("Test");
    RegisterPresentationTypes(types);
  }

  // The path is relative to the temporary folder and has no extension, as content names assets:
  // "Materials/Red" becomes Materials/Red.json there. The stream is a temporary, so the file is
  // flushed and closed when the statement ends and a later load sees all of it.
  void Write(const std::string& path, const std::string& text) {
    const fs::path file = dir.path() + "/" + path + ".json";
    fs::create_directories(file.parent_path());
    std::ofstream(file) << text;
  }
  // One object from content, as a scene file would describe it.
  GameObject& Build(const json& j) {
    // The name and the "/object" path given here come back at the front of load errors, as
    // "test.json: /object/...", which the bad point test relies on.
    LoadContext ctx(world, assets, "test.json");
    GameObject& go = assets.BuildObject(j, ctx, "/object", world.activeScene(), nullptr);
    ctx.ResolveDeferred();
    return go;
  }
  // Malformed JSON throws the parser's own exception here, not a ContentError, so a typo in a
  // test's text can't pass for a content error.
  GameObject& Build(const char* text) { return Build(json::parse(text)); }
  // Without this overload a std::string would convert implicitly to a json string value and never
  // be parsed.
  GameObject& Build(const std::string& text) { return Build(text.c_str()); }

  // Declaration order matters: the world takes a pointer to the log, and the database is created
  // from the world, the registry and the folder's path. Destruction runs in reverse, so the world
  // goes before the things it was built with.
  TempDir dir;
  Log log;
  TypeRegistry types;
  World world{WorldContext{&log}};
  AssetDatabase& assets = world.AddSubsystem<AssetDatabase>(world, types, dir.path());
};

// The second point leaves out its left tangent on purpose. The fractions, such as 0.5 and 6.25,
// are exact in binary, so the vectors can be compared with ==.
constexpr const char* kChainShape = R"({"name": "Chain", "components": [
  {"type": "SpriteShape", "closed": true, "points": [
    {"position": [0, 0, 0], "leftTangent": [-1, 0, 0], "rightTangent": [1, 0.5, 0]},
    {"position": [4, 2, 0], "rightTangent": [0, 1.5, 0]},
    {"position": [-3, 6.25, 0], "leftTangent": [2, -1, 0], "rightTangent": [-2, 1, 0]}]},
  {"type": "SpriteShapeRenderer", "enabled": false, "width": 0.25}]})";

// Shared by the loaded, reloaded and cloned shapes. A wrong count leaves this function before any
// point is indexed, but the calling test carries on.
void ExpectChainPoints(const SpriteShape& shape) {
  ASSERT_EQ(shape.pointCount(), 3);
  EXPECT_EQ(shape.GetPosition(0), (Vec3{0, 0, 0}));
  EXPECT_EQ(shape.GetLeftTangent(0), (Vec3{-1, 0, 0}));
  EXPECT_EQ(shape.GetRightTangent(0), (Vec3{1, 0.5f, 0}));
  EXPECT_EQ(shape.GetPosition(1), (Vec3{4, 2, 0}));
  EXPECT_EQ(shape.GetLeftTangent(1), (Vec3{})) << "a tangent left out is zero";
  EXPECT_EQ(shape.GetRightTangent(1), (Vec3{0, 1.5f, 0}));
  EXPECT_EQ(shape.GetPosition(2), (Vec3{-3, 6.25f, 0}));
  EXPECT_EQ(shape.GetLeftTangent(2), (Vec3{2, -1, 0}));
  EXPECT_EQ(shape.GetRightTangent(2), (Vec3{-2, 1, 0}));
  EXPECT_TRUE(shape.closed);
}

TEST_F(RenderTest, SplinePointsLoadDumpAndLoadAgainUnchanged) {
  GameObject& chain = Build(kChainShape);
  const SpriteShape& shape = *chain.GetComponent<SpriteShape>();
  ExpectChainPoints(shape);
  EXPECT_FALSE(chain.GetComponent<SpriteShapeRenderer>()->enabled()) << "the curve is not drawn";

  const json dumped = TypeOf<SpriteShape>().FindField("points")->dump(shape, DumpContext{});
  // The omitted tangent is written out as explicit zeros. The json library compares numbers by
  // value, so integer 0 here equals a dumped 0.0.
  EXPECT_EQ(dumped[1]["leftTangent"], json::array({0, 0, 0}));
  json again = {{"name", "Again"},
                {"components", {{{"type", "SpriteShape"}, {"closed", true}, {"points", dumped}}}}};
  ExpectChainPoints(*Build(again).GetComponent<SpriteShape>());

  ExpectChainPoints(*world.Instantiate(chain).GetComponent<SpriteShape>());
}

TEST_F(RenderTest, BadSplinePointsNameTheirPlaceAndWhatWasExpected) {
  struct Case {
    const char* point;
    const char* message;
  };
  // Each bad point is placed after a valid one, so its index is 1. The cases are a missing
  // position, an unknown key, a tangent with two numbers, and an array where an object belongs.
  const Case cases[] = {
      {R"({"leftTangent": [0, 0, 0]})", "/points/1: expected {\"position\""},
      {R"({"position": [1, 2, 3], "tangent": [0, 0, 0]})", "/points/1/tangent: unknown key"},
      {R"({"position": [1, 2, 3], "rightTangent": [0, 0]})",
       "/points/1/rightTangent: expected [x, y, z]"},
      {R"([1, 2, 3])", "/points/1: expected {\"position\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.point);
    const std::string text =
        std::string(
            R"({"components": [{"type": "SpriteShape", "points": [{"position": [0, 0, 0]}, )") +
        c.point + "]}]}";
    // For the unknown key the message must contain "test.json:
    // /object/components/0/points/1/tangent: unknown key". A point that loads is recorded as a
    // failure and the loop goes on to the next case.
    try {
      Build(text);
      ADD_FAILURE() << "loaded";
    } catch (const ContentError& e) {
      EXPECT_THAT(e.what(), HasSubstr(std::string("test.json: /object/components/0") + c.message));
    }
  }
}

TEST_F(RenderTest, RenderersShareMaterialAssetsAndSetMaterialSwapsTheWholeLook) {
  Write("Materials/Red", R"({"type": "Material", "color": "#ff0000", "metallic": 0.25,
                             "emissionColor": [0.5, 0, 0]})");
  Write("Materials/Gold", R"({"type": "Material", "color": [1, 0.8, 0], "texture": "Gold"})");
  Write("Materials/Broken", R"({"type": "Material", "smoothness": 0})");
  GameObject& a = Build(R"({"name": "A", "components": [{"type": "MeshRenderer",
    "mesh": "Cylinder", "material": "Materials/Red", "materials": [null, "Materials/Gold"]}]})");
  GameObject& b = Build(R"({"name": "B", "components": [{"type": "MeshRenderer",
    "meshName": "Domino", "castShadows": false, "material": "Materials/Red"}]})");
  MeshRenderer& ra = *a.GetComponent<MeshRenderer>();
  MeshRenderer& rb = *b.GetComponent<MeshRenderer>();
  ASSERT_TRUE(ra.material);
  EXPECT_EQ(ra.material, rb.material) << "one asset, shared";
  EXPECT_EQ(ra.material->color, (Rgba{1, 0, 0, 1}));
  EXPECT_EQ(ra.material->emissionColor, (Rgba{0.5f, 0, 0, 1}));
  EXPECT_FLOAT_EQ(ra.material->metallic, 0.25f);
  EXPECT_EQ(ra.mesh, MeshKind::Cylinder);
  EXPECT_EQ(rb.meshName, "Domino");
  EXPECT_FALSE(rb.castShadows);

  // Slot 0 is null in the list and slot 7 lies past its two entries, so both fall back to the
  // renderer's main material. Only slot 1 has its own, Gold.
  EXPECT_EQ(ra.MaterialOf(0), ra.material.get()) << "a part without its own material";
  EXPECT_EQ(ra.MaterialOf(1)->texture, "Gold");
  EXPECT_EQ(ra.MaterialOf(7), ra.material.get());

  Material* broken = assets.Asset<Material>("Materials/Broken", nullptr);
  ASSERT_NE(broken, nullptr);
  // Replaces the main material and the override in slot 1 alike, so Gold is gone afterwards.
  ra.SetMaterial(broken);
  EXPECT_EQ(ra.MaterialOf(0), broken);
  EXPECT_EQ(ra.MaterialOf(1), broken);
  // B still refers to the Red asset, so the swap must change A's references and leave the shared
  // material's contents alone.
  EXPECT_EQ(rb.MaterialOf(0)->color, (Rgba{1, 0, 0, 1})) << "the other renderer keeps its look";
}

// Every presentation type can be named by content and takes its fields by the names content
// uses.
TEST_F(RenderTest, ContentNamesEveryPresentationTypeAndItsFields) {
  GameObject& go = Build(R"({"name": "All", "components": [
    {"type": "Canvas", "referenceResolution": [720, 1280], "matchWidthOrHeight": 1},
    {"type": "UiRect", "anchorMin": [0, 0], "anchorMax": [1, 1], "pivot": [0, 1],
     "anchoredPosition": [1, 2], "sizeDelta": [3, 4]},
    {"type": "Image", "color": "#00ff00", "sprite": "Icons/Coin", "fillMethod": "Radial",
     "fillOrigin": 2, "fillAmount": 0.5, "raycastTarget": false},
    {"type": "Text", "text": "Lv. 1", "fontSize": 64, "alignment": "LowerRight", "bold": true},
    {"type": "Slider", "minValue": 1, "maxValue": 3, "value": 2, "wholeNumbers": true},
    {"type": "Button", "interactable": false, "pressedColor": [0.5, 0.5, 0.5]},
    {"type": "LayoutGroup", "direction": "Horizontal", "spacing": 8, "paddingTop": 4,
     "childAlignment": "MiddleCenter", "childForceExpandWidth": true},
    {"type": "EventTrigger"},
    {"type": "Camera", "fieldOfView": 45, "nearClip": 0.1, "farClip": 200,
     "backgroundColor": "#102030"},
    {"type": "VirtualCamera", "priority": 3, "followOffset": [0, 8, -6], "fieldOfView": 50},
    {"type": "CameraDirector", "defaultBlend": 0.5, "blendEase": "Linear"},
    {"type": "FeedbackPlayer", "feedbacks": [{"kind": "Particles", "name": "Confetti"}]},
    {"type": "SpriteRenderer", "sprite": "Marker", "size": [2, 3], "pixelsPerUnit": 32,
     "flipX": true, "drawMode": "Sliced"},
    {"type": "Outline", "color": "#ffff00", "width": 6},
    {"type": "TextMesh", "text": "+1", "fontSize": 0.8, "alignment": "UpperLeft",
     "faceCamera": true}]})");
  EXPECT_FLOAT_EQ(go.GetComponent<Canvas>()->referenceResolution.x, 720);
  EXPECT_EQ(go.GetComponent<UiRect>()->pivot, (Vec2{0, 1}));
  EXPECT_FLOAT_EQ(go.GetComponent<Image>()->fillAmount(), 0.5f);
  EXPECT_EQ(go.GetComponent<Image>()->fillMethod, FillMethod::Radial);
  EXPECT_FALSE(go.GetComponent<Image>()->raycastTarget);
  EXPECT_EQ(go.GetComponent<Text>()->alignment, TextAnchor::LowerRight);
  // The value 2 is whole and lies between 1 and 3, so neither rounding nor clamping to the range
  // would alter it.
  EXPECT_FLOAT_EQ(go.GetComponent<Slider>()->value(), 2);
  EXPECT_FALSE(go.GetComponent<Button>()->interactable());
  EXPECT_EQ(go.GetComponent<LayoutGroup>()->childAlignment, TextAnchor::MiddleCenter);
  EXPECT_NE(go.GetComponent<EventTrigger>(), nullptr);
  EXPECT_FLOAT_EQ(go.GetComponent<Camera>()->farClip, 200);
  EXPECT_EQ(go.GetComponent<VirtualCamera>()->followOffset, (Vec3{0, 8, -6}));
  EXPECT_EQ(go.GetComponent<CameraDirector>()->blendEase, Ease::Linear);
  EXPECT_EQ(go.GetComponent<FeedbackPlayer>()->feedbacks.at(0).name, "Confetti");
  EXPECT_EQ(go.GetComponent<SpriteRenderer>()->drawMode, SpriteDrawMode::Sliced);
  EXPECT_FLOAT_EQ(go.GetComponent<Outline>()->width, 6);
  EXPECT_TRUE(go.GetComponent<TextMesh>()->faceCamera);
}

// A picture is measured from its header before it is decoded: one too large is refused
// with its size, however little of it the file holds.
TEST(TextureTest, APictureLargerThanAllowedIsRefusedBeforeItIsDecoded) {
  TempDir dir("dominoes-texture");
  // A PNG signature and a header chunk for 12000 x 12000 (0x2ee0) pixels, and nothing after it.
  const std::string header(
      "\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR\0\0\x2e\xe0\0\0\x2e\xe0\x08\x06\0\0\0\0\0\0\0", 33);
  const std::string huge = dir / "huge.png";
  // The header string is given its length, 33, because it contains zero bytes: 8 for the
  // signature, 8 for the chunk's length and type, 13 of data and 4 of checksum. Binary mode keeps
  // its line ending bytes as they are.
  std::ofstream(huge, std::ios::binary) << header;
  const std::string shipped = DOMINOES_SOURCE_DIR "/assets/Sprites/Arch.png";
  // The same 800x800 picture loads with a limit of 1024 and is refused with 512, so the limit
  // alone decides.
  const struct {
    std::string file;
    int largestSide;
    std::string error;  // empty: it loads
  } cases[] = {
      {shipped, 1024, ""},
      {shipped, 512, shipped + ": 800x800 pixels; a side may have at most 512"},
      {huge, 1024, huge + ": 12000x12000 pixels; a side may have at most 1024"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file + " " + std::to_string(c.largestSide));
    std::string error;
    const std::optional<Texture> picture = Texture::LoadPng(c.file, &error, c.largestSide);
    // The string starts empty for each case, so a successful load must leave it empty, and a
    // picture must be returned exactly when no error is expected.
    EXPECT_EQ(error, c.error);
    ASSERT_EQ(picture.has_value(), c.error.empty());
    if (picture) {
      EXPECT_EQ(picture->width(), 800);
    }
  }
}

}  // namespace
}  // namespace Platform
