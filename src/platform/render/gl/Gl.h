// Gl.h: the one place that picks the GL headers. The desktop links OpenGL 3.3 core without a
// loader; the browser build has WebGL 2, which is OpenGL ES 3.0.
#pragma once

#ifdef __EMSCRIPTEN__
#include <GLES3/gl3.h>
#else
#define GL_GLEXT_PROTOTYPES
#include <GL/gl.h>
#include <GL/glext.h>
#endif
