// Install folder, log files and start-up tables.
//
// The first steps of start-up: the shared work buffer, the random-ratio and
// trigonometry tables, the install folder `app_path` (the folder holding the
// executable) with its case sensitivity, the current folder, and the log
// files "Data.txt" (`dat`) and "Log.txt" (`xer`) with the log header.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// [SECTION] Start-up tables
constexpr size_t scratch_array_size = 4 * 1024 * 1024;
extern unsigned char scratch_array_storage[scratch_array_size + 16];
extern unsigned char* scratch_array; // 16-byte aligned, scratch_array_size bytes

// Ratios in [0, 0.9999), drawn at start-up (unseeded, so they differ between
// runs); indexed by a seed for choices that repeat within a run.
constexpr int randrat_count = 10000;
extern float randrat[randrat_count];

// Sine and cosine of 0, 1, ..., 360 whole degrees.
extern float lookup_sin[361];
extern float lookup_cos[361];

// [SECTION] Start-up steps
// The process's own settings, the very first step of start-up: SIGXFSZ is
// ignored, so that a write past the file-size limit (ulimit -f) fails with
// EFBIG, which the writer reports as it reports a full disk, instead of
// ending the program with every unsaved change.
void MACIBM_init_process();

// All of them in order: MACIBM_init_tables, MACIBM_set_app_path(&app_path),
// the install folder as current folder, MACIBM_open_logs.
void MACIBM_init_install();

// scratch_array, randrat, lookup_sin and lookup_cos.
void MACIBM_init_tables();

// Stores the install folder of the running executable in *path and sets
// g_case_sensitive (1: the volumes here distinguish letter case).
void MACIBM_set_app_path(std::string* path);

// The install folder of an executable path: inside an application bundle
// ("/Contents/MacOS/") the bundle's folder, else the executable's folder,
// ending with its separator; empty when the path has no separator between its
// second and second-to-last characters.
std::string MACIBM_install_folder_of(std::string exe_path);

// Opens (truncating) "Data.txt" and "Log.txt" in the install folder, reals in
// fixed notation, and writes and flushes the log header. A log that cannot be
// opened is not reported; its writes are lost.
void MACIBM_open_logs();

// [SECTION] Log header
// Figures of the running system; -1 (or an unknown type) prints as "?".
struct MACIBM_sysinfo {
    std::string os_name;              // the system's name, as uname gives it
    int os_version[3] = {-1, -1, -1}; // major, minor, bug-fix
    bool cpu_known = false;
    uint32_t cpu_type = 0; // four-character processor code
    int cpu_mhz = -1;
    int bus_mhz = -1;
    int ram_mb = -1;
};
MACIBM_sysinfo MACIBM_query_sysinfo();
std::string MACIBM_cpu_name(uint32_t code); // " (G4) ", " (X86) ", ...
std::string MACIBM_log_header(const MACIBM_sysinfo& info);

// [SECTION] The end of the process
// Ends the process at once with exit code `code`, the logs and the C
// streams written out first: no exit handler and no destructor of a static
// object runs, and the operating system takes back everything the process
// holds (its memory, its window and GL context). A sanitized build runs its
// leak check first, as at a normal exit, on what is still held.
[[noreturn]] void MACIBM_end_process(int code);
