// The veldmark executable run from a private copy of the demo install
// folder: it opens its window, shows the start screen and closes on
// request. On a display (Xvfb in CI) the window is a real X window.
#include "test_support.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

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
bool run_until_quit(const std::string& exe, const std::string& log_path, bool* started, int* status)
{
    const pid_t child = fork();
    if (child < 0) return false;
    if (child == 0) {
        // A real X window where a display is there.
        if (getenv("DISPLAY")) setenv("SDL_VIDEODRIVER", "x11", 1);
        const int null_fd = open("/dev/null", O_RDWR);
        dup2(null_fd, 0);
        execl(exe.c_str(), exe.c_str(), "--force_run", (char*)nullptr);
        _exit(127);
    }

    // The start-up has opened the window and read the GL once the extension
    // report is in the log; from then on a quit request waits in the queue.
    pid_t watched = child;
    *started = wait_for_text(log_path, "OpenGL Situation", 60, child_ended, &watched);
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

// Runs the executable of dir until it quits (run_until_quit) and checks that
// it started and ended with status 0; returns the log it left.
std::string run_cleanly(const TempDir& dir)
{
    const std::string log_path = dir.path() + "Log.txt";
    std::filesystem::remove(log_path); // the start is seen in this run's log
    bool started = false;
    int status = 0;
    const bool quit = run_until_quit(dir.path() + "veldmark", log_path, &started, &status);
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

    const std::string log = run_cleanly(dir);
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
        const std::string log = run_cleanly(dir);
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
        const std::string log = run_cleanly(dir);
        EXPECT_NE(log.find("***Error with scenery file \"" + pkg + "bad_light.obj\""),
                  std::string::npos)
            << log;
        EXPECT_NE(log.find("Error loading the scenery package:\n" + pkg + "\n"), std::string::npos)
            << log;
        EXPECT_EQ(log.find("Please rerun the installer"), std::string::npos) << log;
    }
}
