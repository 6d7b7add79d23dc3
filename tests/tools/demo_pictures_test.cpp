// The pictures mkdemo lays into the demo install folder, read back from
// their files as the program will find them.
#include "mkdemo/art/interface_art.h"
#include "mkdemo/art/start_art.h"
#include "test_support.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <set>
#include <string>

namespace
{

std::string bitmap(const std::string& name)
{
    return std::string(VELDMARK_DEMO_DIR) + "/Resources/bitmaps/" + name;
}

uint32_t be32(const std::string& b, size_t at)
{
    return (uint32_t)(unsigned char)b[at] << 24 | (uint32_t)(unsigned char)b[at + 1] << 16 |
           (uint32_t)(unsigned char)b[at + 2] << 8 | (uint32_t)(unsigned char)b[at + 3];
}

struct png_header {
    uint32_t w = 0, h = 0;
    int depth = 0, colour_type = 0;
    std::set<std::string> chunks;
};

// Walks a PNG file's chunks; fails the test on anything malformed.
png_header chunks_of(const std::string& path)
{
    png_header out;
    std::string b = TempDir::read(path);
    EXPECT_GE(b.size(), 8u) << path;
    if (b.size() < 8 || b.compare(0, 8, "\x89PNG\r\n\x1a\n") != 0) {
        ADD_FAILURE() << path << " is not a PNG file";
        return out;
    }
    size_t at = 8;
    while (at + 12 <= b.size()) {
        uint32_t len = be32(b, at);
        std::string type = b.substr(at + 4, 4);
        if (len > b.size() - at - 12) {
            ADD_FAILURE() << path << ": chunk " << type << " runs past the end";
            return out;
        }
        if (type == "IHDR" && len >= 13) {
            out.w = be32(b, at + 8);
            out.h = be32(b, at + 12);
            out.depth = (unsigned char)b[at + 16];
            out.colour_type = (unsigned char)b[at + 17];
        }
        out.chunks.insert(type);
        at += 12 + len;
        if (type == "IEND") break;
    }
    EXPECT_EQ(at, b.size()) << path << ": bytes after the end chunk, or no end chunk";
    return out;
}

// The program's PNG reader corrects pixels by a file gamma; none must be there.
void expect_no_colour_correction(const png_header& h)
{
    for (const char* chunk : {"gAMA", "sRGB", "iCCP", "cHRM"})
        EXPECT_EQ(h.chunks.count(chunk), 0u) << chunk;
}

} // namespace

TEST(DemoPictures, InterfaceAtlasIsTheDrawnAtlasBottomRowLast)
{
    png_header h = chunks_of(bitmap("interface.png"));
    EXPECT_EQ(h.w, 512u);
    EXPECT_EQ(h.h, 512u);
    EXPECT_EQ(h.depth, 8);
    EXPECT_EQ(h.colour_type, 6); // RGBA
    expect_no_colour_correction(h);

    art_image file;
    std::string err;
    ASSERT_EQ(ART_read_png(bitmap("interface.png"), &file, &err), 0) << err;
    art_font prop, mono;
    ASSERT_EQ(ART_load_interface_fonts(std::string(VELDMARK_TOOLS_DATA_DIR) + "/font/", &prop,
                                       &mono, &err),
              0)
        << err;
    art_image drawn = ART_draw_interface(prop, mono);
    ASSERT_EQ(file.px.size(), drawn.px.size());
    EXPECT_TRUE(file.px == drawn.px);

    // As start-up samples it: the swatch of entry 0x21 at (319, 155),
    // counted from the bottom row, which is the file's last row.
    art_rgba want;
    ASSERT_EQ(ART_swatch_colour(0x21, &want), 1);
    art_rgba got = ART_get(file, 319, 155);
    EXPECT_EQ(got.r, want.r);
    EXPECT_EQ(got.g, want.g);
    EXPECT_EQ(got.b, want.b);
    // The fonts' first row (the digits) lies at the bottom of the picture.
    int column, row;
    ASSERT_EQ(ATL_font_cell('0', &column, &row), 1);
    EXPECT_EQ(row, 0);
    int ink = 0;
    for (int t = 0; t < ATL_FONT_CELL_H; ++t)
        for (int s = column * ATL_FONT_CELL_W; s < (column + 1) * ATL_FONT_CELL_W; ++s)
            ink += ART_get(file, s, t).a > 0;
    EXPECT_GT(ink, 10);
}

TEST(DemoPictures, AtlasGlyphShowsUprightThroughGL)
{
    // Uploaded as the program's loader does (the file's last row first, so
    // it is t = 0), a cell drawn with texture coordinates pixel / 512 shows
    // its glyph upright, pixel for pixel.
    TestGLContext gl(64, 64);
    ASSERT_TRUE(gl.ok());
    art_image file;
    std::string err;
    ASSERT_EQ(ART_read_png(bitmap("interface.png"), &file, &err), 0) << err;
    art_font prop, mono;
    ASSERT_EQ(ART_load_interface_fonts(std::string(VELDMARK_TOOLS_DATA_DIR) + "/font/", &prop,
                                       &mono, &err),
              0)
        << err;

    GLuint tex = 0;
    glGenTextures(1, &tex);
    glBindTexture(GL_TEXTURE_2D, tex);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, file.w, file.h, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 file.px.data());
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, 64, 0, 64, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glEnable(GL_TEXTURE_2D);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glColor4f(1, 1, 1, 1);

    for (unsigned char b : {'R', 'g'}) {
        SCOPED_TRACE(b);
        glClear(GL_COLOR_BUFFER_BIT);
        int column, row;
        ASSERT_EQ(ATL_font_cell(b, &column, &row), 1);
        const float s0 = (float)(ATL_FONT_PROP_X0 + column * ATL_FONT_CELL_W) / ATL_SIZE;
        const float t0 = (float)(ATL_FONT_Y0 + row * ATL_FONT_CELL_H) / ATL_SIZE;
        const float s1 = s0 + (float)ATL_FONT_CELL_W / ATL_SIZE,
                    t1 = t0 + (float)ATL_FONT_CELL_H / ATL_SIZE;
        const float x = 8, y = 8;
        glBegin(GL_QUADS);
        glTexCoord2f(s0, t0);
        glVertex2f(x, y);
        glTexCoord2f(s0, t1);
        glVertex2f(x, y + ATL_FONT_CELL_H);
        glTexCoord2f(s1, t1);
        glVertex2f(x + ATL_FONT_CELL_W, y + ATL_FONT_CELL_H);
        glTexCoord2f(s1, t0);
        glVertex2f(x + ATL_FONT_CELL_W, y);
        glEnd();
        glFinish();
        const art_glyph& g = prop.glyph[b];
        for (int r = 0; r < ATL_FONT_CELL_H; ++r)
            for (int c = 0; c < ATL_FONT_CELL_W; ++c)
                EXPECT_EQ(gl.pixel(8 + c, 8 + ATL_FONT_CELL_H - 1 - r),
                          g.ink[r][c] ? 0xFFFFFFFFu : 0x000000FFu)
                    << "glyph row " << r << " column " << c;
    }
    glDeleteTextures(1, &tex);
}

TEST(DemoPictures, IntroIsAnOpaque1024Square)
{
    png_header h = chunks_of(bitmap("intro.png"));
    EXPECT_EQ(h.w, 1024u);
    EXPECT_EQ(h.h, 1024u);
    expect_no_colour_correction(h);
    art_image file;
    std::string err;
    ASSERT_EQ(ART_read_png(bitmap("intro.png"), &file, &err), 0) << err;
    size_t clear = 0;
    for (size_t i = 3; i < file.px.size(); i += 4)
        clear += file.px[i] != 255;
    EXPECT_EQ(clear, 0u);
    // A picture, not a flat fill: the sky above differs from the ground below.
    art_rgba sky = ART_get(file, 512, 700), ground = ART_get(file, 512, 20);
    EXPECT_FALSE(sky.r == ground.r && sky.g == ground.g && sky.b == ground.b);
}

TEST(DemoPictures, BlankIsOpaqueWhite)
{
    png_header h = chunks_of(bitmap("blank.png"));
    EXPECT_EQ(h.w, (uint32_t)ART_BLANK_SIZE);
    EXPECT_EQ(h.h, (uint32_t)ART_BLANK_SIZE);
    expect_no_colour_correction(h);
    art_image file;
    std::string err;
    ASSERT_EQ(ART_read_png(bitmap("blank.png"), &file, &err), 0) << err;
    for (size_t i = 0; i < file.px.size(); ++i)
        EXPECT_EQ(file.px[i], 255);
}

TEST(DemoPictures, WrittenPngReadsBackRowForRow)
{
    TempDir dir;
    art_image img = ART_image(3, 2, {0, 0, 0, 0});
    ART_put(&img, 0, 0, {10, 20, 30, 255}); // bottom left
    ART_put(&img, 2, 1, {40, 50, 60, 128}); // top right
    std::string err;
    ASSERT_EQ(ART_write_png(dir.path() + "a.png", img, 1, &err), 0) << err;
    art_image back;
    ASSERT_EQ(ART_read_png(dir.path() + "a.png", &back, &err), 0) << err;
    EXPECT_TRUE(back.px == img.px);

    // Written without alpha, it reads back opaque.
    ASSERT_EQ(ART_write_png(dir.path() + "b.png", img, 0, &err), 0) << err;
    ASSERT_EQ(ART_read_png(dir.path() + "b.png", &back, &err), 0) << err;
    EXPECT_EQ(ART_get(back, 2, 1).a, 255);
    EXPECT_EQ(ART_get(back, 2, 1).r, 40);
    EXPECT_EQ(chunks_of(dir.path() + "b.png").colour_type, 2); // RGB

    // Bad input is refused with a reason, not read.
    dir.write("short.png", std::string("\x89PNG\r\n\x1a\n", 8) + std::string("\0\0\0\x0dIHDR", 8));
    EXPECT_NE(ART_read_png(dir.path() + "short.png", &back, &err), 0);
    EXPECT_NE(err.find("cannot read"), std::string::npos);
    dir.write("text.png", "not a picture");
    EXPECT_NE(ART_read_png(dir.path() + "text.png", &back, &err), 0);
    EXPECT_NE(ART_write_png(dir.path() + "no/such/folder.png", img, 1, &err), 0);
    EXPECT_NE(err.find("cannot write"), std::string::npos);
}
