/*
 * Loads ARB assembly programs from text files and tracks which one is bound for each type.
 * Construction registers the object, creates a GL name and goes through the same load path as a
 * later reload. Drawing code then switches programs through a cache of the current one per type,
 * which loading and destruction must keep in step with the GL.
 */
#include "gfx/shader.h"

#include "foundation/alert.h"
#include "foundation/globals.h"
#include "foundation/stats.h"
#include "foundation/xmap.h"
#include "gfx/extensions.h"
#include "gfx/gl_state.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include <cstdio>

// GL program targets by program type.
static const GLenum shader_types[2] = {GL_FRAGMENT_PROGRAM_ARB, GL_VERTEX_PROGRAM_ARB};

OGL_shader* OGL_shader::current_shader[2] = {nullptr, nullptr};
void (*OGL_shader::before_retry)(const std::string& path) = nullptr;

static UTL_remote_cmd reload_cmd("Reload Pixel Shaders...", OGL_shader::reload_all_shaders);

std::set<OGL_shader*>& OGL_shader::shaders()
{
    // Built on first call, so a shader constructed during static initialisation finds a usable
    // set.
    static std::set<OGL_shader*> registry;
    return registry;
}

OGL_shader::OGL_shader(int type, const char* name) : program_(0), type_(type)
{
    shaders().insert(this);
    glExt.glGenProgramsARB(1, &program_);
    path_ = std::string("Resources:shaders:") + name;
    reload();
}

OGL_shader::~OGL_shader()
{
    // Must come before the delete: reload() reads the program name through current_shader, which
    // would otherwise dangle.
    if (current_shader[type_] == this) unbind_shaders();
    glExt.glDeleteProgramsARB(1, &program_);
    shaders().erase(this);
}

void OGL_shader::bind()
{
    // Holds only while other code leaves these targets alone; a bind or disable made elsewhere
    // goes unnoticed here.
    if (current_shader[type_] == this) return;
    OGL_state_gl_calls += 2;
    glEnable(shader_types[type_]);
    glExt.glBindProgramARB(shader_types[type_], program_);
    current_shader[type_] = this;
}

void OGL_shader::unbind_shaders()
{
    for (int type : {fragment, vertex}) {
        if (!current_shader[type]) continue;
        OGL_state_gl_calls += 2;
        glDisable(shader_types[type]);
        glExt.glBindProgramARB(shader_types[type], 0);
        current_shader[type] = nullptr;
    }
}

static void unable_to_load(const std::string& path)
{
    MACIBM_alert(0, "Unable to load shader", path, "", "You may need to reinstall Aviorne.", 2);
}

void OGL_shader::reload()
{
    GLenum target = shader_types[type_];
    // Bound directly, not through bind(), so that current_shader still names the program to put
    // back at the end.
    glExt.glBindProgramARB(target, program_);

    xmap_class file(path_);
    if (!file.begin()) unable_to_load(path_);

    // The GL's answer is read from its error flag, so an error left over
    // from earlier drawing must not be taken for the program's.
    while (glGetError() != GL_NO_ERROR) {
    }
    for (int attempt = 1;; ++attempt) {
        glExt.glProgramStringARB(target, GL_PROGRAM_FORMAT_ASCII_ARB,
                                 (GLsizei)(file.end() - file.begin()), file.begin());
        if (glGetError() == GL_NO_ERROR) break;

        // Stays -1 when the GL reports no position; the warning is then skipped, but the retry
        // still happens.
        GLint position = -1;
        glGetIntegerv(GL_PROGRAM_ERROR_POSITION_ARB, &position);
        if (position != -1) {
            char at[64];
            // Shown with six decimals: offset 12 reads "12.000000".
            std::snprintf(at, sizeof(at), "%f", (double)position);
            const char* message = (const char*)glGetString(GL_PROGRAM_ERROR_STRING_ARB);
            MACIBM_alert(0, "There was an error with your fragment program", at, "",
                         message ? message : "", 1);
        }
        // A text the GL keeps refusing (with no position to show, nothing
        // would ever stop the retries) ends as a file that cannot be loaded.
        if (attempt >= kMaxLoadAttempts) unable_to_load(path_);
        // Runs before the file is read again, so an edit made by the hook reaches the next
        // attempt.
        if (before_retry) before_retry(path_);
        if (!file.retry(path_)) unable_to_load(path_);
    }

    // Starts at 1 so that a query that writes nothing gives no warning.
    GLint under = 1;
    glExt.glGetProgramivARB(target, GL_PROGRAM_UNDER_NATIVE_LIMITS_ARB, &under);
    if (!under) xer << "Warning: pixel shader " << path_ << " not under native limits.\n";

    OGL_shader* current = current_shader[type_];
    glExt.glBindProgramARB(target, current ? current->program_ : 0);
}

void OGL_shader::reload_all_shaders()
{
    // Walks the live set, so before_retry must not destroy the shader being reloaded.
    for (OGL_shader* s : shaders())
        s->reload();
}
