// The facade document: the facade folder rule, the unsaved-changes question,
// New, Open and Save against files of a temporary install folder, the first
// frame's load and the facade screen's keys.
#include "editor/facade_doc.h"

#include "foundation/paths.h"
#include "gfx/texture_manager.h"
#include "editor_fixture.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <string>
#include <vector>

using FacadeDoc = EditorTest;

namespace
{

// The minimum width of the facade's first wall: tells the fixture files apart.
int first_width()
{
    if (facade.lods.empty() || facade.lods[0].walls.empty()) return -1;
    return (int)facade.lods[0].walls[0].min_width;
}

} // namespace

TEST(FacadeFolder, CutAfterTheLastSeparatorButNeverAtEitherEnd)
{
    const struct {
        const char* path;
        const char* folder;
    } cases[] = {
        {"", ""},
        {"a", ""},
        {"/", ""},
        {"ab", ""},
        {"house.fac", ""},
        {"/house.fac", ""}, // the first character is never the separator
        {"facades/", ""},   // nor the last
        {"a/b/", "a/"},     // the one before the last is
        {"a/b/house.fac", "a/b/"},
        {"Custom Scenery:town\\house.fac", "Custom Scenery:town\\"},
        {"x:y", "x:"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(fac_folder(c.path), c.folder) << '"' << c.path << '"';
}

// The question with answers 1, 2 and 3 (and one of no button), where the
// save of answer 1 works or fails.
TEST_F(FacadeDoc, UnsavedChangesQuestion)
{
    const struct {
        int dirty, answer;
        const char* path; // the facade path; "gone/" doesn't exist, so saving fails
        int result, asked, written, warned;
    } cases[] = {
        {0, 1, "house.fac", 1, 0, 0, 0},      {1, 1, "house.fac", 1, 1, 1, 0},
        {1, 1, "gone/house.fac", 0, 1, 0, 1}, {1, 2, "house.fac", 1, 1, 0, 0},
        {1, 2, "gone/house.fac", 1, 1, 0, 0}, {1, 3, "house.fac", 0, 1, 0, 0},
        {1, 0, "house.fac", 1, 1, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "dirty " << c.dirty << " answer " << c.answer << " " << c.path);
        dir.write("house.fac", "old");
        set_path(c.path);
        fac_is_dirty = c.dirty;
        script = modal_script();
        script.answer = c.answer;
        const std::string log_before = log();

        EXPECT_EQ(check_save_fac(), c.result);
        ASSERT_EQ(script.questions.size(), (size_t)c.asked);
        if (c.asked) {
            EXPECT_EQ(script.questions[0], c.path);
        }
        EXPECT_EQ(TempDir::read(dir.path() + "house.fac") != "old", c.written == 1);
        // A save from the question marks the facade saved.
        EXPECT_EQ(fac_is_dirty, c.written ? 0 : c.dirty);
        const std::string added = log().substr(log_before.size());
        EXPECT_EQ(added.find("Warning: there was a problem saving the facade file:\n" +
                             std::string(c.path) + "\n") != std::string::npos,
                  c.warned == 1)
            << added;
    }
}

// New and Open go to the panel only when the question lets them; a save from
// the question that fails stops them, as it stops Quit.
TEST_F(FacadeDoc, NewAndOpenAskFirst)
{
    const struct {
        int dirty, answer;
        const char* path;
        int panel;
    } cases[] = {
        {0, 3, "house.fac", 1}, {1, 1, "house.fac", 1},      {1, 1, "gone/house.fac", 0},
        {1, 2, "house.fac", 1}, {1, 2, "gone/house.fac", 1}, {1, 3, "house.fac", 0},
    };
    for (int open = 0; open < 2; ++open)
        for (const auto& c : cases) {
            SCOPED_TRACE(testing::Message() << (open ? "Open" : "New") << " dirty " << c.dirty
                                            << " answer " << c.answer << " " << c.path);
            set_path(c.path);
            fac_is_dirty = c.dirty;
            script = modal_script();
            script.answer = c.answer;
            if (open) {
                handle_open_facade();
            } else {
                handle_new_facade();
            }
            ASSERT_EQ(script.panels.size(), (size_t)c.panel);
            if (!c.panel) continue;
            EXPECT_EQ(script.panels[0].open_save, open ? 998 : 999);
            EXPECT_EQ(script.panels[0].file_type, 0);
            EXPECT_EQ(script.panels[0].start, open ? "" : "Untitiled.fac");
            // The panel was cancelled: nothing changed but the mark of a save
            // from the question.
            EXPECT_EQ(path(), c.path);
            EXPECT_EQ(fac_is_dirty, c.answer == 1 ? 0 : c.dirty);
        }
}

TEST_F(FacadeDoc, OpenTakesOnlyAFileReadToItsEnd)
{
    put_facade("town/good.fac", 7);
    dir.write("town/notes.txt", "A\n800\nOBJ\n");
    put_facade("town/other.fac", 9);

    script.panel_ok = 1;
    script.panel_path = "town/good.fac";
    handle_open_facade();
    ASSERT_EQ(first_width(), 7);
    EXPECT_EQ(path(), "town/good.fac");

    // A failed Open keeps the document, its path, its mark and the view.
    facade.two_sided = 1;
    fac_is_dirty = 1;
    fac_needs_rebuild = 0;
    fac_preview_zoom = 3;
    script.answer = 2;
    for (const char* bad : {"town/notes.txt", "town/missing.fac"}) {
        script.panel_path = bad;
        handle_open_facade();
        EXPECT_EQ(first_width(), 7) << bad;
        EXPECT_EQ(facade.two_sided, 1);
        EXPECT_EQ(path(), "town/good.fac");
        EXPECT_EQ(fac_is_dirty, 1);
        EXPECT_EQ(fac_preview_zoom, 3);
    }
    // ... so the next Save writes the good facade back, not an empty one.
    ASSERT_EQ(handle_save_facade(), 1);
    FacadeObj_t back;
    ASSERT_EQ(ReadFacadeObjFile("town/good.fac", back), 1);
    ASSERT_EQ(back.lods.size(), 1u);
    EXPECT_EQ(back.two_sided, 1);

    // A good Open after an edit answered "Don't save": the path as the file
    // system spells it, clean, the view reset and a rebuild asked for.
    fac_is_dirty = 1;
    script.answer = 2;
    fac_preview_psi = 30;
    fac_preview_the = 20;
    fac_preview_zoom = 3;
    fac_needs_rebuild = 0;
    script.panel_path = "Town:OTHER.fac";
    handle_open_facade();
    EXPECT_EQ(first_width(), 9);
    EXPECT_EQ(path(), "town/other.fac");
    EXPECT_EQ(fac_is_dirty, 0);
    EXPECT_EQ(fac_preview_psi, 0);
    EXPECT_EQ(fac_preview_the, 0);
    EXPECT_EQ(fac_preview_zoom, 1);
    EXPECT_EQ(fac_needs_rebuild, 1);
}

TEST_F(FacadeDoc, SaveWritesOrWarnsWithThePath)
{
    put_facade("house.fac", 5);
    ASSERT_EQ(ReadFacadeObjFile("house.fac", facade), 1);
    facade.lods[0].walls[0].min_width = 6;
    set_path("house.fac");
    fac_is_dirty = 1;
    EXPECT_EQ(handle_save_facade(), 1);
    EXPECT_EQ(fac_is_dirty, 0);
    FacadeObj_t back;
    ASSERT_EQ(ReadFacadeObjFile("house.fac", back), 1);
    EXPECT_EQ(back.lods[0].walls[0].min_width, 6);

    set_path("gone/house.fac");
    fac_is_dirty = 1;
    EXPECT_EQ(handle_save_facade(), 0);
    EXPECT_EQ(fac_is_dirty, 1);
    EXPECT_NE(log().find("Warning: there was a problem saving the facade file:\n"
                         "gone/house.fac\nYour changes have not been saved!\n"),
              std::string::npos)
        << log();

    // The target a folder: the system's reason, and the path in normal form.
    ASSERT_EQ(mkdir((dir.path() + "folder.fac").c_str(), 0755), 0);
    ASSERT_EQ(mkdir((dir.path() + "sub").c_str(), 0755), 0);
    set_path("sub/../folder.fac");
    const size_t before = log().size();
    EXPECT_EQ(handle_save_facade(), 0);
    EXPECT_NE(log().find("Warning: there was a problem saving the facade file:\nfolder.fac\n"
                         "Your changes have not been saved!\nIs a directory\n",
                         before),
              std::string::npos)
        << log().substr(before);
}

// A facade its reader would refuse once written (a wall whose panels its
// SCALE makes smaller than 1 cm on average) is named in the save's warning
// with its wall; no name can help, so no save panel opens, with or without a
// path, nor from the question's Save, and the file and the mark stay.
TEST_F(FacadeDoc, ASaveTheReaderWouldRefuseSaysWhy)
{
    const struct {
        const char* path;
        bool question; // saved from the unsaved-changes question, else by Save
    } cases[] = {{"house.fac", false}, {"", false}, {"house.fac", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << '"' << c.path << '"' << (c.question ? " question" : ""));
        put_facade("house.fac", 5);
        ASSERT_EQ(ReadFacadeObjFile("house.fac", facade), 1);
        FacadeWall_t& w = facade.lods[0].walls[0];
        w.x_scale = 0.02;
        w.s_panels = {{0.0f, 0.25f}, {0.25f, 0.75f}, {0.75f, 1.0f}};
        w.left = w.right = 0;
        w.center = 3;
        set_path(c.path);
        fac_is_dirty = 1;
        script = modal_script();
        script.answer = 1;
        script.panel_ok = 1;
        script.panel_path = "other.fac";
        const size_t before = log().size();

        EXPECT_EQ(c.question ? check_save_fac() : handle_save_facade(), 0);
        EXPECT_NE(log().find("Warning: there was a problem saving the facade file:\n" +
                                 std::string(c.path) +
                                 "\nYour changes have not been saved!\nLOD 0, wall 0: its SCALE "
                                 "x of 0.020000 makes its panels smaller than 1 cm on average, "
                                 "more than a wall can build.\n",
                             before),
                  std::string::npos)
            << log().substr(before);
        EXPECT_TRUE(script.panels.empty());
        EXPECT_EQ(fac_is_dirty, 1);
        EXPECT_EQ(TempDir::read(dir.path() + "house.fac"), facade_text(5));
        EXPECT_FALSE(exists("other.fac"));
    }
}

// Save with no facade path (a restart that couldn't reopen the last file) or
// one that can't be written asks for another through the save panel, so the
// work can always be saved somewhere.
TEST_F(FacadeDoc, SaveWithNoUsablePathAsksForAnother)
{
    const std::string too_long(600, 'x');
    const struct {
        const char* path;
        const char* chosen; // by the panel; "" cancels it
        const char* start;  // what the panel is given
        int result;
        const char* final_path;
        int warned; // about the facade path
    } cases[] = {
        {"", "town/a.fac", "Untitiled.fac", 1, "town/a.fac", 0},
        {"gone/house.fac", "town/b.fac", "house.fac", 1, "town/b.fac", 1},
        {"gone/house.fac", "", "house.fac", 0, "gone/house.fac", 1},
        {"", "gone/c.fac", "Untitiled.fac", 0, "", 0},
        {"", too_long.c_str(), "Untitiled.fac", 0, "", 0},
        {"", "town/typed", "Untitiled.fac", 1, "town/typed.fac", 0}, // the extension added
    };
    dir.write("town/.keep", "");
    put_facade("town/source.fac", 4);
    ASSERT_EQ(ReadFacadeObjFile("town/source.fac", facade), 1);
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.path << " -> " << std::string(c.chosen).substr(0, 20));
        set_path(c.path);
        fac_is_dirty = 1;
        script = modal_script();
        script.panel_ok = c.chosen[0] != 0;
        script.panel_path = c.chosen;
        const std::string log_before = log();

        EXPECT_EQ(handle_save_facade(), c.result);
        ASSERT_EQ(script.panels.size(), 1u);
        EXPECT_EQ(script.panels[0].open_save, 999);
        EXPECT_EQ(script.panels[0].start, c.start);
        EXPECT_EQ(path(), c.final_path);
        EXPECT_EQ(fac_is_dirty, c.result ? 0 : 1);
        if (c.result) {
            FacadeObj_t back;
            EXPECT_EQ(ReadFacadeObjFile(c.final_path, back), 1);
            EXPECT_EQ(first_width(), 4);
        }
        const std::string added = log().substr(log_before.size());
        EXPECT_EQ(added.find("Warning: there was a problem saving the facade file:\n" +
                             std::string(c.path) + "\n") != std::string::npos,
                  c.warned == 1)
            << added;
    }
}

// Save into another file when the facade's own can't be written (its
// place taken by a folder): the texture names the same picture from the new
// file's folder, or, where no name can be written, nothing is written and
// the document stays as it was.
TEST_F(FacadeDoc, SaveIntoAnotherFileNamesTheTextureFromThere)
{
    TestGLContext gl{16, 16};
    ASSERT_TRUE(gl.ok());
    load_interface_textures(dir);
    dir.write("top dir/town/brick.png", test_png(200, 100, 50));
    dir.write("top dir/other/x", "");
    dir.write("elsewhere/x", "");
    std::string text = facade_text(4);
    text.replace(text.find("TEXTURE "), 8, "TEXTURE brick.png");
    dir.write("top dir/town/house.fac", text);
    ASSERT_EQ(ReadFacadeObjFile("top dir/town/house.fac", facade), 1) << log();
    const int slot = facade.tex_ref;
    set_path("top dir/town/house.fac");
    ASSERT_EQ(remove((dir.path() + "top dir/town/house.fac").c_str()), 0);
    dir.write("top dir/town/house.fac/x", "");

    const struct {
        const char* chosen;
        int result;
        const char* texture; // as the document holds it afterwards
        const char* final_path;
    } cases[] = {
        {"elsewhere/house.fac", 0, "brick.png", "top dir/town/house.fac"},
        {"top dir/other/house.fac", 1, "../town/brick.png", "top dir/other/house.fac"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.chosen);
        fac_is_dirty = 1;
        script = modal_script();
        script.panel_ok = 1;
        script.panel_path = c.chosen;
        const size_t before = log().size();
        EXPECT_EQ(handle_save_facade(), c.result);
        EXPECT_EQ(facade.texture, c.texture);
        EXPECT_EQ(path(), c.final_path);
        if (!c.result) {
            EXPECT_FALSE(exists(c.chosen));
            EXPECT_NE(log().find("which holds a blank", before), std::string::npos) << log();
            continue;
        }
        EXPECT_NE(TempDir::read(dir.path() + c.chosen).find("\nTEXTURE ../town/brick.png\n"),
                  std::string::npos);
        FacadeObj_t back;
        ASSERT_EQ(ReadFacadeObjFile(c.chosen, back), 1) << log();
        EXPECT_EQ(normal_path(tman.refs[(size_t)back.tex_ref].path),
                  normal_path(tman.refs[(size_t)slot].path));
    }
    tman = tman_class();
    tex_hash.clear();
}

TEST_F(FacadeDoc, NewEmptiesTheFacadeAndWritesItAtOnce)
{
    put_facade("house.fac", 5);
    ASSERT_EQ(ReadFacadeObjFile("house.fac", facade), 1);
    facade.texture = "brick.png";
    facade.texture_lit = "brick_LIT.png";
    facade.two_sided = 1;
    facade.ring = 0;
    facade.tex_ref = 4000;
    facade.tex_lit_ref = 4001;
    set_path("house.fac");
    fac_preview_zoom = 2;
    script.panel_ok = 1;
    script.panel_path = "town/Untitiled.fac";
    dir.write("town/keep", "");

    handle_new_facade();
    EXPECT_EQ(path(), "town/Untitiled.fac");
    EXPECT_TRUE(facade.texture.empty());
    EXPECT_TRUE(facade.texture_lit.empty()) << "the new file would name the old lit texture";
    EXPECT_EQ(facade.tex_lit_ref, 0);
    EXPECT_TRUE(facade.lods.empty());
    EXPECT_EQ(facade.ring, 1);
    EXPECT_EQ(facade.two_sided, 1); // left as it was
    EXPECT_EQ(facade.tex_ref, 0) << "the old texture would show on screen only";
    EXPECT_EQ(fac_is_dirty, 0);
    EXPECT_EQ(fac_needs_rebuild, 1);
    EXPECT_EQ(fac_preview_zoom, 1);
    FacadeObj_t back;
    EXPECT_EQ(ReadFacadeObjFile("town/Untitiled.fac", back), 1);
    EXPECT_EQ(back.two_sided, 1);
    const std::string text = TempDir::read(dir.path() + "town/Untitiled.fac");
    EXPECT_NE(text.find("\nTEXTURE \n"), std::string::npos) << text;
    EXPECT_EQ(text.find("TEXTURE_LIT"), std::string::npos) << text;

    // A name typed without an extension gets the facade one.
    script.panel_path = "town/plain";
    handle_new_facade();
    EXPECT_EQ(path(), "town/plain.fac");
    EXPECT_TRUE(exists("town/plain.fac"));

    // A file that can't be created: the warning, the facade that was open
    // stays open.
    script.panel_path = "gone/new.fac";
    handle_new_facade();
    EXPECT_EQ(path(), "town/plain.fac");
    EXPECT_NE(log().find("Warning: there was a problem creating the facade file:\n"
                         "gone/new.fac\nNothing was written or changed.\n"),
              std::string::npos)
        << log();
}

// Where New or Save's panel names another file that is there, the user is
// asked first: replaced, the file holds the new or saved facade; kept, the
// file and the document stay as they were. A new name, or the document's own
// file however its path is spelt, asks nothing.
TEST_F(FacadeDoc, NewAndSaveAskBeforeReplacingAnotherFile)
{
    enum { cmd_new, cmd_save_no_path, cmd_save_unwritable };
    const struct {
        int command;
        const char* chosen;
        int replace; // the answer, when asked
        bool asked, written;
    } cases[] = {
        {cmd_new, "town/other.fac", 1, true, true},
        {cmd_new, "town/other.fac", 0, true, false},
        {cmd_new, "town/fresh.fac", 0, false, true},
        {cmd_new, "town/house.fac", 1, true, true}, // its own, spelt "town:house.fac"
        {cmd_new, "town/house.fac", 0, true, false},
        {cmd_save_no_path, "town/other.fac", 1, true, true},
        {cmd_save_no_path, "town/other.fac", 0, true, false},
        {cmd_save_no_path, "town/fresh.fac", 0, false, true},
        {cmd_save_unwritable, "town/other.fac", 1, true, true},
        {cmd_save_unwritable, "town/other.fac", 0, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.command << " " << c.chosen << " " << c.replace);
        put_facade("town/house.fac", 5);
        put_facade("town/other.fac", 7);
        std::remove((dir.path() + "town/fresh.fac").c_str());
        ASSERT_EQ(ReadFacadeObjFile("town/house.fac", facade), 1);
        facade.lods[0].walls[0].min_width = 6;
        const char* own = c.command == cmd_new            ? "town:house.fac"
                          : c.command == cmd_save_no_path ? ""
                                                          : "gone/house.fac";
        set_path(own);
        const int dirty = c.command == cmd_new ? 0 : 1;
        fac_is_dirty = dirty;
        script = modal_script();
        script.panel_ok = 1;
        script.panel_path = c.chosen;
        script.replace = c.replace;

        if (c.command == cmd_new)
            handle_new_facade();
        else
            EXPECT_EQ(handle_save_facade(), c.written ? 1 : 0);
        EXPECT_EQ(script.replaces,
                  c.asked ? std::vector<std::string>{c.chosen} : std::vector<std::string>{});
        if (c.written) {
            EXPECT_EQ(path(), c.chosen);
            EXPECT_EQ(fac_is_dirty, 0);
            FacadeObj_t back;
            ASSERT_EQ(ReadFacadeObjFile(c.chosen, back), 1);
            EXPECT_EQ(back.lods.empty() ? -1 : (int)back.lods[0].walls[0].min_width,
                      c.command == cmd_new ? -1 : 6);
        } else {
            EXPECT_EQ(path(), own);
            EXPECT_EQ(first_width(), 6);
            EXPECT_EQ(fac_is_dirty, dirty);
            EXPECT_EQ(TempDir::read(dir.path() + "town/other.fac"), facade_text(7));
        }
    }
}

// Saving the open facade to its own file asks nothing, and with no edit
// writes the file byte for byte as it was.
TEST_F(FacadeDoc, AnUneditedSaveKeepsTheFileAsItWas)
{
    put_facade("town/house.fac", 5);
    ASSERT_EQ(ReadFacadeObjFile("town/house.fac", facade), 1);
    ASSERT_EQ(SaveFacadeObjFile("town/house.fac", facade), 1);
    const std::string before = TempDir::read(dir.path() + "town/house.fac");
    ASSERT_EQ(ReadFacadeObjFile("town/house.fac", facade), 1);
    set_path("town/house.fac");
    EXPECT_EQ(handle_save_facade(), 1);
    EXPECT_EQ(TempDir::read(dir.path() + "town/house.fac"), before);
    EXPECT_TRUE(script.replaces.empty());
    EXPECT_TRUE(script.panels.empty());
}

// A path that the facade path can't hold, or that can't name a file below
// the install folder, is refused before anything changes.
TEST_F(FacadeDoc, NewRefusesAnOverlongPath)
{
    set_path("house.fac");
    put_facade("house.fac", 5);
    ASSERT_EQ(ReadFacadeObjFile("house.fac", facade), 1);
    // A path of n characters: folders of 50-character names, then the file.
    auto long_path = [](size_t n) {
        std::string p;
        while (n - p.size() > 60)
            p += std::string(49, 'd') + "/";
        return p + std::string(n - p.size() - 4, 'n') + ".fac";
    };
    const size_t room = full_path_max - app_path.size(); // longest relative path that works
    script.panel_ok = 1;
    for (size_t n : {room + 1, (size_t)stg_path_size - 1, (size_t)stg_path_size, (size_t)5000}) {
        script.panel_path = long_path(n);
        handle_new_facade();
        EXPECT_EQ(path(), "house.fac") << n;
        EXPECT_EQ(first_width(), 5) << n;
    }
    EXPECT_NE(log().find("Warning: the path of the new facade file is too long:\n"),
              std::string::npos);

    script.panel_path = long_path(room);
    dir.write(fac_folder(script.panel_path) + "keep", "");
    handle_new_facade();
    EXPECT_EQ(path(), script.panel_path);
    EXPECT_TRUE(exists(script.panel_path));
}

TEST_F(FacadeDoc, FirstFrameLoad)
{
    set_path("town/missing.fac");
    fac_is_dirty = 1;
    fac_first_frame_load();
    EXPECT_EQ(path(), "");
    EXPECT_TRUE(facade.lods.empty());
    EXPECT_EQ(fac_is_dirty, 1);
    EXPECT_EQ(fac_needs_rebuild, 0);
    const double square[4][3] = {{10, 0, 10}, {10, 0, -10}, {-10, 0, -10}, {-10, 0, 10}};
    ASSERT_EQ(fac_base_points.size(), 4u);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(fac_base_points[(size_t)i].x, square[i][0]);
        EXPECT_EQ(fac_base_points[(size_t)i].y, square[i][1]);
        EXPECT_EQ(fac_base_points[(size_t)i].z, square[i][2]);
    }

    put_facade("town/house.fac", 3);
    set_path("town/house.fac");
    fac_first_frame_load();
    EXPECT_EQ(path(), "town/house.fac");
    EXPECT_EQ(first_width(), 3);
    EXPECT_EQ(fac_is_dirty, 0);
    EXPECT_EQ(fac_needs_rebuild, 1);
}

TEST_F(FacadeDoc, KeysAddWheelSteps)
{
    const struct {
        int kind, key, wheel;
    } cases[] = {
        {0, '=', 1}, {0, '+', 2}, {0, '-', -1}, {0, '_', -2},  {0, 'a', 0},
        {1, '=', 0}, {2, '+', 0}, {3, '-', 0},  {1, 32256, 0},
    };
    for (const auto& c : cases) {
        mnw.wheel = 5;
        handle_fac_key(c.kind, c.key);
        EXPECT_EQ(mnw.wheel, 5 + c.wheel) << c.kind << " " << c.key;
    }
}
