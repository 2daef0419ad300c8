/*
 * Checks that carried dominoes never get in the character's way. One test fills the stack from a
 * pile, steers the character straight through the open slots and compares its sideways drift and
 * distance with an unhindered run. The other calls the state methods of a single domino directly
 * and looks at its colliders after each call.
 */
#include <gmock/gmock.h>

#include <algorithm>
#include <cmath>

#include "core/player_stack_object.h"
#include "game/game_fixture.h"
#include "platform/physics/collider.h"
#include "player/player_controller.h"
#include "stack/player_stack_controller.h"

using namespace Platform;
using Quillfen::StackModule::PlayerStackController;
using Quillfen::StackModule::PlayerStackObject;

namespace {

// One enabled collider that is not a trigger is enough; trigger and disabled colliders do not
// count.
bool Solid(const GameObject& object) {
  for (const Collider* collider : object.GetComponents<Collider>())
    if (!collider->isTrigger() && collider->enabled()) return true;
  return false;
}

}  // namespace

// What the character carries goes along with it: it never shoves the character, and it
// is solid again once it stands in its slot.
class CarriedStackTest : public GameFixture {
 protected:
  void SetUp() override { BootToLevel({{"onboardstep", 5}}); }
  GameObject& player() {
    return Find<Quillfen::ThirdPersonModule::PlayerController>()->gameObject();
  }
  PlayerStackController& stack() { return *Find<PlayerStackController>(); }
};

TEST_F(CarriedStackTest, DominoesSentIntoTheSlotsBehindARunningCharacterLeaveItOnItsCourse) {
  // Five dominoes from the area, then a straight run up the chain's open slots.
  const Vec3 pile = world().Find("AreaRed/Pile")->transform().position();
  player().transform().SetPosition({pile.x, 0, pile.z - 0.9f});
  Seconds(1.5f);
  ASSERT_EQ(stack().StackedObjectsCount(), 5);
  const float lane = world().Find("ChainRed")->transform().position().x;
  const float start = world().Find("ChainRed")->transform().position().z - 1.5f;
  player().transform().SetPosition({lane, 0, start});
  Frames(2);
  Input& input = world().input();
  input.Press(0, {540, 900});
  Frames(1);
  // The finger moves straight up from where it was pressed, so the steering has no sideways part
  // and any drift in x must come from a push.
  input.Move(0, {540, 900 + 135});
  float drift = 0;
  for (int frame = 0; frame < 100; ++frame) {
    Frames(1);
    // Keeps the largest deviation of the run, so a shove that is steered back later still counts.
    drift = std::max(drift, std::abs(player().transform().position().x - lane));
  }
  input.Release(0, {540, 900 + 135});
  // All five were sent off on the way, so the drift covers every departure.
  EXPECT_EQ(stack().StackedObjectsCount(), 0);
  EXPECT_LT(drift, 0.01f);
  // Getting up to full tilt and running on, 82 physics steps in those frames: nothing held
  // the character back.
  const auto& mover = *Find<Quillfen::ThirdPersonModule::PlayerController>();
  const float step = world().time().fixedDeltaTime, full = mover.runSpeed * step;
  float speed = 0, run = 0;
  for (int i = 0; i < 82; ++i) {
    // Speed rises before the distance is added, and without a positive acceleration the first step
    // is already at full speed.
    speed = mover.acceleration > 0 ? std::min(full, speed + mover.acceleration * step) : full;
    run += speed * step;
  }
  EXPECT_NEAR(player().transform().position().z - start, run, 0.05f);
}

TEST_F(CarriedStackTest, ACarriedDominoIsNotSolidAndTurnsSolidWhenItStandsInItsSlot) {
  struct Case {
    const char* step;
    void (*apply)(PlayerStackObject&);
    bool solid;
  };
  const Case cases[] = {
      {"carried", [](PlayerStackObject& d) { d.Stacked(); }, false},
      {"set into a slot", [](PlayerStackObject& d) { d.OnTargetPoint(); }, true},
      {"carried again", [](PlayerStackObject& d) { d.Stacked(); }, false},
      {"laid on a pile", [](PlayerStackObject& d) { d.OnStackPoint(); }, true},
  };
  GameObject& domino = world().Instantiate(*game_->assets().Template("Prefabs/Domino", nullptr));
  auto& stackable = *domino.GetComponent<PlayerStackObject>();
  // One domino goes through the cases in order, each starting from the state the last one left;
  // "carried again" needs the solid state before it.
  for (const Case& c : cases) {
    c.apply(stackable);
    EXPECT_EQ(Solid(domino), c.solid) << c.step;
  }
}
