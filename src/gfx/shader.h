// Assembly shaders: ARB vertex and fragment programs loaded from text files
// in the install folder's shader folder.
//
// Every live program is registered so that all can be reloaded from disk at
// once; the current program of each type is remembered so that binding it
// again costs nothing. An error in a program text is shown with the GL's
// error position and message, and the file is read again and retried, so
// that its author can fix it while the program waits. Create and bind
// programs only while glExt.vprog_avail (and, for fragment programs,
// glExt.fprog_avail) is set. Main thread only.
#pragma once

#include <set>
#include <string>

class OGL_shader
{
  public:
    enum { fragment = 0, vertex = 1 };

    // Loads "Resources:shaders:" + name into a new GL program. On return the
    // type's binding is the type's current program again (or none).
    OGL_shader(int type, const char* name);
    // Unbinds every program type first when this one is current.
    ~OGL_shader();
    OGL_shader(const OGL_shader&) = delete;
    OGL_shader& operator=(const OGL_shader&) = delete;

    // Makes this program current for its type (enabled and bound).
    void bind();
    // Disables and unbinds each type that has a current program.
    static void unbind_shaders();

    // Loads the file into the GL program again; the binding of the type is
    // left as it was. A missing file, or a text the GL still refuses after
    // kMaxLoadAttempts readings, is a fatal alert.
    void reload();
    static void reload_all_shaders();

    unsigned int program() const { return program_; }
    const std::string& path() const { return path_; }

    // The program bound and enabled through this class, per type.
    static OGL_shader* current_shader[2];
    // Every constructed program, by address.
    static std::set<OGL_shader*>& shaders();

    // Readings of a refused program text before loading gives up.
    static const int kMaxLoadAttempts = 10;
    // Called, when set, before the file is read again after the GL refused
    // it (after the warning is dismissed); tests stand in for the author here.
    static void (*before_retry)(const std::string& path);

  private:
    unsigned int program_;
    int type_;
    std::string path_;
};
