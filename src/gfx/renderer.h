#pragma once

#include <array>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>

#include "gfx/effects.h"
#include "gfx/font.h"
#include "gfx/frame.h"
#include "gfx/gl_object.h"
#include "gfx/pictures.h"
#include "gfx/shader.h"
#include "gfx/view.h"
#include "platform/scene/world.h"

namespace Quillfen::Gfx {

struct RendererOptions {
  std::string fontDir;  // the UI's faces (Font::Load); empty: the ones the build made
  int samples = 4;      // multisampling of the scene; fewer when the GL offers fewer
};

// Draws a World with OpenGL 3.3 core (or GLES 3.0): the main camera's view of the loaded
// scenes, their effects, then the screen UI over them. It needs a current GL context for its
// whole life and must go before the world it draws.
class Renderer {
 public:
  // Null and a message when the shaders do not build or the font cannot be read.
  static std::unique_ptr<Renderer> Create(Platform::World& world, const RendererOptions& options,
                                          std::string* error);
  ~Renderer();
  Renderer(const Renderer&) = delete;
  Renderer& operator=(const Renderer&) = delete;

  // Once after every World::Tick: runs the effects and the run cycles on the frame's time.
  void Update();
  // Draws the current state into `framebuffer` (0: the window's), width x height pixels:
  // Render, then Present.
  void Draw(int width, int height, GLuint framebuffer = 0);
  // Issues the frame's drawing into the renderer's own buffers; the GL may still be busy with
  // it on return.
  void Render(int width, int height);
  // Copies the last rendered frame into `framebuffer`.
  void Present(GLuint framebuffer);

  // The matrices the next Draw of that size uses.
  View ViewFor(int width, int height) const;

  // What each pass of the last Render took on the calling thread, by the steady clock: on a
  // software GL the drawing calls shade, clip and set up their triangles there.
  static constexpr size_t kPassCount = 7;
  using PassSeconds = std::array<double, kPassCount>;
  static const char* PassName(size_t pass);
  const PassSeconds& lastPassSeconds() const { return passSeconds_; }

 private:
  struct GpuMesh {
    GlVertexArray vao;
    GlBuffer vertices;
    GlBuffer indices;
    GLsizei count = 0;
  };
  struct Target {
    int width = 0, height = 0, samples = 0;
    GlFramebuffer scene;  // multisampled colour and depth
    GlRenderbuffer color, depth;
    GlFramebuffer resolved;  // one sample, when the scene has more: a blit source for any target
    GlRenderbuffer resolvedColor;
  };

  Renderer(Platform::World& world, Font font, const RendererOptions& options);
  bool Init(std::string* error);
  void EnsureTarget(int width, int height);
  // The mesh of meshes_ an opaque draw goes with.
  static size_t MeshOf(const MeshDraw& draw);
  // Sends the frame's meshes (opaque, then translucent) as instances in one upload.
  void UploadInstances();
  // Draws instances [first, first + count), each run of one shape in one call.
  void DrawMeshes(size_t first, size_t count, const View& view);
  void DrawOutlines(const Frame& frame);
  // Sends every quad of the frame in one upload; the passes then draw ranges of it.
  void UploadQuads(std::initializer_list<const QuadBatch*> batches);
  void DrawQuads(size_t first, size_t count, const Platform::Mat4& viewProjection);
  // Darkens the target by the light the blob shadows left, within the pixels they cover.
  void ApplyShadows(size_t cover);

  Platform::World& world_;
  Font font_;
  RendererOptions options_;
  Effects effects_;
  Gaits gaits_;
  Pictures pictures_;
  Frame frame_;
  std::optional<FrameBuilder> builder_;

  std::optional<ShaderProgram> lit_, outline_, shape_, cover_;
  // By shape, then the box drawn by its facing sides.
  static constexpr size_t kFacingBox = std::size(Platform::EnumNames<Platform::MeshKind>::kNames);
  std::array<GpuMesh, kFacingBox + 1> meshes_;
  // Per-frame data goes round a few buffers, so that filling one never waits for the GPU to
  // finish drawing from it.
  struct Stream {
    GlVertexArray quadVao;
    GlBuffer quads;
    GlBuffer instances;
    GlBuffer outlines;
  };
  std::array<Stream, 3> streams_;
  size_t stream_ = 0;
  struct MeshInstance;
  struct OutlineInstance;
  std::vector<MeshDraw> meshDraws_;        // this frame's opaque meshes by shape, then translucent
  std::vector<size_t> meshShapes_;         // the mesh of meshes_ each draws with
  std::vector<OutlineDraw> outlineDraws_;  // this frame's outlines by shape
  std::vector<MeshInstance> meshInstances_;  // as sent, kept so each frame reuses the room
  std::vector<OutlineInstance> outlineInstances_;
  GlBuffer quadIndices_;
  size_t quadCapacity_ = 0;
  QuadBatch quads_;
  QuadBatch coverQuad_;  // corner to corner of clip space
  GlTexture fontTexture_;
  int maxSamples_ = 0;
  Target target_;
  PassSeconds passSeconds_{};
};

}  // namespace Quillfen::Gfx
