// The processor time an editor left alone costs, on each tab: the program
// starts as main starts it (window, settings file, world with its first
// tile), opens a tab (the facade tab on the demo's sample), lets it settle,
// then runs its own frame loop on the real clock for VELDMARK_IDLE_SECONDS
// (default 20) without any input and reads the process's processor time
// over that stretch. "cpu_%" is that time in percent of one core; "frames"
// the frames drawn, "in_part" those of them drawn in part (the road
// preview's cars where they were and are, a caret's box), "whole" the
// others, and "behind_eye" those drawn while the road preview's cars stood
// wholly behind its eye, as they did in the frame drawn before (nothing of
// them changed on screen). range(1) 1 draws every frame, as
// the loop did before it drew only changed frames, and the degree view's map
// afresh in each, as before it kept its pictures, so both stand side by side
// in one run.
//
// Beside the five tabs as they open, the scenes that animate: the degree
// view in plot mode 4 (Terrain), whose map shows moving water, top-down and
// oblique, on every degree of the demo (latitude 34, the sample tile; 35,
// the ENV tile, its water under lines; 36, no scenery, water alone), and the
// road tab with the sample network open, whose preview drives cars; and the
// highway cut to its first car line with the preview zoomed 23 wheel steps,
// whose car drives through the eye every lap.
// BM_idle_modal does the same for the modal screens left alone over the
// facade tab: the open and save panels (on the sample's folder, nothing
// typed), the replace question, the unsaved-changes question, an alert and
// the about screen once its version check failed (the version server
// refuses at once, as a machine without a network does: the check waits
// longer before each new attempt, each failing alike).
// Each run ends by reading back what the window shows and a frame drawn
// afresh at once after it, which must be the same picture ("shown_fresh" 1):
// the frames measured showed the screen as it stands.
// BM_about_download fetches an 8 MB installer that a server of its own
// serves from 127.0.0.1 in a thread, through the about screen left alone once
// its update button started the download (the screen's passes and the frame
// loop, as MACIBM_about runs them, up to the installer's arrival) and by the
// HTTP client alone, polled back to back and waiting on its socket between
// polls; 15 times each, in turns, each after half a second at rest. "pace"
// is the median of the first time over the second, "screen_ms" and
// "client_ms" the median times, "passes" and "frames" the screen's passes
// and frames drawn in one download. With range(0) 1 the server sends half
// the installer and then nothing: "cpu_%" is the processor time the screen
// costs in the two seconds after the first half came.
//
// VELDMARK_BENCH_DEMO names another install folder (a copy of the demo
// folder holding the big generated tile in place of the sample tile).
//
// Run it where a display is, on the real window path:
//     SDL_VIDEODRIVER=x11 xvfb-run -a -s "-screen 0 1280x1024x24" bench_idle_cpu
#include "editor/app.h"
#include "editor/facade_doc.h"
#include "editor/forest_editor.h"
#include "editor/road_editor.h"
#include "engine/geoid.h"
#include "engine/pmap.h"
#include "foundation/globals.h"
#include "foundation/alert.h"
#include "foundation/redraw.h"
#include "foundation/xtime.h"
#include "platform/http.h"
#include "shell/about.h"
#include "shell/alert_screen.h"
#include "shell/frame_loop.h"
#include "shell/prefs.h"
#include "ui/file_panel.h"
#include "ui/screens.h"

#include "demo_program.h"
#include "loopback_server.h"

#include <benchmark/benchmark.h>

#include <GL/gl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace
{

const char kSample[] = "Custom Scenery/Sample Facade/townhouse.fac";
const char kRoads[] = "Resources/default scenery/Sample Objects/roads/roads.net";
const char kForest[] = "Resources/default scenery/Sample Forest/mixed_woods.for";

// What the editor shows while it idles.
struct scene {
    const char* name;
    int tab;
    int plot_mode, map_is_3d; // the degree view's map
    int road_open;            // the road tab with the sample network's highway
    int latitude = 34;        // the degree view's south edge (the demo's longitude, -118)
    int one_car = 0;          // the highway cut to its first car line
    int zoom_steps = 0;       // wheel steps the road preview is zoomed in
    int field = -1;           // the text field that has the keyboard (its blinking caret),
                              // on the sample forest
};
const scene scenes[] = {
    {"degree view", mode_degree, 0, 0, 0},
    {"facades", mode_facade, 0, 0, 0},
    {"forests", mode_forest, 0, 0, 0},
    {"roads", mode_road, 0, 0, 0},
    {"terrain", mode_terrain, 0, 0, 0},
    {"degree view, plot mode 4", mode_degree, 4, 0, 0},
    {"degree view, plot mode 4, oblique", mode_degree, 4, 1, 0},
    {"roads, highway open", mode_road, 0, 0, 1},
    {"degree view, plot mode 4, latitude 35", mode_degree, 4, 0, 0, 35},
    {"degree view, plot mode 4, oblique, latitude 35", mode_degree, 4, 1, 0, 35},
    {"degree view, plot mode 4, latitude 36", mode_degree, 4, 0, 0, 36},
    {"degree view, plot mode 4, oblique, latitude 36", mode_degree, 4, 1, 0, 36},
    {"roads, highway's first car line, zoomed 23 steps", mode_road, 0, 0, 1, 34, 1, 23},
    {"forests, the comment field with the keyboard", mode_forest, 0, 0, 0, 34, 0, 0, 1024},
};
constexpr int demo_longitude = -118;
constexpr int scene_count = (int)(sizeof scenes / sizeof scenes[0]);
constexpr double settle_seconds = 2.0;

bool ready()
{
    static int state = 0;
    if (state) return state == 1;
    state = 2;
    if (!bench_start_world()) return false;
    pref.IO_set(pref_op_settings, 0);
    strcpy(stg.facade_file_name, kSample);
    fac_first_time = 1;
    state = 1;
    return true;
}

double process_seconds()
{
    timespec t;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return t.tv_sec + t.tv_nsec * 1e-9;
}

// Frames drawn on the road tab while the preview's cars stood wholly behind
// its eye, in that frame and in the one drawn before.
int behind_eye_frames = 0;

// Runs the frame loop for a number of seconds on the real clock.
void run_frames(double seconds)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < until) {
        const int drawn = MACIBM_frames_drawn();
        const bool behind = roa_cars_behind_eye() > 0;
        MACIBM_event_proc();
        behind_eye_frames += stg.edit_mode == mode_road && behind &&
                             MACIBM_frames_drawn() != drawn && roa_cars_behind_eye() > 0;
    }
}

// Opens a scene's tab and sets it up.
bool open_scene(const scene& sc)
{
    stg.plot_mode = sc.plot_mode;
    // The degree, as the latitude field moves it.
    if (geoid.ilat_sou != sc.latitude || geoid.ilon_wes != demo_longitude)
        geoid.check_ref(demo_longitude + 0.5f, sc.latitude + 0.5f);
    setup_for_mode(sc.tab);
    pmap.map_is_3d = sc.map_is_3d;
    if (sc.field >= 0) {
        strcpy(stg.forest_file_name, kForest);
        for_first_time = 1;
        // The frame loop's first frame opens the main screen, which takes
        // the keyboard from every field: the field takes it after that one.
        run_frames(0.1);
    }
    mnw.field_active = sc.field;
    REDRAW_ask(); // the frame loop sees no event that changed the screen
    if (!sc.road_open) return true;
    run_frames(0.1); // the first road frame makes the test road
    road_path = kRoads;
    if (!roa_reread() || !roa_chain || roads.textures.empty()) return false;
    roa_chain->type = 2;
    if (sc.one_car) {
        RoadDef_t::RoadType* type = roa_current_type();
        if (!type || type->cars.empty()) return false;
        type->cars.resize(1);
    }
    roa_preview_zoom = 1.0f;
    for (int i = 0; i < sc.zoom_steps; ++i)
        roa_preview_zoom *= 1.0625f; // a wheel step over the preview
    REDRAW_ask();
    return true;
}

// How long each run idles: VELDMARK_IDLE_SECONDS, 20 s by default.
double idle_seconds()
{
    const char* env = getenv("VELDMARK_IDLE_SECONDS");
    return env && atof(env) > 0 ? atof(env) : 20.0;
}

// range(0): the scene; range(1): 1 every frame drawn, 0 only changed ones.
void BM_idle(benchmark::State& state)
{
    if (!ready()) {
        state.SkipWithError("no GL window of 1024 x 768");
        return;
    }
    const double seconds = idle_seconds();
    const scene& sc = scenes[state.range(0)];
    MACIBM_draw_every_frame = (int)state.range(1);
    pmap.keep_picture = !state.range(1);
    if (!open_scene(sc)) {
        state.SkipWithError("the sample road network did not open");
        return;
    }
    run_frames(settle_seconds);
    for (auto _ : state) {
        const int drawn = MACIBM_frames_drawn();
        const int in_part = MACIBM_frames_drawn_in_part();
        const int behind = behind_eye_frames;
        const double cpu = process_seconds();
        const auto start = std::chrono::steady_clock::now();
        run_frames(seconds);
        const double wall =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.counters["cpu_%"] = 100.0 * (process_seconds() - cpu) / wall;
        state.counters["frames"] = MACIBM_frames_drawn() - drawn;
        state.counters["in_part"] = MACIBM_frames_drawn_in_part() - in_part;
        state.counters["whole"] = state.counters["frames"] - state.counters["in_part"];
        state.counters["behind_eye"] = behind_eye_frames - behind;
    }
    MACIBM_draw_every_frame = 0;
    roa_preview_zoom = 1.0f;
    if (sc.field >= 0) {
        mnw.field_active = -1;
        stg.forest_file_name[0] = 0;
        for_first_time = 1;
    }
    pmap.keep_picture = 1;
    stg.plot_mode = 0;
    state.SetLabel(std::string(sc.name) +
                   (state.range(1) ? ", every frame drawn" : ", changed frames drawn"));
}

// [SECTION] The modal screens at rest

// A modal screen runs its own loop; the frame clock, read once a frame,
// runs the measurement from inside it and then closes the screen.
enum modal_kind { open_panel, save_panel, replace_question, unsaved_question, alert, about };
const char* const modal_names[] = {"open panel",
                                   "save panel",
                                   "replace question",
                                   "unsaved-changes question",
                                   "alert",
                                   "about screen, its version check failed"};
constexpr int modal_count = (int)(sizeof modal_names / sizeof modal_names[0]);

// What the window shows: its front buffer.
std::vector<unsigned char> read_front()
{
    std::vector<unsigned char> rgb((size_t)mnw.x_res * mnw.y_res * 3);
    glFinish();
    glReadBuffer(GL_FRONT);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, mnw.x_res, mnw.y_res, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
    glReadBuffer(GL_BACK);
    return rgb;
}

struct modal_run {
    enum { settling, measuring, shown, fresh, done } phase = settling;
    double (*clock)() = nullptr; // the program's clock
    double seconds = 0, until = 0, cpu = 0, started = 0;
    int screen = 0, frames = 0, on_screen = 1, same = 0, tries = 0, attempts = 0;
    std::vector<unsigned char> picture;
};
modal_run run;

double modal_clock()
{
    const double t = run.clock();
    switch (run.phase) {
    case modal_run::settling:
        if (t < run.until) break;
        run.phase = modal_run::measuring;
        run.until = t + run.seconds;
        run.started = t;
        run.cpu = process_seconds();
        run.frames = MACIBM_frames_drawn();
        break;
    case modal_run::measuring:
        run.on_screen &= mnw.scr_id == run.screen;
        if (t < run.until) break;
        run.cpu = process_seconds() - run.cpu;
        run.started = t - run.started;
        run.frames = MACIBM_frames_drawn() - run.frames;
        run.phase = modal_run::shown;
        break;
    case modal_run::shown:
        // The frame this one's pass draws afresh is shown two reads later.
        run.picture = read_front();
        MACIBM_draw_every_frame = 1;
        run.phase = modal_run::fresh;
        run.tries = 0;
        break;
    case modal_run::fresh:
        if (++run.tries < 2) break;
        MACIBM_draw_every_frame = 0;
        run.same = read_front() == run.picture;
        // A caret's step between the two: once more.
        if (!run.same && ++run.attempts < 3) {
            run.phase = modal_run::shown;
            break;
        }
        run.phase = modal_run::done;
        MACIBM_startwind(screen_main); // the modal screen's loop ends
        break;
    case modal_run::done:
        break;
    }
    return t;
}

// range(0): the screen; range(1): 1 every frame drawn, 0 only changed ones.
void BM_idle_modal(benchmark::State& state)
{
    if (!ready()) {
        state.SkipWithError("no GL window of 1024 x 768");
        return;
    }
    const int kind = (int)state.range(0);
    setup_for_mode(mode_facade);
    REDRAW_ask();
    run_frames(settle_seconds);
    const std::string name = modal_names[kind];
    for (auto _ : state) {
        run = modal_run();
        run.seconds = idle_seconds();
        run.clock = MACIBM_frame_clock;
        run.until = run.clock() + settle_seconds;
        MACIBM_frame_clock = modal_clock;
        MACIBM_draw_every_frame = (int)state.range(1);
        std::string path = kSample;
        switch (kind) {
        case open_panel:
        case save_panel:
            run.screen = kind == open_panel ? screen_open_panel : screen_save_panel;
            BTN_opensave(run.screen, 1, 0, &path);
            break;
        case replace_question:
        case unsaved_question:
            run.screen = screen_save_question;
            if (kind == replace_question)
                MACIBM_replace_alert(path);
            else
                MACIBM_nuke_alert(path, 1);
            break;
        case alert:
            run.screen = screen_alert;
            MACIBM_alert(0, "The sample is left alone.", path, "", "", ALERT_warning);
            break;
        case about: {
            run.screen = screen_about;
            const std::string server = about_version_server;
            about_version_server = "127.0.0.1"; // nothing listens: refused at once
            MACIBM_about();
            about_version_server = server;
            break;
        }
        }
        MACIBM_frame_clock = run.clock;
        MACIBM_draw_every_frame = 0;
        if (run.phase != modal_run::done || !run.on_screen) {
            state.SkipWithError(("the " + name + " closed before its time was up").c_str());
            break;
        }
        if (!run.same) {
            state.SkipWithError(
                ("the window doesn't show the " + name + " as drawn afresh").c_str());
            break;
        }
        state.counters["cpu_%"] = 100.0 * run.cpu / run.started;
        state.counters["frames"] = run.frames;
        state.counters["shown_fresh"] = run.same;
    }
    state.SetLabel(name + (state.range(1) ? ", every frame drawn" : ", changed frames drawn"));
}

// [SECTION] A download through the about screen

constexpr size_t installer_bytes = 8u << 20;
constexpr int download_rounds = 15;   // downloads of each kind a run times
constexpr double download_limit = 60; // seconds one download may take
constexpr double stall_seconds = 2;   // the stalled download's measured stretch
const char kInstallerPath[] = "/inst/setup.zip";

// The installer's server, stepped in a thread of its own; with `hold` it
// stops stepping once its reply is sent and keeps the connection open.
struct served_installer : ThreadedLoopbackServer {
    served_installer(const std::string& reply, bool hold)
    {
        srv.routes[kInstallerPath] = {reply, !hold};
        start(hold);
    }
};

double steady_seconds()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// The about screen with an installer on offer, left alone until it is drawn
// and at rest.
void open_about_offering()
{
    abt = about_state();
    abt.version_str_found = 1;
    abt.version_str_net = "8.60";
    abt.version_final = app_build_number + 3;
    abt.final_server = "127.0.0.1";
    abt.final_path = kInstallerPath;
    ABOUT_decide(&abt);
    MACIBM_startwind(screen_about);
    const double until = steady_seconds() + 0.5;
    while (steady_seconds() < until) {
        ABOUT_frame(&abt);
        MACIBM_event_proc();
    }
}

int download_passes = 0; // passes of the screen while the installer downloads

// Runs the screen's passes and frames while the installer downloads, at
// most `seconds`: true once it has arrived (its signature is fetched next).
bool screen_downloads(double seconds)
{
    const double start = steady_seconds();
    while (steady_seconds() - start < seconds && abt.ins_state == ins_downloading) {
        ++download_passes;
        ABOUT_frame(&abt);
        if (abt.signature_step == 1) return true;
        MACIBM_event_proc();
    }
    return false;
}

// The screen from the update button's press until the installer has
// arrived: the seconds it took, -1 when it did not arrive in time.
double download_through_screen()
{
    abt.ins_state = ins_downloading; // the update button
    const double start = steady_seconds();
    return screen_downloads(download_limit) ? steady_seconds() - start : -1;
}

// The HTTP client alone on the same download: polled back to back, waiting
// on its socket between polls as a caller that spins nothing does.
double download_by_client()
{
    const double start = steady_seconds();
    while (steady_seconds() - start < download_limit) {
        const int r = http.net_check(1, "127.0.0.1", kInstallerPath, about_installer_zip);
        if (r != 0) return r == 1 ? steady_seconds() - start : -1;
        pollfd p = {-1, 0, 0};
        p.fd = http.slot(1)->wait_on(&p.events);
        if (p.fd >= 0) poll(&p, 1, 50);
    }
    return -1;
}

// The download left in the installer's slot, once its server has closed the
// connection: it fails at once (unreported) and goes with its socket and file.
void drop_download()
{
    for (int i = 0; i < 1000 && http.slot(1); ++i) {
        http.net_check(1, "127.0.0.1", kInstallerPath, about_installer_zip, false);
        usleep(1000);
    }
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

std::string file_bytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// range(0): 0 the server sends at once, 1 it stalls halfway.
void BM_about_download(benchmark::State& state)
{
    if (!ready()) {
        state.SkipWithError("no GL window of 1024 x 768");
        return;
    }
    setup_for_mode(mode_facade);
    REDRAW_ask();
    run_frames(settle_seconds);
    state_guard keep(abt, about_update_key);
    about_update_key = std::string(64, '0'); // checked only once the signature is in
    std::string body(installer_bytes, '\0');
    for (size_t i = 0; i < body.size(); ++i)
        body[i] = (char)(i * 2654435761u >> 13);
    const std::string reply = LoopbackServer::ok(body).bytes;
    const std::string file = app_path + "Resources/preferences/installer.zip";
    const bool stall = state.range(0) == 1;
    for (auto _ : state) {
        if (stall) {
            double cpu = 0, wall = 0;
            bool waited = false;
            {
                served_installer server(reply.substr(0, reply.size() - body.size() / 2), true);
                open_about_offering();
                abt.ins_state = ins_downloading; // the update button
                // The first half arrives and its progress is drawn.
                screen_downloads(0.5);
                cpu = process_seconds();
                const double start = steady_seconds();
                waited = !screen_downloads(stall_seconds) && abt.ins_state == ins_downloading;
                wall = steady_seconds() - start;
                cpu = process_seconds() - cpu;
                MACIBM_startwind(screen_main);
            }
            drop_download();
            state.counters["cpu_%"] = 100.0 * cpu / wall;
            if (!waited) {
                state.SkipWithError("the stalled download did not wait");
                break;
            }
            continue;
        }
        std::vector<double> screen, client, pace;
        bool same = true;
        int drawn = 0;
        download_passes = 0;
        for (int round = 0; round < download_rounds && same; ++round) {
            served_installer server(reply, false);
            // Each download starts after the screen was left alone a while,
            // and writes a new file: none pays for removing the last one's
            // as it puts its own in place.
            open_about_offering();
            unlink(file.c_str());
            const int before = MACIBM_frames_drawn();
            screen.push_back(download_through_screen());
            drawn += MACIBM_frames_drawn() - before;
            MACIBM_startwind(screen_main);
            if (round == 0) same = screen.back() >= 0 && file_bytes(file) == body;
            open_about_offering();
            MACIBM_startwind(screen_main);
            unlink(file.c_str());
            client.push_back(download_by_client());
            same = same && screen.back() >= 0 && client.back() >= 0;
            pace.push_back(screen.back() / client.back());
        }
        unlink(file.c_str());
        if (!same) {
            state.SkipWithError("the installer did not arrive as served");
            break;
        }
        state.counters["pace"] = median(pace);
        state.counters["screen_ms"] = 1000 * median(screen);
        state.counters["client_ms"] = 1000 * median(client);
        state.counters["passes"] = (double)download_passes / download_rounds;
        state.counters["frames"] = (double)drawn / download_rounds;
    }
    state.SetLabel(stall ? "about screen, the server stalls halfway"
                         : "about screen and the HTTP client alone, 8 MB");
}

} // namespace

BENCHMARK(BM_about_download)
    ->Arg(0)
    ->Arg(1)
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kSecond);

BENCHMARK(BM_idle_modal)
    ->ArgsProduct({benchmark::CreateDenseRange(0, modal_count - 1, 1), {1, 0}})
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kSecond);

BENCHMARK(BM_idle)
    ->ArgsProduct({benchmark::CreateDenseRange(0, scene_count - 1, 1), {1, 0}})
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kSecond);
