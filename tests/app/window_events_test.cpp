/*
 * Feeds hand-made SDL events to WindowEvents and checks what comes out on two sides. Presses and
 * moves pass through a TouchLog into an Input and show as touches after the next BeginFrame, while
 * keys and quitting come back as the Request that Handle returns. The fixture holds that whole
 * chain, so the touch tests alternate Handle with Frame to see each step.
 */
#include "app/window_events.h"

#include <gtest/gtest.h>

#include "platform/input/input.h"

namespace {

using namespace Quillfen::App;
using Platform::Input;
using Platform::TouchPhase;
using Request = WindowEvents::Request;

// SDL_Event is a union whose motion and button members are laid out differently, so the position
// must go into the one that matches type. A motion event ignores the button argument.
SDL_Event Mouse(Uint32 type, int x, int y, Uint32 which = 0, Uint8 button = SDL_BUTTON_LEFT) {
  SDL_Event e{};
  e.type = type;
  if (type == SDL_MOUSEMOTION) {
    e.motion.which = which;
    e.motion.x = x;
    e.motion.y = y;
  } else {
    e.button.which = which;
    e.button.button = button;
    e.button.x = x;
    e.button.y = y;
  }
  return e;
}

// SDL gives finger positions as fractions of the window, 0 to 1, with y growing downwards. The id
// is SDL's own, not the fingerId the game sees.
SDL_Event Finger(Uint32 type, SDL_FingerID id, float x, float y) {
  SDL_Event e{};
  e.type = type;
  e.tfinger.fingerId = id;
  e.tfinger.x = x;
  e.tfinger.y = y;
  return e;
}

SDL_Event Window(Uint8 what) {
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.event = what;
  return e;
}

SDL_Event Key(SDL_Keycode key, bool repeat = false) {
  SDL_Event e{};
  e.type = SDL_KEYDOWN;
  e.key.keysym.sym = key;
  e.key.repeat = repeat;
  return e;
}

// A 540 x 960 point window drawn at twice that in pixels, as on a high-DPI screen.
class WindowEventsTest : public ::testing::Test {
 protected:
  WindowEventsTest() { events_.SetSizes(540, 960, 1080, 1920); }

  // Each call moves Input on by a frame, so calling twice is not looking twice at the same
  // touches.
  const std::vector<Platform::Touch>& Frame() {
    input_.BeginFrame();
    return input_.touches();
  }

  // Each member is built on the one above it, so the order of declaration matters.
  Input input_;
  TouchLog log_{input_};
  WindowEvents events_{log_};
};

TEST_F(WindowEventsTest, TheMouseIsOneFingerInDrawablePixelsFromTheBottomLeft) {
  events_.Handle(Mouse(SDL_MOUSEBUTTONDOWN, 10, 20));
  ASSERT_EQ(Frame().size(), 1u);
  EXPECT_EQ(input_.GetTouch(0).phase, TouchPhase::Began);
  // The middle of the mouse's point, at two pixels a point: (10 + 0.5) * 2 = 21 across, and 1920 -
  // (20 + 0.5) * 2 = 1879 up from the bottom.
  EXPECT_FLOAT_EQ(input_.GetTouch(0).position.x, 21);
  EXPECT_FLOAT_EQ(input_.GetTouch(0).position.y, 1879);

  events_.Handle(Mouse(SDL_MOUSEMOTION, 110, 20));
  ASSERT_EQ(Frame().size(), 1u);
  EXPECT_EQ(input_.GetTouch(0).phase, TouchPhase::Moved);
  EXPECT_FLOAT_EQ(input_.GetTouch(0).position.x, 221);

  events_.Handle(Mouse(SDL_MOUSEBUTTONUP, 110, 20));
  ASSERT_EQ(Frame().size(), 1u);
  EXPECT_EQ(input_.GetTouch(0).phase, TouchPhase::Ended);
  // An ended touch is reported for one frame and then is gone.
  EXPECT_TRUE(Frame().empty());
}

TEST_F(WindowEventsTest, OnlyTheLeftButtonAndRealMouseEventsTouch) {
  events_.Handle(Mouse(SDL_MOUSEMOTION, 50, 50));  // hovering
  events_.Handle(Mouse(SDL_MOUSEBUTTONDOWN, 50, 50, 0, SDL_BUTTON_RIGHT));
  // The mouse events a touch screen makes up from its finger.
  events_.Handle(Mouse(SDL_MOUSEBUTTONDOWN, 50, 50, SDL_TOUCH_MOUSEID));
  EXPECT_TRUE(Frame().empty());
  EXPECT_TRUE(log_.events().empty());
}

TEST_F(WindowEventsTest, FingersAreTouchesOfTheirOwnBesideTheMouse) {
  events_.Handle(Mouse(SDL_MOUSEBUTTONDOWN, 270, 480));
  events_.Handle(Finger(SDL_FINGERDOWN, 77, 0.25f, 0.75f));
  ASSERT_EQ(Frame().size(), 2u);
  EXPECT_EQ(input_.GetTouch(1).fingerId, 1);
  // 0.25 * 1080 = 270 and (1 - 0.75) * 1920 = 480, without the half point the mouse gets.
  EXPECT_FLOAT_EQ(input_.GetTouch(1).position.x, 270);
  EXPECT_FLOAT_EQ(input_.GetTouch(1).position.y, 480);

  events_.Handle(Finger(SDL_FINGERUP, 77, 0.25f, 0.75f));
  events_.Handle(Finger(SDL_FINGERMOTION, 77, 0.5f, 0.5f));  // gone: ignored
  events_.Handle(Finger(SDL_FINGERDOWN, 78, 0.5f, 0.5f));
  const auto& touches = Frame();
  ASSERT_EQ(touches.size(), 3u);
  EXPECT_EQ(touches[1].phase, TouchPhase::Ended);
  // Finger 77 still shows as Ended in this frame, so 78 gets the next number, not 1.
  EXPECT_EQ(touches[2].fingerId, 2);
  EXPECT_EQ(touches[2].phase, TouchPhase::Began);
}

TEST_F(WindowEventsTest, MinimisingHidingOrLosingFocusCancelsHeldTouchesAndHidingStandsStill) {
  // All passes share one fixture, so each has to end with nothing held and the window no longer
  // minimised.
  for (const Uint8 what :
       {SDL_WINDOWEVENT_FOCUS_LOST, SDL_WINDOWEVENT_HIDDEN, SDL_WINDOWEVENT_MINIMIZED}) {
    SCOPED_TRACE(what);
    events_.Handle(Mouse(SDL_MOUSEBUTTONDOWN, 100, 100));
    events_.Handle(Finger(SDL_FINGERDOWN, 5, 0.5f, 0.5f));
    // Lets both touches begin in a frame of their own, so that the cancel meets fingers already
    // down.
    Frame();
    events_.Handle(Window(what));
    const auto& touches = Frame();
    ASSERT_EQ(touches.size(), 2u);
    EXPECT_EQ(touches[0].phase, TouchPhase::Canceled);
    EXPECT_EQ(touches[1].phase, TouchPhase::Canceled);
    // The button's release after the cancel is not a second ending.
    events_.Handle(Mouse(SDL_MOUSEBUTTONUP, 100, 100));
    events_.Handle(Finger(SDL_FINGERUP, 5, 0.5f, 0.5f));
    EXPECT_TRUE(Frame().empty());
    if (what == SDL_WINDOWEVENT_FOCUS_LOST) {
      EXPECT_FALSE(events_.minimised());
      continue;
    }
    EXPECT_TRUE(events_.minimised());
    // A press while minimised starts no touch; its release follows so that the button is up before
    // the next pass.
    events_.Handle(Mouse(SDL_MOUSEBUTTONDOWN, 100, 100));
    EXPECT_TRUE(Frame().empty());
    events_.Handle(Mouse(SDL_MOUSEBUTTONUP, 100, 100));
    events_.Handle(
        Window(what == SDL_WINDOWEVENT_HIDDEN ? SDL_WINDOWEVENT_SHOWN : SDL_WINDOWEVENT_RESTORED));
    EXPECT_FALSE(events_.minimised());
  }
}

TEST_F(WindowEventsTest, KeysAskTheHost) {
  struct Case {
    SDL_Event event;
    Request request;
  };
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  // A held M sends repeats, which must ask for nothing or the mute would keep flipping.
  const Case cases[] = {
      {Key(SDLK_ESCAPE), Request::Quit},          {quit, Request::Quit},
      {Key(SDLK_F11), Request::ToggleFullscreen}, {Key(SDLK_m), Request::ToggleMute},
      {Key(SDLK_m, true), Request::None},         {Key(SDLK_a), Request::None},
  };
  for (const Case& c : cases) EXPECT_EQ(events_.Handle(c.event), c.request);
}

}  // namespace
