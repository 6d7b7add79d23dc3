// The facade editor's document: the one facade definition being edited, its
// path, its changed mark and the preview's rebuild request, and everything
// that moves it between memory and disk: the load on the editor's first
// frame, New, Open and Save, the unsaved-changes question, the facade
// screen's keys, the "FACADE BITMAP" command and the two path lines.
//
// The facade path is `facade_file_name` of `stg` (relative to the install
// folder, empty when no file is open); the settings file keeps it between
// runs. The facade folder is derived from it (fac_folder). The texture name
// of the facade is relative to that folder.
//
// Main thread only. The file panel and the save-changes question are modal
// screens with frame loops of their own, so no facade frame runs while they
// are up.
#pragma once

#include "assets/facade_file.h"
#include "assets/geometry.h"

#include <string>

// [SECTION] The document

extern FacadeObj_t facade;       // the edited facade definition
extern int fac_is_dirty;         // 1 after any edit that must be saved
extern int fac_needs_rebuild;    // the preview must rebuild its model
extern float fac_preview_psi;    // preview camera heading, degrees
extern float fac_preview_the;    // preview camera elevation, degrees
extern float fac_preview_zoom;   // preview scale
extern Polygon3 fac_base_points; // the preview's footprint, metres, y up; never saved
extern int fac_first_time;       // 1 until the first facade frame has loaded the facade path

// [SECTION] Per frame

// The facade screen, once per frame in the facade mode: on its first frame
// the load of the facade path (fac_first_frame_load), then the bitmap
// command, the path lines and the panels; the wheel steps of the frame are
// used up at its end.
void handle_fac();

// Keys of the facade screen: the characters '=', '+', '-' and '_' (kind 0)
// add 1, 2, -1 and -2 wheel steps, which the list, texture panel or preview
// under the mouse takes in this frame. Every other key does nothing.
void handle_fac_key(int kind, int key);

// The first facade frame's load: the footprint becomes a 20 m square centred
// on the origin, and the file at the facade path is read. Read: the document
// is clean and the preview rebuilds. Not read: the facade path is emptied and
// the facade stays as it was.
void fac_first_frame_load();

// The document, the view, the selections and the lists' highlighted rows
// back to their start values.
void fac_reset();

// [SECTION] File commands

// Menu command New: the unsaved-changes question, the save panel (suggesting
// "Untitiled.fac"), then an empty facade, without day or lit texture, at the
// chosen path, written there at once; it becomes the document only once
// written. A path longer than the facade path can hold, or too long to name
// a file in the install folder, or a file that can't be written, is refused
// with a warning and nothing changes: the facade that was open stays, with
// its path and its mark.
void handle_new_facade();

// Menu command Open: the unsaved-changes question, the open panel, then the
// chosen file read. Only a file read to its end replaces the document; any
// other leaves the document, its path and its mark as they were.
void handle_open_facade();

// Menu command Save: writes the facade to the facade path. Returns 1 and
// clears the changed mark when written; returns 0 after a warning naming the
// path when not, the mark left set. With no facade path, or after a write
// that failed, the save panel asks for another path (suggesting the facade
// path's file name, or "Untitiled.fac"), which becomes the facade path once
// the facade is written there; cancelled, nothing more happens.
int handle_save_facade();

// The unsaved-changes question that New, Open and the program's end ask. Returns non-zero
// to go on: at once when there are no changes, and after the answers "save"
// (1, only when the facade was written to the facade path; the mark is
// cleared then) and "don't save"
// (2, or any other than 3). Returns 0 for "cancel" (3) and when the save of
// answer 1 failed.
int check_save_fac();

// [SECTION] The bitmap command and the facade folder

// The folder of a facade path: the path up to and including its last '\\',
// ':' or '/', searched from the next-to-last character down to the second;
// empty when there is none there (so also for paths of 0 or 1 characters).
// A separator at the very end or the very start is never taken.
std::string fac_folder(const std::string& path);

// The bitmap command once a file was chosen (install-folder relative path).
// A name inside the facade folder that holds a blank is refused first with a
// warning, the document as it was (the file format can't quote it). Then
// the image is loaded into an automatic texture slot, which becomes the
// facade's texture slot when it really holds the image (else slot 0 and the
// warning "Unable to load bitmap", or the image reader's own warning for a
// picture it can't decode). A loaded bitmap inside the facade folder
// (or deeper) becomes the texture name, relative to that folder, and marks
// the facade changed; one outside it is refused with a warning, the name left
// as it was. Returns 1 when the texture name was taken.
int fac_take_bitmap(const std::string& chosen);

// [SECTION] The modal screens the commands use

// The save-changes question with a message: 1 save, 2 don't save, 3 cancel
// (also when the screen was left another way).
extern int (*fac_question)(const std::string& message);

// The unsaved-changes question on the document `name`, asked only when it
// is dirty; the answer "save" runs `save`. Non-zero to go on (no changes,
// "don't save", or saved); 0 for "cancel" and when the save failed, so that
// the command can't go on to drop the changes the user asked to keep.
int fac_check_save(int dirty, const std::string& name, int (*save)());
// The question before a save panel's choice replaces another file: 1
// replace, 0 keep it (also when the screen was left another way).
extern int (*fac_replace_question)(const std::string& path);
// The file panel: open_save 998 open, 999 save; file_type 0 every file, 2
// images. *path brings the start folder or suggested name, and receives the
// chosen path relative to the install folder. Returns non-zero when a file
// was chosen.
extern int (*fac_file_panel)(int open_save, int file_type, std::string* path);
