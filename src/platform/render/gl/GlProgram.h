// GlProgram: compiles and links one GLSL program (OpenGL 3.3 core, kept to what OpenGL ES 3.0 also
// has) and looks up uniforms by name. The version and precision lines are added here, in one place;
// shader bodies are written as GLSL ES 3.00 without them. Depends on a current GL context. A shader that
// fails to compile writes its log and leaves the program invalid (id 0); drawing with it draws nothing.
#pragma once

#include "platform/render/gl/Gl.h"

#include <string>
#include <string_view>

namespace tp {

class GlProgram {
public:
    GlProgram() = default;
    ~GlProgram();
    GlProgram(const GlProgram&) = delete;
    GlProgram& operator=(const GlProgram&) = delete;

    // Both sources without the #version and precision lines; they are added here, then `defines`
    // (lines of #define that pick a variant of the same sources).
    bool build(std::string_view name, const char* vertex_source, const char* fragment_source,
               const char* defines = "");
    // Ties a uniform block of the program to a binding point (GLES 3.0 has no layout(binding)).
    void bind_block(const char* block, GLuint binding) const;
    bool valid() const { return id_ != 0; }
    GLuint id() const { return id_; }
    GLint uniform(const char* name) const { return glGetUniformLocation(id_, name); }
    void use() const { glUseProgram(id_); }

private:
    GLuint id_ = 0;
};

// Logs any pending GL errors with the place they were found; returns how many there were.
int log_gl_errors(std::string_view where);

}  // namespace tp
