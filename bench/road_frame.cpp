// Frames of the road screen with its 3-D preview, beside a frame that only
// clears and presents, on Mesa's software renderer through an offscreen
// window of 1024 x 768.
//
// The program starts as main starts it (window, interface layout, interface
// textures and colours, menus and texts) inside the demo install folder, and
// the road tab reads the folder's sample network and shows its highway with
// lamp posts, wires and cars. The preview builds the test road again for
// every texture of every frame. "handle_roa" times the road editor's own
// drawing; "whole" the program's whole road-screen frame: APP_update and the
// menu bar over it.
#include "editor/app.h"
#include "editor/road_editor.h"
#include "foundation/globals.h"

#include "demo_program.h"

#include <GL/gl.h>
#include <benchmark/benchmark.h>

#include <string>

namespace
{

const char kSample[] = "Resources/default scenery/Sample Objects/roads/roads.net";

// Starts the program and opens the road tab on the sample's highway, once.
bool ready()
{
    static int state = 0;
    if (state) return state == 1;
    state = 2;
    if (!bench_start_program()) return false;
    setup_for_mode(mode_road);
    mnw.mouse_x = 100;
    mnw.mouse_y = 100;
    mnw.click = mnw.held = mnw.release = 0;
    // The first road frame makes the test road.
    APP_update();
    road_path = kSample;
    if (!roa_reread() || !roa_chain || roads.textures.empty()) return false;
    roa_chain->type = 2;
    // One frame to frame the highway.
    APP_update();
    state = 1;
    return true;
}

void BM_clear_and_swap(benchmark::State& state)
{
    if (!ready()) {
        state.SkipWithError("no offscreen GL window or no sample road network");
        return;
    }
    bench_clear_and_swap(state);
}

// range(0): 0 the road editor's own drawing over a clear, 1 the program's
// frame of the road screen as the frame loop draws it. The counter
// "x_clear" is the ratio of its median to a clear-and-swap's in the same run.
void BM_road_frame(benchmark::State& state)
{
    if (!ready()) {
        state.SkipWithError("no offscreen GL window or no sample road network");
        return;
    }
    time_screen_frame(state, [] { handle_roa(); });
    state.SetLabel(state.range(0) ? "whole" : "handle_roa");
}

} // namespace

BENCHMARK(BM_clear_and_swap)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_road_frame)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond);
