#include "ui/file_panel.h"

#include "foundation/alert.h"
#include "foundation/file_list.h"
#include "foundation/filesys.h"
#include "foundation/globals.h"
#include "foundation/paths.h"
#include "foundation/redraw.h"
#include "foundation/strutil.h"
#include "foundation/xtime.h"
#include "foundation/window_state.h"
#include "foundation/xmap.h"
#include "ui/atlas_cells.h"
#include "ui/buttons.h"
#include "ui/draw2d.h"
#include "ui/labels.h"
#include "ui/layout_log.h"
#include "ui/lists.h"
#include "ui/screens.h"
#include "ui/text.h"
#include "ui/text_entry.h"
#include "ui/widget_common.h"

#include <strings.h>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

void (*BTN_opensave_frame)() = nullptr;

namespace
{

// What a file type adds to the listing's filter: a folder of its own and
// the extension a saved name receives (null for none).
struct panel_type {
    const char* folder;
    const char* extension;
};

const panel_type panel_types[BTN_file_types] = {
    {nullptr, nullptr},
    {nullptr, nullptr},
    {nullptr, ".BMP"},
    {nullptr, ".ACF"},
    {nullptr, ".AFL"},
    {nullptr, ".WPN"},
    {nullptr, ".WAV"},
    {nullptr, ".OBJ"},
    {nullptr, nullptr},
    {"Output:situations:", ".SIT"},
    {"Output:movies:", ".SMO"},
    {"Output:logbooks:", ".TXT"},
    {"Output:FMS plans:", ".FMS"},
    {nullptr, nullptr},
    {"Q-Rally Output:tracks:", ".TRA"},
    {"Q-Rally Output:cars:", ".CAR"},
    {"Starmelee Resources:spaceships:", ".SPA"},
    {"Starmelee Resources:regions:", ".REG"},
};

constexpr int panel_name_max = 30; // characters of a typed name
constexpr int panel_type_fdr = 8;  // folder descriptions (".FDR"): their comment is shown
constexpr int panel_text_cancel = 606;

// A panel left alone lists its folder again this often (seconds of the
// frame clock), and draws when the listing changed: a file saved there by
// another program shows.
constexpr double panel_relist_period = 1.0;

// Folder names are cut with "..." to fit: in the pop-up and its field to
// panel_folder_width units, which keeps the field and the pop-up inside the
// folder frame's span across, 20 to 300 (the field's box reaches from
// x - w / 2 - 5 to x + w / 2 + 25 about its centre x, 170.5); on the
// staircase to the frame's right edge less the 10-unit margin of its left.
constexpr float panel_folder_width = 200;
constexpr float panel_staircase_right = 290;
// Rows of the staircase in the folder frame (20, 300) to (300, 420): from
// 405 down to 315, 10 units apart, the last one's glyph feet 13 units above
// the frame's foot.
constexpr int panel_staircase_rows = 10;

bool is_separator(char c)
{
    return c == '\\' || c == ':' || c == '/';
}

// The last separator among the second to second-to-last characters, or -1.
int inner_separator(const std::string& path)
{
    for (int i = (int)path.size() - 2; i >= 1; --i)
        if (is_separator(path[i])) return i;
    return -1;
}

// The folder's names, outermost first, as the panel shows them, each with
// the index of the last separator that closes it. The choice field ends its
// list at a bar and parts its items at dashes: a folder name's show as
// blanks. A run of separators closes one name: the file system takes "a//b"
// for "a/b", and the listing reads ':' and '\\' as '/', so a folder named
// with separators alone is listed as its parent again and adds no name.
std::vector<std::pair<std::string, size_t>> folder_names(const std::string& folder)
{
    std::vector<std::pair<std::string, size_t>> names;
    std::string name;
    for (size_t i = 0; i < folder.size(); ++i) {
        const char c = folder[i];
        if (!is_separator(c)) {
            name += c == '-' || c == '|' ? ' ' : c;
            continue;
        }
        if (name.empty()) {
            if (!names.empty()) names.back().second = i;
            continue;
        }
        names.emplace_back(name, i);
        name.clear();
    }
    return names;
}

// The first of count names shown in room rows: 0 when all fit, else the one
// that leaves a row for the "..." standing for the outer names.
size_t first_shown(size_t count, size_t room)
{
    return count <= room ? 0 : count - (room - 1);
}

void check_args(const std::string& who, int open_save, int file_path, int file_type)
{
    if (open_save != screen_open_panel && open_save != screen_save_panel)
        MACIBM_alert(0, "Bad open_save arg to " + who + "!", "", "", "", ALERT_fatal);
    if (file_path != 0 && file_path != 1)
        MACIBM_alert(0, "Bad file_path arg to " + who + "!", "", "", "", ALERT_fatal);
    if (file_type < 0 || file_type >= BTN_file_types)
        MACIBM_alert(0, "Bad file_type arg to " + who + "!", "", "", "", ALERT_fatal);
}

// The comment of a folder description file: the rest of its first line
// whose first comma field is "COMM" (any case), after the one character that
// follows the comma. Empty when the file can't be read, its header isn't a
// text header of version 1, or it has no such line.
std::string fdr_comment(const std::string& rel)
{
    std::string comment;
    xmap_class f;
    static const int versions[] = {1, 0};
    if (!f.retry(rel) || !f.check_file(file_kind_text, versions)) return comment;
    std::string field;
    while (!f.at_end()) {
        f.TXT_str_scan_comma(&field);
        // A field ended by a line end leaves the cursor on the next line.
        const bool rest_of_line = f.cursor() > f.begin() && f.cursor()[-1] == ',';
        if (strcasecmp(field.c_str(), "COMM") == 0) {
            if (rest_of_line) {
                f.TXT_byt_scan();
                f.TXT_str_scan_eoln(&comment);
            }
            break;
        }
        if (rest_of_line) f.TXT_str_scan_eoln();
    }
    return comment;
}

// The saved name: the user's own extension (a '.' fourth from the end of a
// name longer than four) replaced by the type's.
std::string saved_name(std::string name, int file_type)
{
    const char* ext = panel_types[file_type].extension;
    if (!ext) return name;
    if (name.size() > 4 && name[name.size() - 4] == '.') name.resize(name.size() - 4);
    return name + ext;
}

// Why a typed name can't be a file's name in the folder shown, or "".
std::string name_refusal(const std::string& name)
{
    if (std::any_of(name.begin(), name.end(), is_separator))
        return "A file name may not hold a separator (/, : or \\).";
    if (name == "." || name == "..") return "A file name may not be . or ..";
    return std::string();
}

// The listing as a drawn pass showed it: each entry's name and type.
typedef std::vector<std::pair<std::string, int>> panel_listing;

panel_listing listing_of(int n)
{
    panel_listing l;
    for (int i = 0; i < n; ++i)
        l.emplace_back(g_file[i], g_file_type[i]);
    return l;
}

// Leaves the panel for the screen it was opened from, handing back result,
// unless something else has already switched the screen (then 0).
int leave(int open_save, int remembered, int result)
{
    if (mnw.scr_id != open_save) return 0;
    MACIBM_startwind(remembered);
    return result;
}

} // namespace

int BTN_path_folder(const std::string& path, std::string* folder)
{
    if (std::none_of(path.begin(), path.end(), is_separator)) return 0;
    const int i = inner_separator(path);
    *folder = i < 0 ? std::string() : path.substr(0, (size_t)i + 1);
    return 1;
}

std::string BTN_path_shown(const std::string& path)
{
    if (path.size() < 2) return std::string();
    const int i = inner_separator(path);
    return i < 0 ? path : path.substr((size_t)i + 1);
}

std::string BTN_folder_popup(const std::string& folder, std::vector<std::string>* prefixes)
{
    std::string items = "Q System folder";
    prefixes->assign(1, std::string());
    const auto names = folder_names(folder);
    // A folder too deep for the pop-up shows its innermost names after a
    // "...", which goes back to the deepest of the names it stands for.
    const size_t first = first_shown(names.size(), BTN_folder_popup_max - 1);
    if (first > 0) {
        items += std::string("-") + OGL_ellipsis;
        prefixes->push_back(folder.substr(0, names[first - 1].second + 1));
    }
    for (size_t i = first; i < names.size(); ++i) {
        items += '-';
        items += OGL_fit_string(names[i].first, panel_folder_width);
        prefixes->push_back(folder.substr(0, names[i].second + 1));
    }
    return items;
}

int BTN_opensave(int open_save, int file_path, int file_type, std::string* path)
{
    static int level = 0;
    static std::string fdr_path, comment;

    check_args("BTN_opensave", open_save, file_path, file_type);
    const int remembered = mnw.scr_id;
    const bool save = open_save == screen_save_panel;

    if (panel_types[file_type].folder)
        wrk_path = panel_types[file_type].folder;
    else
        BTN_path_folder(*path, &wrk_path);
    // A save panel asked again after a save failed in a folder that isn't
    // there opens in the nearest folder that is, where a name can be saved.
    if (save)
        while (!wrk_path.empty() && !dir_exists(wrk_path)) {
            const int i = inner_separator(wrk_path);
            wrk_path = i < 0 ? std::string() : wrk_path.substr(0, (size_t)i + 1);
        }

    int n = opensave_getitems(file_type);
    int centre = n / 2, highlighted = n / 2;
    // A path naming a file of its folder starts the list on that file: the
    // one the field shows, not the middle row.
    std::string start_folder;
    if (!panel_types[file_type].folder && BTN_path_folder(*path, &start_folder)) {
        const std::string name = path->substr(start_folder.size());
        for (int i = 0; i < n; ++i)
            if (g_file_type[i] != file_type_folder && g_file[i] == name) {
                centre = highlighted = i;
                break;
            }
    }
    MACIBM_startwind(open_save);

    std::vector<std::string> prefix;
    panel_listing shown_listing;
    double listed_at = xtim.sec_since_start;
    while (mnw.scr_id == open_save) {
        // A quit (the program ending, or the window's close button) closes
        // the panel as Cancel does.
        if (app_leave_modal()) return leave(open_save, remembered, 0);
        if (!REDRAW_pass()) {
            // Nothing on it changed: the window keeps showing the last pass,
            // unless the folder's listing changed.
            const double now = xtim.sec_since_start;
            if (now < listed_at || now >= listed_at + panel_relist_period) {
                listed_at = now;
                if (listing_of(opensave_getitems(file_type)) != shown_listing) {
                    REDRAW_ask();
                    continue;
                }
            }
            if (!BTN_opensave_frame) return leave(open_save, remembered, 0);
            BTN_opensave_frame();
            continue;
        }
        OGL_plot_back_col();
        BTN_fillwin(1, 21);

        n = opensave_getitems(file_type);
        shown_listing = listing_of(n);
        listed_at = xtim.sec_since_start;
        const int clicked = BTN_big_name_list(open_save, 0, 20, 180, 0, 0, &centre, &highlighted, 0,
                                              n - 1, &stl_input, nullptr);
        const bool have_entry = n > 0;

        BTN_frame2(15, 20, 300, 280, 120, "");
        BTN_frame1(9, io_cx, 52, io_dx, 0);
        // Texts in the name bar end 5 units short of its right edge.
        const float name_right = io_cx + io_dx / 2 - 5;
        if (save) {
            // A name longer than the bar shows the end being typed, with
            // the caret after it; Return still refuses it whole when too long.
            const std::string shown = OGL_fit_string_end(stl_input, name_right - 26);
            OGL_string(44, 25, 49, shown, OGL_nowrap, 100);
            const float cx = 26 + OGL_strwidth(shown);
            BTN_caret(cx, 48, 55);
        } else if (have_entry) {
            OGL_string(44, 25, 49, OGL_fit_string(g_file[highlighted], name_right - 25), 510, 100);
        }

        // The folder display and the pop-up of the folders above.
        std::string items = "Q System folder";
        prefix.assign(1, std::string());
        if (file_type == panel_type_fdr) {
            if (have_entry && g_path_rel[highlighted] != fdr_path) {
                fdr_path = g_path_rel[highlighted];
                comment = fdr_comment(fdr_path);
            }
            if (!comment.empty()) OGL_string(46, 30, 405, comment, 270, 100);
        } else {
            // The staircase keeps to the folder frame: a folder deeper than
            // its rows shows "..." first and its innermost names below.
            const auto names = folder_names(wrk_path);
            const size_t first = first_shown(names.size(), panel_staircase_rows);
            for (size_t k = 0; k < std::min(names.size(), (size_t)panel_staircase_rows); ++k) {
                const float x = 30 + 10 * (float)k;
                const std::string name = first > 0 && k == 0
                                             ? std::string(OGL_ellipsis)
                                             : names[first + k - (first > 0 ? 1 : 0)].first;
                OGL_string(46, x, 405 - 10 * (float)k,
                           OGL_fit_string(name, panel_staircase_right - x), OGL_nowrap, 100);
            }
            items = BTN_folder_popup(wrk_path, &prefix);
        }
        for (size_t i = 0; i < prefix.size(); ++i)
            if (prefix[i] == wrk_path) level = (int)i;

        if (save && BTN_action(282, 28, 0, 0, 1, "Save")) return_hit = 1;

        bool folder_changed = false;
        if (BTN_textlist(mnw.scr_dx / 2, 438, &level, items, "")) {
            wrk_path = prefix[(size_t)std::min(std::max(level, 0), (int)prefix.size() - 1)];
            folder_changed = true;
        }

        if (!folder_changed && save && return_hit) {
            // An empty name would hand back the bare folder, which the
            // caller would then write to: Save and Return wait for a name.
            const std::string refusal = name_refusal(stl_input);
            if (utf8_length(stl_input) > (size_t)panel_name_max) {
                // Cut short, the name would save under one the user didn't
                // type: refused, and the panel opens again for another.
                MACIBM_alert(open_save, "Warning: the file name is too long:", stl_input,
                             "Type a name of at most " + std::to_string(panel_name_max) +
                                 " characters; nothing was saved.",
                             "", ALERT_warning);
            } else if (!refusal.empty()) {
                // A typed name is a file in the folder shown: one naming
                // another folder would write where no panel lists it, even
                // outside the install folder.
                MACIBM_alert(open_save, "Warning: this file name can't be used:", stl_input,
                             refusal,
                             "Type the name of a file in the folder shown; nothing was saved.",
                             ALERT_warning);
            } else if (!stl_input.empty()) {
                const std::string name = saved_name(stl_input, file_type);
                const std::string result = file_path ? wrk_path + name : name;
                if (!leave(open_save, remembered, 1)) return 0;
                *path = result;
                return 1;
            }
        } else if (!folder_changed && have_entry && (clicked || (!save && return_hit))) {
            if (g_file_type[highlighted] == file_type_folder) {
                wrk_path += g_file[highlighted] + "/";
                // The centre index keeps its value; the list brings it
                // within the new entries.
                highlighted = opensave_getitems(file_type) / 2;
            } else if (!save) {
                const std::string result =
                    file_path ? g_path_rel[highlighted] : g_file[highlighted];
                if (!leave(open_save, remembered, 1)) return 0;
                *path = result;
                return 1;
            }
        }

        // Escape is Cancel (one that closed the folder pop-up went no further).
        if (BTN_action(42, 28, 0, 0, 1, stls[panel_text_cancel + 1]) || escape_hit)
            return leave(open_save, remembered, 0);
        if (!BTN_opensave_frame) return leave(open_save, remembered, 0);
        BTN_opensave_frame();
    }
    return 0;
}

int BTN_select_file_stl(float x, float y, int open_save, int file_path, int file_type,
                        std::string* path, std::string label)
{
    check_args("BTN_select_file_stl", open_save, file_path, file_type);
    BTN_layout_scope control("file field");
    BTN_layout_box_at(x - 26, y - 6, x + 292, y + 12);
    std::string name, unit, help;
    BTN_expand_label(label, &name, &unit, &help);

    BTN_util_draw_label(x - 28, y, 0, name, 0);
    BTN_piece(ATL_FILE_BUTTON, x - 17, y + 3, 0);
    BTN_frame1(9, x + 142, y + 3, 300, 0);

    int result = 0;
    if (BTN_mouse_in(x - 28, x - 6, y - 8, y + 12)) {
        BTN_set_help(help);
        if (mnw.click) {
            BTN_opensave(open_save, file_path, file_type, path);
            result = 1;
        }
    }
    // Drawn after the panel has run, so a new choice shows in this frame; a
    // path longer than the bar shows its end.
    OGL_string(44, x, y, OGL_fit_string_end(BTN_path_shown(*path), 288), OGL_nowrap, 100);
    BTN_util_draw_label(x + 300, y, 1, unit, 0);
    return result;
}

int BTN_select_file_chr(float x, float y, int open_save, int file_path, int file_type, char* buffer,
                        int buffer_size, std::string label)
{
    check_args("BTN_select_file_chr", open_save, file_path, file_type);
    std::string s = buffer;
    const int result = BTN_select_file_stl(x, y, open_save, file_path, file_type, &s, label);
    // Cut short, a path names another place; the field keeps its value.
    if ((buffer_size > 0 && s.size() >= (size_t)buffer_size) || s.size() > full_path_max) {
        MACIBM_alert(0, "Warning: the chosen path is too long for this field:", s,
                     "The field keeps its old value.", "", ALERT_warning);
        return 0;
    }
    BTN_copy_to_chars(s, buffer);
    return result;
}
