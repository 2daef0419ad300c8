#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "gfx/gl_object.h"

namespace Quillfen::Gfx {

// The first lines of every shader: the sources are written once in the common subset of
// GLSL 330 core and GLSL ES 300, and only this prefix differs between the two.
std::string_view GlslPrefix();

// A linked vertex and fragment shader pair.
class ShaderProgram {
 public:
  // Null and the compiler's log, named after `name`, when a stage does not compile or link.
  static std::optional<ShaderProgram> Build(std::string_view name, std::string_view vertex,
                                            std::string_view fragment, std::string* error);

  GLuint id() const { return program_.get(); }
  void Use() const { glUseProgram(program_.get()); }
  // -1 for a uniform the compiler dropped; GL ignores sets to -1.
  GLint Uniform(const char* name) const { return glGetUniformLocation(program_.get(), name); }

 private:
  explicit ShaderProgram(GlProgram program) : program_(std::move(program)) {}
  GlProgram program_;
};

}  // namespace Quillfen::Gfx
