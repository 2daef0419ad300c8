// Cost of one physics step in a level full of standing dominoes: fully frozen
// boxes in a row, asleep, and the same row while a chain reaction runs through
// it (each box hit turns kinematic and tips into the next).

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "platform/log/log.h"
#include "platform/physics/physics.h"
#include "platform/scene/world.h"

namespace Platform {
namespace {

constexpr float kStep = 0.02f;
constexpr float kSpacing = 0.6f;  // a box tipping 24 degrees reaches the next one

// A standing box that a tipping one sweeps into tips in turn: the row turns it
// 2 degrees a step, up to 70, before each step.
class BenchDomino : public Reflect<BenchDomino> {
 public:
  static constexpr const char* kTypeName = "BenchDomino";
  static void Describe(Fields<BenchDomino>&) {}

  void Tip() {
    Rigidbody& rb = *GetComponent<Rigidbody>();
    rb.SetConstraints(Rigidbody::FreezeRotationY | Rigidbody::FreezeRotationZ);
    rb.SetKinematic(true);
    pushed = true;
    tipping->push_back(this);
  }
  void OnCollisionEnter(const Collision& c) override {
    const BenchDomino* hitter = c.gameObject->GetComponent<BenchDomino>();
    if (!pushed && hitter && hitter->pushed) Tip();
  }

  std::vector<BenchDomino*>* tipping = nullptr;
  bool pushed = false;
  float degrees = 0;
};

// A ground and a row of standing boxes that have fallen asleep; with triggers,
// each box also carries a trigger volume around it, as the game's dominoes do.
class Row {
 public:
  Row(int count, bool triggers) : world_(WorldContext{&log_}) {
    world_.CreateScene("Bench");
    world_.AddSubsystem<Physics>(world_);
    GameObject& ground = world_.CreateObject("Ground");
    ground.transform().SetPosition({0, -0.5f, kSpacing * static_cast<float>(count) / 2});
    ground.AddComponent<BoxCollider>().SetSize({4, 1, kSpacing * static_cast<float>(count) + 4});
    for (int i = 0; i < count; ++i) {
      GameObject& box = world_.CreateObject("Domino" + std::to_string(i));
      box.transform().SetPosition({0, 0, kSpacing * static_cast<float>(i)});
      box.AddComponent<Rigidbody>().SetConstraints(Rigidbody::FreezeAll);
      BoxCollider& solid = box.AddComponent<BoxCollider>();
      solid.SetSize({0.5f, 1, 0.2f});
      solid.SetCenter({0, 0.5f, -0.1f});
      if (triggers) {
        BoxCollider& area = box.AddComponent<BoxCollider>();
        area.SetTrigger(true);
        area.SetSize({1.5f, 1, 0.5f});
        area.SetCenter({0, 0.5f, -0.1f});
      }
      BenchDomino& domino = box.AddComponent<BenchDomino>();
      domino.tipping = &tipping_;
      if (i == 0) first_ = &domino;
    }
    Tick(120);  // past the two seconds at rest after which bodies sleep
  }

  void Tick(int steps = 1) {
    for (int i = 0; i < steps; ++i) {
      for (BenchDomino* d : tipping_) {
        if (d->degrees >= 70) continue;
        d->degrees += 2;
        d->GetComponent<Rigidbody>()->MoveRotation(Euler({d->degrees, 0, 0}));
      }
      world_.Tick(kStep);
    }
  }
  void Push() { first_->Tip(); }
  int Tipped() const { return static_cast<int>(tipping_.size()); }

 private:
  Log log_;
  World world_;
  BenchDomino* first_ = nullptr;
  std::vector<BenchDomino*> tipping_;
};

void SleepingRow(benchmark::State& state) {
  Row row(static_cast<int>(state.range(0)), state.range(1) != 0);
  for (auto _ : state) row.Tick();
}

// The chain advances one box every 12 steps, so the measured steps always have
// a few boxes tipping and one being hit now and then.
void ChainReaction(benchmark::State& state) {
  Row row(static_cast<int>(state.range(0)), state.range(1) != 0);
  row.Push();
  for (auto _ : state) row.Tick();
  state.counters["tipped"] = row.Tipped();
}

BENCHMARK(SleepingRow)
    ->ArgNames({"boxes", "triggers"})
    ->ArgsProduct({{1000, 10000}, {0, 1}})
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(ChainReaction)
    ->ArgNames({"boxes", "triggers"})
    ->ArgsProduct({{1000, 10000}, {0, 1}})
    ->Iterations(1200)
    ->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace Platform
