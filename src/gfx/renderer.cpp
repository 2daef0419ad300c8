/*
 * Draws the world into an offscreen target and copies the result to a framebuffer of the caller's
 * choice. Render has the builder fill a Frame, uploads its meshes and quads into the next of
 * several buffer sets, then draws opaque meshes, outlines, blob shadows, translucent meshes, world
 * quads and screen quads, in that order. The target's alpha channel serves as a light mask between
 * the opaque and blended passes, so the colour masks and blend modes there depend on each other.
 * Draws refer to uploaded data by index, so the uploads must come first in each frame. All of it
 * needs a current GL context.
 */
#include "gfx/renderer.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <chrono>
#include <cmath>
#include <cstddef>

#include "gfx/mesh_data.h"
#include "gfx/shaders.h"
#include "platform/content/asset_database.h"
#include "platform/render/material.h"

namespace Quillfen::Gfx {

using namespace Platform;

// A drawn mesh as the lit shader takes it, one per instance: the model matrix's columns, the
// normal matrix's columns, the colour, then the emission with the smoothness.
struct Renderer::MeshInstance {
  // Floats only, so the struct has no padding: 33 of them make a stride of 132 bytes.
  // PointInstances tells the shader this layout, so a field added here must be pointed at there
  // too.
  float model[16];
  float normal[9];
  float color[4];
  float emissionSmoothness[4];
};
// An outline's shell as the outline shader takes it, one per instance, in the same locations:
// the model matrix's columns, the colour, the width (in the first of four).
struct Renderer::OutlineInstance {
  float model[16];
  float color[4];
  float width[4];
};

namespace {

// Locations 0 to 2 hold the mesh's position, normal and outline direction, 3 to 11 the instance
// data, and 12 the opposite corner. A matrix takes one location per column, hence 4 + 3 + 1 + 1
// slots.
constexpr GLuint kInstanceFirst = 3;  // the shader's first per-instance location
constexpr GLuint kInstanceSlots = 9;  // a mat4, a mat3, two vec4s
constexpr GLuint kOpposite = kInstanceFirst + kInstanceSlots;  // the facing box's other corner
// Points the per-instance locations at the instances of one run, from `first` on, in the
// buffer bound to GL_ARRAY_BUFFER: the matrix, then what each shader takes at the two vec4
// locations. The outline shader has no normal matrix; its locations read the model's columns,
// which stay inside every instance.
template <class Instance>
void PointInstances(size_t first, size_t normal, size_t color, size_t extra) {
  const GLsizei stride = sizeof(Instance);
  // The run's first instance is built into the attribute offsets because GLES 3.0 has no draw call
  // with a base instance. A run of MeshInstance from 10 on starts at byte 1320.
  const size_t base = first * sizeof(Instance);
  auto at = [&](size_t offset) { return reinterpret_cast<void*>(base + offset); };
  for (GLuint c = 0; c < 4; ++c)
    glVertexAttribPointer(kInstanceFirst + c, 4, GL_FLOAT, GL_FALSE, stride,
                          at(c * 4 * sizeof(float)));
  for (GLuint c = 0; c < 3; ++c)
    glVertexAttribPointer(kInstanceFirst + 4 + c, 3, GL_FLOAT, GL_FALSE, stride,
                          at(normal + c * 3 * sizeof(float)));
  glVertexAttribPointer(kInstanceFirst + 7, 4, GL_FLOAT, GL_FALSE, stride, at(color));
  glVertexAttribPointer(kInstanceFirst + 8, 4, GL_FLOAT, GL_FALSE, stride, at(extra));
}

// The passes of a Render in their order, as lastPassSeconds gives them.
enum Pass : size_t { kBuild, kUpload, kMeshes, kOutlines, kShadows, kBlended, kScreen };
// Indexed by Pass, so the names must keep the enum's order; the assertion below checks only how
// many there are.
constexpr const char* kPassNames[] = {"build",   "upload",  "meshes", "outlines",
                                      "shadows", "blended", "screen"};
static_assert(std::size(kPassNames) == Renderer::kPassCount);

// The sun: high, from behind the default camera's left shoulder.
const Vec3 kToLight = Normalized(Vec3{-0.4f, 1.0f, -0.55f});

// The determinant of the upper 3x3, which is negative when the matrix mirrors and 0 when it
// flattens a shape. NormalMatrix divides by it and MeshOf goes by its sign.
float Determinant3(const Mat4& m) {
  const float a = m(0, 0), b = m(0, 1), c = m(0, 2);
  const float d = m(1, 0), e = m(1, 1), f = m(1, 2);
  const float g = m(2, 0), h = m(2, 1), i = m(2, 2);
  return a * (e * i - f * h) - b * (d * i - f * g) + c * (d * h - e * g);
}

// The inverse transpose of the upper 3x3, column-major, for normals under non-uniform scale.
std::array<float, 9> NormalMatrix(const Mat4& m) {
  const float a = m(0, 0), b = m(0, 1), c = m(0, 2);
  const float d = m(1, 0), e = m(1, 1), f = m(1, 2);
  const float g = m(2, 0), h = m(2, 1), i = m(2, 2);
  const float det = Determinant3(m);
  // A flattened model has no inverse; its normals become zero instead of infinite. For a scale of
  // (2, 1, 1) the determinant is 2 and the cofactors are 1, 2, 2 on the diagonal, which gives 0.5,
  // 1, 1.
  const float k = det != 0 ? 1 / det : 0;
  // Cofactors: the inverse transposed is the cofactor matrix over the determinant.
  const float cof[3][3] = {{(e * i - f * h), -(d * i - f * g), (d * h - e * g)},
                           {-(b * i - c * h), (a * i - c * g), -(a * h - b * g)},
                           {(b * f - c * e), -(a * f - c * d), (a * e - b * d)}};
  std::array<float, 9> out{};
  for (int row = 0; row < 3; ++row)
    for (int column = 0; column < 3; ++column) out[column * 3 + row] = cof[row][column] * k;
  return out;
}

// Takes the figure's colours from two materials of the content. Without an asset database, or
// where a material is not found, the FigureLook default stays and the message is dropped, so a
// missing material does not stop the renderer from starting.
FigureLook LookFromContent(World& world) {
  FigureLook look;
  if (AssetDatabase* assets = world.Get<AssetDatabase>()) {
    std::string error;
    if (const Material* m = assets->Asset<Material>("Materials/Player", &error))
      look.shirt = m->color;
    if (const Material* m = assets->Asset<Material>("Materials/PlayerSkin", &error))
      look.skin = m->color;
  }
  return look;
}

}  // namespace

// Builds in two steps, since a constructor cannot return failure: the font is loaded first, then
// Init makes the GL objects. When Init fails, the half-built renderer is destroyed here, and its
// GL owners release what they had already made.
std::unique_ptr<Renderer> Renderer::Create(World& world, const RendererOptions& options,
                                           std::string* error) {
  auto font = Font::Load(options.fontDir.empty() ? DOMINOES_FONT_DIR : options.fontDir, error);
  if (!font) return nullptr;
  std::unique_ptr<Renderer> renderer(new Renderer(world, std::move(*font), options));
  if (!renderer->Init(error)) return nullptr;
  return renderer;
}

Renderer::Renderer(World& world, Font font, const RendererOptions& options)
    : world_(world), font_(std::move(font)), options_(options), effects_(world), pictures_(world) {
  // Made in the body, once the members it is given exist. It must take font_, not the parameter,
  // whose contents have been moved away by now.
  builder_.emplace(font_, effects_, gaits_, pictures_, LookFromContent(world));
}

Renderer::~Renderer() = default;

bool Renderer::Init(std::string* error) {
  lit_ = ShaderProgram::Build("lit", Shaders::kLitVertex, Shaders::kLitFragment, error);
  if (!lit_) return false;
  outline_ =
      ShaderProgram::Build("outline", Shaders::kOutlineVertex, Shaders::kOutlineFragment, error);
  if (!outline_) return false;
  shape_ = ShaderProgram::Build("shape", Shaders::kShapeVertex, Shaders::kShapeFragment, error);
  if (!shape_) return false;
  cover_ = ShaderProgram::Build("cover", Shaders::kCoverVertex, Shaders::kCoverFragment, error);
  if (!cover_) return false;

  // Slot k holds the mesh of the MeshKind with that value, apart from slot kFacingBox, which holds
  // the box of three faces. Later passes index meshes_ directly by these numbers.
  for (size_t k = 0; k < meshes_.size(); ++k) {
    const MeshData data = k == kFacingBox ? BuildFacingBox() : BuildMesh(static_cast<MeshKind>(k));
    GpuMesh& mesh = meshes_[k];
    mesh.vao = GlVertexArray::Create();
    mesh.vertices = GlBuffer::Create();
    mesh.indices = GlBuffer::Create();
    glBindVertexArray(mesh.vao.get());
    glBindBuffer(GL_ARRAY_BUFFER, mesh.vertices.get());
    glBufferData(GL_ARRAY_BUFFER,
                 static_cast<GLsizeiptr>(data.vertices.size() * sizeof(MeshVertex)),
                 data.vertices.data(), GL_STATIC_DRAW);
    // The element buffer binding is part of the vertex array, so it must be made while the vertex
    // array is bound. The array buffer is instead remembered by each glVertexAttribPointer call,
    // which takes whatever is bound at that moment.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, mesh.indices.get());
    glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                 static_cast<GLsizeiptr>(data.indices.size() * sizeof(uint16_t)),
                 data.indices.data(), GL_STATIC_DRAW);
    const GLsizei stride = sizeof(MeshVertex);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(offsetof(MeshVertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(offsetof(MeshVertex, normal)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 3, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(offsetof(MeshVertex, outline)));
    glEnableVertexAttribArray(kOpposite);
    glVertexAttribPointer(kOpposite, 3, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(offsetof(MeshVertex, opposite)));
    // Only the enabling and the step of one per instance are fixed here. The pointers are set by
    // PointInstances before each draw, because the buffer and the starting instance change.
    for (GLuint a = kInstanceFirst; a < kInstanceFirst + kInstanceSlots; ++a) {
      glEnableVertexAttribArray(a);
      glVertexAttribDivisor(a, 1);
    }
    mesh.count = static_cast<GLsizei>(data.indices.size());
  }

  // One index buffer serves the quads of every stream, since the index pattern does not depend on
  // the vertices. It has no storage until UploadQuads fills it.
  quadIndices_ = GlBuffer::Create();
  const GLsizei stride = sizeof(QuadVertex);
  const struct {
    GLuint location;
    GLint size;
    size_t offset;
  } attributes[] = {{0, 3, offsetof(QuadVertex, position)},
                    {1, 2, offsetof(QuadVertex, local)},
                    {2, 2, offsetof(QuadVertex, half)},
                    {3, 4, offsetof(QuadVertex, color)},
                    {4, 4, offsetof(QuadVertex, params)}};
  for (Stream& stream : streams_) {
    stream.quadVao = GlVertexArray::Create();
    stream.quads = GlBuffer::Create();
    stream.instances = GlBuffer::Create();
    stream.outlines = GlBuffer::Create();
    glBindVertexArray(stream.quadVao.get());
    glBindBuffer(GL_ARRAY_BUFFER, stream.quads.get());
    for (const auto& a : attributes) {
      glEnableVertexAttribArray(a.location);
      glVertexAttribPointer(a.location, a.size, GL_FLOAT, GL_FALSE, stride,
                            reinterpret_cast<void*>(a.offset));
    }
    // Each stream's vertex array refers to the same index buffer, so an upload made through one of
    // them is seen by all.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, quadIndices_.get());
  }
  glBindVertexArray(0);

  GLint maxSamples = 0;
  glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
  maxSamples_ = maxSamples;

  // A quad from -1 to 1 on both axes, uploaded after the frame's own quads and drawn by
  // ApplyShadows.
  coverQuad_.Add({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1}, {}, Shape::Plain);

  fontTexture_ = GlTexture::Create();
  glBindTexture(GL_TEXTURE_2D, fontTexture_.get());
  // The atlas has one byte per texel; the default alignment of 4 would misread rows whose width is
  // not a multiple of 4.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, font_.atlasWidth(), font_.atlasHeight(), 0, GL_RED,
               GL_UNSIGNED_BYTE, font_.atlas().data());
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  return true;
}

void Renderer::Update() {
  effects_.Update(world_.time().deltaTime);
  gaits_.Update(world_);
}

View Renderer::ViewFor(int width, int height) const {
  return MakeView(world_, width, height, effects_.ShakeOffset());
}

// Keeps the present target while size and sample count stay the same, so the storage is allocated
// anew only after a resize. A requested sample count beyond the driver's limit is lowered to it;
// with 0 samples there is no resolve buffer, and Present reads the scene directly.
void Renderer::EnsureTarget(int width, int height) {
  const int samples = std::clamp(options_.samples, 0, maxSamples_);
  if (target_.scene && target_.width == width && target_.height == height &&
      target_.samples == samples)
    return;
  Target t;
  t.width = width;
  t.height = height;
  t.samples = samples;
  t.color = GlRenderbuffer::Create();
  glBindRenderbuffer(GL_RENDERBUFFER, t.color.get());
  glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_RGBA8, width, height);
  t.depth = GlRenderbuffer::Create();
  glBindRenderbuffer(GL_RENDERBUFFER, t.depth.get());
  glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_DEPTH24_STENCIL8, width, height);
  t.scene = GlFramebuffer::Create();
  glBindFramebuffer(GL_FRAMEBUFFER, t.scene.get());
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, t.color.get());
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER,
                            t.depth.get());
  if (samples > 0) {
    t.resolvedColor = GlRenderbuffer::Create();
    glBindRenderbuffer(GL_RENDERBUFFER, t.resolvedColor.get());
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
    t.resolved = GlFramebuffer::Create();
    glBindFramebuffer(GL_FRAMEBUFFER, t.resolved.get());
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER,
                              t.resolvedColor.get());
  }
  // The move assignment deletes the old target's objects, so the new one is put in place only when
  // complete.
  target_ = std::move(t);
}

void Renderer::Draw(int width, int height, GLuint framebuffer) {
  Render(width, height);
  Present(framebuffer);
}

const char* Renderer::PassName(size_t pass) {
  // Checked only where assertions are compiled in; elsewhere the caller must keep the number below
  // kPassCount.
  assert(pass < kPassCount);
  return kPassNames[pass];
}

void Renderer::Render(int width, int height) {
  // An empty size, as a minimised window may report, leaves the last target and timings untouched,
  // so Present would show the previous image again.
  if (width <= 0 || height <= 0) return;
  using Clock = std::chrono::steady_clock;
  // Cleared so that passes skipped for want of a camera read 0. The laps measure time on the CPU,
  // which includes issuing GL commands but not necessarily their completion on the GPU.
  passSeconds_ = {};
  Clock::time_point lap = Clock::now();
  auto timed = [&](Pass pass) {
    const Clock::time_point now = Clock::now();
    passSeconds_[pass] = std::chrono::duration<double>(now - lap).count();
    lap = now;
  };
  EnsureTarget(width, height);
  builder_->Build(world_, ViewFor(width, height), &frame_);
  timed(kBuild);
  const View& view = frame_.view;
  // Moves on to another set of buffers, so that writing this frame's data need not wait for the
  // GPU to finish reading the last frame's. It must happen before the uploads, and the draws below
  // use the same index.
  stream_ = (stream_ + 1) % streams_.size();
  UploadInstances();
  // The order of this list fixes the offsets below. With 5 shadows, 20 world quads and 30 screen
  // quads, world starts at 5, screen at 25 and the cover quad at 55.
  UploadQuads({&frame_.shadows, &frame_.world, &frame_.screen, &coverQuad_});
  const size_t opaque = frame_.opaque.size();
  const size_t shadows = 0, world = frame_.shadows.quadCount();
  const size_t screen = world + frame_.world.quadCount();
  const size_t cover = screen + frame_.screen.quadCount();

  glBindFramebuffer(GL_FRAMEBUFFER, target_.scene.get());
  glViewport(0, 0, width, height);
  // glClear obeys the scissor and the write masks, so they are opened first; the previous frame
  // ended with depth writes off.
  glDisable(GL_SCISSOR_TEST);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glDepthMask(GL_TRUE);
  // Alpha holds the light the blob shadows leave; it starts full.
  glClearColor(view.background.r, view.background.g, view.background.b, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  timed(kUpload);

  if (view.hasCamera) {
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glEnable(GL_CULL_FACE);
    // Left-handed world and clip space: faces wound clockwise on the screen face the eye.
    glFrontFace(GL_CW);
    glCullFace(GL_BACK);
    glDisable(GL_BLEND);
    // Alpha is shut off so that the opaque meshes and outlines leave the light mask at the full 1
    // it was cleared to.
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_FALSE);
    DrawMeshes(0, opaque, view);
    timed(kMeshes);
    DrawOutlines(frame_);
    timed(kOutlines);

    // Overlapping shadows keep the darkest, so a pile does not go black.
    glDisable(GL_CULL_FACE);
    // Depth writes stay off for the rest of the frame. Shadows, translucent meshes and world quads
    // are still tested against the opaque depth, but do not hide one another.
    glDepthMask(GL_FALSE);
    glEnable(GL_BLEND);
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_TRUE);
    // The smaller alpha wins, whatever the blend factors: blobs leaving 0.7 and 0.6 of the light
    // give 0.6, where multiplying would give 0.42.
    glBlendEquation(GL_MIN);
    DrawQuads(shadows, frame_.shadows.quadCount(), view.viewProjection);

    ApplyShadows(cover);
    timed(kShadows);
  }
  // ApplyShadows can return before touching the state, and without a camera it is not called at
  // all, so the masks and the blending are set in full here.
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glEnable(GL_BLEND);
  glBlendEquation(GL_FUNC_ADD);
  // Ordinary transparency for the colour, while the alpha factors leave the target's alpha as it
  // was.
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ZERO, GL_ONE);

  if (view.hasCamera) {
    glEnable(GL_DEPTH_TEST);
    // The translucent instances follow the opaque ones in the same buffer, so they start at the
    // opaque count.
    DrawMeshes(opaque, frame_.translucent.size(), view);
    DrawQuads(world, frame_.world.quadCount(), view.viewProjection);
    timed(kBlended);
  }
  glDisable(GL_DEPTH_TEST);
  // The interface ignores depth and uses its own projection, from 0 to screenSize on each axis, so
  // it lies over the world whatever the camera does.
  DrawQuads(screen, frame_.screen.quadCount(),
            OrthoLH(0, frame_.screenSize.x, 0, frame_.screenSize.y, -1, 1));

  glBindVertexArray(0);
  timed(kScreen);
}

void Renderer::Present(GLuint framebuffer) {
  // Nothing has been rendered yet, so there is nothing to copy.
  if (!target_.scene) return;
  const int width = target_.width, height = target_.height;
  // A multisampled buffer resolves only into one of its own format; from there any target.
  glBindFramebuffer(GL_READ_FRAMEBUFFER, target_.scene.get());
  if (target_.samples > 0) {
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, target_.resolved.get());
    glBlitFramebuffer(0, 0, width, height, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, target_.resolved.get());
  }
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, framebuffer);
  glBlitFramebuffer(0, 0, width, height, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
  // The caller's framebuffer stays bound for both reading and drawing, so whatever is drawn next
  // goes on top of the image.
  glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
}

namespace {

// The draws grouped by the mesh they draw with (`shape`, below kShapes), in their order within
// each, so each mesh goes in one call.
template <size_t kShapes, class Draw, class Shape>
void GroupByShape(const std::vector<Draw>& draws, Shape shape, std::vector<Draw>& out) {
  // A stable counting sort: counts go one slot up, and the running sum turns them into each
  // group's first index. For shapes 2, 0, 2 with three groups, start becomes 0, 1, 1, 3, and the
  // draws land at 1, 0 and 2.
  std::array<size_t, kShapes + 1> start{};
  for (const Draw& d : draws) ++start[shape(d) + 1];
  for (size_t k = 1; k <= kShapes; ++k) start[k] += start[k - 1];
  // Groups are placed behind what the output already holds, so the caller clears it when it wants
  // only these draws.
  const size_t base = out.size();
  out.resize(base + draws.size());
  for (const Draw& d : draws) out[base + start[shape(d)]++] = d;
}

// Outlines use the whole box, not the facing one, so the number must stay below kFacingBox, the
// count of groups DrawOutlines asks for.
size_t ShapeOf(const OutlineDraw& d) { return static_cast<size_t>(d.mesh); }

}  // namespace

// Picks the slot in meshes_. A box flattened to determinant 0 also takes the whole box.
size_t Renderer::MeshOf(const MeshDraw& d) {
  // A box is drawn by its facing sides, unless its model mirrors it, which turns it inside
  // out: that only the whole box draws right.
  return d.mesh == MeshKind::Box && Determinant3(d.model) > 0 ? kFacingBox
                                                              : static_cast<size_t>(d.mesh);
}

void Renderer::UploadInstances() {
  // Opaque meshes in any order; translucent ones back to front.
  meshDraws_.clear();
  GroupByShape<kFacingBox + 1>(frame_.opaque, MeshOf, meshDraws_);
  // Appended ungrouped, in the frame's order, because blending depends on that order.
  meshDraws_.insert(meshDraws_.end(), frame_.translucent.begin(), frame_.translucent.end());
  meshInstances_.resize(meshDraws_.size());
  meshShapes_.resize(meshDraws_.size());
  for (size_t n = 0; n < meshDraws_.size(); ++n) {
    const MeshDraw& d = meshDraws_[n];
    // Translucent meshes show their far sides through their near ones: the whole mesh.
    meshShapes_[n] = n < frame_.opaque.size() ? MeshOf(d) : static_cast<size_t>(d.mesh);
    MeshInstance& i = meshInstances_[n];
    std::copy(std::begin(d.model.m), std::end(d.model.m), i.model);
    const std::array<float, 9> normal = NormalMatrix(d.model);
    std::copy(normal.begin(), normal.end(), i.normal);
    const float color[4] = {d.color.r, d.color.g, d.color.b, d.color.a};
    std::copy(std::begin(color), std::end(color), i.color);
    const float extra[4] = {d.emission.x, d.emission.y, d.emission.z, d.smoothness};
    std::copy(std::begin(extra), std::end(extra), i.emissionSmoothness);
  }
  glBindBuffer(GL_ARRAY_BUFFER, streams_[stream_].instances.get());
  glBufferData(GL_ARRAY_BUFFER,
               static_cast<GLsizeiptr>(meshInstances_.size() * sizeof(MeshInstance)),
               meshInstances_.data(), GL_STREAM_DRAW);
}

void Renderer::DrawMeshes(size_t first, size_t count, const View& view) {
  if (count == 0) return;
  lit_->Use();
  glUniformMatrix4fv(lit_->Uniform("u_viewProjection"), 1, GL_FALSE, view.viewProjection.m);
  glUniform3f(lit_->Uniform("u_toLight"), kToLight.x, kToLight.y, kToLight.z);
  glUniform3f(lit_->Uniform("u_eye"), view.eye.x, view.eye.y, view.eye.z);
  const GLint facing = lit_->Uniform("u_facing");
  // The array buffer binding does not belong to the vertex array, so this one bind serves every
  // run below.
  glBindBuffer(GL_ARRAY_BUFFER, streams_[stream_].instances.get());
  // Neighbours of the same shape go in one instanced call: shapes 0, 0, 2, 2, 2 take two.
  // Translucent draws join only where they are already adjacent, which keeps their order.
  for (size_t run = first; run < first + count;) {
    const size_t shape = meshShapes_[run];
    size_t end = run + 1;
    while (end < first + count && meshShapes_[end] == shape) ++end;
    const GpuMesh& mesh = meshes_[shape];
    glUniform1i(facing, shape == kFacingBox);
    glBindVertexArray(mesh.vao.get());
    PointInstances<MeshInstance>(run, offsetof(MeshInstance, normal), offsetof(MeshInstance, color),
                                 offsetof(MeshInstance, emissionSmoothness));
    glDrawElementsInstanced(GL_TRIANGLES, mesh.count, GL_UNSIGNED_SHORT, nullptr,
                            static_cast<GLsizei>(end - run));
    run = end;
  }
}

void Renderer::DrawOutlines(const Frame& frame) {
  if (frame.outlines.empty()) return;
  // The shell's back faces show only where they stick out past the mesh's silhouette.
  glCullFace(GL_FRONT);
  outline_->Use();
  glUniformMatrix4fv(outline_->Uniform("u_viewProjection"), 1, GL_FALSE,
                     frame.view.viewProjection.m);
  glUniform2f(outline_->Uniform("u_viewport"), static_cast<float>(frame.view.width),
              static_cast<float>(frame.view.height));
  // Each shape's shells in one call.
  outlineDraws_.clear();
  GroupByShape<kFacingBox>(frame.outlines, ShapeOf, outlineDraws_);
  outlineInstances_.resize(outlineDraws_.size());
  for (size_t n = 0; n < outlineDraws_.size(); ++n) {
    const OutlineDraw& d = outlineDraws_[n];
    OutlineInstance& i = outlineInstances_[n];
    std::copy(std::begin(d.model.m), std::end(d.model.m), i.model);
    const float color[4] = {d.color.r, d.color.g, d.color.b, d.color.a};
    std::copy(std::begin(color), std::end(color), i.color);
    const float width[4] = {d.width, 0, 0, 0};
    std::copy(std::begin(width), std::end(width), i.width);
  }
  glBindBuffer(GL_ARRAY_BUFFER, streams_[stream_].outlines.get());
  glBufferData(GL_ARRAY_BUFFER,
               static_cast<GLsizeiptr>(outlineInstances_.size() * sizeof(OutlineInstance)),
               outlineInstances_.data(), GL_STREAM_DRAW);
  for (size_t run = 0; run < outlineDraws_.size();) {
    const MeshKind kind = outlineDraws_[run].mesh;
    size_t end = run + 1;
    while (end < outlineDraws_.size() && outlineDraws_[end].mesh == kind) ++end;
    const GpuMesh& mesh = meshes_[static_cast<size_t>(kind)];
    glBindVertexArray(mesh.vao.get());
    // The lit pass shares these vertex arrays and left their instance pointers at its own buffer,
    // so they must be pointed again here. The normal offset is the model's, to keep those unused
    // locations inside the instance.
    PointInstances<OutlineInstance>(run, offsetof(OutlineInstance, model),
                                    offsetof(OutlineInstance, color),
                                    offsetof(OutlineInstance, width));
    glDrawElementsInstanced(GL_TRIANGLES, mesh.count, GL_UNSIGNED_SHORT, nullptr,
                            static_cast<GLsizei>(end - run));
    run = end;
  }
  glCullFace(GL_BACK);
}

void Renderer::UploadQuads(std::initializer_list<const QuadBatch*> batches) {
  quads_.Clear();
  for (const QuadBatch* b : batches) quads_.Append(*b, 0, b->quadCount());
  const Stream& stream = streams_[stream_];
  // Bound first because the index upload below goes to the element buffer of the current vertex
  // array.
  glBindVertexArray(stream.quadVao.get());
  const size_t quads = quads_.quadCount();
  if (quads > quadCapacity_) {
    // Indices count from the start of the upload, so a range needs no base vertex (which
    // GLES 3.0 lacks).
    quadCapacity_ = std::max(quads, quadCapacity_ * 2);
    std::vector<uint32_t> indices;
    indices.reserve(quadCapacity_ * 6);
    for (uint32_t q = 0; q < quadCapacity_; ++q)
      for (uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u}) indices.push_back(q * 4 + i);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * 4),
                 indices.data(), GL_STATIC_DRAW);
  }
  glBindBuffer(GL_ARRAY_BUFFER, stream.quads.get());
  glBufferData(GL_ARRAY_BUFFER,
               static_cast<GLsizeiptr>(quads_.vertices().size() * sizeof(QuadVertex)),
               quads_.vertices().data(), GL_STREAM_DRAW);
}

// Multiplies the picture by the light mask within a scissored rectangle around the blobs. The
// argument is the cover quad's index in the upload, and the colour buffer's alpha must hold the
// mask that Render has just drawn.
void Renderer::ApplyShadows(size_t cover) {
  if (frame_.shadows.empty()) return;
  // The pixels the blobs may cover: the box of their corners on the screen, or all of it when
  // one lies behind the eye.
  const View& view = frame_.view;
  // Starts inside out, so the first corner sets all four sides.
  float left = static_cast<float>(view.width), bottom = static_cast<float>(view.height);
  float right = 0, top = 0;
  const Mat4& m = view.viewProjection;
  for (const QuadVertex& v : frame_.shadows.vertices()) {
    const Vec3 p{v.position[0], v.position[1], v.position[2]};
    // This is the clip-space w. At or below zero the perspective divide gives no usable screen
    // position, so the whole view is taken.
    if (m(3, 0) * p.x + m(3, 1) * p.y + m(3, 2) * p.z + m(3, 3) <= 1e-4f) {
      left = bottom = 0;
      right = static_cast<float>(view.width), top = static_cast<float>(view.height);
      break;
    }
    const Vec3 ndc = m * p;
    // Maps -1 to 1 onto the width in pixels: 0.5 at a width of 800 gives 600.
    const float px = (ndc.x + 1) * 0.5f * static_cast<float>(view.width);
    const float py = (ndc.y + 1) * 0.5f * static_cast<float>(view.height);
    left = std::min(left, px), right = std::max(right, px);
    bottom = std::min(bottom, py), top = std::max(top, py);
  }
  // One pixel wider on each side against rounding, then cut to the view: 10.4 to 20.2 becomes 9 to
  // 22.
  const int x0 = std::max(0, static_cast<int>(std::floor(left)) - 1);
  const int y0 = std::max(0, static_cast<int>(std::floor(bottom)) - 1);
  const int x1 = std::min(view.width, static_cast<int>(std::ceil(right)) + 1);
  const int y1 = std::min(view.height, static_cast<int>(std::ceil(top)) + 1);
  if (x1 <= x0 || y1 <= y0) return;
  // Darkened by the light the shadows left, with alpha filled up: a pixel under two blobs is
  // darkened once and one under none, its light full, keeps its colour. One quad where the
  // blobs drawn again would cost a software GL as much again as drawing them.
  glEnable(GL_SCISSOR_TEST);
  glScissor(x0, y0, x1 - x0, y1 - y0);
  // The cover must reach every pixel in the rectangle whatever its depth; Render turns the test on
  // again for the blended pass.
  glDisable(GL_DEPTH_TEST);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glBlendEquation(GL_FUNC_ADD);
  // The new colour is the old one times the stored light: 0.5 under a light of 0.6 becomes 0.3.
  glBlendFuncSeparate(GL_ZERO, GL_DST_ALPHA, GL_ONE, GL_ONE);
  glBindVertexArray(streams_[stream_].quadVao.get());
  cover_->Use();
  // Six 32-bit indices to a quad, so quad 55 starts at byte 1320 of the index buffer.
  glDrawElements(GL_TRIANGLES, 6, GL_UNSIGNED_INT,
                 reinterpret_cast<void*>(cover * 6 * sizeof(uint32_t)));
  glDisable(GL_SCISSOR_TEST);
}

// Draws a range of the quads uploaded this frame, in order; first and count are quad indices, not
// vertices. The caller sets blending and depth, and gives the projection that fits the range's
// space.
void Renderer::DrawQuads(size_t first, size_t count, const Mat4& viewProjection) {
  if (count == 0) return;
  glBindVertexArray(streams_[stream_].quadVao.get());
  shape_->Use();
  glUniformMatrix4fv(shape_->Uniform("u_viewProjection"), 1, GL_FALSE, viewProjection.m);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, fontTexture_.get());
  glUniform1i(shape_->Uniform("u_font"), 0);
  glUniform1i(shape_->Uniform("u_picture"), 1);
  // One call for each run of quads that shows one picture, or none.
  const std::vector<uint32_t>& pictures = quads_.pictures();
  glActiveTexture(GL_TEXTURE1);
  // Pictures 0, 0, 3, 0 take three calls, since only neighbours may join without changing the
  // drawing order.
  for (size_t run = first; run < first + count;) {
    size_t end = run + 1;
    while (end < first + count && pictures[end] == pictures[run]) ++end;
    if (pictures[run] != 0) glBindTexture(GL_TEXTURE_2D, pictures_.Texture(pictures[run]));
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>((end - run) * 6), GL_UNSIGNED_INT,
                   reinterpret_cast<void*>(run * 6 * sizeof(uint32_t)));
    run = end;
  }
  // Back to unit 0, so that texture binds made elsewhere, such as when a picture is loaded, do not
  // land on the picture unit.
  glActiveTexture(GL_TEXTURE0);
}

}  // namespace Quillfen::Gfx
