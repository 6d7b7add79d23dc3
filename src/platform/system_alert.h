// The system's own blocking alert, shown outside the program's window.
#pragma once

#include <string>

// Shows the text in a message box and returns true once the user has closed
// it; false where no display can show one.
bool PLAT_message_box(const std::string& text);
