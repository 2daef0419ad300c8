#pragma once

#include <SDL.h>

#include <memory>
#include <string>

namespace Quillfen::Gfx {

struct WindowOptions {
  std::string title = "Domino Rush";
  int width = 540;  // screen points; the drawable may have more pixels on a high-DPI screen
  int height = 960;
  int x = SDL_WINDOWPOS_CENTERED;  // the top-left corner, in screen points
  int y = SDL_WINDOWPOS_CENTERED;
  int minWidth = 0;  // the least a person may shrink it to; 0: no limit
  int minHeight = 0;
  std::string iconPath;  // a PNG; none when empty or unreadable
  bool visible = true;
  bool resizable = true;
};

// An SDL window with a current OpenGL 3.3 core context, both released when this goes.
class GlWindow {
 public:
  // Starts SDL's video, once for the process, so displays can be asked about before a window
  // opens. False and SDL's message when it cannot.
  static bool StartVideo(std::string* error);
  // Null and SDL's message when there is no display or no such GL.
  static std::unique_ptr<GlWindow> Open(const WindowOptions& options, std::string* error);
  ~GlWindow();
  GlWindow(const GlWindow&) = delete;
  GlWindow& operator=(const GlWindow&) = delete;

  SDL_Window* window() const { return window_; }
  // The size in pixels GL draws at.
  void DrawableSize(int* width, int* height) const;
  // The size in screen points that mouse positions come in.
  void PointSize(int* width, int* height) const;
  // True when the driver waits for the display's refresh on swap.
  bool EnableVsync();
  // True when the GL draws on the CPU (Mesa's llvmpipe under Xvfb, for one), where
  // multisampling costs as much again as the whole frame.
  bool SoftwareGl() const;
  void Swap() { SDL_GL_SwapWindow(window_); }

 private:
  GlWindow() = default;
  SDL_Window* window_ = nullptr;
  SDL_GLContext context_ = nullptr;
};

}  // namespace Quillfen::Gfx
