/*
 * Turns command-line text into a map of option names to values that the rest of the program
 * queries. Two entry points parse different inputs, an argument array or one flat string, and both
 * pass each name and value to the same store step, which logs it. Both then finish with the help
 * check, which may end the process, so code after them runs only when no help was asked for.
 * Queries only read the map, so they give useful answers only after one of the two parsers has
 * run.
 */
#include "foundation/cmdline.h"

#include "foundation/globals.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// Built during static initialisation, whose order across source files is unspecified, so another
// file's static initialisers must not query it.
UTL_cmdline cmdline;

void UTL_cmdline::store(const std::string& name, const std::string& value)
{
    // Tested before the assignment below, which would make the name present in every case.
    if (options_.count(name))
        xer << "WARNING: command line option " << name << "=" << value << "included twice.\n";
    options_[name] = value;
    xer << "     '" << name;
    // The name's opening quote and the final closing quote are shared by both forms; a value only
    // inserts '=' between them. An option given as "--x=" is therefore logged just like "--x".
    if (!value.empty()) xer << "'='" << value;
    xer << "'\n";
}

void UTL_cmdline::init_unix(int argc, char const* const* argv)
{
    // Starts at 1 because argv[0] is the program path, not an option.
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Only the first '=' splits, so "--a=b=c" gives the name "--a" and the value "b=c".
        const size_t eq = arg.find('=');
        if (eq == std::string::npos)
            store(arg, std::string());
        else
            store(arg.substr(0, eq), arg.substr(eq + 1));
    }
    init_common();
}

// Scans with one pointer and no quoting, so a value ends at the first blank. "--fps_test=123 -h"
// stores "--fps_test" with "123", then "-h" with an empty value.
void UTL_cmdline::init_win(const char* text)
{
    const char* p = text;
    while (*p) {
        // The cast matters: isspace is undefined for negative values, which a plain char above 127
        // can have.
        while (*p && isspace((unsigned char)*p))
            ++p;
        const char* name = p;
        while (*p && !isspace((unsigned char)*p) && *p != '=')
            ++p;
        const std::string n(name, (size_t)(p - name));
        std::string value;
        if (*p == '=') {
            // Stepping past '=' also guarantees progress when the name is empty, as in "=5";
            // otherwise the outer loop would stay on that character.
            const char* v = ++p;
            while (*p && !isspace((unsigned char)*p))
                ++p;
            value.assign(v, (size_t)(p - v));
        }
        // The name is also empty when only trailing blanks were left.
        if (!n.empty()) store(n, value);
    }
    init_common();
}

void UTL_cmdline::init_common()
{
    // Runs after all options are stored, so help works at any position among them.
    if (!has_option("-h") && !has_option("--help")) return;
    xer.flush();
    fputs(usage(), stdout);
    fputs("\n", stdout);
    exit(0);
}

int UTL_cmdline::has_option(const char* name) const
{
    return options_.count(name) ? 1 : 0;
}

std::string UTL_cmdline::get_option(const char* name) const
{
    // Uses find because operator[] would insert missing names, and could not be called in a const
    // method.
    const auto it = options_.find(name);
    return it == options_.end() ? std::string() : it->second;
}

const char* UTL_cmdline::usage()
{
    // Adjacent literals join into one constant with static lifetime, so callers must not free it.
    // It has no final newline; the help code adds that. Parsing never consults this text, so a new
    // option must be added here by hand.
    return "Usage: Aviorne [options...]\n"
           "\n"
           "Flags are written as \"--flag\" or \"--flag=value\". The OpenGL options below apply\n"
           "to every application of the Aviorne family; the frame-rate test applies to the\n"
           "simulator itself only. The options are:\n"
           "\n"
           "--help\n"
           "-h\n"
           "    Prints this message listing all command-line options, then quits.\n"
           "\n"
           "OPTIONS TO DISABLE HARDWARE ACCELERATION\n"
           "    These options make the program avoid some of the acceleration your graphics\n"
           "    hardware offers. That costs frame rate, but it can work around faults in a\n"
           "    graphics driver.\n"
           "\n"
           "--no_vbos\n"
           "    Do not use vertex buffer objects (GL_ARB_vertex_buffer_object).\n"
           "\n"
           "--no_sprites\n"
           "    Do not use point sprites (GL_ARB_point_sprite), which draw runway lights\n"
           "    among other things.\n"
           "\n"
           "--no_pixel_counters\n"
           "    Do not use occlusion queries (GL_ARB_occlusion_query), which measure sun\n"
           "    glare among other things.\n"
           "\n"
           "--no_aniso_filtering\n"
           "    Do not use anisotropic texture filtering (GL_EXT_texture_filter_anisotropic),\n"
           "    which makes runways look better.\n"
           "\n"
           "--no_hw_mipmap\n"
           "    Do not let the hardware make mipmaps (GL_SGIS_generate_mipmap); they are\n"
           "    made on the processor instead.\n"
           "\n"
           "--no_fshaders\n"
           "--no_vshaders\n"
           "    Do not use fragment or vertex shaders, even where the hardware reports them.\n"
           "\n"
           "OPTIONS TO ENABLE INCOMPATIBLE HARDWARE ACCELERATION\n"
           "    Some features are switched off on hardware whose drivers are known to\n"
           "    mishandle them. These options force such a feature on anyway. Use them at\n"
           "    your own risk: with a faulty driver the program may crash.\n"
           "\n"
           "--use_vbos\n"
           "--use_sprites\n"
           "--use_fshaders\n"
           "--use_vshaders\n"
           "    Use vertex buffer objects, point sprites, fragment or vertex shaders even\n"
           "    where they would be switched off.\n"
           "\n"
           "--ati_always_fast_lights\n"
           "    Accelerate all lights on ATI hardware, where only some would be.\n"
           "\n"
           "--force_run\n"
           "    Run even on hardware below the minimum requirements (for example with fewer\n"
           "    than two texture units). The program may crash later.\n"
           "\n"
           "FRAMERATE TEST\n"
           "\n"
           "--fps_test=n\n"
           "    Frame-rate test mode. n is a three-digit test number that combines camera\n"
           "    angle, scenery complexity and weather. The simulator runs for 90 seconds,\n"
           "    writes three frame rates (panel view, no-panel view and paused no-panel\n"
           "    view) to \"Log.txt\" and quits. The preferences file is ignored.\n"
           "\n"
           "--require_fps=n\n"
           "    Together with \"--fps_test\": runs a single 30-second test with the flight\n"
           "    model paused, then exits with status 0 if the measured frame rate is above\n"
           "    n, else with status 1.";
}
