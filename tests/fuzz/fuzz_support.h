// Shared by the fuzz targets: a private install folder in the temporary
// folder, files written into it, and alerts that neither show nor end the
// program.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Makes (once per process) an empty temporary folder the install folder
// `app_path`, removed with everything in it when the process ends, and
// empties it. Returns its path, ending with '/'.
const std::string& fuzz_install_folder();

// Makes (once per process) a copy of the demo install folder, with its
// packages, libraries, objects and textures, in a temporary folder of its
// own, removed when the process ends; makes it the install folder and reads
// its scenery packages and libraries anew (another target may have changed
// them). Inputs are read from memory; a target removes what it writes
// there. Returns its path, ending with '/'.
const std::string& fuzz_demo_folder();

// Makes (once per process) an offscreen window with an OpenGL context
// current, and reads the GL's extensions; false when none can be made.
bool fuzz_gl_context();

// Writes a whole file below the install folder (making its folders); rel
// uses '/' separators.
void fuzz_write(const std::string& rel, const uint8_t* data, size_t size);

// Alerts print nothing. A fatal alert throws fuzz_fatal_alert when fatal is
// true (the reader is allowed to end the program on bad data, as for the
// program's own resource files); otherwise it aborts, so the fuzzer reports
// it as a finding.
struct fuzz_fatal_alert {
};
void fuzz_alerts(bool fatal_allowed);

// A fatal alert raised by f comes back as a plain return.
template <typename F> void fuzz_catch_fatal(F f)
{
    try {
        f();
    } catch (const fuzz_fatal_alert&) {
    }
}
