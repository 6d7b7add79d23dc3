#include "platform/alert.h"

#include "foundation/cmdline.h"
#include "foundation/failure.h"
#include "foundation/globals.h"
#include "foundation/thread.h"
#include "platform/alert_screen.h"
#include "platform/startup.h"

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

static bool has_text(const std::string& s)
{
    return s.find_first_not_of(' ') != std::string::npos;
}

// A program told to run without a display (the offscreen or dummy video
// driver) has none to show a box on, even when a window system is reachable.
static bool display_wanted()
{
    const char* driver = SDL_getenv("SDL_VIDEODRIVER");
    return !driver || (strcmp(driver, "offscreen") != 0 && strcmp(driver, "dummy") != 0);
}

void MACIBM_system_alert(const std::string& error, const std::string& explanation)
{
    std::string text = has_text(explanation) ? error + "\n\n" + explanation : error;
    if (display_wanted() &&
        SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, "Veldmark", text.c_str(), nullptr) == 0)
        return;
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
        throw exce_class(std::move(line1), std::move(line2), std::move(line3), std::move(line4), file, line);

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

    if (!ogl_inited || nested) {
        MACIBM_system_alert(line1 + " " + line2, line3 + " " + line4);
    } else if (!line1.empty() || !line2.empty() || !line3.empty() || !line4.empty()) {
        MACIBM_alert_screen(ret_screen, line1, line2, line3, line4, kind, locator);
    }

    if (kind == ALERT_warning || kind == ALERT_fatal || nested)
        write_log_entry(line1, line2, line3, line4, locator);

    if (kind == ALERT_fatal || nested) {
        // Nothing saved; the display restored, the windows gone, the log closed.
        MACIBM_finishup(0);
        app_done = 1;
        exit(1);
    }
    in_alert = nested;
}
