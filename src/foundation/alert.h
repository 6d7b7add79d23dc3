// Failure alerts: the one way any part of the program reports a failure or a
// warning. Four message lines (any may be empty), a kind and the caller's
// source location.
#pragma once

#include <string>

// Kinds of alert.
enum {
    ALERT_language = 0, // the language chooser of the in-window screen
    ALERT_warning = 1,  // shown and logged; the program goes on
    ALERT_fatal = 2,    // shown with its source location, logged, the program ends with code 1
};

// On a worker thread (while the workers run) the alert throws an exce_class
// with the four lines and the location, and nothing else happens. On the
// main thread it shows the lines (the system alert before the window is up
// and for an alert raised while another is handled, the in-window alert
// screen otherwise), logs kinds 1 and 2 as five lines (the four lines and
// "(file line n)") after it is closed, and for kind 2 or a nested alert runs the finish-up
// without saving and exits with code 1. It returns only for other kinds.
// Before anything shows, the log is flushed to its file, so that the lines
// written before the alert (those it may send the user to) are there.
// ret_screen is the screen the in-window alert opens when closed.
void __MACIBM_alert(int ret_screen, std::string line1, std::string line2, std::string line3,
                    std::string line4, int kind, const char* file, int line);

// The form every caller uses: the location is the caller's own.
#define MACIBM_alert(ret_screen, line1, line2, line3, line4, kind)                                 \
    __MACIBM_alert(ret_screen, line1, line2, line3, line4, kind, __FILE__, __LINE__)

// The system's own blocking alert: the error text and the explanation (a
// blank line between them when the explanation has text) in the installed
// message box, or on standard error where none can be shown.
void MACIBM_system_alert(const std::string& error, const std::string& explanation);

// [SECTION] Upward calls
// What the layers below the application shell ask of it: how an alert is
// shown, the finish-up before the program exits, the start screen's progress
// line. The shell installs them at start-up (MACIBM_install_hooks); until
// then an alert goes to standard error, a fatal one ends the program without
// a finish-up, and progress shows nowhere.
struct MACIBM_hooks_t {
    // Shows a text in the system's message box; false when none can be shown.
    bool (*message_box)(const std::string& text) = nullptr;
    // The in-window alert screen, used once the window shows (ogl_inited).
    void (*alert_screen)(int ret_screen, const std::string& line1, const std::string& line2,
                         const std::string& line3, const std::string& line4, int kind,
                         const std::string& locator) = nullptr;
    // Ends the program's use of the window system: 1 a normal quit (the
    // settings saved, the workers stopped), 0 after a fatal alert.
    void (*finishup)(int save) = nullptr;
    // One frame of the start screen with a message; fraction as for the
    // shell's MACIBM_show_init (null: the next step of the bar).
    void (*show_init)(const std::string& message, float* fraction) = nullptr;
};
extern MACIBM_hooks_t MACIBM_hooks;
