/*
 * Finds out what the current OpenGL context can do and records it in glExt and in the shared
 * render record ren. init_entry_points opens the GL library, and init_extensions then gathers the
 * driver's strings and a look-up function and hands them to detect and check_hardware in that
 * order. detect works in stages that depend on each other: flags from the version and extension
 * list, entry points, dependencies between flags, limits, command-line vetoes, and finally the
 * log. check_hardware reads multitex_avail, so it relies on detect having run, and it reports
 * through alerts without changing the record.
 */
#include "gfx/extensions.h"

#include "foundation/alert.h"
#include "foundation/cmdline.h"
#include "foundation/globals.h"
#include "platform/gl_library.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <ostream>

// Until detect runs, the constructor's null slots and zero flags stand, so a reader that tests a
// flag early finds the feature off and does not reach a null function pointer.
OGL_extensions glExt;

// [SECTION] version and flags

int OGL_version_code(const char* version)
{
    // A context that is not current yields a null version string, which lands on the lowest code
    // like unreadable text does.
    if (!version) return 100;
    char* end = nullptr;
    long major = std::strtol(version, &end, 10);
    // No digits, no dot straight after the major number, or a negative major all give 100: "OpenGL
    // ES 2.0" stops at its first letter and "2" lacks the dot.
    if (end == version || *end != '.' || major < 0) return 100;
    const char* minor_at = end + 1;
    long minor = std::strtol(minor_at, &end, 10);
    // Parsing stops at the first character after the minor digits, so "1.5.3 build 7" is read as
    // major 1, minor 5 and the rest is ignored.
    if (end == minor_at || minor < 0) return 100;
    if (major < 1 || (major == 1 && minor < 1)) return 100;
    // Later versions are capped, so "4.6" gives 210. Callers can compare codes with >=, but cannot
    // tell 2.1 from anything newer.
    if (major > 2 || (major == 2 && minor > 1)) return 210;
    // Keeps a two-digit minor from spilling into the next major: "1.10" would otherwise compute
    // 100 + 100 = 200 and pass for 2.0; clamped, it gives 190.
    if (major == 1 && minor > 9) minor = 9;
    return (int)(major * 100 + minor * 10);
}

// Puts the record in its "nothing available" state. The slots are cleared through the same lists
// that declare them, so an entry point added to a list is reset here without further edits.
OGL_extensions::OGL_extensions()
{
#define OGL_CLEAR_SLOT(type, name) name = nullptr;
    OGL_PROCS_VBO(OGL_CLEAR_SLOT)
    OGL_PROCS_VPROG(OGL_CLEAR_SLOT)
    OGL_PROCS_QUERY(OGL_CLEAR_SLOT)
    OGL_PROCS_SHADOBJ(OGL_CLEAR_SLOT)
    OGL_PROCS_VSHADER(OGL_CLEAR_SLOT)
#undef OGL_CLEAR_SLOT
    multitex_avail = tex_clamp_avail = add_env_avail = combine_avail = dis_fog_avail = 0;
    tex_comp_avail = vbo_avail = vprog_avail = fprog_avail = automini_avail = 0;
    aniso_avail = fsaa_avail = sprites_avail = depth_tex_avail = occlude_avail = 0;
    shad_objs_avail = vshader_avail = fshader_avail = glsl_avail = 0;
    light_shader_off = 0;
}

// A plain substring search, as the drivers' lists have always been read: a
// longer name that begins with the tested one counts too.
static int has_ext(const char* list, const char* name)
{
    // A null list counts as having nothing. As an example of the prefix match,
    // "GL_ARB_texture_compression_rgtc" alone satisfies a test for "GL_ARB_texture_compression".
    return list && std::strstr(list, name) != nullptr;
}

static int has_option(const char* option)
{
    return cmdline.has_option(option);
}

int OGL_extensions::init_entry_points()
{
    // Zero means success here. The error value below is handed back only if the alert returns.
    if (GLLIB_open() == 0) return 0;
    __MACIBM_alert(0, "Could not find the OpenGL framework", "", "", "", 2, __FILE__, __LINE__);
    return -50;
}

// Needs a current context, since glGetString returns null without one, and an opened GL library
// for the look-ups. Bundling the strings and the look-up in OGL_driver lets detect work from a
// given description, though detect still asks GL directly for the numeric limits.
void OGL_extensions::init_extensions()
{
    OGL_driver driver;
    driver.vendor = (const char*)glGetString(GL_VENDOR);
    driver.renderer = (const char*)glGetString(GL_RENDERER);
    driver.version = (const char*)glGetString(GL_VERSION);
    driver.extensions = (const char*)glGetString(GL_EXTENSIONS);
    driver.lookup = GLLIB_proc_address;
    detect(driver);
    check_hardware(driver);
}

// [SECTION] detection

// Looks up every entry point of one group into its slot. A name the driver
// lacks is logged and clears the group's flag; the rest are still looked up.
#define OGL_LOAD_GROUP(GROUP, flag)                                                                \
    if (flag) {                                                                                    \
        int complete = 1;                                                                          \
        OGL_PROCS_##GROUP(OGL_LOAD_SLOT) if (!complete) flag = 0;                                  \
    }
// The slot's own name is turned into the look-up string, so a slot must be spelled exactly like
// its GL function. It uses driver and the enclosing block's complete, and therefore works only
// inside detect. If one of the eleven buffer functions is missing, vbo_avail drops to 0 while the
// other ten slots stay filled, so users must test the flag and not a slot.
#define OGL_LOAD_SLOT(type, name)                                                                  \
    name = (type)driver.lookup(#name);                                                             \
    if (!name) {                                                                                   \
        xer << "WARNING: extension missing proc " << #name << "\n";                                \
        complete = 0;                                                                              \
    }

void OGL_extensions::detect(const OGL_driver& driver)
{
    // The empty string stands in for a null list so that the log output further down does not
    // receive a null pointer.
    const char* ext = driver.extensions ? driver.extensions : "";
    ren.gl_vendor = driver.vendor;
    ren.gl_renderer = driver.renderer;
    ren.gl_version = driver.version;
    ren.gl_extensions = driver.extensions;

    // A code of 140, for example, grants multitexturing, compression, mipmap generation and depth
    // textures outright, while buffer objects (150) and point sprites (200) still need their names
    // in the extension list.
    int code = OGL_version_code(driver.version);

    // Flags granted from a version code are 1 whenever the code is at least
    // that, whatever the extension list says.
    multitex_avail = code >= 130 || has_ext(ext, "GL_ARB_multitexture");
    tex_clamp_avail = code >= 120 || has_ext(ext, "GL_EXT_texture_edge_clamp") ||
                      has_ext(ext, "GL_SGIS_texture_edge_clamp");
    add_env_avail = code >= 130 || has_ext(ext, "GL_ARB_texture_env_add") ||
                    has_ext(ext, "GL_EXT_texture_env_add");
    combine_avail = code >= 130 || has_ext(ext, "GL_ARB_texture_env_combine") ||
                    has_ext(ext, "GL_EXT_texture_env_combine");
    dis_fog_avail = has_ext(ext, "GL_NV_fog_distance");
    tex_comp_avail = code >= 130 || has_ext(ext, "GL_ARB_texture_compression");
    vbo_avail = code >= 150 || has_ext(ext, "GL_ARB_vertex_buffer_object");
    // The assembly programs have no version shortcut: whatever the version code, they count as
    // present only when the driver lists them.
    vprog_avail = has_ext(ext, "GL_ARB_vertex_program");
    fprog_avail = has_ext(ext, "GL_ARB_fragment_program");
    automini_avail = code >= 140 || has_ext(ext, "GL_SGIS_generate_mipmap");
    aniso_avail = has_ext(ext, "GL_EXT_texture_filter_anisotropic");
    fsaa_avail = code >= 130 || has_ext(ext, "GL_ARB_multisample");
    sprites_avail = code >= 200 || has_ext(ext, "GL_ARB_point_sprite");
    depth_tex_avail = code >= 140 || has_ext(ext, "GL_ARB_depth_texture");
    // Decided by the listed name alone, because the slots loaded for this flag are the
    // ARB-suffixed functions.
    occlude_avail = has_ext(ext, "GL_ARB_occlusion_query");
    shad_objs_avail = code >= 200 || has_ext(ext, "GL_ARB_shader_objects");
    vshader_avail = code >= 200 || has_ext(ext, "GL_ARB_vertex_shader");
    fshader_avail = code >= 200 || has_ext(ext, "GL_ARB_fragment_shader");
    glsl_avail = code >= 200 || has_ext(ext, "GL_ARB_shading_language_100");

    // The point-sprite workaround for one maker's drivers on old systems
    // depends on the operating-system version, which is not read on this
    // platform, so it never applies.

    OGL_LOAD_GROUP(VBO, vbo_avail)
    OGL_LOAD_GROUP(VPROG, vprog_avail)
    OGL_LOAD_GROUP(QUERY, occlude_avail)
    OGL_LOAD_GROUP(SHADOBJ, shad_objs_avail)
    OGL_LOAD_GROUP(VSHADER, vshader_avail)

    // The program functions come with the vertex-program group.
    if (!vprog_avail) fprog_avail = 0;
    // These tests come after loading because a missing entry point may just have cleared a flag,
    // and the language test comes last because it reads both shader flags. If
    // glGetAttribLocationARB is missing, vshader_avail and then glsl_avail become 0, while
    // fshader_avail keeps its value.
    if (!shad_objs_avail) fshader_avail = 0;
    if (!shad_objs_avail) vshader_avail = 0;
    if (!vshader_avail || !fshader_avail) glsl_avail = 0;

    // Native limits of the assembly programs; a driver that runs them only
    // in software reports 0 native instructions.
    GLint fp_instr = 0, fp_alu = 0, fp_tex = 0, fp_indir = 0, vp_instr = 0;
    // glGetProgramivARB is itself a slot of the vertex-program group. The dependency step above
    // ensures that a set fprog_avail implies that group loaded completely, so the pointer can be
    // called here.
    if (fprog_avail) {
        glGetProgramivARB(GL_FRAGMENT_PROGRAM_ARB, GL_MAX_PROGRAM_NATIVE_INSTRUCTIONS_ARB,
                          &fp_instr);
        glGetProgramivARB(GL_FRAGMENT_PROGRAM_ARB, GL_MAX_PROGRAM_NATIVE_ALU_INSTRUCTIONS_ARB,
                          &fp_alu);
        glGetProgramivARB(GL_FRAGMENT_PROGRAM_ARB, GL_MAX_PROGRAM_NATIVE_TEX_INSTRUCTIONS_ARB,
                          &fp_tex);
        glGetProgramivARB(GL_FRAGMENT_PROGRAM_ARB, GL_MAX_PROGRAM_NATIVE_TEX_INDIRECTIONS_ARB,
                          &fp_indir);
        // The counters start at 0, so a query that fails and leaves them untouched is treated like
        // a driver without native support. The option keeps the feature on in both cases.
        if (fp_instr == 0 && !has_option("--use_fprogs")) fprog_avail = 0;
    }
    if (vprog_avail) {
        glGetProgramivARB(GL_VERTEX_PROGRAM_ARB, GL_MAX_PROGRAM_NATIVE_INSTRUCTIONS_ARB, &vp_instr);
        // Clears the vertex flag alone: fprog_avail was settled above and is not lowered with it,
        // and the loaded program functions stay in their slots.
        if (vp_instr == 0 && !has_option("--use_vprogs")) vprog_avail = 0;
    }

    // These values go to the log and nowhere else; a zero there can simply mean that the shader
    // stage was unavailable and the query was skipped.
    GLint vs_attribs = 0, vs_uniforms = 0, varyings = 0, combined_units = 0, vs_units = 0;
    GLint fs_uniforms = 0;
    if (vshader_avail) {
        glGetIntegerv(GL_MAX_VERTEX_ATTRIBS_ARB, &vs_attribs);
        glGetIntegerv(GL_MAX_VERTEX_UNIFORM_COMPONENTS_ARB, &vs_uniforms);
        glGetIntegerv(GL_MAX_VARYING_FLOATS_ARB, &varyings);
        glGetIntegerv(GL_MAX_COMBINED_TEXTURE_IMAGE_UNITS_ARB, &combined_units);
        glGetIntegerv(GL_MAX_VERTEX_TEXTURE_IMAGE_UNITS_ARB, &vs_units);
    }
    if (fshader_avail) glGetIntegerv(GL_MAX_FRAGMENT_UNIFORM_COMPONENTS_ARB, &fs_uniforms);
    std::string glsl_version = "n/a";
    if (glsl_avail) {
        const char* v = (const char*)glGetString(GL_SHADING_LANGUAGE_VERSION_ARB);
        // Assigning a null pointer to a std::string is undefined, so a driver that returns no
        // string gets a readable marker instead.
        glsl_version = v ? v : "<null string>";
    }

    GLint units = 0;
    ren.tex_units = 0;
    ren.max_aniso = 1.0f;
    // Asked without testing multitex_avail: a driver that does not know the name raises a GL error
    // and leaves units at 0.
    glGetIntegerv(GL_MAX_TEXTURE_UNITS_ARB, &units);
    ren.tex_units = units;
    GLint value = units;
    // Fragment programs may sample more images than the fixed pipeline has units, so the larger
    // limit is read when they are available. Otherwise value still holds units: with 4 units and
    // no fragment programs, tex_image_units is 4.
    if (fprog_avail) glGetIntegerv(GL_MAX_TEXTURE_IMAGE_UNITS_ARB, &value);
    ren.tex_image_units = value;
    // Reset first, or the image-unit count from the query above would carry over into the
    // coordinate sets when vertex programs are absent.
    value = units;
    if (vprog_avail) glGetIntegerv(GL_MAX_TEXTURE_COORDS_ARB, &value);
    ren.tex_coord_sets = value;
    // Without the extension max_aniso keeps the 1.0 set above, which means no anisotropy.
    if (aniso_avail) glGetFloatv(GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT, &ren.max_aniso);
    // The maximum texture size and this point range are read for the log and are not stored in
    // ren.
    GLint max_size = 0;
    GLfloat point_range[2] = {0.0f, 0.0f};
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &max_size);
    glGetFloatv(GL_POINT_SIZE_RANGE, point_range);
    // Takes the largest upper bound among points and lines, aliased and smooth: upper bounds of
    // 64, 63, 10 and 8 give 64. The result is at least 1.
    ren.widest_point_or_line = 1.0f;
    for (GLenum limit : {GL_ALIASED_POINT_SIZE_RANGE, GL_SMOOTH_POINT_SIZE_RANGE,
                         GL_ALIASED_LINE_WIDTH_RANGE, GL_SMOOTH_LINE_WIDTH_RANGE}) {
        // Fresh for each limit, so a query the driver rejects leaves 1.0 and cannot repeat the
        // previous limit's value.
        GLfloat range[2] = {1.0f, 1.0f};
        glGetFloatv(limit, range);
        ren.widest_point_or_line = std::max(ren.widest_point_or_line, range[1]);
    }

    // Options that forbid features. They do not undo the limits above (apart
    // from the anisotropy) nor bring the dependencies between flags back.
    if (has_option("--no_vbos")) vbo_avail = 0;
    if (has_option("--no_sprites")) sprites_avail = 0;
    if (has_option("--no_pixel_counters")) occlude_avail = 0;
    // The stored limit is lowered along with the flag, so code that reads max_aniso without
    // testing aniso_avail also gets no anisotropy.
    if (has_option("--no_aniso_filtering")) {
        aniso_avail = 0;
        ren.max_aniso = 1.0f;
    }
    if (has_option("--no_hw_mipmap")) automini_avail = 0;
    // Despite the wording of this option and the next, they switch off the ARB assembly programs;
    // the GLSL shader flags are left as they are.
    if (has_option("--no_vshaders")) vprog_avail = 0;
    if (has_option("--no_fshaders")) fprog_avail = 0;
    if (has_option("--no_glsl")) glsl_avail = 0;

    // Logged after the options, so the flags are the final ones while the numbers in brackets are
    // those measured earlier. With "--no_fshaders", fprog_avail can show 0 beside non-zero
    // instruction limits.
    xer << "OpenGL Situation :\n";
    xer << "OpenGL Vendor    :" << (driver.vendor ? driver.vendor : "") << "\n";
    xer << "OpenGL Render    :" << (driver.renderer ? driver.renderer : "") << "\n";
    xer << "OpenGL Version   :" << (driver.version ? driver.version : "") << "\n";
    xer << "OpenGL Extensions:" << ext << "\n";
    xer << "tex_clamp_avail=" << tex_clamp_avail << "\n";
    xer << "add_env_avail  =" << add_env_avail << "\n";
    xer << "combine_avail  =" << combine_avail << "\n";
    xer << "dis_fog_avail  =" << dis_fog_avail << "\n";
    xer << "tex_comp_avail =" << tex_comp_avail << "\n";
    xer << "vbo_avail      =" << vbo_avail << "\n";
    xer << "vprog_avail    =" << vprog_avail << " (" << vp_instr << ")\n";
    xer << "fprog_avail    =" << fprog_avail << " (" << fp_instr << "/" << fp_alu << "/" << fp_tex
        << "/" << fp_indir << ")\n";
    xer << "automini_avail =" << automini_avail << "\n";
    xer << "aniso_avail    =" << aniso_avail << "\n";
    xer << "fsaa_avail     =" << fsaa_avail << "\n";
    xer << "sprites_avail  =" << sprites_avail << "\n";
    xer << "depth_tex_avail=" << depth_tex_avail << "\n";
    xer << "occlude_avail  =" << occlude_avail << "\n";
    xer << "shad_objs_avail=" << shad_objs_avail << "\n";
    xer << "vshader_avail  =" << vshader_avail << " (" << vs_attribs << "/" << vs_uniforms << "/"
        << varyings << "/" << combined_units << "/" << vs_units << "/" << fs_uniforms << ")\n";
    xer << "fshader_avail  =" << fshader_avail << " (" << fs_uniforms << ")\n";
    xer << "glsl_avail     =" << glsl_avail << " (" << glsl_version << ")\n";
    xer << "max tex units    :" << ren.tex_units << " (" << ren.tex_image_units << "/"
        << ren.tex_coord_sets << ")\n";
    xer << "max iso filtering:" << ren.max_aniso << "\n";
    xer << "max texture size :" << max_size << "\n";
    xer << "max point size   :" << point_range[1] << "\n";
}

// [SECTION] hardware checks

void OGL_extensions::check_hardware(const OGL_driver& driver)
{
    // Version codes start at 100, so this catches 1.0 as well as a null or unreadable version
    // string. A 1.1 or 1.2 driver passes if it lists GL_ARB_multitexture. The last number before
    // the file name sets the severity: 1 lets the program go on, 2 is fatal.
    if (!multitex_avail || OGL_version_code(driver.version) < 110) {
        const char* first = "Your graphics hardware cannot support Aviorne. Aviorne requires a "
                            "graphics card with 16 MB of VRAM and multitexuring.";
        if (has_option("--force_run"))
            __MACIBM_alert(0, first, "Your system does not meet Aviorne's hardware requirements.",
                           "You have used the force-run command inline option to run Aviorne "
                           "anyway, but it may crash.",
                           "The system requirements and support are on the maker's web site.", 1,
                           __FILE__, __LINE__);
        else
            __MACIBM_alert(0, first, "First, try updating your graphics drivers.",
                           "If this does not help, check your graphics card specifications.",
                           "If you still need help, write to the maker's support address.", 2,
                           __FILE__, __LINE__);
    }

    // strstr must not be given null, so a missing renderer name becomes an empty string, which
    // matches none of the names and raises no warning.
    const char* r = driver.renderer ? driver.renderer : "";
    // strstr is case-sensitive, hence the three spellings. This test is independent of the one
    // above, so a forced run on a weak software renderer can show both alerts.
    if (std::strstr(r, "GENERIC") || std::strstr(r, "Generic") || std::strstr(r, "generic") ||
        std::strstr(r, "Mesa GLX Indirect"))
        __MACIBM_alert(0,
                       "I can not find a 3-D accelerator card that can handle OpenGL that has "
                       "correctly installed drivers.",
                       "I will still let you run the simulator, but the frame rate will NOT "
                       "allow for a good simulation.",
                       "Use another edition of Aviorne, or get a 3-D accelerator card that can "
                       "handle OpenGL.",
                       "The maker's web site lists compatible 3-D video cards.", 1, __FILE__,
                       __LINE__);
}
