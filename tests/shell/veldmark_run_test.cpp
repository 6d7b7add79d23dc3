// The veldmark executable run from a private copy of the demo install
// folder: it opens its window, shows the start screen and closes on
// request. On a display (Xvfb in CI) the window is a real X window.
#include "gfx/image_io.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <thread>
#include <vector>

#ifdef VELDMARK_TEST_X11
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include "x_events.h"
#endif

namespace
{

// True once the child has ended (it is reaped then).
bool child_ended(void* ctx)
{
    int status;
    return waitpid(*(pid_t*)ctx, &status, WNOHANG) != 0;
}

// Waits for the child to end, woken by its end, for at most `seconds`.
bool wait_for_end(pid_t child, int seconds, int* status)
{
    const int fd = (int)syscall(SYS_pidfd_open, child, 0);
    pollfd p = {fd, POLLIN, 0};
    if (fd >= 0) {
        poll(&p, 1, seconds * 1000);
        close(fd);
    }
    return waitpid(child, status, WNOHANG) == child;
}

// Runs the executable with "--force_run" until its window is up, asks it to
// quit as the window system would and waits for it to end; false when it
// does not. started tells whether the window came up, status is waitpid's.
// Starts the executable with "--force_run", on a real X window where a
// display is there; -1 when it can't. leak_scan false turns off the scan for
// leaks that a sanitized build runs as it exits (a few tenths of a second,
// more on a busy machine), where a test times how soon the program ends: the
// other runs of the program here keep it. file_size_limit, where not 0, is
// the limit on the size of a file the program writes (ulimit -f), and
// SIGXFSZ then has its default disposition, as a shell gives it.
pid_t start_program(const std::string& exe, bool leak_scan = true, rlim_t file_size_limit = 0)
{
    const pid_t child = fork();
    if (child != 0) return child;
    if (file_size_limit) {
        signal(SIGXFSZ, SIG_DFL);
        struct rlimit limit;
        getrlimit(RLIMIT_FSIZE, &limit);
        limit.rlim_cur = file_size_limit;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    if (getenv("DISPLAY")) setenv("SDL_VIDEODRIVER", "x11", 1);
    if (!leak_scan) {
        const char* asan = getenv("ASAN_OPTIONS");
        setenv(
            "ASAN_OPTIONS",
            ((asan && *asan ? std::string(asan) + ":" : std::string()) + "detect_leaks=0").c_str(),
            1);
    }
    const int null_fd = open("/dev/null", O_RDWR);
    dup2(null_fd, 0);
    execl(exe.c_str(), exe.c_str(), "--force_run", (char*)nullptr);
    _exit(127);
}

// Whether the started program has opened its window and read the GL: the
// extension report is in the log; from then on a quit request waits in the
// queue.
bool window_up(pid_t child, const std::string& log_path)
{
    pid_t watched = child;
    return wait_for_text(log_path, "OpenGL Situation", 60, child_ended, &watched);
}

// A quit taken in during start-up ends the program without the rest of it:
// where ready is given, the quit waits until the log holds it.
// file_size_limit: start_program's.
bool run_until_quit(const std::string& exe, const std::string& log_path, bool* started, int* status,
                    const std::string& ready = "", rlim_t file_size_limit = 0)
{
    const pid_t child = start_program(exe, true, file_size_limit);
    if (child < 0) return false;
    *started = window_up(child, log_path);
    pid_t watched = child;
    if (*started && !ready.empty())
        *started = wait_for_text(log_path, ready, 60, child_ended, &watched);
    kill(child, SIGTERM);
    if (!wait_for_end(child, 30, status)) {
        kill(child, SIGKILL);
        waitpid(child, status, 0);
        return false;
    }
    return true;
}

// Replaces the line `from` of the copied demo's settings file by `to`;
// false when the demo's settings have no such line. settings: the new text.
bool replace_setting(TempDir& dir, const std::string& from, const std::string& to,
                     std::string* settings)
{
    const std::string name = "Resources/preferences/Set Veldmark.prf";
    *settings = TempDir::read(dir.path() + name);
    const size_t at = settings->find("\n" + from + "\n");
    if (at == std::string::npos) return false;
    settings->replace(at + 1, from.size(), to);
    dir.write(name, *settings);
    return true;
}

// Runs the executable of dir until it quits (run_until_quit), once the log
// holds ready, and checks that it started and ended with status 0; returns
// the log it left. file_size_limit: start_program's.
std::string run_cleanly(const TempDir& dir, const std::string& ready, rlim_t file_size_limit = 0)
{
    const std::string log_path = dir.path() + "Log.txt";
    std::filesystem::remove(log_path); // the start is seen in this run's log
    bool started = false;
    int status = 0;
    const bool quit = run_until_quit(dir.path() + "veldmark", log_path, &started, &status, ready,
                                     file_size_limit);
    const std::string log = TempDir::read(log_path);
    EXPECT_TRUE(quit) << "veldmark did not quit\n" << log;
    EXPECT_TRUE(started) << log;
    EXPECT_TRUE(quit && WIFEXITED(status) && WEXITSTATUS(status) == 0) << status << "\n" << log;
    return log;
}

} // namespace

TEST(VeldmarkRun, OpensTheStartScreenAndQuitsOnRequest)
{
    namespace fs = std::filesystem;
    TempDir dir;
    fs::copy(VELDMARK_DEMO_DIR, dir.path(), fs::copy_options::recursive);
    const std::string exe = dir.path() + "veldmark";
    ASSERT_TRUE(fs::exists(exe));
    // The demo's settings name its sample facade; without them the run
    // starts from the defaults and must write the file itself.
    fs::remove(dir.path() + "Resources/preferences/Set Veldmark.prf");

    const std::string log_path = dir.path() + "Log.txt";
    bool started = false;
    int status = 0;
    if (!run_until_quit(exe, log_path, &started, &status))
        FAIL() << "veldmark did not quit\n" << TempDir::read(log_path);
    const std::string log = TempDir::read(log_path);
    ASSERT_TRUE(started) << log;
    ASSERT_TRUE(WIFEXITED(status)) << log;
    EXPECT_EQ(WEXITSTATUS(status), 0) << log;
    for (const char* text :
         {"\n     '--force_run'\n", "\nAGL_RGBA         :1\n", "\nAGL_DOUBLEBUFFER :",
          "\nAGL_DEPTH_SIZE   :", "accepted because of --force_run.\n", "OpenGL Situation"})
        EXPECT_NE(log.find(text), std::string::npos) << text << " in\n" << log;
    // The demo's scenery packages, custom before default; their libraries
    // read without a report.
    size_t at = log.find("\nI found the following scenery packages (prioritized in this order):\n");
    EXPECT_NE(at, std::string::npos) << log;
    for (const char* package :
         {" Custom Scenery/Sample Facade/\n", " Resources/default scenery/Sample Features/\n",
          " Resources/default scenery/Sample Forest/\n",
          " Resources/default scenery/Sample Objects/\n"}) {
        at = log.find(package, at == std::string::npos ? 0 : at);
        EXPECT_NE(at, std::string::npos) << package << " in\n" << log;
    }
    EXPECT_EQ(log.find("***Error with scenery file"), std::string::npos) << log;
    const std::string settings =
        TempDir::read(dir.path() + "Resources/preferences/Set Veldmark.prf");
    EXPECT_EQ(settings.rfind("A\n8500 version\n_planet 0\n", 0), 0u) << settings;
    EXPECT_NE(settings.find("\n_facade_file_name \n"), std::string::npos) << settings;
}

TEST(VeldmarkRun, KeepsTheReferenceTile)
{
    namespace fs = std::filesystem;
    TempDir dir;
    fs::copy(VELDMARK_DEMO_DIR, dir.path(), fs::copy_options::recursive);
    const std::string exe = dir.path() + "veldmark";
    const std::string settings_path = dir.path() + "Resources/preferences/Set Veldmark.prf";
    std::string settings;
    ASSERT_TRUE(replace_setting(dir, "_lon_wes -118.000000", "_lon_wes -100.000000", &settings));

    const std::string log_path = dir.path() + "Log.txt";
    bool started = false;
    int status = 0;
    if (!run_until_quit(exe, log_path, &started, &status))
        FAIL() << "veldmark did not quit\n" << TempDir::read(log_path);
    ASSERT_TRUE(started) << TempDir::read(log_path);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    // Read at start-up, written back at quit.
    EXPECT_EQ(TempDir::read(settings_path), settings);
}

TEST(VeldmarkRun, StartsOnTheEnvTileAndQuitsCleanly)
{
    // Only an ENV tile holds textures of its own in its degree, which the
    // finish-up must hand back while the texture manager is still there.
    namespace fs = std::filesystem;
    TempDir dir;
    fs::copy(VELDMARK_DEMO_DIR, dir.path(), fs::copy_options::recursive);
    std::string settings;
    ASSERT_TRUE(replace_setting(dir, "_lat_sou 34.000000", "_lat_sou 35.000000", &settings));

    const std::string log = run_cleanly(dir, "ENV load time: ");
    EXPECT_NE(log.find("+35-118.env"), std::string::npos) << log;
}

TEST(VeldmarkRun, StartsOnATileWhosePicturesCannotBeDecoded)
{
    // The start tile's terrain definition's picture cut short and its image
    // terrain's lit picture a JPEG under a ".png" name: each is logged as
    // missing, with why, and the program starts and quits as usual, every
    // time.
    namespace fs = std::filesystem;
    TempDir dir;
    fs::copy(VELDMARK_DEMO_DIR, dir.path(), fs::copy_options::recursive);
    const std::string terrain = "Custom Scenery/Sample Tile/terrain/";
    const std::string orchard = TempDir::read(dir.path() + terrain + "orchard.png");
    ASSERT_GT(orchard.size(), 90u);
    dir.write(terrain + "orchard.png", orchard.substr(0, 90));
    dir.write(terrain + "meadow_LIT.png",
              std::string("\xff\xd8\xff\xe0\0\x10JFIF\0", 11) + orchard);

    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        const std::string log =
            run_cleanly(dir, "for file Custom Scenery/Sample Tile/Earth nav data/+30-120/");
        for (const char* picture : {"orchard.png", "meadow_LIT.png"})
            EXPECT_NE(log.find("WARNING: we are missing the texture: " + terrain + picture +
                               ". It can't be used: "),
                      std::string::npos)
                << picture << " in\n"
                << log;
    }
}

TEST(VeldmarkRun, StartsWithAPackageReplacingALightObjectWithJunk)
{
    // A package exporting the taxiway edge lights, which the install's own
    // light strings name, as a line of text (fixture "badlight"): reported
    // against the package, the install's own light used, and the program
    // starts and quits as usual, every time.
    namespace fs = std::filesystem;
    TempDir dir;
    fs::copy(VELDMARK_DEMO_DIR, dir.path(), fs::copy_options::recursive);
    const std::string pkg = install_test_package(dir.path(), "badlight");

    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        const std::string log = run_cleanly(dir, "***Error with scenery file \"" + pkg);
        EXPECT_NE(log.find("***Error with scenery file \"" + pkg + "bad_light.obj\""),
                  std::string::npos)
            << log;
        EXPECT_NE(log.find("Error loading the scenery package:\n" + pkg + "\n"), std::string::npos)
            << log;
        EXPECT_EQ(log.find("Please rerun the installer"), std::string::npos) << log;
    }
}

TEST(VeldmarkRun, StartsAndQuitsWithTheLogPastTheFileSizeLimit)
{
    // Started as from a shell after "ulimit -f 2": the log, some 10 KB in a
    // usual start, passes the limit in the middle of the OpenGL report's
    // list of extensions, after the report's first line, which the run waits
    // for. The log is cut at the limit, the writes past it fail and the
    // program starts and quits as usual, not ended by SIGXFSZ.
    namespace fs = std::filesystem;
    TempDir dir;
    fs::copy(VELDMARK_DEMO_DIR, dir.path(), fs::copy_options::recursive);
    const std::string log = run_cleanly(dir, "", 2048);
    EXPECT_EQ(log.size(), 2048u) << log;
    EXPECT_NE(log.find("\nOpenGL Extensions:"), std::string::npos) << log;
}

#ifdef VELDMARK_TEST_X11

namespace
{

// A press and release of the left button at a window pixel (from the left
// and from the top), after a move there, as the X server reports them.
void x_click(Display* d, Window w, int x, int y)
{
    TEST_x_click(d, w, x, y);
    XFlush(d);
}

// The colours of a row of window pixels from x0 to x1 at height y (from the
// top).
std::set<unsigned long> row_colours(Display* d, Window w, int x0, int x1, int y)
{
    std::set<unsigned long> colours;
    XImage* im = XGetImage(d, w, x0, y, (unsigned)(x1 - x0), 1, AllPlanes, ZPixmap);
    if (!im) return colours;
    for (int x = 0; x < x1 - x0; ++x)
        colours.insert(XGetPixel(im, x, 0));
    XDestroyImage(im);
    return colours;
}

// Keeps the window's picture as a PNG in $VELDMARK_SCREENSHOT_DIR, when that
// is set, for a person to look at.
void keep_window(Display* d, Window w, const std::string& name)
{
    const char* keep_dir = getenv("VELDMARK_SCREENSHOT_DIR");
    XWindowAttributes a;
    if (!keep_dir || !XGetWindowAttributes(d, w, &a)) return;
    XImage* im = XGetImage(d, w, 0, 0, (unsigned)a.width, (unsigned)a.height, AllPlanes, ZPixmap);
    if (!im) return;
    std::vector<unsigned char> rgb;
    for (int y = a.height - 1; y >= 0; --y) // bottom up
        for (int x = 0; x < a.width; ++x) {
            const unsigned long p = XGetPixel(im, x, y);
            rgb.insert(rgb.end(),
                       {(unsigned char)(p >> 16), (unsigned char)(p >> 8), (unsigned char)p});
        }
    XDestroyImage(im);
    std::string png;
    if (IMG_write_png(rgb.data(), a.width, a.height, 3, &png))
        std::ofstream(std::string(keep_dir) + "/" + name, std::ios::binary) << png;
}

// The window system's close button: the WM_DELETE_WINDOW message.
void x_close(Display* d, Window w)
{
    TEST_x_close(d, w);
    XFlush(d);
}

// Waits up to `seconds` for a condition, checked every 50 ms.
template <class F> bool wait_until(F ready, int seconds)
{
    for (int i = 0; i < seconds * 20; ++i) {
        if (ready()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return ready();
}

// Whether the row of window pixels at height y (x 10 to 330) stands still
// for 300 ms and differs from `other`.
bool row_still(Display* d, Window w, int y, const std::set<unsigned long>& other)
{
    const std::set<unsigned long> before = row_colours(d, w, 10, 330, y);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    return before == row_colours(d, w, 10, 330, y) && before != other;
}

// Waits for the main screen to stand still (its tab row drawn, 1024 x 768
// at scale 1: the tabs' labels 38 units below the top), then clicks the tab
// of mode `mode` until the screen's bottom row (y 743) changes and stands
// still; false when it does not. A click that start-up took away is made
// again.
bool open_tab(Display* d, Window w, int mode)
{
    wait_until(
        [&] { return row_colours(d, w, 10, 460, 38).size() > 3 && row_still(d, w, 743, {}); }, 30);
    const std::set<unsigned long> degree_view = row_colours(d, w, 10, 330, 743);
    for (int i = 0; i < 3; ++i) {
        x_click(d, w, 88 * mode + 53, 38);
        if (wait_until([&] { return row_still(d, w, 743, degree_view); }, 5)) return true;
    }
    return false;
}

// Whether a modal screen is up: it leaves the tab row one colour.
bool modal_up(Display* d, Window w)
{
    return row_colours(d, w, 10, 330, 38).size() == 1;
}

} // namespace

// The program started on a real X window in a copy of the demo folder, its
// window found; ended with SIGTERM by the test.
class RunningProgram : public testing::Test
{
  protected:
    void SetUp() override
    {
        namespace fs = std::filesystem;
        if (!getenv("DISPLAY")) GTEST_SKIP() << "no X display here";
        d = XOpenDisplay(nullptr);
        if (!d) GTEST_SKIP() << "the X display can't be opened";
        fs::copy(VELDMARK_DEMO_DIR, dir.path(), fs::copy_options::recursive);
        child = start_program(dir.path() + "veldmark", false);
        ASSERT_GT(child, 0);
        ASSERT_TRUE(window_up(child, dir.path() + "Log.txt")) << log();
        const Atom pid_atom = XInternAtom(d, "_NET_WM_PID", False);
        wait_until(
            [&] { return (w = TEST_x_window_of(d, DefaultRootWindow(d), pid_atom, child)) != 0; },
            20);
        ASSERT_NE(w, 0u) << "no window of the program found";
    }
    void TearDown() override
    {
        if (child > 0 && waitpid(child, nullptr, WNOHANG) == 0) {
            kill(child, SIGKILL);
            waitpid(child, nullptr, 0);
        }
        if (d) XCloseDisplay(d);
    }
    std::string log() const { return TempDir::read(dir.path() + "Log.txt"); }

    // SIGTERM: the program ends within a second, with status 0, every file
    // of its folder as the demo has it but the log and the settings (written
    // at every quit), nothing new.
    void end_with_sigterm()
    {
        namespace fs = std::filesystem;
        const auto sent = std::chrono::steady_clock::now();
        kill(child, SIGTERM);
        int status = 0;
        const bool ended = wait_for_end(child, 30, &status);
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - sent).count();
        ASSERT_TRUE(ended) << "veldmark did not end\n" << log();
        child = -1;
        EXPECT_LT(seconds, 1.0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status << "\n" << log();
        size_t files = 0;
        for (const fs::directory_entry& e : fs::recursive_directory_iterator(dir.path())) {
            if (!e.is_regular_file()) continue;
            const std::string rel = fs::relative(e.path(), dir.path()).string();
            if (rel == "Log.txt" || rel == "veldmark" ||
                rel == "Resources/preferences/Set Veldmark.prf")
                continue;
            ++files;
            EXPECT_EQ(TempDir::read(e.path().string()),
                      TempDir::read(std::string(VELDMARK_DEMO_DIR) + "/" + rel))
                << rel;
        }
        EXPECT_GT(files, 10u);
    }

    TempDir dir;
    Display* d = nullptr;
    Window w = 0;
    pid_t child = -1;
};

// The road tab's open panel up, as a user left it: SIGTERM ends the program.
TEST_F(RunningProgram, SigtermEndsItWithAFilePanelOpen)
{
    // The road tab, then its "Open Roads" button (55, 25 from the bottom
    // left).
    ASSERT_TRUE(open_tab(d, w, 3)) << "the road tab did not come up";
    bool panel = false;
    for (int i = 0; i < 3 && !panel; ++i) {
        x_click(d, w, 55, 768 - 25);
        panel = wait_until([&] { return modal_up(d, w); }, 5);
    }
    keep_window(d, w, "sigterm_file_panel.png");
    EXPECT_TRUE(panel) << "the open panel did not come up";
    end_with_sigterm();
}

// The close button with a changed facade: the program asks first (the
// save-changes question comes up and the program runs on); SIGTERM then ends
// it, the facade on disk as it was.
TEST_F(RunningProgram, TheCloseButtonAsksFirstAndSigtermEndsTheQuestion)
{
    // The facade tab, a click on its "Is Ring" toggle (420, 582 from the
    // bottom left), then the close button.
    ASSERT_TRUE(open_tab(d, w, 1)) << "the facade tab did not come up";
    const std::set<unsigned long> before = row_colours(d, w, 380, 460, 768 - 582);
    x_click(d, w, 420, 768 - 582);
    wait_until([&] { return row_colours(d, w, 380, 460, 768 - 582) != before; }, 5);
    x_close(d, w);
    EXPECT_TRUE(wait_until([&] { return modal_up(d, w); }, 10))
        << "the save-changes question did not come up";
    keep_window(d, w, "close_button_question.png");
    EXPECT_EQ(waitpid(child, nullptr, WNOHANG), 0)
        << "the close button ended the program without asking";
    end_with_sigterm();
}

#endif
