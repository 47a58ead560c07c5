/*
 * Turns a pair of GLSL source strings into a linked program. build() compiles the two stages
 * through compile(), links them, and replaces the program held so far only once the link has
 * succeeded; bind_block() then connects uniform blocks of the result. Failures go to the log as
 * text, and log_gl_errors() drains the GL error queue for callers.
 */
#include "platform/render/gl/GlProgram.h"

#include <vector>

#include "platform/core/Log.h"

namespace tp {
namespace {

// The one place that chooses the GLSL dialect. Shader bodies keep to GLSL ES 3.00, so WebGL 2 only
// swaps the version line.
#ifdef __EMSCRIPTEN__
constexpr const char* kVersionLine = "#version 300 es\n";
#else
constexpr const char* kVersionLine = "#version 330 core\n";
#endif
// GLSL ES gives fragment shaders no default float precision, so one must be declared there;
// desktop GLSL accepts these statements and ignores them.
constexpr const char* kPrecision = "precision highp float;\nprecision highp int;\n";

// GL joins the four parts in order. The version line has to come first, and the defines must
// precede the source that tests them. Returns 0 on failure.
GLuint compile(GLenum type, const char* defines, const char* source, std::string_view name) {
    GLuint shader = glCreateShader(type);
    const char* parts[] = {kVersionLine, kPrecision, defines, source};
    glShaderSource(shader, 4, parts, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        GLint len = 0;
        glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &len);
        // At least one zeroed byte, so an empty log still reads as a terminated string.
        std::vector<char> text(static_cast<size_t>(len > 1 ? len : 1));
        glGetShaderInfoLog(shader, static_cast<GLsizei>(text.size()), nullptr, text.data());
        log("GL: shader " + std::string(name) + " does not compile: " + std::string(text.data()));
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

}  // namespace

GlProgram::~GlProgram() {
    if (id_) glDeleteProgram(id_);
}

bool GlProgram::build(std::string_view name, const char* vertex_source, const char* fragment_source,
                      const char* defines) {
    GLuint vs = compile(GL_VERTEX_SHADER, defines, vertex_source, name);
    GLuint fs = compile(GL_FRAGMENT_SHADER, defines, fragment_source, name);
    // Both stages are compiled before this test, so errors in both reach the log in one run.
    if (!vs || !fs) {
        if (vs) glDeleteShader(vs);
        if (fs) glDeleteShader(fs);
        return false;
    }
    GLuint program = glCreateProgram();
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    glLinkProgram(program);
    // An attached shader is only marked for deletion here and goes away with its program.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (!ok) {
        char text[1024] = {};
        glGetProgramInfoLog(program, sizeof text, nullptr, text);
        log("GL: program " + std::string(name) + " does not link: " + text);
        glDeleteProgram(program);
        return false;
    }
    // A failed rebuild returns before this point and keeps the former program usable.
    if (id_) glDeleteProgram(id_);
    id_ = program;
    return true;
}

void GlProgram::bind_block(const char* block, GLuint binding) const {
    const GLuint index = glGetUniformBlockIndex(id_, block);
    if (index != GL_INVALID_INDEX) glUniformBlockBinding(id_, index, binding);
}

int log_gl_errors(std::string_view where) {
    int n = 0;
    // The bound of 16 ends the loop even if glGetError keeps reporting errors.
    for (GLenum e = glGetError(); e != GL_NO_ERROR && n < 16; e = glGetError(), ++n)
        log("GL error " + std::to_string(e) + " at " + std::string(where));
    return n;
}

}  // namespace tp
