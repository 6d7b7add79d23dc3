// Layer: packages; besides its own folder it includes only foundation, platform, gfx, ui, shell
// (see the README). The scenery packages and their libraries.
//
// Every sub-folder of the custom scenery folder (cus_path) and of the default
// scenery folder (def_path) is one package. The scan lists them once at
// start-up into one priority list, custom packages first, each folder's in
// the folder lister's order, and reads each package's "library.txt" into the
// scenery library: virtual paths (names that scenery files use) to the files
// that packages export under them.
#pragma once

#include <string>
#include <vector>

// [SECTION] Package list
// Three lists of equal length; index = package number, order = priority,
// highest first.
extern std::vector<std::string>
    scenery_packages;                      // "Custom Scenery/Town/": the folder, '/' after it
extern std::vector<int> package_problems;  // 1 once a non-fatal error was shown for it
extern std::vector<int> package_is_custom; // 1 for a package of the custom folder
