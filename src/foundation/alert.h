// Failure alerts: the one way any part of the program reports a failure or a
// warning. Four message lines (any may be empty), a kind and the caller's
// source location.
#pragma once

#include <string>

// Kinds of alert.
enum {
    ALERT_language = 0,  // the language chooser of the in-window screen
    ALERT_warning = 1,   // shown and logged; the program goes on
    ALERT_fatal = 2,     // shown with its source location, logged, the program ends with code 1
};

// On a worker thread (while the workers run) the alert throws an exce_class
// with the four lines and the location, and nothing else happens. On the
// main thread it shows the lines (the system alert before the window is up
// and for an alert raised while another is handled, the in-window alert
// screen otherwise), logs kinds 1 and 2 as five lines (the four lines and
// "(file line n)"), and for kind 2 or a nested alert runs the finish-up
// without saving and exits with code 1. It returns only for other kinds.
// ret_screen is the screen the in-window alert opens when closed.
void __MACIBM_alert(int ret_screen, std::string line1, std::string line2, std::string line3,
                    std::string line4, int kind, const char* file, int line);

// The form every caller uses: the location is the caller's own.
#define MACIBM_alert(ret_screen, line1, line2, line3, line4, kind) \
    __MACIBM_alert(ret_screen, line1, line2, line3, line4, kind, __FILE__, __LINE__)

// The system's own blocking alert: a message box with the error text and the
// explanation, or both on standard error where no display can show a box.
void MACIBM_system_alert(const std::string& error, const std::string& explanation);
