// The system's own services outside the program's window: its blocking
// alert, and the opening of a web address in the user's browser.
#pragma once

#include <string>

// Shows the text in a message box and returns true once the user has closed
// it; false where no display can show one.
bool PLAT_message_box(const std::string& text);

// Hands the address to the system, which opens it in the user's browser;
// false when the system can't.
bool PLAT_open_url(const std::string& url);
