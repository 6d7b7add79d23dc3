// Layer: engine; besides its own folder it includes only foundation, platform, gfx, ui, shell,
// packages, lights, assets (see the README). The scenery engine's part in the application shell:
// the planet and reference tile that the settings file keeps, the planet menu's tick and the
// frame loop's step of background work.
#pragma once

// Installs the engine's calls into the shell (MACIBM_world_hooks) and the
// terrain heights, surface names and draping under the asset builders.
void REN_install_shell_hooks();
