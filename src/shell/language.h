// Language text: every screen text that is not a menu item, by number.
//
// Text i of the current language lives in stls[i + 1] (foundation/globals.h);
// stls[0] is the current screen's title and stls[stls_help_slot] the hover
// help of the widget under the mouse in this frame (both foundation/globals.h).
#pragma once

#include <string>

// Folder name of a language 0..6 ("english", "french", "german", "italian",
// "spanish", "portugese", "korean"), shared by the text and menu folders;
// null for any other value.
const char* MACIBM_lang_folder(int lang);

// The text file's path for a language 0..6 of mnw.lang: "Resources:" + the
// language's folder ("text:english:" ...) + "Veldmark.txt"; no folder for
// any other value.
std::string MACIBM_text_path(int lang);

// Reads the menus (MACIBM_read_menus) and then the text file of the current
// language into stls[1..1800], logging the lowest free text index. A missing
// file or a wrong header, a text index given twice and an index of 1800 or
// more are fatal alerts naming the file.
void MACIBM_setupforlang();

// The text part alone: empties stls[1..1800] and reads the file at the
// install-folder path into it, with the failures above.
void MACIBM_read_texts(const std::string& path);
