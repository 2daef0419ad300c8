#include "gfx/gl_window.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>
#include <vector>

#include "gfx/gl.h"
#include "platform/render/texture.h"

namespace Quillfen::Gfx {

namespace {

// The window's icon from a PNG; a missing or unreadable file leaves the system's own.
void SetIcon(SDL_Window* window, const std::string& path) {
  if (path.empty()) return;
  std::string ignored;
  const std::optional<Platform::Texture> picture = Platform::Texture::LoadPng(path, &ignored);
  if (!picture) return;
  const int width = picture->width(), height = picture->height();
  // SDL's rows run from the top; the texture's from the bottom.
  std::vector<Uint8> bytes;
  bytes.reserve(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
  for (int y = height - 1; y >= 0; --y)
    for (int x = 0; x < width; ++x) {
      const Platform::Rgba c = picture->GetPixel(x, y);
      for (const float channel : {c.r, c.g, c.b, c.a})
        bytes.push_back(static_cast<Uint8>(std::lround(std::clamp(channel, 0.0f, 1.0f) * 255)));
    }
  SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormatFrom(bytes.data(), width, height, 32, width * 4,
                                                         SDL_PIXELFORMAT_RGBA32);
  if (!icon) return;
  SDL_SetWindowIcon(window, icon);
  SDL_FreeSurface(icon);
}

}  // namespace

bool GlWindow::StartVideo(std::string* error) {
  // SDL's video stays up until the process ends: shutting it down unloads the GL driver while
  // the driver still holds what it allocated at start-up, and the leak checker reports that.
  if (!SDL_WasInit(SDL_INIT_VIDEO) && SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    *error = std::string("no video: ") + SDL_GetError();
    return false;
  }
  return true;
}

std::unique_ptr<GlWindow> GlWindow::Open(const WindowOptions& options, std::string* error) {
  std::unique_ptr<GlWindow> w(new GlWindow());
  if (!StartVideo(error)) return nullptr;
  // Without a display SDL falls back to drivers that show nothing: fine for a hidden window,
  // but a visible one there would play on unseen for ever. Asked for by name, they are used.
  const char* driver = SDL_GetCurrentVideoDriver();
  if (options.visible && !SDL_getenv("SDL_VIDEODRIVER") && driver &&
      (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0)) {
    *error = std::string("no display to open a window on (SDL found only its \"") + driver +
             "\" driver, which shows nothing)";
    return nullptr;
  }
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  // The renderer draws into its own multisampled buffers; the window needs no depth.
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
  flags |= options.visible ? SDL_WINDOW_SHOWN : SDL_WINDOW_HIDDEN;
  if (options.resizable) flags |= SDL_WINDOW_RESIZABLE;
  w->window_ = SDL_CreateWindow(options.title.c_str(), options.x, options.y, options.width,
                                options.height, flags);
  if (!w->window_) {
    *error = std::string("cannot open a window: ") + SDL_GetError();
    return nullptr;
  }
  if (options.minWidth > 0 && options.minHeight > 0)
    SDL_SetWindowMinimumSize(w->window_, options.minWidth, options.minHeight);
  SetIcon(w->window_, options.iconPath);
  w->context_ = SDL_GL_CreateContext(w->window_);
  if (!w->context_) {
    *error = std::string("no OpenGL 3.3 core context: ") + SDL_GetError();
    return nullptr;
  }
  return w;
}

GlWindow::~GlWindow() {
  if (context_) SDL_GL_DeleteContext(context_);
  if (window_) SDL_DestroyWindow(window_);
}

void GlWindow::DrawableSize(int* width, int* height) const {
  SDL_GL_GetDrawableSize(window_, width, height);
}

void GlWindow::PointSize(int* width, int* height) const {
  SDL_GetWindowSize(window_, width, height);
}

bool GlWindow::EnableVsync() { return SDL_GL_SetSwapInterval(1) == 0; }

bool GlWindow::SoftwareGl() const {
  const char* name = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  if (!name) return false;
  for (const char* software : {"llvmpipe", "softpipe", "SwiftShader", "Software Rasterizer"})
    if (std::strstr(name, software)) return true;
  return false;
}

}  // namespace Quillfen::Gfx
