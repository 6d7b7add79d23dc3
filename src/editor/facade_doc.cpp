#include "editor/facade_doc.h"

#include "editor/app.h"
#include "editor/facade_editor.h"

#include "foundation/alert.h"
#include "foundation/globals.h"
#include "foundation/paths.h"
#include "foundation/window_state.h"
#include "gfx/texture_manager.h"
#include "shell/alert_screen.h"
#include "ui/buttons.h"
#include "ui/file_panel.h"
#include "ui/labels.h"
#include "ui/numeric_fields.h"
#include "ui/text.h"

#include <cstring>
#include <utility>

FacadeObj_t facade;
int fac_is_dirty = 0;
int fac_needs_rebuild = 1;
float fac_preview_psi = 0;
float fac_preview_the = 0;
float fac_preview_zoom = 1.0f;
Polygon3 fac_base_points;
int fac_first_time = 1;

// [SECTION] The modal screens

static int fac_default_question(const std::string& message)
{
    return MACIBM_nuke_alert(message, 1);
}

static int fac_default_file_panel(int open_save, int file_type, std::string* path)
{
    return BTN_opensave(open_save, 1, file_type, path);
}

static int fac_default_replace_question(const std::string& path)
{
    return MACIBM_replace_alert(path);
}

int (*fac_question)(const std::string& message) = fac_default_question;
int (*fac_replace_question)(const std::string& path) = fac_default_replace_question;
int (*fac_file_panel)(int open_save, int file_type, std::string* path) = fac_default_file_panel;

// [SECTION] Paths

std::string fac_folder(const std::string& path)
{
    for (int i = (int)path.size() - 2; i >= 1; --i) {
        const char c = path[(size_t)i];
        if (c == '\\' || c == ':' || c == '/') return path.substr(0, (size_t)i + 1);
    }
    return std::string();
}

// Makes path the facade path. A path that doesn't fit the field (more than
// stg_path_size - 1 characters) is refused: returns 0 and the field keeps its
// value.
static int fac_set_path(const std::string& path)
{
    if (path.size() >= (size_t)stg_path_size) return 0;
    memcpy(stg.facade_file_name, path.c_str(), path.size() + 1);
    // The texture names the facade is given from now on are relative to it.
    facade.read_from = path;
    return 1;
}

// The preview's view as a newly opened facade shows it.
static void fac_reset_view()
{
    fac_preview_psi = 0;
    fac_preview_the = 0;
    fac_preview_zoom = 1.0f;
    fac_needs_rebuild = 1;
}

// Reads the file at path into a definition of its own and takes it only when
// the whole file was read: a file that is not a facade, or whose textures
// can't be found, leaves the document as it was. With warn_unopened a file
// that can't be opened at all is said too, with the system's reason (Open:
// the artist chose it). Returns 1 when taken.
static int fac_read(const std::string& path, bool warn_unopened)
{
    FacadeObj_t fresh;
    if (!ReadFacadeObjFile(path.c_str(), fresh, warn_unopened)) return 0;
    facade = std::move(fresh);
    return 1;
}

// Whether a chosen path can be the facade path: the facade path must hold
// it, and it must name a file in the install folder. Warns when not.
static int fac_path_fits(const std::string& path, const char* what)
{
    if (path.size() < (size_t)stg_path_size && app_path.size() + path.size() <= full_path_max)
        return 1;
    MACIBM_alert(0, what, path, "Choose a shorter name or folder; nothing was written or changed.",
                 "", ALERT_warning);
    return 0;
}

// The warning of a save that wrote nothing, with the path and why.
static void fac_not_saved(const std::string& path, const std::string& why)
{
    MACIBM_alert(0, "Warning: there was a problem saving the facade file:", normal_path(path),
                 "Your changes have not been saved!", why, ALERT_warning);
}

// Writes the facade to the facade path; a failure is shown with the path.
// Returns the writer's result.
static int fac_write()
{
    if (!APP_may_write(stg.facade_file_name)) return 0;
    std::string why;
    if (SaveFacadeObjFile(stg.facade_file_name, facade, &why)) return 1;
    fac_not_saved(stg.facade_file_name, why);
    return 0;
}

// Save: with no facade path, or one that can't be written, the save panel
// asks for another, which becomes the facade path once written there, so a
// document always has a way to be saved. Returns 1 when written.
static int fac_save()
{
    // A value that can't be written so that it reads back can't be under
    // any name: the alert names it, and no save panel is offered.
    const std::string unwritable = FacadeObjUnwritable(facade);
    if (!unwritable.empty()) {
        fac_not_saved(stg.facade_file_name, unwritable);
        return 0;
    }
    if (stg.facade_file_name[0] && fac_write()) return 1;
    // Only the name is suggested: the panel stays in the folder it was last
    // in, since the facade's own folder may be what can't be written.
    std::string path = stg.facade_file_name;
    path = path.empty() ? "Untitiled.fac" : path.substr(path.find_last_of("/:\\") + 1);
    if (path.empty()) path = "Untitiled.fac";
    if (!fac_file_panel(999, 0, &path)) return 0;
    // A name typed without an extension gets the facade one.
    path = APP_with_extension(path, ".fac", false);
    if (!fac_path_fits(path, "Warning: the path of the facade file is too long:")) return 0;
    if (!APP_may_write(path) || !APP_may_replace(path, stg.facade_file_name)) return 0;
    // The texture names are written relative to the new file's folder.
    std::string why;
    if (!SaveFacadeObjFile(path.c_str(), facade, &why)) {
        fac_not_saved(path, why);
        return 0;
    }
    fac_set_path(path);
    return 1;
}

// [SECTION] File commands

int fac_check_save(int dirty, const std::string& name, int (*save)())
{
    if (!dirty) return 1;
    const int answer = fac_question(name);
    if (answer == 3) return 0;
    if (answer == 1) return save();
    return 1;
}

// The question's Save: the facade path written, and the facade saved,
// whatever the command that asked does next.
static int fac_write_saved()
{
    if (!fac_write()) return 0;
    fac_is_dirty = 0;
    return 1;
}

int check_save_fac()
{
    return fac_check_save(fac_is_dirty, stg.facade_file_name, fac_write_saved);
}

void handle_new_facade()
{
    if (!check_save_fac()) return;
    std::string path = "Untitiled.fac";
    if (!fac_file_panel(999, 0, &path)) return;
    path = APP_with_extension(path, ".fac", false);
    // A path the facade path can't hold, or that is too long to name a file
    // in the install folder, is refused before anything changes.
    if (!fac_path_fits(path, "Warning: the path of the new facade file is too long:")) return;
    // A file there, the document's own too, is emptied only when the user
    // says so; cancelled, the document and the file stay as they were.
    if (!APP_may_write(path) || !APP_may_replace(path, std::string())) return;

    // An empty facade with no textures, day or lit: the file and the screen
    // name none, whatever the facade before showed. The other fields
    // (two-sided, blending, hard surfaces) stay as they were. It replaces the
    // document only once written: refused, the facade that was open stays,
    // with its path and its mark.
    FacadeObj_t fresh = facade;
    fresh.texture.clear();
    fresh.tex_ref = 0;
    fresh.texture_lit.clear();
    fresh.tex_lit_ref = 0;
    fresh.lods.clear();
    fresh.ring = 1;
    std::string why;
    if (!SaveFacadeObjFile(path.c_str(), fresh, &why)) {
        MACIBM_alert(0, "Warning: there was a problem creating the facade file:", normal_path(path),
                     "Nothing was written or changed.", why, ALERT_warning);
        return;
    }
    facade = std::move(fresh);
    fac_set_path(path);
    fac_reset_view();
    fac_is_dirty = 0;
}

void handle_open_facade()
{
    if (!check_save_fac()) return;
    std::string chosen;
    if (!fac_file_panel(998, 0, &chosen)) return;

    // The separators and the letter case as the file system has them; a path
    // too long for any file name ends the program here (set_dir_chars).
    std::string full = app_path + chosen;
    set_dir_chars(full);
    if (full.size() < app_path.size()) return;
    const std::string path = full.substr(app_path.size());

    if (!fac_read(path, true)) return;
    fac_set_path(path);
    fac_is_dirty = 0;
    fac_reset_view();
}

int handle_save_facade()
{
    if (!fac_save()) return 0;
    fac_is_dirty = 0;
    return 1;
}

// [SECTION] Per frame

void fac_first_frame_load()
{
    fac_base_points = {Point3(10, 0, 10), Point3(10, 0, -10), Point3(-10, 0, -10),
                       Point3(-10, 0, 10)};
    if (fac_read(stg.facade_file_name, false)) {
        fac_needs_rebuild = 1;
        fac_is_dirty = 0;
    } else {
        stg.facade_file_name[0] = 0;
    }
}

void handle_fac_key(int kind, int key)
{
    if (kind == 0) APP_wheel_key(key);
}

int fac_take_bitmap(const std::string& chosen)
{
    // The facade file names its texture in a word without quoting: a name
    // with a blank would be saved, but read back as its first word only.
    const std::string folder = fac_folder(stg.facade_file_name);
    const bool inside = chosen.compare(0, folder.size(), folder) == 0;
    if (inside && chosen.find_first_of(" \t", folder.size()) != std::string::npos) {
        MACIBM_alert(0, "Warning: a facade can't name a bitmap whose name holds a blank:", chosen,
                     "Rename the file (or its folder inside the facade's folder) without blanks.",
                     "", ALERT_warning);
        return 0;
    }

    // Texture names are relative to the facade's folder, so the bitmap must
    // lie in it or below it. A refused bitmap is not loaded: the screen keeps
    // showing the picture the facade still names.
    if (!inside) {
        MACIBM_alert(0, "bitmap must be in the same folder or deeper than the facade.",
                     stg.facade_file_name, chosen, folder, ALERT_warning);
        return 0;
    }

    // A picture that can't be decoded fails as a missing one does; its
    // reader has already warned, naming it.
    int undecodable = 0;
    int slot = tman.load_user_texture(tex_fail_quiet, 2, tex_load_now, chosen, &undecodable);
    if (!APP_slot_loaded(slot)) slot = 0;
    if (!slot) {
        if (!undecodable) MACIBM_alert(0, "Unable to load bitmap", "", "", chosen, ALERT_warning);
        return 0;
    }
    facade.tex_ref = slot;
    facade.texture = chosen.substr(folder.size());
    fac_is_dirty = 1;
    fac_needs_rebuild = 1;
    return 1;
}

int fac_panels_and_texture()
{
    // The panels' fields, lists and status line are drawn once the texture
    // panel's rulers have cut, so that they show the counts a click there
    // left. The group ends before the preview and the hover help.
    BTN_field_group after_the_rulers;
    fac_panels();
    return fac_texture_panel();
}

void handle_fac()
{
    if (fac_first_time) {
        fac_first_time = 0;
        fac_first_frame_load();
    }

    // The bitmap command. Its panel starts from the facade folder; on the
    // frame a bitmap was chosen the first path line shows the chosen path.
    std::string folder_line = fac_folder(stg.facade_file_name);
    if (BTN_action(953, 10, 0, 0, 1, "FACADE BITMAP") && fac_file_panel(998, 2, &folder_line))
        fac_take_bitmap(folder_line);

    // The path lines along the bottom edge: the facade folder, the facade path.
    BTN_frame1(9, 487, 13, 580, 0);
    BTN_frame1(9, 487, 28, 580, 0);
    OGL_string(44, 202, 10, OGL_fit_string_end(folder_line, APP_path_line_width), OGL_nowrap, 100);
    OGL_string(44, 202, 25, OGL_fit_string_end(stg.facade_file_name, APP_path_line_width),
               OGL_nowrap, 100);

    // The panels and fields, the texture panel and the 3-D preview, each
    // taking its share of the wheel steps; without a texture the preview
    // neither rebuilds nor draws.
    if (fac_panels_and_texture()) fac_preview();

    mnw.wheel = 0;
}
