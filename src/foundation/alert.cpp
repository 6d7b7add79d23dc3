#include "foundation/alert.h"

#include "foundation/cmdline.h"
#include "foundation/failure.h"
#include "foundation/globals.h"
#include "foundation/thread.h"

#include <cstdio>
#include <cstdlib>
#include <utility>

MACIBM_hooks_t MACIBM_hooks;

static bool has_text(const std::string& s)
{
    return s.find_first_not_of(' ') != std::string::npos;
}

void MACIBM_system_alert(const std::string& error, const std::string& explanation)
{
    std::string text = has_text(explanation) ? error + "\n\n" + explanation : error;
    if (MACIBM_hooks.message_box && MACIBM_hooks.message_box(text)) return;
    fprintf(stderr, "%s\n", text.c_str());
    fflush(stderr);
}

static void write_log_entry(const std::string& l1, const std::string& l2, const std::string& l3,
                            const std::string& l4, const std::string& locator)
{
    xer << l1 << "\n" << l2 << "\n" << l3 << "\n" << l4 << "\n" << locator << "\n";
    xer.flush();
}

void __MACIBM_alert(int ret_screen, std::string line1, std::string line2, std::string line3,
                    std::string line4, int kind, const char* file, int line)
{
    static int in_alert = 0;

    // A worker can't show anything: the failure travels back to the main
    // thread in a record (see THREAD_is_done).
    if (THREAD_is_inited() && !THREAD_is_main_thread())
        throw exce_class(std::move(line1), std::move(line2), std::move(line3), std::move(line4),
                         file, line);

    std::string locator = std::string("(") + file + " line " + std::to_string(line) + ")";

    // Frame-rate test mode shows nothing and ends at once on a fatal alert,
    // without the finish-up.
    if (cmdline.has_option("--fps_test")) {
        write_log_entry(line1, line2, line3, line4, locator);
        if (kind == ALERT_fatal) exit(1);
        return;
    }

    int nested = in_alert;
    in_alert = 1;
    // A hook that throws (a test's finish-up) leaves the alert all the same.
    struct leave_alert {
        int was;
        ~leave_alert() { in_alert = was; }
    } leave{nested};

    // An alert may send the user to the log: whatever was written to it
    // before is in the file while the alert shows.
    xer.flush();
    if (!ogl_inited || nested) {
        MACIBM_system_alert(line1 + " " + line2, line3 + " " + line4);
    } else if (!line1.empty() || !line2.empty() || !line3.empty() || !line4.empty()) {
        if (MACIBM_hooks.alert_screen)
            MACIBM_hooks.alert_screen(ret_screen, line1, line2, line3, line4, kind, locator);
        else
            MACIBM_system_alert(line1 + " " + line2, line3 + " " + line4);
    }

    if (kind == ALERT_warning || kind == ALERT_fatal || nested)
        write_log_entry(line1, line2, line3, line4, locator);

    if (kind == ALERT_fatal || nested) {
        // Nothing saved; the display restored, the windows gone, the log closed.
        if (MACIBM_hooks.finishup) MACIBM_hooks.finishup(0);
        app_done = 1;
        exit(1);
    }
}
