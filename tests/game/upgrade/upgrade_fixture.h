/*
 * Gives the upgrade tests short access to the panel's labels, buy buttons and prices by row name,
 * and a way to show the panel without walking to its area.
 */
#pragma once

#include <string>

#include "game/game_fixture.h"
#include "platform/ui/button.h"
#include "platform/ui/text.h"
#include "player/player_controller.h"
#include "upgrade/upgrade_ui_controller.h"

// The upgrade panel of the first level, with the player and the panel's rows at hand.
class UpgradeTest : public GameFixture {
 protected:
  // Passes true because tests also ask for the panel while its object is inactive.
  UpgradeUIController& panel() { return *Find<UpgradeUIController>(true); }
  std::string Label(const std::string& path) {
    return world().Find("Canvas/UpgradePanel/" + path)->GetComponent<Platform::Text>()->text;
  }
  Platform::Button& Buy(const std::string& row) {
    return *world().Find("Canvas/UpgradePanel/" + row + "/Buy")->GetComponent<Platform::Button>();
  }
  float PriceAlpha(const std::string& row) {
    return world()
        .Find("Canvas/UpgradePanel/" + row + "/Buy/Price")
        ->GetComponent<Platform::Text>()
        ->color.a;
  }
  void Open() {
    panel().gameObject().SetActive(true);
    // One frame lets the newly shown panel run before its labels are read.
    Frames(1);
  }
  Quillfen::ThirdPersonModule::PlayerController& player() {
    return *Find<Quillfen::ThirdPersonModule::PlayerController>();
  }
};
