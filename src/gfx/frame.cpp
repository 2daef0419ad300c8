#include "gfx/frame.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "gfx/mesh_data.h"
#include "platform/anim/animator.h"
#include "platform/render/material.h"
#include "platform/render/outline.h"
#include "platform/render/sprite_renderer.h"
#include "platform/render/sprite_shape.h"
#include "platform/render/text_mesh.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_rect.h"

namespace Quillfen::Gfx {

using namespace Platform;

namespace {

// The levels are flat at y = 0; shadows lie just above the floor pads (2 cm high) and
// below the markers drawn on them.
constexpr float kShadowHeight = 0.025f;
// Bold text drawn from a regular face: the edge moves this far out in the distance field.
constexpr float kFauxBold = 0.08f;
// How far a guide arrow hovers up and down over its target.
constexpr float kBob = 0.25f;

Vec3 Column(const Mat4& m, int c) { return {m(0, c), m(1, c), m(2, c)}; }

Mat4 Translation(Vec3 p) { return TRS(p, Quat::Identity(), Vec3::One()); }

Mat4 LocalMatrix(const Transform& t) {
  return TRS(t.localPosition(), t.localRotation(), t.localScale());
}

Rgba Tinted(Rgba c, Rgba tint) { return {c.r * tint.r, c.g * tint.g, c.b * tint.b, c.a * tint.a}; }

Fill FillOf(const Image& image) {
  if (image.fillMethod == FillMethod::None) return {};
  return {static_cast<int>(image.fillMethod), image.fillOrigin, image.fillAmount()};
}

Vec3 CubicPoint(Vec3 p0, Vec3 c0, Vec3 c1, Vec3 p1, float t) {
  const float u = 1 - t;
  return p0 * (u * u * u) + c0 * (3 * u * u * t) + c1 * (3 * u * t * t) + p1 * (t * t * t);
}

}  // namespace

// ---------------------------------------------------------------- gaits

uint64_t Gaits::Key(const Animator& animator) {
  const Handle h = animator.handle();
  return (static_cast<uint64_t>(h.generation) << 32) | h.index;
}

void Gaits::Update(const World& world) {
  std::map<uint64_t, Gait> next;
  const float dt = world.time().deltaTime;
  for (Component* live : world.Live(TypeOf<Animator>())) {
    const Animator* animator = static_cast<const Animator*>(live);
    const uint64_t key = Key(*animator);
    Gait gait = gaits_.count(key) ? gaits_.at(key) : Gait{};
    AdvanceGait(gait, animator->GetFloat("speed"), dt);
    next[key] = gait;
  }
  gaits_ = std::move(next);
}

Gait Gaits::Of(const Animator& animator) const {
  const auto it = gaits_.find(Key(animator));
  return it == gaits_.end() ? Gait{} : it->second;
}

// ---------------------------------------------------------------- world

void FrameBuilder::Build(World& world, const View& view, Frame* frame) {
  frame_ = frame;
  world_ = &world;
  frame->view = view;
  frame->opaque.clear();
  frame->outlines.clear();
  frame->shadows.Clear();
  frame->translucent.clear();
  frame->world.Clear();
  frame->screen.Clear();
  frame->screenSize = {static_cast<float>(world.input().screenWidth()),
                       static_cast<float>(world.input().screenHeight())};
  items_.Clear();
  order_.clear();
  itemStart_ = 0;
  translucent_.clear();

  ForgetMoved(world);
  if (view.hasCamera) {
    AddWorld();
    AddWorldParticles();
  }
  AddUi();

  std::stable_sort(order_.begin(), order_.end(),
                   [](const WorldItem& a, const WorldItem& b) { return a.depth > b.depth; });
  for (const WorldItem& item : order_) frame->world.Append(items_, item.first, item.count);
  std::stable_sort(translucent_.begin(), translucent_.end(),
                   [](const auto& a, const auto& b) { return a.first > b.first; });
  for (const auto& [depth, draw] : translucent_) frame->translucent.push_back(draw);
  AddScreenEffects();
  frame_ = nullptr;
  world_ = nullptr;
}

void FrameBuilder::EndItem(Vec3 at) {
  const size_t count = items_.quadCount() - itemStart_;
  if (count > 0) order_.push_back({(frame_->view.view * at).z, itemStart_, count});
  itemStart_ = items_.quadCount();
}

namespace {

bool IsGuideArrow(const GameObject& go) { return go.name().rfind("GuideArrow", 0) == 0; }

// How far from its centre a box of these half extents under this matrix can reach.
float Reach(const Mat4& model, Vec3 half) {
  return Magnitude(Column(model, 0)) * half.x + Magnitude(Column(model, 1)) * half.y +
         Magnitude(Column(model, 2)) * half.z;
}

// The blob shadow a mesh casts on the floor, none once it is high enough to leave none.
struct Blob {
  Vec3 centre, axisX, axisY;
  Vec2 half;
  Rgba color;
  float soft;
};
std::optional<Blob> ShadowOf(MeshKind mesh, const Mat4& model) {
  const Vec3 e = MeshHalfExtents(mesh);
  const Vec3 axes[3] = {Column(model, 0) * e.x, Column(model, 1) * e.y, Column(model, 2) * e.z};
  const Vec3 centre = Column(model, 3);
  float below = 0;
  for (const Vec3& a : axes) below += std::fabs(a.y);
  const float height = std::max(0.0f, centre.y - below);
  const float fade = Clamp01(1 - height / 2.5f);
  if (fade <= 0) return std::nullopt;
  // The footprint of the box the mesh fills, along its longest horizontal axis.
  Vec2 along{1, 0};
  float longest = 0;
  for (const Vec3& a : axes) {
    const Vec2 flat{a.x, a.z};
    if (SqrMagnitude(flat) > longest) longest = SqrMagnitude(flat), along = Normalized(flat);
  }
  const Vec2 across{-along.y, along.x};
  float extentAlong = 0, extentAcross = 0;
  for (const Vec3& a : axes) {
    extentAlong += std::fabs(Dot(Vec2{a.x, a.z}, along));
    extentAcross += std::fabs(Dot(Vec2{a.x, a.z}, across));
  }
  if (extentAlong < 1e-3f || extentAcross < 1e-3f) return std::nullopt;
  const float soft = 0.1f + 0.25f * height + 0.2f * std::min(extentAlong, extentAcross);
  const Vec2 half{extentAlong + soft * 0.6f, extentAcross + soft * 0.6f};
  return Blob{{centre.x, kShadowHeight, centre.z},  Vec3{along.x, 0, along.y} * half.x,
              Vec3{across.x, 0, across.y} * half.y, half,
              Rgba{0, 0, 0, 0.5f * fade},           soft};
}

// How far from the mesh's centre its shadow can reach, also at the low point of a guide
// arrow's bob, where a shadow may show that the placement casts none of.
float ShadowReach(MeshKind mesh, const Mat4& model) {
  float reach = 0;
  for (const Mat4& at : {model, Translation({0, -kBob, 0}) * model})
    if (const auto blob = ShadowOf(mesh, at))
      reach = std::max(reach, Magnitude(blob->centre - Column(model, 3)) + Magnitude(blob->half));
  return reach;
}

}  // namespace

const Mat4& FrameBuilder::Placed(const GameObject& go) {
  const Handle h = go.handle();
  if (h.index < placements_.size()) {
    const Placement& p = placements_[h.index];
    if (p.generation == h.generation) return p.model;
  }
  // The parent first: placing it may grow the table.
  const Mat4 model = go.parent() ? Placed(*go.parent()) * LocalMatrix(go.transform())
                                 : LocalMatrix(go.transform());
  if (h.index >= placements_.size()) placements_.resize(h.index + 1);
  placements_[h.index] = {model, h.generation};
  return placements_[h.index].model;
}

void FrameBuilder::ForgetMoved(World& world) {
  world.WatchMoves();
  world.TakeMoved(moved_);
  for (const Ref<GameObject>& root : moved_)
    if (const GameObject* go = root.get()) ForgetStandingBelow(*go);
  ForgetBelowChanged(TypeOf<Outline>(), outlines_);
  ForgetBelowChanged(TypeOf<Canvas>(), canvases_);
}

void FrameBuilder::ForgetStandingBelow(const GameObject& go) {
  go.Visit(true, [&](const GameObject& below) {
    if (const uint32_t i = below.handle().index; i < placements_.size())
      placements_[i].generation = 0;
    ForgetStanding(below);
    return true;
  });
}

void FrameBuilder::ForgetBelowChanged(const TypeInfo& type, Watched& watched) {
  const std::vector<Component*>& live = world_->Live(type);
  if (live == watched.live) return;
  watched.live = live;
  auto before = std::move(watched.sorted);
  watched.sorted.clear();
  for (Component* c : live) watched.sorted.push_back({c, &c->gameObject()});
  const auto byComponent = [](const auto& a, const auto& b) { return a.first < b.first; };
  std::sort(watched.sorted.begin(), watched.sorted.end(), byComponent);
  // What came or went, by its object as it was seen: one destroyed with its object took
  // the renderers below it along.
  auto a = before.begin(), b = watched.sorted.begin();
  auto forget = [&](const Ref<GameObject>& owner) {
    if (const GameObject* go = owner.get()) ForgetStandingBelow(*go);
  };
  while (a != before.end() || b != watched.sorted.end()) {
    if (b == watched.sorted.end() || (a != before.end() && a->first < b->first)) {
      forget((a++)->second);
    } else if (a == before.end() || b->first < a->first) {
      forget((b++)->second);
    } else {
      ++a, ++b;
    }
  }
}

FrameBuilder::Lineage FrameBuilder::LineageOf(const GameObject& go) {
  Lineage l;
  for (const GameObject* g = &go; g; g = g->parent()) {
    // One look at each component for both kinds; the first outline of an object is its own.
    const Outline* own = nullptr;
    for (Component* c : g->components()) {
      if (!l.inCanvas && GameObject::As<Canvas>(c)) l.inCanvas = true;
      if (!own) own = GameObject::As<Outline>(c);
    }
    if (!l.outline && own && own->enabled()) l.outline = own;
    if (IsGuideArrow(*g)) l.guided = true;
  }
  return l;
}

bool FrameBuilder::Punched(const GameObject& go) const {
  if (!effects_.Punching()) return false;
  for (const GameObject* g = &go; g; g = g->parent())
    if (effects_.PunchScale(*g) != 1) return true;
  return false;
}

std::optional<Mat4> FrameBuilder::ModelOf(const GameObject& go, const Lineage& lineage,
                                          const Mat4& placed) const {
  if (lineage.inCanvas) return std::nullopt;
  return lineage.guided || Punched(go) ? AnimatedModel(go) : placed;
}

Mat4 FrameBuilder::AnimatedModel(const GameObject& go) const {
  Mat4 local = LocalMatrix(go.transform());
  // Guide arrows hover over their target: a draw-side bob, the objects stay where they are.
  if (IsGuideArrow(go)) {
    const float t = static_cast<float>(world_->time().time);
    local = Translation({0, kBob * std::sin(t * 3.5f), 0}) * local;
  }
  Mat4 model = go.parent() ? AnimatedModel(*go.parent()) * local : local;
  if (const float punch = effects_.PunchScale(go); punch != 1)
    model = model * TRS({}, Quat::Identity(), Vec3::One() * punch);
  return model;
}

bool FrameBuilder::InView(Vec3 centre, float reach) const {
  // Room for a guide arrow's bob and a punch, which the cached placements leave out.
  reach = reach * 1.3f + 0.3f;
  for (const auto& plane : planes_)
    if (plane[0] * centre.x + plane[1] * centre.y + plane[2] * centre.z + plane[3] <
        -reach * plane[4])
      return false;
  return true;
}

void FrameBuilder::FindPlanes() {
  // Each side of the view volume from the rows of the view-projection: w + x >= 0 and so on;
  // the near one as w + z, which holds for either depth range.
  const Mat4& m = frame_->view.viewProjection;
  auto row = [&](int r) { return std::array<float, 4>{m(r, 0), m(r, 1), m(r, 2), m(r, 3)}; };
  const auto x = row(0), y = row(1), z = row(2), w = row(3);
  const std::array<float, 4> sides[6] = {
      {w[0] + x[0], w[1] + x[1], w[2] + x[2], w[3] + x[3]},
      {w[0] - x[0], w[1] - x[1], w[2] - x[2], w[3] - x[3]},
      {w[0] + y[0], w[1] + y[1], w[2] + y[2], w[3] + y[3]},
      {w[0] - y[0], w[1] - y[1], w[2] - y[2], w[3] - y[3]},
      {w[0] + z[0], w[1] + z[1], w[2] + z[2], w[3] + z[3]},
      {w[0] - z[0], w[1] - z[1], w[2] - z[2], w[3] - z[3]},
  };
  for (int i = 0; i < 6; ++i) {
    const auto& p = sides[i];
    planes_[static_cast<size_t>(i)] = {p[0], p[1], p[2], p[3],
                                       std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2])};
  }
  // A camera that follows the player settles into a last bit of rounding from frame to
  // frame; the view counts as moved once a plane moves by a millimetre anywhere within a
  // kilometre of the origin, far inside the room the view test leaves.
  viewMoved_ = false;
  for (size_t i = 0; i < planes_.size(); ++i) {
    const auto& now = planes_[i];
    const auto& then = tested_[i];
    const float shift =
        (std::fabs(now[0] - then[0]) + std::fabs(now[1] - then[1]) + std::fabs(now[2] - then[2])) *
            1000 +
        std::fabs(now[3] - then[3]);
    if (!(shift <= 0.001f * now[4])) viewMoved_ = true;
  }
  if (viewMoved_) tested_ = planes_;
}

// What the world's live renderers show. Each list of live renderers has a record of where
// each one stands, kept until it or something above it moves, so what lies outside the view
// is left out on one look at that record, and while the view stays put the record says
// whether it is in it.
void FrameBuilder::AddWorld() {
  FindPlanes();
  // A shadow lies on the ground below, as far out as it is high.
  auto withShadow = [](const Mat4& placed, float reach) {
    return reach + std::max(0.0f, placed(1, 3)) + 1.0f;
  };
  AddLive<MeshRenderer>(
      ListOf::Meshes,
      [&](const MeshRenderer& r, const Mat4& placed) {
        const float reach = Reach(placed, MeshHalfExtents(r.mesh));
        return r.castShadows ? std::max(reach, ShadowReach(r.mesh, placed)) : reach;
      },
      [&](const MeshRenderer& r, const Placing& at) {
        if (auto m = ModelOf(r.gameObject(), at.lineage, at.placed))
          AddMesh(r, *m, at.lineage.outline);
      });
  AddLive<SpriteRenderer>(
      ListOf::Sprites,
      [&](const SpriteRenderer& s, const Mat4& placed) {
        const Vec2 size = SpriteSize(s);
        return Reach(placed, Vec3{size.x, size.y, 0} * 0.5f);
      },
      [&](const SpriteRenderer& s, const Placing& at) {
        if (auto m = ModelOf(s.gameObject(), at.lineage, at.placed)) AddWorldSprite(s, *m);
      });
  AddLive<Image>(
      ListOf::Images,
      [&](const Image&, const Mat4& placed) {
        return Reach(placed, {0.5f, 0.5f, 0});
      },
      [&](const Image& i, const Placing& at) {
        if (auto m = ModelOf(i.gameObject(), at.lineage, at.placed)) AddWorldImage(i, *m);
      });
  // Few, and their extent is their content's: not culled.
  for (Component* live : world_->Live(TypeOf<TextMesh>())) {
    const TextMesh& text = static_cast<const TextMesh&>(*live);
    const GameObject& go = text.gameObject();
    if (auto m = ModelOf(go, LineageOf(go), Placed(go))) AddWorldText(text, *m);
  }
  for (Component* live : world_->Live(TypeOf<SpriteShapeRenderer>())) {
    const auto& band = static_cast<const SpriteShapeRenderer&>(*live);
    const GameObject& go = band.gameObject();
    if (auto m = ModelOf(go, LineageOf(go), Placed(go))) AddSplineBand(band, *m);
  }
  AddLive<Animator>(
      ListOf::Figures,
      [&](const Animator&, const Mat4& placed) { return withShadow(placed, 2.0f); },
      [&](const Animator& a, const Placing& at) {
        if (auto m = ModelOf(a.gameObject(), at.lineage, at.placed)) AddFigure(a, *m);
      });
}

template <class T, class ReachOf, class Add>
void FrameBuilder::AddLive(ListOf list, ReachOf reachOf, Add add) {
  const std::vector<Component*>& live = world_->Live(TypeOf<T>());
  std::vector<Standing>& standing = standing_[static_cast<size_t>(list)];
  std::vector<Placing>& placing = placing_[static_cast<size_t>(list)];
  standing.resize(live.size());
  placing.resize(live.size());
  for (size_t i = 0; i < live.size(); ++i) {
    Standing& s = standing[i];
    const T& component = static_cast<const T&>(*live[i]);
    if (s.component != live[i]) {
      const Mat4& placed = Placed(component.gameObject());
      s = {live[i], Column(placed, 3), reachOf(component, placed)};
      s.inView = InView(s.centre, s.reach);
      placing[i].placed = placed;
    } else if (viewMoved_) {
      s.inView = InView(s.centre, s.reach);
    }
    if (!s.inView) continue;
    if (!s.traced) placing[i].lineage = LineageOf(component.gameObject()), s.traced = true;
    add(component, placing[i]);
  }
}

void FrameBuilder::ForgetStanding(const GameObject& go) {
  static const TypeInfo* const kTypes[] = {&TypeOf<MeshRenderer>(), &TypeOf<SpriteRenderer>(),
                                           &TypeOf<Image>(), &TypeOf<Animator>()};
  for (const auto& c : go.components()) {
    const int at = c->liveIndex();
    if (at < 0) continue;
    for (size_t list = 0; list < std::size(kTypes); ++list)
      if (&c->Type() == kTypes[list] && static_cast<size_t>(at) < standing_[list].size())
        standing_[list][static_cast<size_t>(at)].component = nullptr;
  }
}

void FrameBuilder::AddMesh(const MeshRenderer& renderer, const Mat4& model,
                           const Outline* outline) {
  MeshDraw draw;
  draw.mesh = renderer.mesh;
  draw.model = model;
  draw.color = Rgba{0.8f, 0.8f, 0.8f, 1};
  if (const Material* material = renderer.MaterialOf(0)) {
    draw.color = material->color;
    draw.emission = {material->emissionColor.r, material->emissionColor.g,
                     material->emissionColor.b};
    draw.smoothness = material->smoothness;
  }
  if (draw.color.a < 0.999f)
    translucent_.push_back({(frame_->view.view * Column(model, 3)).z, draw});
  else
    frame_->opaque.push_back(draw);
  if (outline) frame_->outlines.push_back({draw.mesh, model, outline->color, outline->width});
  if (renderer.castShadows) AddShadow(draw.mesh, model);
}

void FrameBuilder::AddShadow(MeshKind mesh, const Mat4& model) {
  if (const auto blob = ShadowOf(mesh, model))
    frame_->shadows.Add(blob->centre, blob->axisX, blob->axisY, blob->half, blob->color,
                        Shape::Blob, blob->soft);
}

void FrameBuilder::AddFigure(const Animator& animator, const Mat4& model) {
  for (const FigurePart& part : PoseFigure(model, animator, gaits_.Of(animator), look_))
    frame_->opaque.push_back({part.mesh, part.model, part.color, {}, 0.3f});
  const Vec3 feet = Column(model, 3);
  const Vec2 half{0.42f, 0.42f};
  frame_->shadows.Add({feet.x, kShadowHeight, feet.z}, {half.x, 0, 0}, {0, 0, half.y}, half,
                      Rgba{0, 0, 0, 0.5f}, Shape::Blob, 0.32f);
}

Vec2 FrameBuilder::SpriteSize(const SpriteRenderer& sprite) {
  // Shapes drawn in code have no pixel size of their own and take the size the renderer asks
  // for; a picture drawn Simple is its pixel size at pixelsPerUnit.
  if (const PictureTexture* picture = PictureOf(sprite.gameObject(), sprite.sprite);
      picture && sprite.drawMode == SpriteDrawMode::Simple && sprite.pixelsPerUnit > 0)
    return Vec2{static_cast<float>(picture->width), static_cast<float>(picture->height)} /
           sprite.pixelsPerUnit;
  return sprite.size;
}

void FrameBuilder::AddWorldSprite(const SpriteRenderer& sprite, const Mat4& model) {
  const Vec3 centre = Column(model, 3);
  const Vec2 size = SpriteSize(sprite);
  const Vec3 ax = Column(model, 0) * (0.5f * size.x * (sprite.flipX ? -1.0f : 1.0f));
  const Vec3 ay = Column(model, 1) * (0.5f * size.y * (sprite.flipY ? -1.0f : 1.0f));
  AddSprite(items_, sprite.gameObject(), sprite.sprite, centre, ax, ay,
            {Magnitude(ax), Magnitude(ay)}, sprite.color);
  EndItem(centre);
}

// An image outside any canvas (the dwell rings) is a flat unit quad in the world.
void FrameBuilder::AddWorldImage(const Image& image, const Mat4& model) {
  const Vec3 centre = Column(model, 3);
  const Vec3 ax = Column(model, 0) * 0.5f, ay = Column(model, 1) * 0.5f;
  AddSprite(items_, image.gameObject(), image.sprite, centre, ax, ay,
            {Magnitude(ax), Magnitude(ay)}, image.color, 0, FillOf(image));
  EndItem(centre);
}

const PictureTexture* FrameBuilder::PictureOf(const GameObject& go, const std::string& sprite) {
  return ShapeForSprite(sprite) == Shape::Picture ? pictures_.Find(sprite, go) : nullptr;
}

void FrameBuilder::AddSprite(QuadBatch& batch, const GameObject& go, const std::string& sprite,
                             Vec3 centre, Vec3 axisX, Vec3 axisY, Vec2 half, Rgba color,
                             float radius, Fill fill) {
  const Shape shape = ShapeForSprite(sprite);
  if (shape != Shape::Picture)
    return batch.Add(centre, axisX, axisY, half, color, shape, radius, fill);
  if (const PictureTexture* picture = PictureOf(go, sprite))
    return batch.AddPicture(centre, axisX, axisY, half, color, picture->id, fill);
  batch.Add(centre, axisX, axisY, half, color, Shape::Plain, radius, fill);
}

void FrameBuilder::AddWorldText(const TextMesh& label, const Mat4& model) {
  const TextMesh* text = &label;
  if (text->text.empty()) return;
  const Vec3 origin = Column(model, 3);
  Vec3 unitX = Column(model, 0), unitY = Column(model, 1);
  if (text->faceCamera) {
    unitX = frame_->view.right() * Magnitude(unitX);
    unitY = frame_->view.up() * Magnitude(unitY);
  }
  // World labels are small on the screen: the bold face keeps them readable.
  const auto glyphs = font_.Layout(text->text, true, text->fontSize, {}, text->alignment);
  // A dark rim first, so the label reads on any ground.
  const Rgba rim{0.1f, 0.08f, 0.05f, 0.6f * text->color.a};
  for (const GlyphQuad& g : glyphs) items_.AddGlyph(origin, unitX, unitY, g, rim, 0.2f);
  for (const GlyphQuad& g : glyphs)
    items_.AddGlyph(origin, unitX, unitY, g, text->color, g.fauxBold ? kFauxBold : 0);
  EndItem(origin);
}

void FrameBuilder::AddSplineBand(const SpriteShapeRenderer& renderer, const Mat4& model) {
  const SpriteShapeRenderer* band = &renderer;
  const SpriteShape* shape = renderer.gameObject().GetComponent<SpriteShape>();
  if (!shape || shape->pointCount() < 2) return;
  const int n = shape->pointCount();
  const int segments = shape->closed ? n : n - 1;
  const Vec3 normal = Normalized(Column(model, 2));
  constexpr int kSteps = 16;
  for (int s = 0; s < segments; ++s) {
    const int next = (s + 1) % n;
    const Vec3 p0 = shape->GetPosition(s), p1 = shape->GetPosition(next);
    const Vec3 c0 = p0 + shape->GetRightTangent(s), c1 = p1 + shape->GetLeftTangent(next);
    Vec3 previous = model * p0;
    for (int i = 1; i <= kSteps; ++i) {
      const Vec3 point = model * CubicPoint(p0, c0, c1, p1, static_cast<float>(i) / kSteps);
      const Vec3 d = point - previous;
      const Vec3 side = Normalized(Cross(normal, d)) * (band->width * 0.5f);
      items_.Add((previous + point) * 0.5f, d * 0.5f, side, {Magnitude(d) * 0.5f, Magnitude(side)},
                 band->color, Shape::Plain);
      previous = point;
    }
  }
  EndItem(Column(model, 3));
}

void FrameBuilder::AddWorldParticles() {
  const Vec3 right = frame_->view.right(), up = frame_->view.up();
  for (const Particle& p : effects_.particles()) {
    if (p.onScreen) continue;
    const float half = p.currentSize() * 0.5f;
    const float c = std::cos(p.angle), s = std::sin(p.angle);
    const Vec3 ax = (right * c + up * s) * half;
    const Vec3 ay = (up * c - right * s) * (half * p.aspect);
    Rgba color = p.color;
    color.a = p.alpha();
    items_.Add(p.position, ax, ay, {half, half * p.aspect}, color, p.shape);
    EndItem(p.position);
  }
}

// ---------------------------------------------------------------- screen

// The live canvases at the top of their trees, each drawn whole, in the order the UI stacks
// their roots and in hierarchy order under one root.
void FrameBuilder::AddUi() {
  const std::vector<GameObject*> roots = UiRootsInOrder(*world_);
  struct Drawn {
    std::vector<int> order;  // the root's place, then the sibling indices down to the canvas
    const GameObject* canvas;
  };
  std::vector<Drawn> drawn;
  for (Component* live : world_->Live(TypeOf<Canvas>())) {
    const GameObject& go = live->gameObject();
    bool nested = false;
    std::vector<int> order;
    const GameObject* root = &go;
    for (; root->parent(); root = root->parent()) {
      nested = nested || root->parent()->GetComponent<Canvas>() != nullptr;
      order.push_back(root->siblingIndex());
    }
    if (nested) continue;  // drawn with the canvas above it, or hidden by it
    const auto at = std::find(roots.begin(), roots.end(), root);
    if (at == roots.end()) continue;
    order.push_back(static_cast<int>(at - roots.begin()));
    std::reverse(order.begin(), order.end());
    drawn.push_back({std::move(order), &go});
  }
  std::sort(drawn.begin(), drawn.end(),
            [](const Drawn& a, const Drawn& b) { return a.order < b.order; });
  for (const Drawn& d : drawn) VisitUi(*d.canvas, false);
}

void FrameBuilder::VisitUi(const GameObject& go, bool inCanvas) {
  if (!go.activeInHierarchy()) return;
  // Nothing under a disabled canvas shows.
  if (const Canvas* canvas = go.GetComponent<Canvas>()) {
    if (!canvas->enabled()) return;
    inCanvas = true;
  }
  if (inCanvas) {
    if (const Image* image = go.GetComponent<Image>(); image && image->enabled()) {
      const Rect r = ScreenRectOf(go);
      if (r.width > 0 && r.height > 0) {
        Rgba color = image->color;
        // A button tints its own graphic; what it holds fades by its own colours.
        if (const Button* button = go.GetComponent<Button>(); button && button->enabled())
          color = Tinted(color, button->tint());
        const Rect local = LocalRectOf(go);
        const float scale = local.height > 0 ? r.height / local.height : 1;
        const Vec2 half{r.width / 2, r.height / 2};
        AddSprite(frame_->screen, go, image->sprite, static_cast<Vec3>(r.Center()), {half.x, 0, 0},
                  {0, half.y, 0}, half, color, 36 * scale, FillOf(*image));
      }
    }
    AddUiText(go);
  }
  for (const GameObject* child : go.children()) VisitUi(*child, inCanvas);
}

void FrameBuilder::AddUiText(const GameObject& go) {
  const Text* text = go.GetComponent<Text>();
  if (!text || !text->enabled() || text->text.empty()) return;
  const Rect r = ScreenRectOf(go);
  const Rect local = LocalRectOf(go);
  const float scale = local.height > 0 ? r.height / local.height : 1;
  for (const GlyphQuad& g : font_.Layout(
           text->text, text->bold, static_cast<float>(text->fontSize) * scale, r, text->alignment))
    frame_->screen.AddGlyph({}, {1, 0, 0}, {0, 1, 0}, g, text->color, g.fauxBold ? kFauxBold : 0);
}

void FrameBuilder::AddScreenEffects() {
  for (const Particle& p : effects_.particles()) {
    if (!p.onScreen) continue;
    const float half = p.currentSize() * 0.5f;
    const float c = std::cos(p.angle), s = std::sin(p.angle);
    Rgba color = p.color;
    color.a = p.alpha();
    frame_->screen.Add(p.position, Vec3{c, s, 0} * half, Vec3{-s, c, 0} * (half * p.aspect),
                       {half, half * p.aspect}, color, p.shape);
  }
  const Rgba flash = effects_.FlashColor();
  if (flash.a > 0) {
    const Vec2 half = frame_->screenSize * 0.5f;
    frame_->screen.Add({half.x, half.y, 0}, {half.x, 0, 0}, {0, half.y, 0}, half, flash,
                       Shape::Plain);
  }
}

}  // namespace Quillfen::Gfx
