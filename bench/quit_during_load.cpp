// How soon the real program ends after the system's request to end (SIGTERM)
// or the window's close button at points of a long start-up tile load and
// after it. The optimized
// executable of the demo install folder runs from a copy of that folder whose
// start tile is the big generated tile of 2048 x 2048 cells
// (tools/tilegen/big_tile.h; VELDMARK_QUIT_CELLS gives another size), without
// the overlay package, whose tile would load first. The request goes:
//     0  as soon as the tile file is open (the program holds it open while it
//        reads it: seen in /proc/PID/fd),
//     1  0.2 s after it opened,
//     2  half-way through the load, 3 at 80 % of it (the load lasting as long
//        as the first run's, from the file's open to its "DSF load time" line
//        in the log),
//     4  1 s after the load ended (that line).
// The way (second argument): 0 SIGTERM, 1 the window manager's close request
// for the program's window (WM_DELETE_WINDOW, sent on the display the program
// runs on; skipped in a build without the X client library). Each iteration
// starts the program once; its time is that from the request to the
// program's end (its process gone). "max_s" is the slowest run. Every
// run must end with code 0 and write its settings file anew. A first run,
// before the timed ones, loads the whole tile, writes the log's load line and
// ends as those do, 1 s after it: it gives the load's length.
//
// Run it from an optimized build (VELDMARK_BENCH=ON), where a display is (the
// real window path), alone and beside other work:
//     xvfb-run -a -s "-screen 0 1280x1024x24" build-rel/bench/bench_quit_during_load
// VELDMARK_QUIT_RUNS sets the runs per point (default 5); VELDMARK_BENCH_DEMO
// names another install folder to copy (another build's demo folder).
#include "big_tile.h"
#include "dsf_compose.h"

#include <benchmark/benchmark.h>

#ifdef VELDMARK_BENCH_X11
#include "x_events.h"
#endif

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace
{

namespace fs = std::filesystem;
using clock_type = std::chrono::steady_clock;

const char kTile[] = "Custom Scenery/Sample Tile/Earth nav data/+30-120/+34-118.dsf";
const char kSettings[] = "Resources/preferences/Set Veldmark.prf";
const char kLoadLine[] = "DSF load time: ";

double seconds_between(clock_type::time_point a, clock_type::time_point b)
{
    return std::chrono::duration<double>(b - a).count();
}

std::string file_text(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The started program, its end watched through a process descriptor.
struct program_run {
    pid_t pid = -1;
    int fd = -1;

    bool start(const std::string& dir)
    {
        pid = fork();
        if (pid < 0) return false;
        if (pid == 0) {
            if (getenv("DISPLAY")) setenv("SDL_VIDEODRIVER", "x11", 1);
            setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
            const int null_fd = open("/dev/null", O_RDWR);
            dup2(null_fd, 0);
            dup2(null_fd, 1);
            dup2(null_fd, 2);
            const std::string exe = dir + "veldmark";
            execl(exe.c_str(), exe.c_str(), "--force_run", (char*)nullptr);
            _exit(127);
        }
        fd = (int)syscall(SYS_pidfd_open, pid, 0);
        return fd >= 0;
    }
    // Whether the process has ended, waiting up to `seconds`.
    bool ended(double seconds)
    {
        pollfd p = {fd, POLLIN, 0};
        return poll(&p, 1, (int)(seconds * 1000)) > 0;
    }
    // The exit status once ended (reaped), -1 when it was killed here.
    int finish(double seconds)
    {
        int status = 0;
        if (!ended(seconds)) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            status = -1;
        } else {
            waitpid(pid, &status, 0);
        }
        close(fd);
        pid = -1;
        return status;
    }
    ~program_run()
    {
        if (pid > 0) finish(0);
    }
    // Whether the process holds the tile file open.
    bool holds_tile() const
    {
        const std::string fds = "/proc/" + std::to_string(pid) + "/fd/";
        DIR* d = opendir(fds.c_str());
        if (!d) return false;
        bool found = false;
        char target[4096];
        for (dirent* e; !found && (e = readdir(d));) {
            const ssize_t n = readlink((fds + e->d_name).c_str(), target, sizeof target - 1);
            if (n <= 0) continue;
            target[n] = 0;
            found = strstr(target, "+34-118.dsf") != nullptr;
        }
        closedir(d);
        return found;
    }
};

// Waits for a condition, polled every `poll_ms`, for at most `seconds`
// while the program lives.
template <class F> bool wait_for(program_run& run, F ready, double seconds, int poll_ms)
{
    const auto until = clock_type::now() + std::chrono::duration<double>(seconds);
    while (clock_type::now() < until) {
        if (ready()) return true;
        if (run.ended(0)) return false;
        std::this_thread::sleep_for(std::chrono::microseconds(poll_ms * 1000));
    }
    return ready();
}

// The ways of asking the program to end.
enum quit_way { quit_by_signal, quit_by_close_button };

#ifdef VELDMARK_BENCH_X11
// The program's window on the display, found while the program starts.
struct program_window {
    Display* d = XOpenDisplay(nullptr);
    Window w = 0;
    ~program_window()
    {
        if (d) XCloseDisplay(d);
    }
    bool find(pid_t pid)
    {
        if (d && !w)
            w = TEST_x_window_of(d, DefaultRootWindow(d), XInternAtom(d, "_NET_WM_PID", False),
                                 pid);
        return w != 0;
    }
    void close()
    {
        TEST_x_close(d, w);
        XFlush(d);
    }
};
#endif

// One run of the program in dir: the request to end `after_open` seconds
// after the tile file opened, or (after_open < 0) 1 s after the log's load
// line, the load's length then in *load_seconds. *seconds: from the request
// to the end. An empty text, or what went wrong.
std::string run_once(const std::string& dir, quit_way way, double after_open, double* load_seconds,
                     double* seconds)
{
    const std::string log_path = dir + "Log.txt", settings = dir + kSettings;
    std::error_code ec;
    fs::remove(log_path, ec);
    const auto settings_before = fs::last_write_time(settings, ec);
    program_run run;
    if (!run.start(dir)) return "the program could not be started";
    auto open = [&run] { return run.holds_tile(); };
    if (!wait_for(run, open, 60, 0)) return "the program never opened its start tile";
    const auto opened = clock_type::now();
#ifdef VELDMARK_BENCH_X11
    program_window window;
    if (way == quit_by_close_button && !wait_for(
                                           run, [&] { return window.find(run.pid); }, 10, 1))
        return "the program's window was not found on the display";
#else
    if (way == quit_by_close_button) return "built without the X client library";
#endif
    clock_type::time_point at =
        opened + std::chrono::duration_cast<clock_type::duration>(
                     std::chrono::duration<double>(std::max(after_open, 0.0)));
    if (after_open < 0) {
        auto loaded = [&log_path] {
            const std::string log = file_text(log_path);
            const size_t line = log.find(kLoadLine);
            return line != std::string::npos &&
                   log.find(std::string(" for file ") + kTile, line) != std::string::npos;
        };
        if (!wait_for(run, loaded, 120, 2)) return "the program never wrote its tile's load line";
        const auto now = clock_type::now();
        if (load_seconds) *load_seconds = seconds_between(opened, now);
        at = now + std::chrono::seconds(1);
    }
    std::this_thread::sleep_until(at);
    const auto sent = clock_type::now();
#ifdef VELDMARK_BENCH_X11
    if (way == quit_by_close_button) window.close();
#endif
    if (way == quit_by_signal) kill(run.pid, SIGTERM);
    const bool ended = run.ended(30);
    if (seconds) *seconds = seconds_between(sent, clock_type::now());
    const int status = run.finish(30);
    if (!ended || status < 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return "the program did not end with code 0";
    if (fs::last_write_time(settings, ec) == settings_before)
        return "the program did not write its settings";
    return "";
}

// The copy of the demo folder with the big tile; empty when it can't be made.
struct demo_copy {
    std::string dir;         // ends in "/"
    double load_seconds = 0; // the first run's, from the file's open to the load line
    std::string error;
    ~demo_copy()
    {
        std::error_code ec;
        if (!dir.empty()) fs::remove_all(dir, ec);
    }
};

demo_copy& demo()
{
    static demo_copy copy;
    static bool made = false;
    if (made) return copy;
    made = true;
    char name[] = "/tmp/veldmark-quit-XXXXXX";
    if (!mkdtemp(name)) {
        copy.error = "no temporary folder";
        return copy;
    }
    copy.dir = std::string(name) + "/";
    std::error_code ec;
    const char* from = getenv("VELDMARK_BENCH_DEMO");
    fs::copy(from && *from ? from : VELDMARK_DEMO_DIR, copy.dir, fs::copy_options::recursive, ec);
    fs::remove_all(copy.dir + "Custom Scenery/Sample Detail Overlay", ec);
    const char* env = getenv("VELDMARK_QUIT_CELLS");
    const int cells = env && atoi(env) > 0 ? atoi(env) : 2048;
    if (!fs::exists(copy.dir + "veldmark") ||
        !DSF_ComposeFile(copy.dir + kTile, DSF_BigTile(34, -118, DSF_BigTileCountsFor(cells))))
        copy.error = "the demo folder's copy with the big tile could not be made";
    else
        copy.error = run_once(copy.dir, quit_by_signal, -1, &copy.load_seconds, nullptr);
    return copy;
}

double median_of(std::vector<double> v)
{
    std::nth_element(v.begin(), v.begin() + v.size() / 2, v.end());
    return v[v.size() / 2];
}

// range(0): the point of the request, range(1) its way (see the head of the
// file).
void BM_quit_during_load(benchmark::State& state)
{
    demo_copy& copy = demo();
    if (!copy.error.empty()) {
        state.SkipWithError(copy.error.c_str());
        return;
    }
    const int point = (int)state.range(0);
    const quit_way way = (quit_way)state.range(1);
    const double load = copy.load_seconds;
    const double after_open[] = {0, 0.2, 0.5 * load, 0.8 * load, -1};
    std::vector<double> times;
    for (auto _ : state) {
        double seconds = 0;
        const std::string error = run_once(copy.dir, way, after_open[point], nullptr, &seconds);
        if (!error.empty()) {
            state.SkipWithError(error.c_str());
            return;
        }
        state.SetIterationTime(seconds);
        times.push_back(seconds);
    }
    if (times.empty()) return;
    state.counters["max_s"] = *std::max_element(times.begin(), times.end());
    state.counters["median_s"] = median_of(times);
    state.counters["load_s"] = load;
}

int runs()
{
    const char* env = getenv("VELDMARK_QUIT_RUNS");
    return env && atoi(env) > 0 ? atoi(env) : 5;
}

BENCHMARK(BM_quit_during_load)
    ->ArgNames({"point", "close"})
    ->ArgsProduct({{0, 1, 2, 3, 4}, {quit_by_signal, quit_by_close_button}})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(runs());

} // namespace
