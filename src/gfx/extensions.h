// OpenGL capabilities, found once at start-up.
//
// glExt is the one record of what the GL of the current context can do: a
// table of extension entry points and a row of availability flags that the
// rest of the program tests before it uses a feature. A flag cleared by a
// command-line option or by a missing entry point switches its feature off
// everywhere, since every user reads the flags when it needs them.
//
// Start-up order: the context creation calls init_entry_points right after
// making the new context current; start-up calls init_extensions once, after
// the interface layout and before any texture is loaded. Afterwards the
// record is only read.
#pragma once

#include <GL/gl.h>
#include <GL/glext.h>

#include <string>

// The entry points, in slot order, by the group whose flag loads them.
#define OGL_PROCS_VBO(X)                                                                           \
    X(PFNGLBINDBUFFERARBPROC, glBindBufferARB)                                                     \
    X(PFNGLDELETEBUFFERSARBPROC, glDeleteBuffersARB)                                               \
    X(PFNGLGENBUFFERSARBPROC, glGenBuffersARB)                                                     \
    X(PFNGLISBUFFERARBPROC, glIsBufferARB)                                                         \
    X(PFNGLBUFFERDATAARBPROC, glBufferDataARB)                                                     \
    X(PFNGLBUFFERSUBDATAARBPROC, glBufferSubDataARB)                                               \
    X(PFNGLGETBUFFERSUBDATAARBPROC, glGetBufferSubDataARB)                                         \
    X(PFNGLMAPBUFFERARBPROC, glMapBufferARB)                                                       \
    X(PFNGLUNMAPBUFFERARBPROC, glUnmapBufferARB)                                                   \
    X(PFNGLGETBUFFERPARAMETERIVARBPROC, glGetBufferParameterivARB)                                 \
    X(PFNGLGETBUFFERPOINTERVARBPROC, glGetBufferPointervARB)

#define OGL_PROCS_VPROG(X)                                                                         \
    X(PFNGLVERTEXATTRIB1DARBPROC, glVertexAttrib1dARB)                                             \
    X(PFNGLVERTEXATTRIB1DVARBPROC, glVertexAttrib1dvARB)                                           \
    X(PFNGLVERTEXATTRIB1FARBPROC, glVertexAttrib1fARB)                                             \
    X(PFNGLVERTEXATTRIB1FVARBPROC, glVertexAttrib1fvARB)                                           \
    X(PFNGLVERTEXATTRIB1SARBPROC, glVertexAttrib1sARB)                                             \
    X(PFNGLVERTEXATTRIB1SVARBPROC, glVertexAttrib1svARB)                                           \
    X(PFNGLVERTEXATTRIB2DARBPROC, glVertexAttrib2dARB)                                             \
    X(PFNGLVERTEXATTRIB2DVARBPROC, glVertexAttrib2dvARB)                                           \
    X(PFNGLVERTEXATTRIB2FARBPROC, glVertexAttrib2fARB)                                             \
    X(PFNGLVERTEXATTRIB2FVARBPROC, glVertexAttrib2fvARB)                                           \
    X(PFNGLVERTEXATTRIB2SARBPROC, glVertexAttrib2sARB)                                             \
    X(PFNGLVERTEXATTRIB2SVARBPROC, glVertexAttrib2svARB)                                           \
    X(PFNGLVERTEXATTRIB3DARBPROC, glVertexAttrib3dARB)                                             \
    X(PFNGLVERTEXATTRIB3DVARBPROC, glVertexAttrib3dvARB)                                           \
    X(PFNGLVERTEXATTRIB3FARBPROC, glVertexAttrib3fARB)                                             \
    X(PFNGLVERTEXATTRIB3FVARBPROC, glVertexAttrib3fvARB)                                           \
    X(PFNGLVERTEXATTRIB3SARBPROC, glVertexAttrib3sARB)                                             \
    X(PFNGLVERTEXATTRIB3SVARBPROC, glVertexAttrib3svARB)                                           \
    X(PFNGLVERTEXATTRIB4NBVARBPROC, glVertexAttrib4NbvARB)                                         \
    X(PFNGLVERTEXATTRIB4NIVARBPROC, glVertexAttrib4NivARB)                                         \
    X(PFNGLVERTEXATTRIB4NSVARBPROC, glVertexAttrib4NsvARB)                                         \
    X(PFNGLVERTEXATTRIB4NUBARBPROC, glVertexAttrib4NubARB)                                         \
    X(PFNGLVERTEXATTRIB4NUBVARBPROC, glVertexAttrib4NubvARB)                                       \
    X(PFNGLVERTEXATTRIB4NUIVARBPROC, glVertexAttrib4NuivARB)                                       \
    X(PFNGLVERTEXATTRIB4NUSVARBPROC, glVertexAttrib4NusvARB)                                       \
    X(PFNGLVERTEXATTRIB4BVARBPROC, glVertexAttrib4bvARB)                                           \
    X(PFNGLVERTEXATTRIB4DARBPROC, glVertexAttrib4dARB)                                             \
    X(PFNGLVERTEXATTRIB4DVARBPROC, glVertexAttrib4dvARB)                                           \
    X(PFNGLVERTEXATTRIB4FARBPROC, glVertexAttrib4fARB)                                             \
    X(PFNGLVERTEXATTRIB4FVARBPROC, glVertexAttrib4fvARB)                                           \
    X(PFNGLVERTEXATTRIB4IVARBPROC, glVertexAttrib4ivARB)                                           \
    X(PFNGLVERTEXATTRIB4SARBPROC, glVertexAttrib4sARB)                                             \
    X(PFNGLVERTEXATTRIB4SVARBPROC, glVertexAttrib4svARB)                                           \
    X(PFNGLVERTEXATTRIB4UBVARBPROC, glVertexAttrib4ubvARB)                                         \
    X(PFNGLVERTEXATTRIB4UIVARBPROC, glVertexAttrib4uivARB)                                         \
    X(PFNGLVERTEXATTRIB4USVARBPROC, glVertexAttrib4usvARB)                                         \
    X(PFNGLVERTEXATTRIBPOINTERARBPROC, glVertexAttribPointerARB)                                   \
    X(PFNGLENABLEVERTEXATTRIBARRAYARBPROC, glEnableVertexAttribArrayARB)                           \
    X(PFNGLDISABLEVERTEXATTRIBARRAYARBPROC, glDisableVertexAttribArrayARB)                         \
    X(PFNGLPROGRAMSTRINGARBPROC, glProgramStringARB)                                               \
    X(PFNGLBINDPROGRAMARBPROC, glBindProgramARB)                                                   \
    X(PFNGLDELETEPROGRAMSARBPROC, glDeleteProgramsARB)                                             \
    X(PFNGLGENPROGRAMSARBPROC, glGenProgramsARB)                                                   \
    X(PFNGLPROGRAMENVPARAMETER4DARBPROC, glProgramEnvParameter4dARB)                               \
    X(PFNGLPROGRAMENVPARAMETER4DVARBPROC, glProgramEnvParameter4dvARB)                             \
    X(PFNGLPROGRAMENVPARAMETER4FARBPROC, glProgramEnvParameter4fARB)                               \
    X(PFNGLPROGRAMENVPARAMETER4FVARBPROC, glProgramEnvParameter4fvARB)                             \
    X(PFNGLPROGRAMLOCALPARAMETER4DARBPROC, glProgramLocalParameter4dARB)                           \
    X(PFNGLPROGRAMLOCALPARAMETER4DVARBPROC, glProgramLocalParameter4dvARB)                         \
    X(PFNGLPROGRAMLOCALPARAMETER4FARBPROC, glProgramLocalParameter4fARB)                           \
    X(PFNGLPROGRAMLOCALPARAMETER4FVARBPROC, glProgramLocalParameter4fvARB)                         \
    X(PFNGLGETPROGRAMENVPARAMETERDVARBPROC, glGetProgramEnvParameterdvARB)                         \
    X(PFNGLGETPROGRAMENVPARAMETERFVARBPROC, glGetProgramEnvParameterfvARB)                         \
    X(PFNGLGETPROGRAMLOCALPARAMETERDVARBPROC, glGetProgramLocalParameterdvARB)                     \
    X(PFNGLGETPROGRAMLOCALPARAMETERFVARBPROC, glGetProgramLocalParameterfvARB)                     \
    X(PFNGLGETPROGRAMIVARBPROC, glGetProgramivARB)                                                 \
    X(PFNGLGETPROGRAMSTRINGARBPROC, glGetProgramStringARB)                                         \
    X(PFNGLGETVERTEXATTRIBDVARBPROC, glGetVertexAttribdvARB)                                       \
    X(PFNGLGETVERTEXATTRIBFVARBPROC, glGetVertexAttribfvARB)                                       \
    X(PFNGLGETVERTEXATTRIBIVARBPROC, glGetVertexAttribivARB)                                       \
    X(PFNGLGETVERTEXATTRIBPOINTERVARBPROC, glGetVertexAttribPointervARB)                           \
    X(PFNGLISPROGRAMARBPROC, glIsProgramARB)

#define OGL_PROCS_QUERY(X)                                                                         \
    X(PFNGLGENQUERIESARBPROC, glGenQueriesARB)                                                     \
    X(PFNGLDELETEQUERIESARBPROC, glDeleteQueriesARB)                                               \
    X(PFNGLISQUERYARBPROC, glIsQueryARB)                                                           \
    X(PFNGLBEGINQUERYARBPROC, glBeginQueryARB)                                                     \
    X(PFNGLENDQUERYARBPROC, glEndQueryARB)                                                         \
    X(PFNGLGETQUERYIVARBPROC, glGetQueryivARB)                                                     \
    X(PFNGLGETQUERYOBJECTIVARBPROC, glGetQueryObjectivARB)                                         \
    X(PFNGLGETQUERYOBJECTUIVARBPROC, glGetQueryObjectuivARB)

#define OGL_PROCS_SHADOBJ(X)                                                                       \
    X(PFNGLDELETEOBJECTARBPROC, glDeleteObjectARB)                                                 \
    X(PFNGLGETHANDLEARBPROC, glGetHandleARB)                                                       \
    X(PFNGLDETACHOBJECTARBPROC, glDetachObjectARB)                                                 \
    X(PFNGLCREATESHADEROBJECTARBPROC, glCreateShaderObjectARB)                                     \
    X(PFNGLSHADERSOURCEARBPROC, glShaderSourceARB)                                                 \
    X(PFNGLCOMPILESHADERARBPROC, glCompileShaderARB)                                               \
    X(PFNGLCREATEPROGRAMOBJECTARBPROC, glCreateProgramObjectARB)                                   \
    X(PFNGLATTACHOBJECTARBPROC, glAttachObjectARB)                                                 \
    X(PFNGLLINKPROGRAMARBPROC, glLinkProgramARB)                                                   \
    X(PFNGLUSEPROGRAMOBJECTARBPROC, glUseProgramObjectARB)                                         \
    X(PFNGLVALIDATEPROGRAMARBPROC, glValidateProgramARB)                                           \
    X(PFNGLUNIFORM1FARBPROC, glUniform1fARB)                                                       \
    X(PFNGLUNIFORM2FARBPROC, glUniform2fARB)                                                       \
    X(PFNGLUNIFORM3FARBPROC, glUniform3fARB)                                                       \
    X(PFNGLUNIFORM4FARBPROC, glUniform4fARB)                                                       \
    X(PFNGLUNIFORM1IARBPROC, glUniform1iARB)                                                       \
    X(PFNGLUNIFORM2IARBPROC, glUniform2iARB)                                                       \
    X(PFNGLUNIFORM3IARBPROC, glUniform3iARB)                                                       \
    X(PFNGLUNIFORM4IARBPROC, glUniform4iARB)                                                       \
    X(PFNGLUNIFORM1FVARBPROC, glUniform1fvARB)                                                     \
    X(PFNGLUNIFORM2FVARBPROC, glUniform2fvARB)                                                     \
    X(PFNGLUNIFORM3FVARBPROC, glUniform3fvARB)                                                     \
    X(PFNGLUNIFORM4FVARBPROC, glUniform4fvARB)                                                     \
    X(PFNGLUNIFORM1IVARBPROC, glUniform1ivARB)                                                     \
    X(PFNGLUNIFORM2IVARBPROC, glUniform2ivARB)                                                     \
    X(PFNGLUNIFORM3IVARBPROC, glUniform3ivARB)                                                     \
    X(PFNGLUNIFORM4IVARBPROC, glUniform4ivARB)                                                     \
    X(PFNGLUNIFORMMATRIX2FVARBPROC, glUniformMatrix2fvARB)                                         \
    X(PFNGLUNIFORMMATRIX3FVARBPROC, glUniformMatrix3fvARB)                                         \
    X(PFNGLUNIFORMMATRIX4FVARBPROC, glUniformMatrix4fvARB)                                         \
    X(PFNGLGETOBJECTPARAMETERFVARBPROC, glGetObjectParameterfvARB)                                 \
    X(PFNGLGETOBJECTPARAMETERIVARBPROC, glGetObjectParameterivARB)                                 \
    X(PFNGLGETINFOLOGARBPROC, glGetInfoLogARB)                                                     \
    X(PFNGLGETATTACHEDOBJECTSARBPROC, glGetAttachedObjectsARB)                                     \
    X(PFNGLGETUNIFORMLOCATIONARBPROC, glGetUniformLocationARB)                                     \
    X(PFNGLGETACTIVEUNIFORMARBPROC, glGetActiveUniformARB)                                         \
    X(PFNGLGETUNIFORMFVARBPROC, glGetUniformfvARB)                                                 \
    X(PFNGLGETUNIFORMIVARBPROC, glGetUniformivARB)                                                 \
    X(PFNGLGETSHADERSOURCEARBPROC, glGetShaderSourceARB)

#define OGL_PROCS_VSHADER(X)                                                                       \
    X(PFNGLBINDATTRIBLOCATIONARBPROC, glBindAttribLocationARB)                                     \
    X(PFNGLGETACTIVEATTRIBARBPROC, glGetActiveAttribARB)                                           \
    X(PFNGLGETATTRIBLOCATIONARBPROC, glGetAttribLocationARB)
// The version code of a GL version string: "1.1" to "2.1" give 110 to 210,
// "1.0" and anything that does not start with a version number give 100, and
// any later version gives 210 (it has everything that 2.1 has).
int OGL_version_code(const char* version);

// What the detection reads of the driver: its four strings and the look-up
// of entry points by name (null for a name it lacks).
struct OGL_driver {
    const char* vendor;
    const char* renderer;
    const char* version;
    const char* extensions;
    void* (*lookup)(const char* name);
};

class OGL_extensions
{
  public:
    OGL_extensions();

#define OGL_DECLARE_SLOT(type, name) type name;
    OGL_PROCS_VBO(OGL_DECLARE_SLOT)
    OGL_PROCS_VPROG(OGL_DECLARE_SLOT)
    OGL_PROCS_QUERY(OGL_DECLARE_SLOT)
    OGL_PROCS_SHADOBJ(OGL_DECLARE_SLOT)
    OGL_PROCS_VSHADER(OGL_DECLARE_SLOT)
#undef OGL_DECLARE_SLOT

    int multitex_avail;  // multitexturing
    int tex_clamp_avail; // edge clamping of texture coordinates
    int add_env_avail;   // the "add" texture environment
    int combine_avail;   // the "combine" texture environment
    int dis_fog_avail;   // eye-distance fog
    int tex_comp_avail;  // compressed textures
    int vbo_avail;       // vertex buffer objects
    int vprog_avail;     // ARB assembly vertex programs
    int fprog_avail;     // ARB assembly fragment programs
    int automini_avail;  // hardware mipmap generation
    int aniso_avail;     // anisotropic filtering
    int fsaa_avail;      // multisampling
    int sprites_avail;   // point sprites
    int depth_tex_avail; // depth textures
    int occlude_avail;   // occlusion queries ("pixel counters")
    int shad_objs_avail; // GLSL shader objects
    int vshader_avail;   // GLSL vertex shaders
    int fshader_avail;   // GLSL fragment shaders
    int glsl_avail;      // the GLSL language itself

    // Passed by object drawing as the light drawing's shader switch; 0, and
    // set by nothing.
    int light_shader_off;

    // Opens the GL library so that entry points can be found by name.
    // Returns 0; on failure raises a fatal alert.
    int init_entry_points();

    // Fills the record, the render record's limits and strings and the log
    // from the current context and the command line, and reports graphics
    // hardware that is too weak.
    void init_extensions();

    // The two halves of init_extensions on a given driver description:
    // filling the record, the render record and the log; then reporting
    // graphics hardware that is too weak (fatal unless "--force_run" is
    // given) or a renderer that is not an accelerator (a warning).
    void detect(const OGL_driver& driver);
    void check_hardware(const OGL_driver& driver);
};

extern OGL_extensions glExt;
