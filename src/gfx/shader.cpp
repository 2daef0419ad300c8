/*
 * Turns two GLSL sources into a linked GL program. Build sends the vertex source, then the
 * fragment source, through Compile, which puts GlslPrefix ahead of each, and links the results.
 * The first step to fail ends the build with the GL's log in the caller's string. Compiling and
 * linking need a current GL context.
 */
#include "gfx/shader.h"

#include <vector>

namespace Quillfen::Gfx {

namespace {

std::optional<GlShader> Compile(GLenum stage, std::string_view source, std::string* log) {
  GlShader shader(glCreateShader(stage));
  const std::string_view prefix = GlslPrefix();
  const char* parts[] = {prefix.data(), source.data()};
  // Explicit lengths, since a string_view need not end in a null.
  const GLint lengths[] = {static_cast<GLint>(prefix.size()), static_cast<GLint>(source.size())};
  glShaderSource(shader.get(), 2, parts, lengths);
  glCompileShader(shader.get());
  GLint ok = 0;
  glGetShaderiv(shader.get(), GL_COMPILE_STATUS, &ok);
  if (ok) return shader;
  GLint length = 0;
  glGetShaderiv(shader.get(), GL_INFO_LOG_LENGTH, &length);
  // GL's length counts the closing null; for 0, one zeroed char still reads as an empty string.
  std::vector<char> text(static_cast<size_t>(length > 0 ? length : 1));
  glGetShaderInfoLog(shader.get(), static_cast<GLsizei>(text.size()), nullptr, text.data());
  *log = text.data();
  return std::nullopt;
}

}  // namespace

std::string_view GlslPrefix() {
#ifdef __EMSCRIPTEN__
  // GLSL ES gives fragment shaders no default float precision, so it is set here.
  return "#version 300 es\nprecision highp float;\nprecision highp int;\n";
#else
  return "#version 330 core\n";
#endif
}

std::optional<ShaderProgram> ShaderProgram::Build(std::string_view name, std::string_view vertex,
                                                  std::string_view fragment, std::string* error) {
  std::string log;
  auto vs = Compile(GL_VERTEX_SHADER, vertex, &log);
  if (!vs) {
    *error = std::string(name) + " vertex shader: " + log;
    return std::nullopt;
  }
  auto fs = Compile(GL_FRAGMENT_SHADER, fragment, &log);
  if (!fs) {
    *error = std::string(name) + " fragment shader: " + log;
    return std::nullopt;
  }
  GlProgram program(glCreateProgram());
  glAttachShader(program.get(), vs->get());
  glAttachShader(program.get(), fs->get());
  glLinkProgram(program.get());
  // The linked program no longer needs its shaders, and GL would keep a deleted one alive while
  // attached.
  glDetachShader(program.get(), vs->get());
  glDetachShader(program.get(), fs->get());
  // Stages that compile alone can still fail here, as when an output and its input differ in type.
  GLint ok = 0;
  glGetProgramiv(program.get(), GL_LINK_STATUS, &ok);
  if (!ok) {
    GLint length = 0;
    glGetProgramiv(program.get(), GL_INFO_LOG_LENGTH, &length);
    std::vector<char> text(static_cast<size_t>(length > 0 ? length : 1));
    glGetProgramInfoLog(program.get(), static_cast<GLsizei>(text.size()), nullptr, text.data());
    *error = std::string(name) + " program: " + text.data();
    return std::nullopt;
  }
  return ShaderProgram(std::move(program));
}

}  // namespace Quillfen::Gfx
