#include "test_support.h"

#include "foundation/globals.h"
#include "gfx/image_io.h"
#include "gfx/texture_manager.h"

#include <SDL.h>
#include <GL/gl.h>
#include <ftw.h>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cctype>
#include <csignal>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <stdexcept>

// [SECTION] Temporary folders
//
// Every folder of a test program lies in one run folder, made by the
// program and removed when it ends. Folders are named for the test and
// numbered within it, so a death-test child, which runs its test again
// from the start ("threadsafe" style), finds the very folders its parent
// made: what the parent wrote before the death test and what the child
// writes are in one place. A child never removes a folder.

static const char* const kRunFolderVar = "VELDMARK_TEST_RUN_FOLDER";

static int remove_entry(const char* p, const struct stat*, int, struct FTW*)
{
    return remove(p);
}

static void remove_tree(const std::string& path)
{
    nftw(path.c_str(), remove_entry, 16, FTW_DEPTH | FTW_PHYS);
}

static std::string run_folder_made;
static pid_t run_folder_maker = 0;

// Only by the process that made it: a forked death-test child runs the
// same exit handlers.
static void remove_run_folder()
{
    if (!run_folder_made.empty() && getpid() == run_folder_maker) remove_tree(run_folder_made);
}

static bool in_death_test_child()
{
    return !GTEST_FLAG_GET(internal_run_death_test).empty();
}

static std::string run_folder()
{
    const char* inherited = getenv(kRunFolderVar);
    if (inherited && *inherited) return inherited;
    const char* base = getenv("TMPDIR");
    std::string tmpl = std::string(base && *base ? base : "/tmp") + "/veldmark-test-XXXXXX";
    if (!mkdtemp(&tmpl[0])) throw std::runtime_error("mkdtemp failed");
    setenv(kRunFolderVar, tmpl.c_str(), 1);
    run_folder_made = tmpl;
    run_folder_maker = getpid();
    atexit(remove_run_folder);
    return tmpl;
}

// "Suite.Test" of the running test, made fit for a file name, and the
// number of this folder within it.
static std::string next_folder_name()
{
    static std::map<std::string, int> counts;
    const testing::TestInfo* t = testing::UnitTest::GetInstance()->current_test_info();
    std::string name = t ? std::string(t->test_suite_name()) + "." + t->name() : "outside";
    for (char& c : name)
        if (!isalnum((unsigned char)c) && c != '.' && c != '-') c = '_';
    return name + "-" + std::to_string(++counts[name]);
}

TempDir::TempDir()
{
    path_ = run_folder() + "/" + next_folder_name();
    if (!in_death_test_child()) {
        remove_tree(path_);
        if (mkdir(path_.c_str(), 0700) != 0) throw std::runtime_error("mkdir failed: " + path_);
    } else {
        mkdir(path_.c_str(), 0700);
    }
    path_ += "/";
}

TempDir::~TempDir()
{
    if (!in_death_test_child()) remove_tree(path_);
}

// [SECTION] Waiting for other processes

// Calls until() each time something changes in the file's folder, and once
// at the start, until it returns true or the time is up.
template <typename F> static bool until_in_folder(const std::string& path, int seconds, F until)
{
    const std::string folder = path.substr(0, path.rfind('/') + 1);
    const int fd = inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
    if (fd >= 0)
        inotify_add_watch(fd, folder.c_str(), IN_CREATE | IN_MOVED_TO | IN_MODIFY | IN_CLOSE_WRITE);
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    bool ok = until();
    while (!ok && std::chrono::steady_clock::now() < end) {
        pollfd p = {fd, POLLIN, 0};
        // The bound only matters for a change that isn't an event here (a
        // process that ended).
        poll(&p, 1, 100);
        char events[4096];
        while (fd >= 0 && read(fd, events, sizeof events) > 0) {
        }
        ok = until();
    }
    if (fd >= 0) close(fd);
    return ok;
}

std::string wait_for_file(const std::string& path, int seconds)
{
    bool there = until_in_folder(path, seconds, [&] { return access(path.c_str(), F_OK) == 0; });
    return there ? TempDir::read(path) : "missing";
}

bool wait_for_text(const std::string& path, const std::string& text, int seconds,
                   bool (*done)(void*), void* ctx)
{
    bool found = false;
    until_in_folder(path, seconds, [&] {
        found = TempDir::read(path).find(text) != std::string::npos;
        return found || (done && done(ctx));
    });
    return found;
}

std::string TempDir::write(const std::string& rel, const std::string& bytes) const
{
    std::string full = path_ + rel;
    for (size_t i = path_.size(); i < full.size(); ++i)
        if (full[i] == '/') mkdir(full.substr(0, i).c_str(), 0755);
    std::ofstream f(full, std::ios::binary | std::ios::trunc);
    f.write(bytes.data(), (std::streamsize)bytes.size());
    return full;
}

void TempDir::copy_from_demo(const std::string& rel) const
{
    namespace fs = std::filesystem;
    fs::create_directories(path_ + rel);
    fs::copy(std::string(VELDMARK_DEMO_DIR) + "/" + rel, path_ + rel,
             fs::copy_options::recursive | fs::copy_options::overwrite_existing);
}

std::string TempDir::read(const std::string& path)
{
    std::ifstream f(path, std::ios::binary);
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
}

std::string TempDir::names(const std::string& folder)
{
    std::set<std::string> found;
    std::error_code err;
    for (const auto& e : std::filesystem::directory_iterator(folder, err))
        found.insert(e.path().filename().string());
    std::string out;
    for (const std::string& n : found)
        out += (out.empty() ? "" : " ") + n;
    return out;
}

ScopedFileSizeLimit::ScopedFileSizeLimit(off_t bytes)
{
    getrlimit(RLIMIT_FSIZE, &kept_);
    struct rlimit limit = kept_;
    limit.rlim_cur = (rlim_t)bytes;
    kept_signal_ = signal(SIGXFSZ, SIG_IGN);
    setrlimit(RLIMIT_FSIZE, &limit);
}

ScopedFileSizeLimit::~ScopedFileSizeLimit()
{
    setrlimit(RLIMIT_FSIZE, &kept_);
    signal(SIGXFSZ, kept_signal_);
}

// The capabilities are the thread's own: capset changes only the calling
// thread's, and what it takes off its effective set stays in its permitted
// one, from which it is taken back.
ScopedNoPermissionOverride::ScopedNoPermissionOverride() : head_{_LINUX_CAPABILITY_VERSION_3, 0}
{
    syscall(SYS_capget, &head_, kept_);
    struct __user_cap_data_struct less[2] = {kept_[0], kept_[1]};
    less[0].effective &= ~(1u << CAP_DAC_OVERRIDE | 1u << CAP_DAC_READ_SEARCH);
    syscall(SYS_capset, &head_, less);
}

ScopedNoPermissionOverride::~ScopedNoPermissionOverride()
{
    syscall(SYS_capset, &head_, kept_);
}

ScopedInstallFolder::ScopedInstallFolder(const std::string& path)
    : kept_(app_path, g_case_sensitive)
{
    app_path = path;
    g_case_sensitive = 1;
}

std::string testdata_path(const std::string& rel)
{
    return std::string(VELDMARK_TESTDATA_DIR) + "/" + rel;
}

std::string install_test_package(const std::string& install, const std::string& name)
{
    namespace fs = std::filesystem;
    const std::string package = "Custom Scenery/" + name + "/";
    fs::create_directories(install + package);
    fs::copy(testdata_path("packages/" + name), install + package,
             fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    return package;
}

TestGLContext::TestGLContext(int width, int height) : w_(width), h_(height)
{
    // The video subsystem and the GL library stay loaded for the whole test
    // program: unloading the GL driver would hide its allocations from the
    // leak checker's suppressions.
    static bool video_up =
        SDL_InitSubSystem(SDL_INIT_VIDEO) == 0 && SDL_GL_LoadLibrary(nullptr) == 0;
    if (!video_up) return;
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 1);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_Window* win =
        SDL_CreateWindow("test", 0, 0, width, height, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (!win) return;
    SDL_GLContext ctx = SDL_GL_CreateContext(win);
    if (!ctx) {
        SDL_DestroyWindow(win);
        return;
    }
    window_ = win;
    context_ = ctx;
    glViewport(0, 0, width, height);
    ok_ = true;
}

TestGLContext::~TestGLContext()
{
    if (context_) SDL_GL_DeleteContext((SDL_GLContext)context_);
    if (window_) SDL_DestroyWindow((SDL_Window*)window_);
}

unsigned TestGLContext::pixel(int x, int y) const
{
    unsigned char p[4] = {0, 0, 0, 0};
    glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
    return (unsigned)p[0] << 24 | (unsigned)p[1] << 16 | (unsigned)p[2] << 8 | p[3];
}

void test_solid_texture(int slot, unsigned char r, unsigned char g, unsigned char b)
{
    if ((int)tman.refs.size() <= slot) tman.refs.resize((size_t)slot + 1);
    const unsigned char px[12] = {r, g, b, r, g, b, r, g, b, r, g, b};
    glBindTexture(GL_TEXTURE_2D, (GLuint)slot);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, 2, 2, 0, GL_RGB, GL_UNSIGNED_BYTE, px);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glBindTexture(GL_TEXTURE_2D, 0);
    tman.refs[(size_t)slot].tex_name = (unsigned)slot;
    tman.refs[(size_t)slot].format = GL_RGB;
    tman.refs[(size_t)slot].load_time = tex_load_now;
    tman.reset_bind();
}

std::string test_png(unsigned char r, unsigned char g, unsigned char b)
{
    const unsigned char pixels[4 * 4 * 4] = {r, g, b, 255};
    std::string png;
    if (IMG_write_png(pixels, 4, 4, 4, &png) != 1) {
        ADD_FAILURE() << "a 4 x 4 picture could not be written as PNG";
        png.clear();
    }
    return png;
}
