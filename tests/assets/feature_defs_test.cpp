// Object-string, line-paint and draped-polygon definitions read from files
// of ours, and the files and statements they refuse.
#include "assets/feature_defs.h"

#include "asset_folder.h"

namespace
{

// A private install folder with textures and objects in "features/", a
// texture manager on a GL context of its own and an empty object cache.
class FeatureDefs : public AssetFolderTest
{
  protected:
    // Stocks the install folder before each test: plain textures, one small object under two
    // names, one object that is there but can't be loaded, and copies of three definition files
    // from the test data.
    void SetUp() override
    {
        AssetFolderTest::SetUp();
        const std::string png = test_png(90, 90, 90);
        for (const char* name : {"paint.png", "pave.png", "pave_lit.png"})
            dir.write(std::string("features/") + name, png);
        // One vertex and no drawing commands: enough to load. It is written both beside the
        // definition files and in features/objects/, so that the string test covers an object
        // found in either place.
        const std::string obj = "A\n800\nOBJ\n\nPOINT_COUNTS 1 0 0 0\nVT 0 0 0 0 1 0 0 0\n";
        dir.write("features/lamp.obj", obj);
        dir.write("features/objects/post.obj", obj);
        // The header says FACADE where the other objects say OBJ. The file is found and then fails
        // to load, which gives another warning than a missing file.
        dir.write("features/broken.obj", "A\n800\nFACADE\n");
        for (const char* name : {"lamps.str", "edge.lin", "apron.pol"})
            dir.write(std::string("features/") + name,
                      TempDir::read(testdata_path(std::string("features/") + name)));
    }
    // Writes text as features/name; returns its install path.
    std::string put(const std::string& name, const std::string& text)
    {
        // A second put under the same name replaces the first, so the loops below can reuse one
        // name for all their cases.
        dir.write("features/" + name, text);
        return "features:" + name;
    }
};

// Runs a reader with the warnings captured; returns what they said: the
// alerts shown and the scenery error reports logged.
template <typename F> std::string warnings_of(F read)
{
    // This flush must come before the size is taken. Text still buffered from earlier would
    // otherwise reach the file later and be counted as said by read().
    xer.flush();
    const size_t logged = TempDir::read(app_path + "Log.txt").size();
    testing::internal::CaptureStderr();
    read();
    std::string shown = testing::internal::GetCapturedStderr();
    // Flushed again so that what read() logged is in the file before it is read back. The substr
    // then drops the first logged bytes; it would throw if the log had become shorter in between.
    xer.flush();
    return shown + TempDir::read(app_path + "Log.txt").substr(logged);
}

} // namespace

TEST_F(FeatureDefs, ObjectStringFields)
{
    REN_obj_string_def d;
    int got = 0;
    // warnings_of returns only the text, so the reader's result comes out through the captured
    // got.
    const std::string shown =
        warnings_of([&] { got = REN_read_obj_string(0, 0, "features:lamps.str", d); });
    ASSERT_EQ(got, 1);
    // The line whose object can't be found leaves no group and no headings.
    ASSERT_EQ(d.groups.size(), 2u);
    // The sizes are asserted, not just expected, because the lines below index into the groups.
    ASSERT_EQ(d.groups[0].size(), 1u);
    EXPECT_EQ(d.groups[0][0], build_obs("features/lamp.obj", 0, 0, 0));
    EXPECT_EQ(d.groups[1][0], build_obs("features/objects/post.obj", 0, 0, 0));
    // The two heading lists run parallel to groups: group 0 turns between 0 and 10, group 1 is
    // fixed at 90.
    EXPECT_EQ(d.heading_min, std::vector<float>({0, 90}));
    EXPECT_EQ(d.heading_max, std::vector<float>({10, 90}));
    EXPECT_EQ(d.offset, 2.5f);
    // A missing object costs only its own line. The reader still returns 1, but names the object,
    // the file and the line.
    EXPECT_NE(shown.find("Unable to find an object for missing.obj"), std::string::npos) << shown;
    EXPECT_NE(shown.find("features/lamps.str"), std::string::npos) << shown;
    EXPECT_NE(shown.find("Line 6"), std::string::npos) << shown;

    // The same bytes from memory read the same.
    const std::string bytes = TempDir::read(testdata_path("features/lamps.str"));
    REN_obj_string_def m;
    // The warnings are captured here only to keep them out of the test output; their text is not
    // checked again.
    warnings_of([&] {
        got = REN_read_obj_string_data(0, 0, "features:lamps.str",
                                       (const unsigned char*)bytes.data(), bytes.size(), m);
    });
    EXPECT_EQ(got, 1);
    EXPECT_EQ(m.groups, d.groups);
}

TEST_F(FeatureDefs, ObjectStringsThatGiveNoObjects)
{
    // Values that no case file would produce. Each case starts from a copy, so a refused file that
    // still wrote into the definition shows up as a changed offset, heading or group.
    REN_obj_string_def kept;
    kept.offset = 7;
    kept.heading_min = {1};
    // These files fail for different reasons: objects not found or not loadable, no OBJECT line at
    // all, a number too large for a float, a version of 800, and the header of another kind of
    // file. The last two are refused without a warning.
    struct Case {
        const char* text;
        const char* warning; // "" for none
    } cases[] = {
        {"A\n850\nOBJECT_STRING\nOBJECT 0 0 gone.obj\nOBJECT 0 0 /etc/passwd\n",
         "Unable to find an object for /etc/passwd"},
        {"A\n850\nOBJECT_STRING\nOBJECT 0 0 ../../lamp.obj\n",
         "Unable to find an object for ../../lamp.obj"},
        {"A\n850\nOBJECT_STRING\nOBJECT 0 0 broken.obj\n",
         "Unable to load obj features/broken.obj"},
        {"A\n850\nOBJECT_STRING\nOFFSET 3\n", ""},
        {"A\n850\nOBJECT_STRING\nOBJECT 0 999999999999999999999999999999999999999 lamp.obj\n",
         "Line 4"},
        {"A\n800\nOBJECT_STRING\nOBJECT 0 0 lamp.obj\n", ""},
        {"A\n850\nLINE_PAINT\nOBJECT 0 0 lamp.obj\n", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        REN_obj_string_def d = kept;
        // Starts at 1 so that the 0 expected below has to come from the reader.
        int got = 1;
        const std::string shown =
            warnings_of([&] { got = REN_read_obj_string(0, 0, put("t.str", c.text), d); });
        EXPECT_EQ(got, 0);
        if (*c.warning)
            EXPECT_NE(shown.find(c.warning), std::string::npos) << shown;
        else
            EXPECT_EQ(shown, "");
        // The OFFSET 3 case matters here: its statement is valid, yet without objects the file is
        // refused and the 3 must not reach d.
        EXPECT_EQ(d.offset, 7);
        EXPECT_EQ(d.heading_min, std::vector<float>({1}));
        EXPECT_TRUE(d.groups.empty());
    }
}

TEST_F(FeatureDefs, LinePaintFields)
{
    REN_line_paint_def d;
    ASSERT_EQ(REN_read_line_paint(0, 0, "features:edge.lin", d), 1);
    // Asserted before the slot is used as an index: a negative one, cast to size_t, would reach
    // far outside refs.
    ASSERT_GE(d.texture, tex_slot_first_auto);
    EXPECT_EQ(tman.refs[(size_t)d.texture].path, "features/paint.png");
    // Layer 1 came before TEX_WIDTH: factor 1. Layer 0 after a width of 512.
    EXPECT_EQ(d.s_left, std::vector<float>({0, 0.1f}));
    EXPECT_EQ(d.s_centre, std::vector<float>({0.25f, 0.2f}));
    EXPECT_EQ(d.s_right, std::vector<float>({0.5f, 0.3f}));
    EXPECT_EQ(d.scale_x, 8);
    EXPECT_EQ(d.scale_y, 16);
    EXPECT_EQ(d.lod, 3000);
}

TEST_F(FeatureDefs, LinePaintThatIsNotUsable)
{
    // Has a texture and a valid scale, so the body added to it is the only reason for a refusal. A
    // SCALE in the body comes second and replaces this one.
    const std::string head = "A\n850\nLINE_PAINT\nTEXTURE paint.png\nSCALE 1 1\n";
    const char* cases[] = {
        "S_OFFSET 0 0.5 0.5 0.5\n",                     // left not below right
        "S_OFFSET 0 0 0.5 1\nS_OFFSET 2 0.1 0.2 0.3\n", // layer 1 of zeros between
        "",                                             // no layer
        "S_OFFSET 0 0 0.5 1\nSCALE 0 1\n",              // a scale of 0
        "S_OFFSET 0 0 0.5 1\nSCALE 1 -1\n",             //
        "TEX_WIDTH 0\nS_OFFSET 0 0 0.5 1\n",            // a width of 0 scales to 0
    };
    for (const char* body : cases) {
        SCOPED_TRACE(body);
        REN_line_paint_def d;
        // A mark that must survive, as none of the files sets LOD.
        d.lod = 5;
        EXPECT_EQ(REN_read_line_paint(0, 0, put("t.lin", head + body), d), 0);
        EXPECT_EQ(d.lod, 5);
        EXPECT_TRUE(d.s_left.empty());
    }
    REN_line_paint_def d;
    EXPECT_EQ(REN_read_line_paint(0, 0,
                                  put("t.lin", "A\n850\nLINE_PAINT\nS_OFFSET 0 0 0.5 1\n"
                                               "SCALE 1 1\n"),
                                  d),
              0); // no texture
    // With the factor 2, the offsets 0, -1, -2 become 0, 2, 4 in size and order only if the sign
    // is turned too: -2 * -2 = 4. Left is below right only after this scaling, so the check has to
    // be made on the scaled values.
    EXPECT_EQ(
        REN_read_line_paint(0, 0, put("t.lin", head + "TEX_WIDTH -2\nS_OFFSET 0 0 -1 -2\n"), d),
        1); // a negative width is the factor itself
    EXPECT_EQ(d.s_right, std::vector<float>({4}));
}

TEST_F(FeatureDefs, RefusedStatementsWarnNamingTheLine)
{
    // The line counts from 1 and includes the header and blank lines. In the second case the blank
    // line is number 4, so S_OFFSET is on 5; a CR LF pair ends one line, not two.
    struct Case {
        const char* name;
        const char* text;
        int line;
        // Searched for as a part of the output, so the start of the message is enough.
        const char* why;
    } cases[] = {
        {"t.lin", "A\n850\nLINE_PAINT\nTEXTURE paint.png\nS_OFFSET -1 0 1 2\n", 5,
         "S_OFFSET needs a layer from 0 to 255."},
        {"t.lin", "A\n850\nLINE_PAINT\n\nS_OFFSET 256 0 1 2\n", 5, "S_OFFSET needs a layer"},
        {"t.lin", "A\n850\nLINE_PAINT\nS_OFFSET 2147483647 0 1 2\n", 4, "S_OFFSET needs a layer"},
        {"t.lin", "A\n850\nLINE_PAINT\nS_OFFSET 0 0 1 99999999999999999999999999999999999999999\n",
         4, "S_OFFSET is too large a number."},
        {"t.lin",
         "A\n850\nLINE_PAINT\r\nLOD 1\r\nTEX_WIDTH 99999999999999999999999999999999999999999\n", 5,
         "TEX_WIDTH is too large a number."},
        {"t.pol", "A\n850\nDRAPED_POLYGON\nLAYER_GROUP objects 2147483647\n", 4,
         "LAYER_GROUP makes no layer number."},
        {"t.pol", "A\n850\nDRAPED_POLYGON\nSCALE 1 99999999999999999999999999999999999999999\n", 4,
         "SCALE is too large a number."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Both definitions are made for every case, but the name decides which reader runs. The
        // other one stays as it was made and passes its check without being read.
        REN_line_paint_def lin;
        lin.lod = 5;
        REN_draped_poly_def pol;
        pol.layer = 5;
        int got = 1;
        const std::string shown = warnings_of([&] {
            got = std::string(c.name) == "t.lin"
                      ? REN_read_line_paint(0, 0, put(c.name, c.text), lin)
                      : REN_read_draped_poly(0, 0, put(c.name, c.text), pol);
        });
        EXPECT_EQ(got, 0);
        EXPECT_NE(shown.find(c.why), std::string::npos) << shown;
        EXPECT_NE(shown.find(std::string("features/") + c.name), std::string::npos) << shown;
        EXPECT_NE(shown.find("Line " + std::to_string(c.line)), std::string::npos) << shown;
        EXPECT_EQ(lin.lod, 5);
        EXPECT_EQ(pol.layer, 5);
    }
}

TEST_F(FeatureDefs, DrapedPolygonFields)
{
    REN_draped_poly_def d;
    ASSERT_EQ(REN_read_draped_poly(0, 0, "features:apron.pol", d), 1);
    EXPECT_EQ(tman.refs[(size_t)d.texture].path, "features/pave.png");
    // The lit texture is a reference of its own beside the plain one, so both slots are looked up.
    EXPECT_EQ(tman.refs[(size_t)d.texture_lit].path, "features/pave_lit.png");
    EXPECT_EQ(d.scale_x, 25); // carried on the TEXTURE line
    EXPECT_EQ(d.scale_y, 50);
    EXPECT_EQ(d.layer, 1902);
    EXPECT_EQ(d.surface, 0); // no surface table under these tests: unchanged

    // The layer is the group's base plus the offset: objects -1 gives 1949 and runways 2 gives
    // 1902. An unknown group gives 100 with its offset ignored, the same as taxiways 0. The last
    // case has its LAYER_GROUP on the TEXTURE line, which must be read as well.
    struct Case {
        const char* line;
        int layer;
    } layers[] = {
        {"LAYER_GROUP objects -1", 1949}, {"LAYER_GROUP runways 2", 1902},
        {"LAYER_GROUP taxiways 0", 100},  {"LAYER_GROUP nowhere 5", 100},
        {"LAYER_GROUP beaches 0", 25},    {"TEXTURE pave.png LAYER_GROUP cars 1", 1961},
    };
    for (const Case& c : layers) {
        SCOPED_TRACE(c.line);
        REN_draped_poly_def p;
        // Not one of the expected layers, so each case has to set it.
        p.layer = 7;
        ASSERT_EQ(REN_read_draped_poly(0, 0,
                                       put("t.pol", std::string("A\n850\nDRAPED_POLYGON\n"
                                                                "TEXTURE pave.png\nSCALE 1 1\n") +
                                                        c.line + "\n"),
                                       p),
                  1);
        EXPECT_EQ(p.layer, c.layer);
    }

    // Not usable: no texture, a scale not above 0; a header that doesn't match.
    for (const char* text : {"A\n850\nDRAPED_POLYGON\nSCALE 1 1\n",
                             "A\n850\nDRAPED_POLYGON\nTEXTURE pave.png\nSCALE 0 1\n",
                             "A\n850\nDRAPED_POLYGON\nTEXTURE pave.png\n",
                             "A\n800\nDRAPED_POLYGON\nTEXTURE pave.png\nSCALE 1 1\n"}) {
        // The third text has no SCALE line at all, and is refused just like a scale of 0.
        SCOPED_TRACE(text);
        REN_draped_poly_def p;
        p.layer = 7;
        EXPECT_EQ(REN_read_draped_poly(0, 0, put("t.pol", text), p), 0);
        EXPECT_EQ(p.layer, 7);
    }
}

TEST_F(FeatureDefs, TexturesThatCantBeFoundWarnAndRefuseTheFile)
{
    // The last name is the full path of a texture that SetUp wrote. It is refused because of how
    // it is named, not because the file is absent.
    for (std::string name : {std::string("gone.png"), std::string("/etc/passwd"),
                             std::string("../../paint.png"), dir.path() + "features/paint.png"}) {
        SCOPED_TRACE(name);
        REN_line_paint_def lin;
        lin.lod = 5;
        REN_draped_poly_def pol;
        pol.layer = 5;
        int got_lin = 1, got_pol = 1;
        // Both readers run in one capture, and in each file the bad name is the only thing wrong.
        // The polygon has a good TEXTURE, so a missing TEXTURE_LIT alone is enough to refuse it.
        const std::string shown = warnings_of([&] {
            got_lin = REN_read_line_paint(
                0, 0,
                put("t.lin",
                    "A\n850\nLINE_PAINT\nSCALE 1 1\nS_OFFSET 0 0 1 2\nTEXTURE " + name + "\n"),
                lin);
            got_pol = REN_read_draped_poly(0, 0,
                                           put("t.pol", "A\n850\nDRAPED_POLYGON\nTEXTURE "
                                                        "pave.png\nSCALE 1 1\nTEXTURE_LIT " +
                                                            name + "\n"),
                                           pol);
        });
        EXPECT_EQ(got_lin, 0);
        EXPECT_EQ(got_pol, 0);
        const std::string want = "Could not locate image file " + name;
        const size_t first = shown.find(want);
        EXPECT_NE(first, std::string::npos) << shown;
        // Searching on from just after the first match proves a second warning, one for each
        // reader. If the first search found nothing, first + 1 wraps to 0 and this search fails
        // too.
        EXPECT_NE(shown.find(want, first + 1), std::string::npos) << shown;
        EXPECT_EQ(lin.lod, 5);
        EXPECT_EQ(pol.layer, 5);
    }
}
