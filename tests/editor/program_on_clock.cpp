/*
 * Starts the whole program for a test and swaps its frame clock for a variable, so frame time
 * moves only when the test sets clock_now. Mouse moves go through SDL's event queue, converted
 * from interface points to window pixels. Globals are saved before start-up alters them and
 * restored by the destructor.
 */
#include "program_on_clock.h"

#include "editor/app.h"
#include "engine/graphstate_terrain.h"
#include "engine/graphstate_water.h"
#include "engine/geoid.h"
#include "engine/pmap.h"
#include "engine/region.h"
#include "engine/world_start.h"
#include "foundation/window_state.h"
#include "shell/app_hooks.h"
#include "shell/frame_loop.h"

#include <SDL.h>

#include <cstring>
#include <string>

double clock_now = 0;

static double session_clock()
{
    return clock_now;
}

int win_h(float x)
{
    return (int)x;
}

int win_v(float y)
{
    // Interface y grows upward, window y downward: with y_res 768, 700 gives 68, and 700.5 gives
    // 67 as the cast drops the fraction.
    return (int)(mnw.y_res - y);
}

void push_move(float x, float y)
{
    SDL_Event e;
    memset(&e, 0, sizeof e);
    e.type = SDL_MOUSEMOTION;
    e.motion.x = win_h(x);
    e.motion.y = win_v(y);
    SDL_PushEvent(&e);
}

void restart_water()
{
    REN_graphstate_water::o_time = -1;
    REN_graphstate_water::phase = 0;
    proj_otime[proj_waves] = 0;
    wave_os_meter = 0;
}

bool ProgramOnTestClock::start(int w, int h)
{
    kept_.save(MACIBM_world_hooks, geoid, pmap, MACIBM_frame_clock);
    pmap.picture.kept = 0;
    if (w != 1024 || h != 768) {
        // The window's size is the display preference's.
        const std::string rel = "Resources/preferences/Res Q-System.prf";
        std::string prf = TempDir::read(program.dir.path() + rel);
        for (const auto& [key, value] : {std::pair<std::string, int>{"_x_res_req ", w},
                                         std::pair<std::string, int>{"_y_res_req ", h}}) {
            const size_t at = prf.find(key);
            if (at == std::string::npos) return false;
            const size_t end = prf.find('\n', at);
            // On a last line without a newline, end is npos and the replacement runs to the end of
            // the text.
            prf.replace(at, end - at, key + std::to_string(value));
        }
        program.dir.write(rel, prf);
    }
    if (!program.start()) return false;
    started = true;
    APP_install_hooks();
    init_world_rendering();
    setup_for_mode(mode_degree);
    // Drops events queued during start-up, so they can't mix with those a test pushes.
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    MACIBM_frame_clock = session_clock;
    clock_now = 0;
    MACIBM_frame_loop_init();
    return true;
}

ProgramOnTestClock::~ProgramOnTestClock()
{
    MACIBM_draw_every_frame = 0;
    // After a failed start the region is left alone, but the saved globals still go back.
    if (started) {
        master_region.mark_all_for_death();
        master_region.start_region();
        master_region.finish_region();
    }
    kept_.restore();
}
