// The file panel: the one way to choose a file.
//
// BTN_opensave runs a modal screen inside the window (998 the open panel,
// 999 the save panel) that lists one folder of the install folder, the
// working folder `wrk_path`: a click on a folder enters it, the folder
// pop-up goes back up to any folder above it, and the panel either picks an
// existing file or takes a typed name. It loops one pass per frame around
// the frame loop until it closes, then reopens the screen that was current.
// A name too wide for its place (on the folder staircase, in the folder
// pop-up and its field, in the name bar) shows its start and "...".
//
// wrk_path keeps its value between panels; apart from the panel only the
// scenery-package scan at start-up sets it (to the last scenery folder it
// lists), so a panel opened with a path that names no folder starts where
// the last panel or that scan left it.
//
// BTN_select_file_stl and BTN_select_file_chr are immediate fields showing a
// path with a file button that opens the panel.
#pragma once

#include <string>
#include <vector>

// File types 0 to 17 are the listing's filters (foundation/file_list.h).
constexpr int BTN_file_types = 18;

// Runs the panel. file_path 0 hands back the bare name, 1 the path relative
// to the install folder. Types 9 to 12 and 14 to 17 start in their own
// folder; for the others a path holding a separator starts in its folder,
// with the file it names highlighted in the middle row when it is listed.
// On the save panel the typed name gets the type's extension, replacing the
// user's own; Save and Return do nothing while the name is empty, and a name
// of more than 30 characters, or one that is no file name of the folder
// shown (holding a separator '/', ':' or '\\', or "." or ".."), is refused
// with a warning naming it that reopens the panel. Returns 1 with the result in *path when a file
// was picked or a name saved; 0 when cancelled (Cancel or Escape), when something else switched the
// screen, or when a quit closed it (app_leave_modal); *path is then untouched. Bad arguments are
// fatal alerts.
int BTN_opensave(int open_save, int file_path, int file_type, std::string* path);

// The panel's loop runs this between two passes: one frame of the program
// (MACIBM_event_proc), which takes the events, sets the next pass's mouse
// state and presents the frame; the shell installs it at start-up, and
// without one the panel closes as cancelled. A test may put a scripted frame
// here.
extern void (*BTN_opensave_frame)();

// Where the panel starts for a path argument: the path up to its last
// separator ('\\', ':' or '/') among its second to second-to-last characters;
// "" when a separator lies only outside those; *folder untouched and 0
// returned when the path holds none at all.
int BTN_path_folder(const std::string& path, std::string* folder);

// The part of a path after the last separator among its second to
// second-to-last characters (the whole path without one; "" for a path
// shorter than two), so a folder path shows its last name with its separator.
std::string BTN_path_shown(const std::string& path);

// The folder pop-up holds as many items as stand in the panel, 484 units
// high, below its 24-unit title bar: 12 units an item and 14 for its frame.
constexpr int BTN_folder_popup_max = (484 - 24 - 14) / 12 + 1;

// The folder pop-up of a working folder, as the choice field takes it
// (items parted by '-'): "Q System folder", the install folder, then the
// folder's names outermost first (a run of separators closes one name), a
// '-' or '|' in a name shown as a blank and each cut to fit; (*prefixes)[i]
// is the folder that item i goes back to, the last one the folder itself.
// It holds at most BTN_folder_popup_max items: a deeper folder shows "..."
// after the install folder, going back to the deepest name it stands for,
// and then its innermost names.
std::string BTN_folder_popup(const std::string& folder, std::vector<std::string>* prefixes);

// A path field at (x, y): the label part ending at x - 28, the file button
// at x - 17, a 300-wide bar from x - 8 showing the path's last name, the
// unit from x + 300. A click on the button runs the panel with the field's
// arguments on *path and returns 1 (whatever the panel's outcome).
int BTN_select_file_stl(float x, float y, int open_save, int file_path, int file_type,
                        std::string* path, std::string label);

// The same for a path held in a buffer of buffer_size bytes: a result that
// does not fit (buffer_size - 1 characters, and never more than 499) is
// refused with a warning, the buffer keeping its old value, and 0 returned.
int BTN_select_file_chr(float x, float y, int open_save, int file_path, int file_type, char* buffer,
                        int buffer_size, std::string label);
