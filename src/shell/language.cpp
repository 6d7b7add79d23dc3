/*
 * Loads the wording for the language in mnw.lang: the menus first, then the numbered texts that go
 * into stls. Both take their folder name from one table, so a language outside it gives paths
 * without a language folder. The text file is read as pairs of an index and the rest of its line,
 * up to a negative index or the end of the data.
 */
#include "shell/language.h"

#include "foundation/alert.h"
#include "foundation/globals.h"
#include "foundation/paths.h"
#include "foundation/window_state.h"
#include "foundation/xmap.h"
#include "shell/menus.h"

#include <cstdio>

const char* MACIBM_lang_folder(int lang)
{
    // "portugese" is the folder's name as installed.
    static const char* const names[7] = {"english", "french",    "german", "italian",
                                         "spanish", "portugese", "korean"};
    return lang >= 0 && lang <= 6 ? names[lang] : nullptr;
}

std::string MACIBM_text_path(int lang)
{
    std::string path = "Resources:";
    if (const char* name = MACIBM_lang_folder(lang)) path += std::string("text:") + name + ":";
    return path + "Veldmark.txt";
}

void MACIBM_read_texts(const std::string& path)
{
    // Slots left filled from an earlier language would set off the duplicate alert below.
    for (int i = 1; i <= stls_text_count; ++i)
        stls[i].clear();

    static const int versions[] = {1, 0};
    xmap_class x;
    if (!x.retry(path) || !x.check_file(file_kind_text, versions)) {
        MACIBM_alert(0, "Could not open text file!", path, "", "", ALERT_fatal);
        return;
    }
    // The list ends at the first negative index; data that ends without one
    // ends the list there too.
    while (!x.at_end()) {
        int index = x.TXT_int_scan();
        if (index < 0) break;
        if (index >= stls_text_count) {
            char number[32];
            snprintf(number, sizeof number, "%1.0f", (double)index);
            MACIBM_alert(0, "Too many text strings!", number, "", path, ALERT_fatal);
            return;
        }
        // Index 0 goes to stls[1], because stls[0] holds the screen title.
        std::string& slot = stls[index + 1];
        if (!slot.empty()) {
            MACIBM_alert(0, "Trying to read a text string we already have!", slot, "", path,
                         ALERT_fatal);
            return;
        }
        x.TXT_str_scan_eoln(&slot);
    }

    // With texts 0 to 4 filled and 5 empty this becomes 5; it stays 9999 when no slot is empty.
    int lowest = 9999;
    for (int i = 0; i < stls_text_count; ++i)
        if (stls[i + 1].empty()) {
            lowest = i;
            break;
        }
    xer << "lowest free text index=" << lowest << "\n";
}

void MACIBM_setupforlang()
{
    MACIBM_read_menus("Resources:", "Veldmark.txt");
    MACIBM_read_texts(MACIBM_text_path(mnw.lang));
}
