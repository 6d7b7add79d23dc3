/*
 * Prepares the process at start-up and ends it at shutdown. MACIBM_init_install fills the tables,
 * finds the install folder from the running executable, makes it the current folder and then opens
 * the two logs there. That order matters, because the log names and the log header both use
 * app_path, and the header also prints g_case_sensitive. The header is built from a MACIBM_sysinfo
 * whose fields start as unknown and are filled from uname, /proc, /sys and sysconf.
 * MACIBM_end_process flushes the same two log streams before it leaves.
 */
#include "platform/install.h"

#include "foundation/globals.h"

#include <sys/utsname.h>
#include <unistd.h>

#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <sstream>

// randrat scales rand() by 2^-31, which keeps the ratios below 0.9999 only
// while rand() stays below 2^31.
static_assert(RAND_MAX <= 0x7fffffff, "rand() must return values below 2^31");

alignas(16) unsigned char scratch_array_storage[scratch_array_size + 16];
unsigned char* scratch_array = scratch_array_storage;
float randrat[randrat_count];
float lookup_sin[361];
float lookup_cos[361];

void MACIBM_init_tables()
{
    const uintptr_t base = (uintptr_t)scratch_array_storage;
    // Moves up to the next multiple of 16: a base 4 past a multiple advances by 12, and the outer
    // % 16 turns the 16 of an aligned base into 0. The 16 spare bytes of the storage cover this
    // shift, which is at most 15.
    scratch_array = scratch_array_storage + ((16 - base % 16) % 16);

    // No seed: the tables differ between runs only through this count.
    const long skip = (long)(clock() % 1000);
    for (long i = 0; i < skip; ++i)
        (void)rand();
    // Without the 0.9999 factor a draw of 2147483647 would round to 1.0 as a float, and the ratios
    // must stay below 1.
    for (int i = 0; i < randrat_count; ++i)
        randrat[i] = (float)(rand() * (1.0 / 2147483648.0) * 0.9999);

    for (int i = 0; i <= 360; ++i) {
        lookup_sin[i] = sinf((float)i * degtorad);
        lookup_cos[i] = cosf((float)i * degtorad);
    }
}

std::string MACIBM_install_folder_of(std::string path)
{
    // Cutting here leaves the bundle's own path, so the loop below finds the folder around it:
    // "/Apps/Foo.app/Contents/MacOS/foo" becomes "/Apps/Foo.app" and then "/Apps/".
    const size_t bundle = path.rfind("/Contents/MacOS/");
    if (bundle != std::string::npos) path.erase(bundle);
    // Starts at the second-to-last character, so a trailing separator does not count, and stops
    // before index 0, so "/tool" gives an empty result. The size test keeps the unsigned
    // subtraction from wrapping on a path shorter than two characters.
    for (size_t i = path.size() < 2 ? 0 : path.size() - 2; i >= 1; --i)
        if (path[i] == '/' || path[i] == ':' || path[i] == '\\') return path.substr(0, i + 1);
    return std::string();
}

void MACIBM_set_app_path(std::string* path)
{
    // Cleared first, so that a failed lookup leaves an empty path; MACIBM_init_install then keeps
    // the current folder and the logs open there by their bare names.
    path->clear();
    std::string exe(4096, '\0');
    const ssize_t n = readlink("/proc/self/exe", &exe[0], exe.size());
    // readlink cuts a long path without an error, so a result that fills the whole buffer is
    // treated as incomplete.
    if (n <= 0 || (size_t)n >= exe.size()) return; // unreadable or cut short
    exe.resize((size_t)n);
    g_case_sensitive = 1;
    *path = MACIBM_install_folder_of(exe);
}

void MACIBM_init_process()
{
    signal(SIGXFSZ, SIG_IGN);
}

void MACIBM_init_install()
{
    MACIBM_init_tables();
    MACIBM_set_app_path(&app_path);
    // Relative paths of the platform libraries resolve in the install folder.
    if (!app_path.empty()) (void)chdir(app_path.c_str());
    MACIBM_open_logs();
}

void MACIBM_open_logs()
{
    dat.open(app_path + "Data.txt", std::ios::out | std::ios::trunc);
    xer.open(app_path + "Log.txt", std::ios::out | std::ios::trunc);
    dat.setf(std::ios::fixed, std::ios::floatfield);
    xer.setf(std::ios::fixed, std::ios::floatfield);
    xer << MACIBM_log_header(MACIBM_query_sysinfo());
    // Flushed now, so that the header is in the file even if the program later ends abruptly.
    xer.flush();
}

// [SECTION] Log header

static constexpr uint32_t fourcc(const char (&s)[5])
{
    // The first character lands in the top byte, so "ixxx" gives 0x69787878. The unsigned char
    // casts keep a byte above 127 from spreading its sign into the others.
    return (uint32_t)(unsigned char)s[0] << 24 | (uint32_t)(unsigned char)s[1] << 16 |
           (uint32_t)(unsigned char)s[2] << 8 | (uint32_t)(unsigned char)s[3];
}

std::string MACIBM_cpu_name(uint32_t code)
{
    static const struct {
        uint32_t code;
        const char* name;
    } known[] = {
        {0x108, " (G3) "},
        {0x10C, " (G4) "},
        {0x110, " (G4/7450) "},
        {0x111, " (G4/7455) "},
        {0x112, " (G4/7447) "},
        {0x120, " (G3/750FX) "},
        {0x139, " (G5) "},
        {0x13C, " (G5/FX) "},
        {fourcc("i486"), " (i486) "},
        {fourcc("i586"), " (Pentium) "},
        {fourcc("i5ii"), " (Pentium II) "},
        {fourcc("i5pr"), " (Pentium Pro) "},
        {fourcc("ixxx"), " (X86) "},
        {fourcc("i5iv"), " (Pentium 4) "},
    };
    for (const auto& k : known)
        if (k.code == code) return k.name;
    // A code outside the table is shown as its own four characters if all are printable: "aarch64"
    // is stored as "aarc" and prints as " (aarc) ". Code 0, which the header passes for an unknown
    // processor, falls through to the last line.
    char bytes[4] = {char(code >> 24), char(code >> 16), char(code >> 8), char(code)};
    bool printable = true;
    for (char b : bytes)
        printable = printable && b >= 32 && b < 127;
    if (printable) return " (" + std::string(bytes, 4) + ") ";
    if (bytes[0] == 'i') return " (unknown intel) ";
    return " (unknown PowerPC) ";
}

// The leading decimal digits of each of the first three dot-separated parts
// of a release text such as "6.1.0-18-amd64".
static void parse_release(const char* text, int version[3])
{
    const char* p = text;
    for (int i = 0; i < 3 && p; ++i) {
        // A part that does not start with a digit leaves its entry as it was, so the -1 set by
        // MACIBM_sysinfo later prints as "?".
        if (*p >= '0' && *p <= '9') {
            const long v = strtol(p, nullptr, 10);
            // Limited before the cast, as a long may not fit in an int.
            version[i] = v > 999999 ? 999999 : (int)v;
        }
        p = strchr(p, '.');
        if (p) ++p;
    }
}

// The first figure of a "name : value" line of a /proc text file, or -1.
static int proc_figure(const char* file, const char* name)
{
    std::ifstream f(file);
    std::string line;
    while (std::getline(f, line)) {
        if (line.compare(0, strlen(name), name) != 0) continue;
        const size_t colon = line.find(':');
        if (colon == std::string::npos) continue;
        // The first matching line wins, so with several processors the first one listed is used.
        // The cast drops the fraction: "cpu MHz : 2893.437" gives 2893.
        return (int)strtod(line.c_str() + colon + 1, nullptr);
    }
    return -1;
}

MACIBM_sysinfo MACIBM_query_sysinfo()
{
    MACIBM_sysinfo info;
    struct utsname u;
    if (uname(&u) == 0) {
        info.os_name = u.sysname;
        parse_release(u.release, info.os_version);
        // The x86 family reports the code the Mac gives any x86 it does not
        // name; other processors their machine name's first four bytes.
        const std::string m = u.machine;
        if (m == "i486" || m == "i586") {
            info.cpu_type = fourcc(m == "i486" ? "i486" : "i586");
        } else if (m == "x86_64" || m == "i386" || m == "i686") {
            info.cpu_type = fourcc("ixxx");
        } else {
            // Spaces fill up a name shorter than four characters, so "arm" becomes "arm ".
            char c[5] = "    ";
            memcpy(c, m.c_str(), m.size() < 4 ? m.size() : 4);
            info.cpu_type = fourcc(c);
        }
        info.cpu_known = !m.empty();
    }
    info.cpu_mhz = proc_figure("/proc/cpuinfo", "cpu MHz");
    // Some systems have no "cpu MHz" line; the fallback file counts in kHz, so 3600000 becomes
    // 3600.
    if (info.cpu_mhz < 0) {
        std::ifstream f("/sys/devices/system/cpu/cpu0/cpufreq/cpuinfo_max_freq");
        long khz = -1;
        if (f >> khz && khz > 0) info.cpu_mhz = (int)(khz / 1000);
    }
    const long pages = sysconf(_SC_PHYS_PAGES), page = sysconf(_SC_PAGE_SIZE);
    // Multiplied as doubles, so that the byte count can't overflow a long: 4194304 pages of 4096
    // bytes give 16384 MB.
    if (pages > 0 && page > 0) info.ram_mb = (int)((double)pages * (double)page / 1048576.0);
    return info;
}

static std::string figure(int v)
{
    return v < 0 ? std::string("?") : std::to_string(v);
}

std::string MACIBM_log_header(const MACIBM_sysinfo& info)
{
    std::ostringstream s;
    s << "log.txt for "
      << "Aviorne 8.50"
      << " "
      << "Veldmark "
      << " build " << 85017 << " compiled on " << __DATE__ << " " << __TIME__ << "\n";
    s << "This file is written automatically by the Aviorne applications and holds diagnostics "
         "about your graphics hardware, your installation and any error conditions.\n"
         "Please send it along with any support request or bug report.\n"
         "It is rewritten every time one of the Aviorne applications starts.\n\n";
    s << (info.os_name.empty() ? std::string("?") : info.os_name) << " "
      << figure(info.os_version[0]) << "." << figure(info.os_version[1]) << "."
      << figure(info.os_version[2]);
    s << "\nCPU type: " << (info.cpu_known ? std::to_string(info.cpu_type) : std::string("?"))
      << MACIBM_cpu_name(info.cpu_known ? info.cpu_type : 0);
    s << "CPU speed (mhz): " << figure(info.cpu_mhz) << "Bus speed (mhz): " << figure(info.bus_mhz)
      << "RAM (MB): " << figure(info.ram_mb) << "\n";
    s << "Q-System folder=" << app_path << " case sensitive=" << g_case_sensitive << "\n";
    return s.str();
}

// The sanitizers' leak check, which a sanitized build's runtime defines and
// other builds leave out.
extern "C" void __lsan_do_leak_check() __attribute__((weak));

void MACIBM_end_process(int code)
{
    dat.flush();
    xer.flush();
    // Covers the C streams such as stdout; dat and xer keep buffers of their own and need the
    // flushes above, since _exit writes out neither kind.
    fflush(nullptr);
    if (__lsan_do_leak_check) __lsan_do_leak_check();
    _exit(code);
}
