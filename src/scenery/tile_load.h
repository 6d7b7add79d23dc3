// Layer: scenery; besides its own folder it includes only the folders below it (see the README).
// The tile load driver: one degree is offered to the scenery packages in priority order (each
// package's DSF tile, then its ENV tile), then to the legacy resource folder, and covered with
// water when none completes it. Overlays found on the way stay in the degree.
#pragma once

// The legacy resource folder, tried after every scenery package.
const char* const legacy_scenery_folder = "Resources/";

// Mode 0 loads the degree whose south-west corner is (lat, lon) into a new
// degree of master_region (lat clamped to -90 .. 89, lon wrapped into
// -180 .. 179); lat_os and lon_os are stored in it as given. Mode 1, the
// save request, only warns; other modes load nothing. Every mode shows the
// progress line and queues the background loading of scenery textures.
void IO_scene(int mode, int lat, int lat_os, int lon, int lon_os);
// Drops the texture-loading task, out of the queue; the next IO_scene makes
// it again. Not while the task is being stepped.
void IO_scene_finish();
