#pragma once

// A component that writes each of its callbacks to the world's journal, for the
// engine tests that check what runs when.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/content/fields.h"
#include "platform/scene/world.h"

namespace Platform {

class Recorder;

// Lines such as "Update A 3" (callback, object name, frame), and a hook that
// lets a test act from inside any callback.
class Journal : public Subsystem {
 public:
  std::vector<std::string> lines;
  std::function<void(Recorder&, std::string_view callback)> hook;

  // The lines that start with one of the prefixes, in order.
  std::vector<std::string> Only(std::vector<std::string> prefixes) const {
    std::vector<std::string> out;
    for (const std::string& line : lines)
      for (const std::string& prefix : prefixes)
        if (line.rfind(prefix, 0) == 0) {
          out.push_back(line);
          break;
        }
    return out;
  }
};

class Palette : public Reflect<Palette, DataAsset> {
 public:
  static constexpr const char* kTypeName = "Palette";
  static void Describe(Fields<Palette>& f) { f.field("weight", &Palette::weight); }
  float weight = 0;
};

class Recorder : public Reflect<Recorder> {
 public:
  static constexpr const char* kTypeName = "Recorder";
  static void Describe(Fields<Recorder>& f) {
    f.field("speed", &Recorder::speed)
        .field("target", &Recorder::target)
        .field("peer", &Recorder::peer)
        .field("items", &Recorder::items)
        .field("palette", &Recorder::palette)
        .field("onPing", &Recorder::onPing)
        .method("Ping", &Recorder::Ping);
  }

  float speed = 0;
  Ref<GameObject> target;
  Ref<Recorder> peer;
  std::vector<Ref<GameObject>> items;
  Ref<Palette> palette;
  Signal<> onPing;

  void Ping() { Note("Ping"); }
  void Awake() override { Note("Awake"); }
  void OnEnable() override { Note("OnEnable"); }
  void Start() override { Note("Start"); }
  void FixedUpdate() override { Note("FixedUpdate"); }
  void Update() override { Note("Update"); }
  void LateUpdate() override { Note("LateUpdate"); }
  void OnDisable() override { Note("OnDisable"); }
  void OnDestroy() override { Note("OnDestroy"); }

  void Note(std::string_view what) {
    Journal* journal = world().Get<Journal>();
    if (!journal) return;
    journal->lines.push_back(std::string(what) + " " + gameObject().name() + " " +
                             std::to_string(world().time().frameCount));
    if (journal->hook) journal->hook(*this, what);
  }
};

}  // namespace Platform
