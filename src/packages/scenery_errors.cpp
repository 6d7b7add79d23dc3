/*
 * Turns a printf-style problem report about a scenery file into a log entry and an alert. Both
 * reporters format into a static buffer, write and flush the log entry, then look up the owning
 * package in scenery_packages. That index also selects the package's slot in package_problems and
 * package_is_custom, so the three lists must stay parallel. The problem flag limits non-fatal
 * alerts, while the custom flag picks the advice a fatal alert gives.
 */
#include "packages/scenery_errors.h"

#include "foundation/alert.h"
#include "foundation/globals.h"
#include "packages/scenery_packages.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

// A message longer than the buffer is cut to it.
constexpr size_t dsf_error_buf_size = 4096;
static char dsf_nonfatal_buf[dsf_error_buf_size];
static char dsf_fatal_buf[dsf_error_buf_size];

static const char* const dsf_error_first = "Error loading the scenery package:";
static const char* const dsf_error_last =
    "Please see the log.txt file for detailed error information.";

// Leaves the stream unflushed; each reporter flushes it before raising its alert.
static void dsf_log_report(const char* source_file, int source_line, const char* file,
                           const char* message)
{
    xer << "***Error with scenery file \"" << file << "\" (" << source_file << ": " << source_line
        << ".)\n";
    xer << "  " << message << "\n";
}

// The first package whose path and `file` agree over the shorter length, or -1.
static int dsf_package_of(const char* file)
{
    size_t file_len = strlen(file);
    for (size_t i = 0; i < scenery_packages.size(); ++i) {
        const std::string& p = scenery_packages[i];
        // With package "Custom Scenery/A/" and file "Custom Scenery/A/library.txt", n is 17, so
        // only the folder part is compared.
        size_t n = std::min(p.size(), file_len);
        if (p.compare(0, n, file, n) == 0) return (int)i;
    }
    return -1;
}

void __DSF_NonFatalError(const char* source_file, int source_line, const char* file,
                         const char* format, ...)
{
    va_list args;
    va_start(args, format);
    vsnprintf(dsf_nonfatal_buf, sizeof dsf_nonfatal_buf, format, args);
    va_end(args);
    dsf_log_report(source_file, source_line, file, dsf_nonfatal_buf);
    // The alert sends the user to the log: the report is there first.
    xer.flush();

    const char* problem = "The scenery may not look correct.";
    int p = dsf_package_of(file);
    // Without a package there is no flag to remember the alert by.
    if (p < 0) {
        MACIBM_alert(0, dsf_error_first, file, problem, dsf_error_last, ALERT_warning);
    } else if ((size_t)p < package_problems.size() && package_problems[p] == 0) {
        // Once set, later problems of this package only reach the log, until DSF_ClearLibrary
        // empties the list for a new scan.
        package_problems[p] = 1;
        // The package's one alert names its first problem, which the log
        // holds with the others.
        MACIBM_alert(0, dsf_error_first, scenery_packages[p],
                     std::string(problem) + " The first error is in " + file + ": " +
                         dsf_nonfatal_buf,
                     dsf_error_last, ALERT_warning);
    }
}

void __DSF_FatalError(const char* source_file, int source_line, const char* file,
                      const char* format, ...)
{
    va_list args;
    va_start(args, format);
    vsnprintf(dsf_fatal_buf, sizeof dsf_fatal_buf, format, args);
    va_end(args);
    dsf_log_report(source_file, source_line, file, dsf_fatal_buf);
    // The alert ends the program: the log must hold the report first.
    xer.flush();

    int p = dsf_package_of(file);
    if (p < 0) {
        MACIBM_alert(0, dsf_error_first, file, "Aviorne cannot run with this corrupt file.",
                     dsf_error_last, ALERT_fatal);
        // p is -1 here and must not reach the indexing below.
        return;
    }
    // Where the alert throws instead of ending the program, this keeps later non-fatal reports of
    // the package from alerting again.
    if ((size_t)p < package_problems.size()) package_problems[p] = 1;
    // A package without an entry counts as a default one and gets the reinstall advice.
    bool custom = (size_t)p < package_is_custom.size() && package_is_custom[p] != 0;
    MACIBM_alert(0, dsf_error_first, scenery_packages[p],
                 custom ? "Aviorne cannot run with this package installed - you may need to "
                          "remove the custom  scenery package."
                        : "Aviorne cannot run with this package installed - You may need to "
                          "reinstall Aviorne.",
                 dsf_error_last, ALERT_fatal);
    xer.flush();
}
