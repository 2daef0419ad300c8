#include "gfx/frame.h"

#include <algorithm>
#include <cmath>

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
  for (Animator* animator : world.FindObjectsOfType<Animator>()) {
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

  for (const auto& scene : world.scenes()) {
    if (scene->hidden() || !scene->live()) continue;
    if (view.hasCamera)
      for (const GameObject* root : scene->roots())
        VisitWorld(*root, Mat4::Identity(), nullptr, false);
  }
  for (const GameObject* root : UiRootsInOrder(world)) VisitUi(*root, false);
  if (view.hasCamera) AddWorldParticles();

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

void FrameBuilder::VisitWorld(const GameObject& go, const Mat4& parent, const Outline* outline,
                              bool inCanvas) {
  if (!go.activeInHierarchy()) return;
  Mat4 local = LocalMatrix(go.transform());
  // Guide arrows hover over their target: a draw-side bob, the objects stay where they are.
  if (go.name().rfind("GuideArrow", 0) == 0) {
    const float t = static_cast<float>(world_->time().time);
    local = Translation({0, 0.25f * std::sin(t * 3.5f), 0}) * local;
  }
  Mat4 model = parent * local;
  if (const float punch = effects_.PunchScale(go); punch != 1)
    model = model * TRS({}, Quat::Identity(), Vec3::One() * punch);

  inCanvas = inCanvas || go.GetComponent<Canvas>() != nullptr;
  if (const Outline* own = go.GetComponent<Outline>(); own && own->enabled()) outline = own;

  if (!inCanvas) {
    AddMesh(go, model, outline);
    if (const Animator* animator = go.GetComponent<Animator>(); animator && animator->enabled())
      AddFigure(go, model);
    AddWorldText(go, model);
    AddSplineBand(go, model);
  }
  AddSprites(go, model, inCanvas);
  for (const GameObject* child : go.children()) VisitWorld(*child, model, outline, inCanvas);
}

void FrameBuilder::AddMesh(const GameObject& go, const Mat4& model, const Outline* outline) {
  for (const MeshRenderer* renderer : go.GetComponents<MeshRenderer>()) {
    if (!renderer->enabled()) continue;
    MeshDraw draw;
    draw.mesh = renderer->mesh;
    draw.model = model;
    draw.color = Rgba{0.8f, 0.8f, 0.8f, 1};
    if (const Material* material = renderer->MaterialOf(0)) {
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
    if (renderer->castShadows) AddShadow(draw.mesh, model);
  }
}

void FrameBuilder::AddShadow(MeshKind mesh, const Mat4& model) {
  const Vec3 e = MeshHalfExtents(mesh);
  const Vec3 axes[3] = {Column(model, 0) * e.x, Column(model, 1) * e.y, Column(model, 2) * e.z};
  const Vec3 centre = Column(model, 3);
  float below = 0;
  for (const Vec3& a : axes) below += std::fabs(a.y);
  const float height = std::max(0.0f, centre.y - below);
  const float fade = Clamp01(1 - height / 2.5f);
  if (fade <= 0) return;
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
  if (extentAlong < 1e-3f || extentAcross < 1e-3f) return;
  const float soft = 0.1f + 0.25f * height + 0.2f * std::min(extentAlong, extentAcross);
  const Vec2 half{extentAlong + soft * 0.6f, extentAcross + soft * 0.6f};
  frame_->shadows.Add({centre.x, kShadowHeight, centre.z}, Vec3{along.x, 0, along.y} * half.x,
                      Vec3{across.x, 0, across.y} * half.y, half, Rgba{0, 0, 0, 0.5f * fade},
                      Shape::Blob, soft);
}

void FrameBuilder::AddFigure(const GameObject& go, const Mat4& model) {
  const Animator& animator = *go.GetComponent<Animator>();
  for (const FigurePart& part : PoseFigure(model, animator, gaits_.Of(animator), look_))
    frame_->opaque.push_back({part.mesh, part.model, part.color, {}, 0.3f});
  const Vec3 feet = Column(model, 3);
  const Vec2 half{0.42f, 0.42f};
  frame_->shadows.Add({feet.x, kShadowHeight, feet.z}, {half.x, 0, 0}, {0, 0, half.y}, half,
                      Rgba{0, 0, 0, 0.5f}, Shape::Blob, 0.32f);
}

void FrameBuilder::AddSprites(const GameObject& go, const Mat4& model, bool inCanvas) {
  if (inCanvas) return;
  const Vec3 centre = Column(model, 3);
  const Vec3 x = Column(model, 0), y = Column(model, 1);
  if (const SpriteRenderer* sprite = go.GetComponent<SpriteRenderer>();
      sprite && sprite->enabled()) {
    // Shapes drawn in code have no pixel size of their own and take the size the renderer
    // asks for; a picture drawn Simple is its pixel size at pixelsPerUnit.
    Vec2 size = sprite->size;
    if (const PictureTexture* picture = PictureOf(go, sprite->sprite);
        picture && sprite->drawMode == SpriteDrawMode::Simple && sprite->pixelsPerUnit > 0)
      size = Vec2{static_cast<float>(picture->width), static_cast<float>(picture->height)} /
             sprite->pixelsPerUnit;
    const Vec3 ax = x * (0.5f * size.x * (sprite->flipX ? -1.0f : 1.0f));
    const Vec3 ay = y * (0.5f * size.y * (sprite->flipY ? -1.0f : 1.0f));
    AddSprite(items_, go, sprite->sprite, centre, ax, ay, {Magnitude(ax), Magnitude(ay)},
              sprite->color);
    EndItem(centre);
  }
  // An image outside any canvas (the dwell rings) is a flat unit quad in the world.
  if (const Image* image = go.GetComponent<Image>(); image && image->enabled()) {
    const Vec3 ax = x * 0.5f, ay = y * 0.5f;
    AddSprite(items_, go, image->sprite, centre, ax, ay, {Magnitude(ax), Magnitude(ay)},
              image->color, 0, FillOf(*image));
    EndItem(centre);
  }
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

void FrameBuilder::AddWorldText(const GameObject& go, const Mat4& model) {
  const TextMesh* text = go.GetComponent<TextMesh>();
  if (!text || !text->enabled() || text->text.empty()) return;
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

void FrameBuilder::AddSplineBand(const GameObject& go, const Mat4& model) {
  const SpriteShapeRenderer* band = go.GetComponent<SpriteShapeRenderer>();
  const SpriteShape* shape = go.GetComponent<SpriteShape>();
  if (!band || !band->enabled() || !shape || shape->pointCount() < 2) return;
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
