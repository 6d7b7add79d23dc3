// Alert screens drawn inside the window: the alert screen (screen 995) that
// shows a warning or a fatal failure, and the questions of screen 996 (save
// the changes, replace a file). Each draws itself and runs frames of the frame loop until answered.
#pragma once

#include <string>

// Shows the four lines (kind 0: the language chooser instead) with the
// button of text 602, until the button, Return, Escape or a quit
// (app_leave_modal) closes it. Kind 2 also shows the source locator and leaves without opening
// a screen (the program then ends); any other kind opens ret_screen and gives
// back the mouse position from before the alert. Run by __MACIBM_alert only.
void MACIBM_alert_screen(int ret_screen, const std::string& line1, const std::string& line2,
                         const std::string& line3, const std::string& line4, int kind,
                         const std::string& locator);

// Asks whether to save the changes to the file name: text 610, the name, a
// blank and text 611, with the buttons of texts 607, 608 and (with_cancel
// not 0) 609. Returns 1, 2 or 3 for the button pressed (save, don't save,
// cancel) after opening the main screen; 3 also when the screen was left by
// any other means or a quit closed it (app_leave_modal). Return answers as
// Save, Escape as Cancel (only while Cancel is shown).
int MACIBM_nuke_alert(std::string name, int with_cancel);

// Asks whether to replace the existing file name: the title text 614, the
// message text 615, the name, a blank and text 616, with the buttons of
// texts 617 (replace, left) and 609 (cancel, right). Returns 1 to replace
// and 0 for cancel, also when the screen was left by any other means or a
// quit closed it (app_leave_modal); the main screen is open again. Return
// answers as Replace, Escape as Cancel.
int MACIBM_replace_alert(std::string name);
