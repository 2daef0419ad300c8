#pragma once

// The one place that picks the GL headers: OpenGL 3.3 core on the desktop, GLES 3.0 (WebGL2)
// in the browser. Core entry points are linked directly through GLVND on Linux.
#ifdef __EMSCRIPTEN__
#include <GLES3/gl3.h>
#else
#ifndef GL_GLEXT_PROTOTYPES
#define GL_GLEXT_PROTOTYPES 1
#endif
#include <GL/glcorearb.h>
#endif
