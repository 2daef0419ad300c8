/*
 * Gives each OpenGL object name a single move-only owner, with a traits struct for each kind of
 * object supplying the GL calls. A name enters through Create or the explicit constructor, passes
 * between owners by move, and is deleted when its owner is destroyed or assigned over. Zero marks
 * an owner that holds nothing, and a moved-from owner is left in that state.
 */
#pragma once

#include <utility>

#include "gfx/gl.h"

namespace Quillfen::Gfx {

// Owns one GL object name and deletes it with its context still current; move-only.
template <class Traits>
class GlObject {
 public:
  GlObject() = default;
  // Compiles only for traits that have a Create. The shader and program traits have none, so those
  // names come in through the explicit constructor; a template's member is instantiated only when
  // it is used.
  static GlObject Create() { return GlObject(Traits::Create()); }
  explicit GlObject(GLuint id) : id_(id) {}
  GlObject(GlObject&& other) noexcept : id_(std::exchange(other.id_, 0)) {}
  GlObject& operator=(GlObject&& other) noexcept {
    // Without this test a self-move would delete the very name it is meant to keep.
    if (this != &other) {
      Reset();
      id_ = std::exchange(other.id_, 0);
    }
    return *this;
  }
  GlObject(const GlObject&) = delete;
  GlObject& operator=(const GlObject&) = delete;
  ~GlObject() { Reset(); }

  GLuint get() const { return id_; }
  explicit operator bool() const { return id_ != 0; }

 private:
  void Reset() {
    if (id_) Traits::Destroy(id_);
    id_ = 0;
  }
  GLuint id_ = 0;
};

namespace detail {

struct BufferTraits {
  static GLuint Create() {
    GLuint id = 0;
    glGenBuffers(1, &id);
    return id;
  }
  static void Destroy(GLuint id) { glDeleteBuffers(1, &id); }
};
struct VertexArrayTraits {
  static GLuint Create() {
    GLuint id = 0;
    glGenVertexArrays(1, &id);
    return id;
  }
  static void Destroy(GLuint id) { glDeleteVertexArrays(1, &id); }
};
struct TextureTraits {
  static GLuint Create() {
    GLuint id = 0;
    glGenTextures(1, &id);
    return id;
  }
  static void Destroy(GLuint id) { glDeleteTextures(1, &id); }
};
struct FramebufferTraits {
  static GLuint Create() {
    GLuint id = 0;
    glGenFramebuffers(1, &id);
    return id;
  }
  static void Destroy(GLuint id) { glDeleteFramebuffers(1, &id); }
};
struct RenderbufferTraits {
  static GLuint Create() {
    GLuint id = 0;
    glGenRenderbuffers(1, &id);
    return id;
  }
  static void Destroy(GLuint id) { glDeleteRenderbuffers(1, &id); }
};
struct ShaderTraits {
  static void Destroy(GLuint id) { glDeleteShader(id); }
};
struct ProgramTraits {
  static void Destroy(GLuint id) { glDeleteProgram(id); }
};

}  // namespace detail

using GlBuffer = GlObject<detail::BufferTraits>;
using GlVertexArray = GlObject<detail::VertexArrayTraits>;
using GlTexture = GlObject<detail::TextureTraits>;
using GlFramebuffer = GlObject<detail::FramebufferTraits>;
using GlRenderbuffer = GlObject<detail::RenderbufferTraits>;
using GlShader = GlObject<detail::ShaderTraits>;
using GlProgram = GlObject<detail::ProgramTraits>;

}  // namespace Quillfen::Gfx
