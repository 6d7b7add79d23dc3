// Layer: foundation, the lowest; it includes no other folder.
// The navigation records of the current planet: radio navigation aids, named
// fixes and airway segments. The navigation data readers fill the lists; in
// the editor nothing reads a navigation file, so they stay empty. They are
// defined with the program-wide globals (globals.cpp).
#pragma once

#include <string>
#include <unordered_map>
#include <vector>

// One radio navigation aid. Its position in vec_nav is its navaid index.
struct vec_nav_struct {
    int type = 0;         // navaid type code of the file (2 NDB, 3 VOR, 6 glide slope ...)
    int frequency = 0;    // as written in the file
    float lat = 0.0f;     // degrees
    float lon = 0.0f;     // degrees
    float ele = 0.0f;     // metres
    float range = 0.0f;   // metres: twice the file's range (nm * 1852 * 2)
    float heading = 0.0f; // degrees
    char id[5] = {};      // up to four characters and a terminating zero
    std::string name;     // at most 39 characters
    // Shown flag: the navaid lists of the region, the 2-D map and runway
    // light placement take only navaids whose flag is non-zero.
    unsigned char shown = 0;
    unsigned char flag2 = 0;
};

// One named fix.
struct vec_fix_struct {
    float lat = 0.0f;  // degrees
    float lon = 0.0f;  // degrees
    char name[8] = {}; // up to seven characters and a terminating zero
};

// One airway segment between two points, degrees.
struct vec_awy_struct {
    float lat1 = 0.0f;
    float lat2 = 0.0f;
    float lon1 = 0.0f;
    float lon2 = 0.0f;
    std::string name; // the airway's name
};

extern std::vector<vec_nav_struct> vec_nav;
// Navaid indexes by frequency; several navaids may share one.
extern std::unordered_multimap<int, int> nav_freq_hash;
extern std::vector<vec_fix_struct> vec_fix;
extern std::vector<vec_awy_struct> vec_loa; // low airway segments (type 1)
extern std::vector<vec_awy_struct> vec_hia; // high airway segments (type 2)
