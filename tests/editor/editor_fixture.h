// Shared set-up of the editor tests: a temporary install folder with its own
// log, the document and settings at their start values, and the modal
// screens (save-changes and replace questions, file panel) answered from a
// script.
#pragma once

#include "editor/facade_doc.h"
#include "foundation/cmdline.h"
#include "foundation/globals.h"
#include "foundation/window_state.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

// What the modal screens answer, and what they were asked.
struct modal_script {
    int answer = 3;           // the question's answer
    std::vector<int> answers; // ... or these, one a question in turn, then `answer`
    int panel_ok = 0;         // the panel chooses a file
    std::string panel_path;   // ... this one
    struct panel_call {
        int open_save, file_type;
        std::string start; // *path as passed in
    };
    int replace = 0; // the replace question's answer (1 replace)
    std::vector<std::string> questions;
    std::vector<std::string> replaces; // the paths the replace question named
    std::vector<panel_call> panels;
};

class EditorTest : public testing::Test
{
  protected:
    void SetUp() override;
    void TearDown() override;

    // The log written so far.
    std::string log() const;
    // A facade file below the install folder: one LOD with one wall whose
    // minimum width is `width` (to tell files apart), no texture.
    std::string put_facade(const std::string& rel, int width = 2) const;
    // Whether a file below the install folder exists.
    bool exists(const std::string& rel) const;

    // The facade path of the settings record.
    static void set_path(const std::string& p);
    static std::string path() { return stg.facade_file_name; }

    TempDir dir;
    ScopedInstallFolder install{dir.path()};

  public:
    static modal_script script;

  private:
    state_guard kept_;
};

// A facade file's text: one LOD with one wall of the given minimum width.
std::string facade_text(int width);

// For tests that draw on their own GL context (current): the GL state cache
// and the texture manager start afresh, and the demo folder's placeholder and
// interface pictures are copied into dir and loaded into their slots, as
// start-up loads them.
void load_interface_textures(const TempDir& dir);

// The program as main starts it (platform, logs, window, settings record and
// settings file), in a copy of the demo install folder's resources and custom
// scenery, the facade document at its start values. The destructor puts back
// what the other tests of this program expect to find.
class DemoProgram
{
  public:
    DemoProgram();
    ~DemoProgram();
    DemoProgram(const DemoProgram&) = delete;
    DemoProgram& operator=(const DemoProgram&) = delete;

    // Whether the video driver could start; the program runs only then.
    bool start();

    TempDir dir;

  private:
    ScopedInstallFolder install_;
    state_guard kept_;
};

// [SECTION] Screenshots of the program's screens

// The back buffer as RGB rows, bottom up.
struct screenshot {
    int w = 0, h = 0;
    std::vector<unsigned char> rgb;

    unsigned at(int x, int y) const
    {
        const unsigned char* p = &rgb[((size_t)y * w + x) * 3];
        return (unsigned)p[0] << 16 | (unsigned)p[1] << 8 | p[2];
    }
};

// The pixel rectangle of an interface-unit rectangle of the main screen.
struct pixel_rect {
    int x0, y0, x1, y1;
};
pixel_rect to_pixels(float l, float b, float r, float t);

// One frame of the editor with this mouse state, drawn but not presented.
void frame(float x, float y, int click, int held, int release);

// The window's back buffer as the frame left it.
screenshot read_back();

// What the window shows: on an X server the window's pixels as the server
// holds them (what the program presented), elsewhere (a window of the
// offscreen driver, whose buffer is what it shows) the back buffer.
screenshot read_shown();

// Whether an idle frame comes out the same over a window whose depth was
// cleared to 1 and to 0 before it.
bool same_frame_over_any_depth();

// Writes a screenshot into the test's folder (and into
// $VELDMARK_SCREENSHOT_DIR when that is set, for a person to look at).
void keep(const TempDir& dir, const screenshot& s, const std::string& name);

// The colours inside a rectangle, two pixels in from its edges.
std::set<unsigned> colours_in(const screenshot& s, const pixel_rect& r);

// A hash of a screenshot's pixels (FNV-1a), to compare many pictures by.
unsigned long long picture_hash(const screenshot& s);

// The pixels of a rectangle that differ between two screenshots.
int differing(const screenshot& a, const screenshot& b, const pixel_rect& r);
