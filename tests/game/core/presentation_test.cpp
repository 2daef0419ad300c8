#include <gmock/gmock.h>

#include "core/look_at_camera.h"
#include "domino/domino_controller.h"
#include "domino/domino_creator_test.h"
#include "game/game_fixture.h"
#include "platform/camera/camera_director.h"
#include "platform/camera/virtual_camera.h"
#include "platform/render/sprite_renderer.h"
#include "platform/render/texture.h"
#include "player/player_controller.h"

using namespace Platform;

namespace {

Texture Picture(int w, int h, std::vector<std::pair<int, int>> white) {
  std::vector<Rgba> pixels(static_cast<size_t>(w * h), Rgba{0, 0, 0, 1});
  for (auto [x, y] : white) pixels[static_cast<size_t>(y * w + x)] = Rgba{1, 1, 1, 1};
  // A nearly white pixel is not white (in pictures large enough to hold it).
  if (w > 50 && h > 50) pixels[static_cast<size_t>(50 * w + 50)] = Rgba{1, 1, 0.999f, 1};
  return Texture::FromPixels(w, h, std::move(pixels));
}

}  // namespace

class PresentationTest : public GameFixture {
 protected:
  DominoCreatorTest& Tool() {
    GameObject& tool = world().CreateObject("Field");
    GameObject& picture = world().CreateObject("Picture", &tool);
    auto& sprite = picture.AddComponent<SpriteRenderer>();
    sprite.pixelsPerUnit = 100;
    picture.transform().SetLocalScale({2, 2, 2});
    GameObject& sample = world().CreateObject("Sample");
    sample.SetActive(false);
    auto& creator = tool.AddComponent<DominoCreatorTest>();
    creator.spriteRenderer = &sprite;
    creator.dominoSample = &sample;
    return creator;
  }
};

TEST_F(PresentationTest, ThePictureToolSpacesPicksColumnByColumnAndFacesNeighbours) {
  BootToLevel({{"onboardstep", 5}});
  DominoCreatorTest& tool = Tool();
  // (10,89) is 79 from (10,10) and (90,10) exactly 80: both too close. Scanned column
  // by column, (10,91) comes before (91,10).
  tool.Build(Picture(201, 101, {{91, 10}, {10, 10}, {10, 89}, {90, 10}, {10, 91}, {160, 95}}));
  using P = Vec2;
  EXPECT_THAT(tool.points, ::testing::ElementsAre(P{10, 10}, P{10, 91}, P{91, 10}, P{160, 95}));
  ASSERT_EQ(tool.dominos.size(), 4u);
  // World x = x / ppu * scale - (W div 2) / ppu * scale: 201 loses its half pixel.
  EXPECT_NEAR(tool.dominos[2]->transform().position().x, 0.91f * 2 - 1.0f * 2, 1e-5);
  EXPECT_NEAR(tool.dominos[2]->transform().position().z, 0.10f * 2 - 0.5f * 2, 1e-5);
  for (size_t i = 1; i < tool.dominos.size(); ++i)
    EXPECT_LE(tool.dominos[i - 1]->transform().position().x,
              tool.dominos[i]->transform().position().x);
  // The one at (91,10) faces (10,10)'s neighbour closest to it, which is (160,95)? No: (10,10) is
  // 81 away.
  const Vec3 from = tool.dominos[2]->transform().position();
  const Vec3 to = tool.dominos[0]->transform().position();
  EXPECT_TRUE(Approx(tool.dominos[2]->transform().forward(), Normalized(to - from)));
  EXPECT_TRUE(log().Contains("White detected : 91,10"));
}

// The content script lays the picture field's dominoes out when it writes the level; they must
// be the very ones the tool makes from the level's picture at start: the same pixels, the same
// places and facings to the bit, in the same order in the hierarchy and in the tool's list.
TEST_F(PresentationTest, ALevelsPictureFieldIsTheOneItsPictureMakesAtStart) {
  BootToLevel({{"level", 5}, {"onboardstep", 5}});
  DominoCreatorTest* field = Find<DominoCreatorTest>();
  ASSERT_TRUE(field);
  ASSERT_FALSE(field->dominos.empty());

  DominoCreatorTest& tool = Tool();
  tool.transform().SetPosition(field->transform().position());
  tool.transform().SetRotation(field->transform().rotation());
  tool.spriteRenderer = field->spriteRenderer;
  tool.dominoSample = field->dominoSample;
  Frames(1);
  EXPECT_EQ(tool.points, field->points);
  ASSERT_EQ(tool.dominos.size(), field->dominos.size());
  for (size_t i = 0; i < tool.dominos.size(); ++i) {
    const Transform& made = tool.dominos[i]->transform();
    const Transform& laid = field->dominos[i]->transform();
    EXPECT_EQ(made.localPosition(), laid.localPosition()) << i;
    const Quat a = made.localRotation(), b = laid.localRotation();
    EXPECT_TRUE(a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w) << i;
    EXPECT_EQ(made.localScale(), laid.localScale()) << i;
  }
  auto children = [](DominoCreatorTest& t) {
    std::vector<Vec3> at;
    for (auto* d : t.gameObject().GetComponentsInChildren<DominoController>())
      at.push_back(d->transform().localPosition());
    return at;
  };
  EXPECT_EQ(children(tool), children(*field));
}

TEST_F(PresentationTest, ALonePictureDominoKeepsItsRotation) {
  BootToLevel({{"onboardstep", 5}});
  DominoCreatorTest& tool = Tool();
  tool.Build(Picture(20, 20, {{5, 5}}));
  ASSERT_EQ(tool.dominos.size(), 1u);
  EXPECT_TRUE(Approx(tool.dominos[0]->transform().rotation(), Quat::Identity()));
  tool.dominos.clear();
  tool.points.clear();
  tool.Build(Picture(20, 20, {}));
  EXPECT_TRUE(tool.dominos.empty());
}

// The picture is a file of the content: one outside it, or one that cannot be read, is named
// in the log and lays out nothing.
TEST_F(PresentationTest, APictureThatCannotBeTakenIsNamedAndLaysOutNothing) {
  BootToLevel({{"onboardstep", 5}});
  const struct {
    std::string sprite;
    std::string error;
  } cases[] = {
      {"../../../etc/passwd",
       ": the picture \"../../../etc/passwd\" is not a path inside the content"},
      {"/etc/passwd", ": the picture \"/etc/passwd\" is not a path inside the content"},
      {"Sprites/Nope", "/Sprites/Nope.png: not a readable picture"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.sprite);
    DominoCreatorTest& tool = Tool();
    tool.spriteRenderer->sprite = c.sprite;
    tool.Start();
    EXPECT_TRUE(log().Contains(c.error));
    EXPECT_TRUE(tool.dominos.empty());
  }
}

TEST_F(PresentationTest, MarkedObjectsTurnTheirBackOnTheShowingCamera) {
  BootToLevel({{"onboardstep", 5}});
  GameObject& label = world().CreateObject("Label");
  label.transform().SetPosition({1, 1, 1});
  auto& look = label.AddComponent<Quillfen::Core::LookAtCamera>();
  Frames(2);
  auto* director = Find<CameraDirector>();
  auto away = [&] {
    const Vec3 camera = director->ActiveVirtualCamera()->transform().position();
    return Dot(label.transform().forward(), Normalized(camera - label.transform().position()));
  };
  EXPECT_NEAR(away(), -1.0f, 1e-3);
  look.update = false;
  const Quat held = label.transform().rotation();
  director->ActiveVirtualCamera()->gameObject().transform().SetPosition({30, 5, 0});
  Frames(2);
  EXPECT_TRUE(Approx(label.transform().rotation(), held));
}

TEST_F(PresentationTest, FloorSpritesTintOnlyWhileThePlayerStandsOnThem) {
  BootToLevel({{"onboardstep", 5}});
  auto* marker = world().Find("TrashArea/Marker")->GetComponent<SpriteRenderer>();
  const Rgba own = marker->color;
  auto& player = Find<Quillfen::ThirdPersonModule::PlayerController>()->gameObject();
  player.transform().SetPosition(world().Find("TrashArea")->transform().position());
  Frames(3);
  EXPECT_EQ(marker->color, (Rgba{1, 1, 1, 1}));
  player.transform().SetPosition({-5, 0, 0});
  Frames(3);
  EXPECT_EQ(marker->color, own);
}
