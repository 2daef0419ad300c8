#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <utility>
#include <vector>

#include "gfx/effects.h"
#include "gfx/figure.h"
#include "gfx/font.h"
#include "gfx/pictures.h"
#include "gfx/quad_batch.h"
#include "gfx/view.h"
#include "platform/math/mat4.h"
#include "platform/render/mesh_renderer.h"
#include "platform/scene/world.h"

namespace Platform {
class Image;
class Outline;
class SpriteRenderer;
class SpriteShapeRenderer;
class TextMesh;
}  // namespace Platform

namespace Quillfen::Gfx {

struct MeshDraw {
  Platform::MeshKind mesh = Platform::MeshKind::Box;
  Platform::Mat4 model;
  Platform::Rgba color;
  Platform::Vec3 emission;
  float smoothness = 0.5f;
};

struct OutlineDraw {
  Platform::MeshKind mesh = Platform::MeshKind::Box;
  Platform::Mat4 model;
  Platform::Rgba color;
  float width = 0;  // target pixels
};

// Everything one frame draws, in draw order within each list.
struct Frame {
  View view;
  std::vector<MeshDraw> opaque;
  std::vector<OutlineDraw> outlines;
  QuadBatch shadows;                      // world, into the shadow mask
  std::vector<MeshDraw> translucent;      // back to front
  QuadBatch world;                        // world, back to front
  QuadBatch screen;                       // game pixels from the bottom-left corner
  Platform::Vec2 screenSize{1080, 1920};  // the game's pixel space the screen batch is in
};

// Run-cycle clocks of the world's animators, by animator.
class Gaits {
 public:
  // Moves every active animator's cycle on by the world's scaled frame time.
  void Update(const Platform::World& world);
  Gait Of(const Platform::Animator& animator) const;

 private:
  static uint64_t Key(const Platform::Animator& animator);
  std::map<uint64_t, Gait> gaits_;
};

// Reads the world into a Frame. The figure's colours come from the content's player
// materials when it has them. It keeps world matrices from frame to frame and learns what
// moved from the world (World::TakeMoved), so one world is drawn by one builder.
class FrameBuilder {
 public:
  FrameBuilder(const Font& font, const Effects& effects, const Gaits& gaits, Pictures& pictures,
               FigureLook look)
      : font_(font), effects_(effects), gaits_(gaits), pictures_(pictures), look_(look) {}

  void Build(Platform::World& world, const View& view, Frame* frame);

 private:
  struct WorldItem {
    float depth;
    size_t first, count;
  };

  // What an object takes from itself and the objects above it, kept with its renderer's
  // record until it or something above it moves, or an outline or canvas above it comes or
  // goes.
  struct Lineage {
    bool inCanvas = false;
    const Platform::Outline* outline = nullptr;  // the nearest enabled one
    bool guided = false;                         // a guide arrow's bob moves it
  };
  // A world matrix as the transforms give it, kept from frame to frame and worked out again
  // only once the object or one above it was moved or given another parent.
  struct Placement {
    Platform::Mat4 model;
    uint32_t generation = 0;  // of the object's handle; 0: none kept
  };

  const Platform::Mat4& Placed(const Platform::GameObject& go);
  // The placements of what the world reports moved since the last frame, and all below it.
  void ForgetMoved(Platform::World& world);
  static Lineage LineageOf(const Platform::GameObject& go);
  // Whether a punch scales the object or one above it just now.
  bool Punched(const Platform::GameObject& go) const;
  // The matrix to draw with, or none in a canvas.
  std::optional<Platform::Mat4> ModelOf(const Platform::GameObject& go, const Lineage& lineage,
                                        const Platform::Mat4& placed) const;
  // The world matrix with the draw-side bob and punches.
  Platform::Mat4 AnimatedModel(const Platform::GameObject& go) const;
  void FindPlanes();
  bool InView(Platform::Vec3 centre, float reach) const;
  void AddWorld();
  // Where a live renderer stood when it was last looked at, for the view test: what each
  // frame reads of every renderer, kept small so that a level's thousands are a short walk.
  struct Standing {
    const Platform::Component* component = nullptr;  // none: to be looked at again
    Platform::Vec3 centre;
    float reach = 0;
    bool inView = false;  // for the view the planes last stood for
    bool traced = false;  // the lineage is known: it is looked up once it is in view
  };
  // What is read of a renderer only once it is in view.
  struct Placing {
    Lineage lineage;
    Platform::Mat4 placed;  // the world matrix, as Placed gives it
  };
  // The live components of a type that lineages read, as the last frame saw them, with
  // their objects: the records below one that came or went are made again.
  struct Watched {
    std::vector<Platform::Component*> live;
    std::vector<std::pair<const Platform::Component*, Platform::Ref<Platform::GameObject>>> sorted;
  };
  void ForgetBelowChanged(const Platform::TypeInfo& type, Watched& watched);
  // The lists of live renderers that keep records, in the order of standing_.
  enum class ListOf { Meshes, Sprites, Images, Figures };
  // Every live T whose record says it may be in view goes to `add`; a record is made again,
  // with `reachOf`, when its renderer or what lies above it moved or the list changed.
  template <class T, class ReachOf, class Add>
  void AddLive(ListOf list, ReachOf reachOf, Add add);
  void ForgetStanding(const Platform::GameObject& go);
  void ForgetStandingBelow(const Platform::GameObject& go);
  void AddUi();
  void AddMesh(const Platform::MeshRenderer& mesh, const Platform::Mat4& model,
               const Platform::Outline* outline);
  void AddShadow(Platform::MeshKind mesh, const Platform::Mat4& model);
  void AddFigure(const Platform::Animator& animator, const Platform::Mat4& model);
  Platform::Vec2 SpriteSize(const Platform::SpriteRenderer& sprite);
  void AddWorldSprite(const Platform::SpriteRenderer& sprite, const Platform::Mat4& model);
  void AddWorldImage(const Platform::Image& image, const Platform::Mat4& model);
  // A sprite's quad: a shape drawn in code, or the picture file it names (plain when that
  // cannot be read).
  void AddSprite(QuadBatch& batch, const Platform::GameObject& go, const std::string& sprite,
                 Platform::Vec3 centre, Platform::Vec3 axisX, Platform::Vec3 axisY,
                 Platform::Vec2 half, Platform::Rgba color, float radius = 0, Fill fill = {});
  const PictureTexture* PictureOf(const Platform::GameObject& go, const std::string& sprite);
  void AddWorldText(const Platform::TextMesh& text, const Platform::Mat4& model);
  void AddSplineBand(const Platform::SpriteShapeRenderer& band, const Platform::Mat4& model);
  void AddWorldParticles();
  void EndItem(Platform::Vec3 at);
  void VisitUi(const Platform::GameObject& go, bool inCanvas);
  void AddUiText(const Platform::GameObject& go);
  void AddScreenEffects();

  const Font& font_;
  const Effects& effects_;
  const Gaits& gaits_;
  Pictures& pictures_;
  FigureLook look_;

  // Valid during Build.
  Frame* frame_ = nullptr;
  Platform::World* world_ = nullptr;
  QuadBatch items_;  // world quads before sorting
  std::vector<WorldItem> order_;
  size_t itemStart_ = 0;
  std::vector<std::pair<float, MeshDraw>> translucent_;
  // Kept between frames.
  std::vector<Placement> placements_;              // by the object's handle index
  std::array<std::vector<Standing>, 4> standing_;  // by ListOf, parallel to World::Live
  std::array<std::vector<Placing>, 4> placing_;    // parallel to standing_
  std::vector<Platform::Ref<Platform::GameObject>> moved_;
  Watched outlines_, canvases_;
  std::array<std::array<float, 5>, 6> planes_{};  // a, b, c, d and the normal's length
  std::array<std::array<float, 5>, 6> tested_{};  // the planes the records' inView are for
  bool viewMoved_ = true;                         // planes_ are not tested_
};

}  // namespace Quillfen::Gfx
