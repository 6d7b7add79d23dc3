// A test with a private install folder that holds a log, a texture manager
// on a GL context of its own, an empty object cache and an empty light
// table; all are reset again when the test ends, with the scenery
// packages and library a test may set up.
#pragma once

#include "assets/obj_model.h"
#include "foundation/globals.h"
#include "foundation/window_state.h"
#include "gfx/extensions.h"
#include "gfx/gl_state.h"
#include "gfx/texture_manager.h"
#include "lights/light_defs.h"
#include "packages/scenery_packages.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <string>

class AssetFolderTest : public testing::Test
{
  protected:
    void SetUp() override
    {
        ASSERT_TRUE(gl.ok());
        glExt.init_extensions();
        OGL_forget_state();
        tman = tman_class();
        tex_hash.clear();
        obj_cache_reset();
        g_light_info = REN_light_table();
        mnw.tex_res = 5;
        xer.open(dir.path() + "Log.txt");
    }
    void TearDown() override
    {
        DSF_ClearLibrary();
        obj_cache_reset();
        xer.close();
        tman = tman_class();
        tex_hash.clear();
        g_light_info = REN_light_table();
        mnw.tex_res = 0;
    }
    std::string log()
    {
        xer.flush();
        return TempDir::read(dir.path() + "Log.txt");
    }
    TempDir dir;
    ScopedInstallFolder inst{dir.path()};
    TestGLContext gl{16, 16};
};

// The folders into which the tests of names written from another folder
// save a definition of "top dir/a/b/<own>/": "top dir/a/" (two up), a
// sibling "top dir/a/b/other/", the subfolder "sub/" of its own,
// "elsewhere/" (the path back from there holds the blank of "top dir") and
// one below "top dir/" so deep that no name from it reaches back within a
// path's length, which is returned.
inline std::string make_save_folders(const TempDir& dir, const std::string& own)
{
    for (const std::string& folder : {std::string("a/"), std::string("a/b/other/"), own + "sub/"})
        dir.write("top dir/" + folder + "x", "");
    dir.write("elsewhere/x", "");
    std::string deep = "top dir/";
    while (deep.size() < 320)
        deep += "d/";
    dir.write(deep + "x", "");
    return deep;
}
