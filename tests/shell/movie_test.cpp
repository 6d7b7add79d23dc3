// Movie recording: the frame size and the take names, the refusals, the
// movie file's boxes, and a short recording drawn on real OpenGL whose first
// frame decodes to the picture that was drawn.

#include "shell/movie.h"

#include "foundation/globals.h"
#include "foundation/window_state.h"
#include "foundation/xtime.h"
#include "gfx/extensions.h"
#include "gfx/gl_state.h"
#include "gfx/texture_manager.h"
#include "shell/movie_file.h"
#include "ui/interface_space.h"

#include "test_support.h"

#include <GL/gl.h>
#include <gtest/gtest.h>
#include <turbojpeg.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace
{

// [SECTION] Reading a movie file back

uint32_t be32(const std::string& b, size_t at)
{
    // Each byte goes through unsigned char first: where char is signed, a byte of 0x80 or more
    // would otherwise sign-extend and set the bits above it. The most significant byte comes
    // first, so 00 00 02 58 gives 600. Nothing is range-checked here; the caller must know that
    // four bytes follow at.
    return (uint32_t)(unsigned char)b[at] << 24 | (uint32_t)(unsigned char)b[at + 1] << 16 |
           (uint32_t)(unsigned char)b[at + 2] << 8 | (uint32_t)(unsigned char)b[at + 3];
}
// The two-byte counterpart of be32, with the same precondition on length; the sample description
// keeps its picture size in this form.
unsigned be16(const std::string& b, size_t at)
{
    return (unsigned)(unsigned char)b[at] << 8 | (unsigned char)b[at + 1];
}

// One node of the parsed tree. The positions count from the start of the file, not of the parent,
// so they can be passed to be32 and substr directly. kids is filled just for the types
// is_container knows. A pointer from kid() points into the kids vector and lasts only as long as
// the tree is left unchanged.
struct box_t {
    std::string type;
    size_t at = 0, body = 0, end = 0; // the box, its contents, one past its end
    std::vector<box_t> kids;
    const box_t* kid(const std::string& t) const
    {
        for (const box_t& k : kids)
            if (k.type == t) return &k;
        return nullptr;
    }
};

// These types hold nothing but other boxes. "dref" and "stsd" also contain entries, but a version
// and a count come before them, so they stay leaves and read_movie takes them apart by offset.
bool is_container(const std::string& t)
{
    return t == "moov" || t == "trak" || t == "mdia" || t == "minf" || t == "dinf" || t == "stbl";
}

// Splits [at, end) into boxes, descending into the containers. False when a
// box's size does not fit its parent.
bool parse_boxes(const std::string& f, size_t at, size_t end, std::vector<box_t>* out)
{
    // at stands on the first byte of a box on each pass, and the loop ends only when the boxes
    // fill the range exactly. An empty range is valid and yields no boxes.
    while (at < end) {
        // The 32-bit size and the four-letter type take 8 bytes; a shorter tail cannot be a box,
        // and be32 must not read past it.
        if (end - at < 8) return false;
        box_t b;
        b.at = at;
        b.type = f.substr(at + 4, 4);
        uint64_t size = be32(f, at);
        b.body = at + 8;
        // A size field of 1 means that the real size is a 64-bit number after the type, so the
        // contents start 16 bytes in instead of 8.
        if (size == 1) {
            if (end - at < 16) return false;
            size = (uint64_t)be32(f, at + 8) << 32 | be32(f, at + 12);
            b.body = at + 16;
        }
        // The size includes the header, so anything smaller is refused. That also refuses 0 and
        // guarantees that at moves forward. Comparing with end - at, not adding size to at, keeps
        // a huge 64-bit size from wrapping round.
        if (size < b.body - at || size > end - at) return false;
        b.end = at + (size_t)size;
        if (is_container(b.type) && !parse_boxes(f, b.body, b.end, &b.kids)) return false;
        // Boxes read before a bad one stay in out, so the list means something only when the
        // result is true.
        out->push_back(b);
        at = b.end;
    }
    return true;
}

// What the sample table of the one video track says.
struct movie_read_t {
    // The tree behind the other fields; read_movie expects "ftyp", "mdat" and "moov" here, in that
    // order.
    std::vector<box_t> top;
    // A scale is in units per second and a duration counts those units: at scale 600, a duration
    // of 30 is a twentieth of a second.
    uint32_t movie_scale = 0, movie_duration = 0;
    // The track's size is 16.16 fixed point, so 160 pixels read as 160 << 16, while desc_w and
    // desc_h are plain pixel counts.
    uint32_t track_w = 0, track_h = 0, track_duration = 0;
    uint32_t media_scale = 0, media_duration = 0;
    std::string handler;
    // Stays empty, with desc_w and desc_h at 0, when the file has no sample description, as in a
    // movie without samples.
    std::string codec;
    unsigned desc_w = 0, desc_h = 0;
    std::vector<uint32_t> durations; // per sample, from "stts"
    std::vector<uint32_t> sizes;
    std::vector<uint64_t> offsets; // per sample, from "stsc", "stco" and the sizes
};

// Follows one child name per level and gives null as soon as a level is absent, or when b itself
// is null. A caller can so check a whole path with a single assertion.
const box_t* path_of(const box_t* b, std::initializer_list<const char*> names)
{
    for (const char* n : names) {
        if (!b) return nullptr;
        b = b->kid(n);
    }
    return b;
}

// Reads the file back, checking its structure as it goes.
void read_movie(const std::string& f, movie_read_t* m)
{
    // An ASSERT in this helper returns from the helper alone, not from the test that called it.
    // Callers therefore check HasFatalFailure() before they use m, which may be only partly
    // filled.
    ASSERT_TRUE(parse_boxes(f, 0, f.size(), &m->top));
    ASSERT_EQ(m->top.size(), 3u);
    ASSERT_EQ(m->top[0].type, "ftyp");
    EXPECT_EQ(f.substr(m->top[0].body, 4), "qt  ");
    ASSERT_EQ(m->top[1].type, "mdat");
    ASSERT_EQ(m->top[2].type, "moov");
    const box_t& moov = m->top[2];

    const box_t* mvhd = moov.kid("mvhd");
    ASSERT_TRUE(mvhd);
    // 8 bytes of header and 100 of contents: the layout with 32-bit times. The fixed offsets below
    // hold for that layout only, so the size is checked before they are used.
    ASSERT_EQ(mvhd->end - mvhd->at, 108u);
    m->movie_scale = be32(f, mvhd->body + 12);
    m->movie_duration = be32(f, mvhd->body + 16);

    // One header and one track; a second track or a stray box would make the count differ.
    ASSERT_EQ(moov.kids.size(), 2u);
    const box_t* trak = moov.kid("trak");
    ASSERT_TRUE(trak);
    const box_t* tkhd = trak->kid("tkhd");
    ASSERT_TRUE(tkhd);
    // 8 + 84 bytes, again the 32-bit layout; the height at offset 80 is its last field.
    ASSERT_EQ(tkhd->end - tkhd->at, 92u);
    EXPECT_EQ(be32(f, tkhd->body + 12), 1u); // track id
    m->track_duration = be32(f, tkhd->body + 20);
    m->track_w = be32(f, tkhd->body + 76);
    m->track_h = be32(f, tkhd->body + 80);

    const box_t* mdhd = path_of(trak, {"mdia", "mdhd"});
    ASSERT_TRUE(mdhd);
    // 8 + 24 bytes. The media has its own time scale, separate from the movie's, so both are kept
    // for the tests to compare.
    ASSERT_EQ(mdhd->end - mdhd->at, 32u);
    m->media_scale = be32(f, mdhd->body + 12);
    m->media_duration = be32(f, mdhd->body + 16);
    const box_t* hdlr = path_of(trak, {"mdia", "hdlr"});
    ASSERT_TRUE(hdlr);
    m->handler = f.substr(hdlr->body + 8, 4);
    ASSERT_TRUE(path_of(trak, {"mdia", "minf", "vmhd"}));
    const box_t* dref = path_of(trak, {"mdia", "minf", "dinf", "dref"});
    ASSERT_TRUE(dref);
    EXPECT_EQ(be32(f, dref->body + 4), 1u);

    const box_t* stbl = path_of(trak, {"mdia", "minf", "stbl"});
    ASSERT_TRUE(stbl);
    const box_t* stsd = stbl->kid("stsd");
    const box_t* stts = stbl->kid("stts");
    const box_t* stsc = stbl->kid("stsc");
    const box_t* stsz = stbl->kid("stsz");
    const box_t* stco = stbl->kid("stco");
    ASSERT_TRUE(stsd && stts && stsc && stsz && stco);

    // A movie without samples has no description to read; the tests see that as an empty codec.
    // The entries start after four bytes of version and flags and four of count.
    if (be32(f, stsd->body + 4) == 1) {
        size_t e = stsd->body + 8;
        ASSERT_EQ(be32(f, e), 86u); // the video sample description's size
        // The description must fill the rest of "stsd", so no bytes are left over after it.
        ASSERT_EQ(e + 86, stsd->end);
        m->codec = f.substr(e + 4, 4);
        m->desc_w = be16(f, e + 32);
        m->desc_h = be16(f, e + 34);
    }

    // Durations are stored as runs of a count and a duration. Runs of (2, 30), (2, 60) and (1, 30)
    // expand to 30, 30, 60, 60, 30, one entry per sample.
    uint32_t runs = be32(f, stts->body + 4);
    // The length must match the run count before the runs are read; this keeps the offsets in the
    // loop inside the box. The size and chunk tables below get the same check.
    ASSERT_EQ(stts->end, stts->body + 8 + 8 * (size_t)runs);
    for (uint32_t r = 0; r < runs; ++r)
        for (uint32_t i = 0; i < be32(f, stts->body + 8 + 8 * r); ++i)
            m->durations.push_back(be32(f, stts->body + 12 + 8 * r));

    // A value other than 0 would be a size shared by all samples, with no table after it.
    ASSERT_EQ(be32(f, stsz->body + 4), 0u); // one size per sample
    uint32_t n = be32(f, stsz->body + 8);
    ASSERT_EQ(stsz->end, stsz->body + 12 + 4 * (size_t)n);
    for (uint32_t i = 0; i < n; ++i)
        m->sizes.push_back(be32(f, stsz->body + 12 + 4 * i));

    // Chunks: each "stsc" run gives the samples per chunk from its first
    // chunk on; "stco" the chunk offsets.
    uint32_t chunks = be32(f, stco->body + 4);
    ASSERT_EQ(stco->end, stco->body + 8 + 4 * (size_t)chunks);
    uint32_t entries = be32(f, stsc->body + 4);
    ASSERT_EQ(stsc->end, stsc->body + 8 + 12 * (size_t)entries);
    size_t sample = 0;
    // Chunk numbers in "stsc" start at 1, hence the c - 1 in the offset lookup. The last entry
    // whose first chunk is not above c applies: with entries (1, 3 samples) and (3, 1 sample),
    // chunks 1 and 2 hold three samples each and chunk 3 holds one.
    for (uint32_t c = 1; c <= chunks; ++c) {
        uint32_t per_chunk = 0;
        for (uint32_t e = 0; e < entries; ++e)
            if (be32(f, stsc->body + 8 + 12 * e) <= c)
                per_chunk = be32(f, stsc->body + 12 + 12 * e);
        // The offset counts from the start of the file and gives the chunk's first sample; the
        // others follow without gaps, so each start is the previous start plus the previous size.
        uint64_t off = be32(f, stco->body + 8 + 4 * (c - 1));
        // sample runs on from chunk to chunk. The second condition stops the walk when the chunks
        // promise more samples than "stsz" has sizes for.
        for (uint32_t i = 0; i < per_chunk && sample < m->sizes.size(); ++i, ++sample) {
            m->offsets.push_back(off);
            off += m->sizes[sample];
        }
    }
    // Fails when the chunks cover fewer samples than there are sizes.
    ASSERT_EQ(m->offsets.size(), m->sizes.size());
    // Each sample must lie wholly within the media data, not in its header or in the boxes around
    // it.
    const box_t& mdat = m->top[1];
    for (size_t i = 0; i < m->sizes.size(); ++i) {
        EXPECT_GE(m->offsets[i], mdat.body);
        EXPECT_LE(m->offsets[i] + m->sizes[i], mdat.end);
    }
}

// i must be below m.sizes.size(), and read_movie must have succeeded on the same f, since the
// offsets are positions in it.
std::string sample_bytes(const std::string& f, const movie_read_t& m, size_t i)
{
    return f.substr((size_t)m.offsets[i], m.sizes[i]);
}

// [SECTION] The movie file on its own

movf_image_desc_t desc_of(int w, int h)
{
    // The tests vary only the size. It has to agree with the samples already added:
    // RefusedCallsLeaveTheMovieWhole expects a 32 x 48 sample to be refused after a 64 x 48 one.
    movf_image_desc_t d;
    d.codec = movf_codec_jpeg;
    d.width = w;
    d.height = h;
    d.spatial_quality = movf_quality_normal;
    d.name = "Photo - JPEG";
    return d;
}

// Walks the complete order of calls: create, add the track, begin edits, add samples, end edits,
// insert the media, finish, dispose. The file is read back only after that.
TEST(MovieFile, SamplesAndDurationsReadBack)
{
    TempDir dir;
    std::string path = dir.path() + "a.mov";
    movf_movie_t* m = nullptr;
    ASSERT_EQ(MOVF_create(path, &m), 0);
    // 600 is the time scale, so the durations below are in 600ths of a second.
    ASSERT_EQ(MOVF_new_video_track(m, 160, 90, 600), 0);
    ASSERT_EQ(MOVF_begin_edits(m), 0);
    // The samples differ in length and are no real JPEGs, so a wrong size or offset shows up as
    // wrong text. The durations repeat and then change, which exercises the runs in "stts".
    const std::vector<std::string> data = {"first", "2", "third sample", "4th", "five!"};
    const std::vector<int> durations = {30, 30, 60, 60, 30};
    for (size_t i = 0; i < data.size(); ++i)
        ASSERT_EQ(MOVF_add_sample(m, (const unsigned char*)data[i].data(), data[i].size(),
                                  desc_of(160, 90), durations[i]),
                  0);
    ASSERT_EQ(MOVF_end_edits(m), 0);
    ASSERT_EQ(MOVF_insert_media(m), 0);
    ASSERT_EQ(MOVF_finish(m), 0);
    MOVF_dispose(m);

    std::string f = TempDir::read(path);
    movie_read_t r;
    read_movie(f, &r);
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(r.movie_scale, 600u);
    EXPECT_EQ(r.media_scale, 600u);
    // 30 + 30 + 60 + 60 + 30; movie, track and media agree because they share the scale of 600.
    EXPECT_EQ(r.movie_duration, 210u);
    EXPECT_EQ(r.track_duration, 210u);
    EXPECT_EQ(r.media_duration, 210u);
    EXPECT_EQ(r.track_w, 160u << 16);
    EXPECT_EQ(r.track_h, 90u << 16);
    EXPECT_EQ(r.handler, "vide");
    EXPECT_EQ(r.codec, "jpeg");
    EXPECT_EQ(r.desc_w, 160u);
    EXPECT_EQ(r.desc_h, 90u);
    EXPECT_EQ(r.durations, std::vector<uint32_t>(durations.begin(), durations.end()));
    ASSERT_EQ(r.sizes.size(), data.size());
    for (size_t i = 0; i < data.size(); ++i)
        EXPECT_EQ(sample_bytes(f, r, i), data[i]);
}

// Calls out of order and refused samples change nothing; a movie without
// samples is still a well-formed file.
TEST(MovieFile, RefusedCallsLeaveTheMovieWhole)
{
    TempDir dir;
    std::string path = dir.path() + "b.mov";
    movf_movie_t* m = nullptr;
    ASSERT_EQ(MOVF_create(path, &m), 0);
    const unsigned char byte = 7;
    EXPECT_EQ(MOVF_begin_edits(m), movf_err_order); // no track yet
    ASSERT_EQ(MOVF_new_video_track(m, 64, 48, 600), 0);
    EXPECT_EQ(MOVF_new_video_track(m, 64, 48, 600), movf_err_order);
    EXPECT_EQ(MOVF_add_sample(m, &byte, 1, desc_of(64, 48), 30), movf_err_order); // no edits
    ASSERT_EQ(MOVF_begin_edits(m), 0);
    // A duration of 0 and, on the next line, a length of 0 are parameter errors, not order errors:
    // the edits are open by now.
    EXPECT_EQ(MOVF_add_sample(m, &byte, 1, desc_of(64, 48), 0), movf_err_param);
    EXPECT_EQ(MOVF_add_sample(m, &byte, 0, desc_of(64, 48), 30), movf_err_param);
    ASSERT_EQ(MOVF_add_sample(m, &byte, 1, desc_of(64, 48), 30), 0);
    EXPECT_EQ(MOVF_add_sample(m, &byte, 1, desc_of(32, 48), 30), movf_err_param); // other size
    EXPECT_EQ(MOVF_insert_media(m), movf_err_order); // edits still open
    ASSERT_EQ(MOVF_end_edits(m), 0);
    ASSERT_EQ(MOVF_insert_media(m), 0);
    ASSERT_EQ(MOVF_finish(m), 0);
    MOVF_dispose(m);
    movie_read_t r;
    std::string f = TempDir::read(path);
    read_movie(f, &r);
    ASSERT_FALSE(HasFatalFailure());
    // Of the samples offered, only the one accepted call may leave a trace in the tables.
    EXPECT_EQ(r.durations, std::vector<uint32_t>{30});
    EXPECT_EQ(r.sizes, std::vector<uint32_t>{1});
    EXPECT_EQ(r.movie_duration, 30u);

    // Here no edits are begun at all; inserting the media and finishing must still succeed.
    std::string empty_path = dir.path() + "empty.mov";
    ASSERT_EQ(MOVF_create(empty_path, &m), 0);
    ASSERT_EQ(MOVF_new_video_track(m, 64, 48, 600), 0);
    ASSERT_EQ(MOVF_insert_media(m), 0);
    ASSERT_EQ(MOVF_finish(m), 0);
    MOVF_dispose(m);
    movie_read_t e;
    read_movie(TempDir::read(empty_path), &e);
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_TRUE(e.sizes.empty());
    EXPECT_EQ(e.movie_duration, 0u);
    EXPECT_EQ(e.codec, "");
}

TEST(MovieFile, FileCheckTellsWhetherTheMovieExists)
{
    TempDir dir;
    dir.write("there.mov", "x");
    // An existing file gives 0 and a free name in an existing folder gives the module's own
    // not-found code. A folder that is missing, or is really a file, gives the system's error
    // number instead, so a caller can tell a new movie from an unusable path.
    const struct {
        std::string path;
        int result;
    } cases[] = {
        {dir.path() + "there.mov", 0},
        {dir.path() + "new.mov", movf_err_not_found},
        {dir.path() + "gone/new.mov", ENOENT},
        {dir.path() + "there.mov/new.mov", ENOTDIR},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MOVF_file_spec(c.path), c.result) << c.path;
}

// [SECTION] The recorder

TEST(Movie, FrameSizeFromTheWindow)
{
    // Result 0 scales the height with the window and drops the fraction: 333 * 600 / 800 is
    // 249.75, so 249. Result 1 is a window above 1024 on either side. Result 2 covers a movie
    // wider than the window, a width of 0 and a height that comes out as 0, as 160 * 1 / 1024
    // does.
    const struct {
        int x_res, y_res, mov_dx;
        int result, mov_dy;
    } cases[] = {
        {1024, 768, 320, 0, 240}, {640, 480, 160, 0, 120}, {1024, 1024, 1024, 0, 1024},
        {800, 600, 333, 0, 249},  {1280, 1024, 320, 1, 0}, {1024, 1025, 320, 1, 0},
        {512, 1024, 1024, 2, 0},  {0, 0, 320, 2, 0},       {1024, 1, 160, 2, 0},
        {320, 240, 0, 2, 0},
    };
    for (const auto& c : cases) {
        // Starting from -1 shows that the refusals write 0 to the height and don't just leave it
        // alone.
        int dy = -1;
        EXPECT_EQ(mov_frame_size(c.x_res, c.y_res, c.mov_dx, &dy), c.result)
            << c.x_res << " x " << c.y_res << ", " << c.mov_dx;
        EXPECT_EQ(dy, c.mov_dy) << c.x_res << " x " << c.y_res << ", " << c.mov_dx;
    }
}

TEST(Movie, TakeSearchSkipsExistingFiles)
{
    TempDir dir;
    ScopedInstallFolder install(dir.path());
    for (int take : {1, 2, 5})
        dir.write("Aviorne movie take-" + std::to_string(take) + ".mov", "old");
    // The counter is a global that outlives a test, so it is set back both before and after.
    movie_take = 0;
    // The counter goes on from the last take of this run, made or not.
    EXPECT_EQ(mov_take_name(), "Aviorne movie take-3.mov");
    // Call by call: 1 and 2 exist, so the first gives 3; the next gives 4, though no file was made
    // for 3; 5 exists, so the last gives 6.
    EXPECT_EQ(mov_take_name(), "Aviorne movie take-4.mov");
    EXPECT_EQ(mov_take_name(), "Aviorne movie take-6.mov");
    EXPECT_EQ(movie_take, 6);
    movie_take = 0;
}

// Sends the warnings to a log in a temporary folder, where a test can read their exact text, and
// puts the window size, movie width and take counter back afterwards.
class MovieAlert : public testing::Test
{
  protected:
    // dir has to be declared first: members are built in this order, and both the install folder
    // and the log path are taken from it.
    TempDir dir;
    ScopedInstallFolder install{dir.path()};
    std::string log_path = dir.path() + "Log.txt";
    void SetUp() override { xer.open(log_path); }
    void TearDown() override
    {
        xer.close();
        mnw.x_res = mnw.y_res = 0;
        qtim.mov_dx = 320;
        movie_take = 0;
    }
};

// Refusals are warnings that leave everything as it was: no take counted,
// no file, no recording.
TEST_F(MovieAlert, RefusedStartsWarnAndChangeNothing)
{
    // The first window is too wide; the second is small enough, but the movie is wider than its
    // 400 pixels.
    const struct {
        int x_res, y_res, mov_dx;
        const char* log;
    } cases[] = {
        {1280, 1024, 320,
         "Oops!\nYou can NOT record movies in Aviorne at any Aviorne resolution higher that "
         "1024 x 1024!\nThis limit is to keep the VRAM requirements of Aviorne down.\nIn the "
         "future, when we are ready to raise the system requirements, we will raise this limit "
         "to 2048 x 2048.\n"},
        {400, 300, 640,
         "Oops!\nThe movie is wider than the window, so it can NOT be recorded.\nChoose a movie "
         "width of at most the window's 400 pixels.\n\n"},
    };
    for (const auto& c : cases) {
        // Reopening with trunc empties the log, so each case's message starts at the first byte.
        xer.close();
        xer.open(log_path, std::ios::trunc);
        mnw.x_res = c.x_res;
        mnw.y_res = c.y_res;
        qtim.mov_dx = c.mov_dx;
        // A known 0 makes it visible if a refused start stores a height.
        qtim.mov_dy = 0;
        // Capturing stderr just keeps the test output quiet; the text is checked in the log.
        testing::internal::CaptureStderr();
        mov_startrecord();
        testing::internal::GetCapturedStderr();
        std::string log = TempDir::read(log_path);
        // Only the part before the first "(" is compared, so an expected message must not contain
        // that character itself.
        EXPECT_EQ(log.substr(0, log.find('(')), c.log);
        EXPECT_EQ(qtim.is_recording, 0);
        EXPECT_EQ(qtim.mov_dy, 0);
        EXPECT_EQ(movie_take, 0);
        EXPECT_EQ(TempDir::read(dir.path() + "Aviorne movie take-1.mov"), "");
    }
}

TEST_F(MovieAlert, StopWithoutAMovieWarns)
{
    testing::internal::CaptureStderr();
    mov_stoprecord();
    testing::internal::GetCapturedStderr();
    std::string log = TempDir::read(log_path);
    EXPECT_EQ(log.substr(0, log.find('(')),
              "Cannot finish record of a movie that was not started!\n\n\n\n");
    EXPECT_EQ(qtim.is_recording, 0);
}

// A movie file that cannot be made is fatal, with the path and the error.
TEST(MovieDeathTest, UncreatableFileIsFatal)
{
    TempDir dir;
    // The folder "gone/" is never made, so creating the file fails with error 2, no such file or
    // directory, which is the +2 in the expected message.
    ScopedInstallFolder install(dir.path() + "gone/");
    mnw.x_res = 320;
    mnw.y_res = 240;
    qtim.mov_dx = 160;
    // The call runs in a child process that exits. The take counter and recorder state it changes
    // are lost with that process, so only the values set above need putting back here.
    EXPECT_EXIT(mov_startrecord(), testing::ExitedWithCode(1),
                "Could not CreateMovieFile\\. [^\n]*gone/Aviorne movie take-1\\.mov\n\n"
                "\\(CreateMovieFile failed\\) \\+2\n");
    mnw.x_res = mnw.y_res = 0;
    qtim.mov_dx = 320;
}

// [SECTION] A recording on real OpenGL

// Four quadrants, the bottom-right one a grey that tells the frames apart.
struct rgb_t {
    int r, g, b;
};
// Each colour has a different strongest channel, so a flipped picture, swapped halves or exchanged
// red and blue all give a wrong spot.
const rgb_t top_left = {230, 20, 20}, top_right = {20, 200, 40}, bottom_left = {30, 40, 220};
// Frame 3 gives 120 and frame 6 gives 240. From frame 7 on the value passes 255 and would wrap in
// fill's cast to GLubyte.
rgb_t bottom_right_of(int frame)
{
    return {40 * frame, 40 * frame, 40 * frame};
}

// Works in the units of the current view, which SetUp makes one per pixel; y grows upwards, so the
// top quadrants are drawn at y = win_h / 2.
void fill(float x, float y, float w, float h, rgb_t c)
{
    glColor3ub((GLubyte)c.r, (GLubyte)c.g, (GLubyte)c.b);
    glBegin(GL_QUADS);
    glVertex2f(x, y);
    glVertex2f(x + w, y);
    glVertex2f(x + w, y + h);
    glVertex2f(x, y + h);
    glEnd();
}

// Gives each test a GL context of its own and resets the globals that hold GL objects or cached
// state, since texture names and state from one context mean nothing in the next.
class MovieRecording : public testing::Test
{
  protected:
    static constexpr int win_w = 320, win_h = 240;
    TempDir dir;
    ScopedInstallFolder install{dir.path()};
    TestGLContext gl{win_w, win_h};

    void SetUp() override
    {
        // A fatal failure in SetUp makes the test body be skipped, so no recording is tried
        // without a context. TearDown still runs.
        ASSERT_TRUE(gl.ok());
        glExt.init_extensions();
        OGL_forget_state();
        // A fresh manager and an empty hash start the test without texture records from earlier
        // ones.
        tman = tman_class();
        tex_hash.clear();
        xer.open(dir.path() + "Log.txt");
        mnw.x_res = win_w;
        mnw.y_res = win_h;
        xtim.sec_since_start = 0; // the frames below are timed from 0
        OGL_pix_specs(0);         // the full-window 2-D view, one unit per pixel
    }
    void TearDown() override
    {
        xer.close();
        tman = tman_class();
        tex_hash.clear();
        mnw = mnw_struct();
        OGL_forget_state(); // the state of the test's context, gone with it
        qtim.mov_dx = 320;
        qtim.mov_dy = 0;
        xtim.sec_since_start = 0;
        movie_take = 0;
    }

    // What the frame loop does: the frame is drawn, then added.
    void frame(int n, float now)
    {
        OGL_setstate(1, 0, 3, 4, 9, 11);
        fill(0, win_h / 2, win_w / 2, win_h / 2, top_left);
        fill(win_w / 2, win_h / 2, win_w / 2, win_h / 2, top_right);
        fill(0, 0, win_w / 2, win_h / 2, bottom_left);
        fill(win_w / 2, 0, win_w / 2, win_h / 2, bottom_right_of(n));
        // The clock is set by hand before the frame is added, so the durations depend on the
        // test's numbers and not on how fast the machine draws.
        xtim.sec_since_start = now;
        qtim.mov_addframe();
    }
};

TEST_F(MovieRecording, FramesAtTheFrameRateDecodeToThePicture)
{
    // A sub-screen is open: its origin does not move the captured frame.
    mnw.scr_ox = 37;
    mnw.scr_oy = 21;
    // Half the window's width, so the height follows as 160 * 240 / 320 = 120.
    qtim.mov_dx = 160;
    // 20 frames a second at a scale of 600 make 30 units a frame.
    qtim.mov_fps = 20.0f;
    ASSERT_EQ(qtim.qt_inited, 1);
    qtim.mov_toggle();
    ASSERT_EQ(qtim.is_recording, 1);
    EXPECT_EQ(qtim.mov_dy, 120);
    EXPECT_EQ(tman.refs[mov_capture_slot].tex_w, 1024.0f);

    // A second start while the movie is open only warns.
    testing::internal::CaptureStderr();
    mov_startrecord();
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(TempDir::read(dir.path() + "Log.txt")
                  .rfind("Trying to create a movie but one already exists\n" + dir.path() +
                             "Aviorne movie take-2.mov\n\n\n(",
                         0),
              0u);
    EXPECT_EQ(qtim.is_recording, 1);

    // A frame loop at 60 frames per second: every third frame is appended,
    // lasting 30 units; a toggle with two frames is ignored; after a pause of
    // two seconds the frame lasts 60 units, not 1200.
    for (int n = 1; n <= 6; ++n)
        frame(n, n / 60.0f);
    EXPECT_EQ(qtim.frames_added, 2);
    // The same call after the third frame does stop the recording, so the number of frames added
    // is what decides.
    qtim.mov_toggle();
    EXPECT_EQ(qtim.is_recording, 1);
    frame(6, 6 / 60.0f + 2.0f);
    EXPECT_EQ(qtim.frames_added, 3);
    qtim.mov_toggle();
    EXPECT_EQ(qtim.is_recording, 0);
    EXPECT_EQ(tman.refs[mov_capture_slot].vram, 0); // the capture texture is freed

    std::string f = TempDir::read(dir.path() + "Aviorne movie take-1.mov");
    movie_read_t r;
    read_movie(f, &r);
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(r.codec, "jpeg");
    EXPECT_EQ(r.desc_w, 160u);
    EXPECT_EQ(r.desc_h, 120u);
    EXPECT_EQ(r.track_w, 160u << 16);
    EXPECT_EQ(r.track_h, 120u << 16);
    EXPECT_EQ(r.media_scale, 600u);
    // The third sample holds the capped pause. The three add up to 30 + 30 + 60 = 120 units.
    EXPECT_EQ(r.durations, (std::vector<uint32_t>{30, 30, 60}));
    EXPECT_EQ(r.media_duration, 120u);
    EXPECT_EQ(r.movie_duration, 120u);
    ASSERT_EQ(r.sizes.size(), 3u);

    // The first sample is the third frame, top row first.
    std::string jpeg = sample_bytes(f, r, 0);
    tjhandle tj = tjInitDecompress();
    ASSERT_TRUE(tj);
    int w = 0, h = 0, subsamp = 0, colorspace = 0;
    // The header is decoded first because the buffer below is sized from w and h.
    ASSERT_EQ(tjDecompressHeader3(tj, (const unsigned char*)jpeg.data(), jpeg.size(), &w, &h,
                                  &subsamp, &colorspace),
              0);
    ASSERT_EQ(w, 160);
    ASSERT_EQ(h, 120);
    // Three bytes a pixel without row padding, which matches the pitch of 0 passed to the decoder
    // and the indexing used for the spots.
    std::vector<unsigned char> rgb((size_t)w * h * 3);
    ASSERT_EQ(tjDecompress2(tj, (const unsigned char*)jpeg.data(), jpeg.size(), rgb.data(), w, 0, h,
                            TJPF_RGB, 0),
              0);
    tjDestroy(tj);
    // Positions in the 160 x 120 movie with y counted from the top, unlike in fill. The first four
    // are the centres of the 80 x 60 quadrants; the last two lie near opposite corners and catch a
    // captured area that is shifted or too small.
    const struct {
        int x, y;
        rgb_t want;
    } spots[] = {
        {40, 30, top_left},    {120, 30, top_right},
        {40, 90, bottom_left}, {120, 90, bottom_right_of(3)},
        {5, 5, top_left},      {154, 114, bottom_right_of(3)},
    };
    for (const auto& s : spots) {
        const unsigned char* p = &rgb[((size_t)s.y * w + s.x) * 3];
        // JPEG is lossy, so exact values can't be expected. The tolerance of 12 stays well below
        // the 40 between the greys of neighbouring frames, so a sample taken from frame 2 or 4
        // would still fail.
        EXPECT_NEAR(p[0], s.want.r, 12) << s.x << ", " << s.y;
        EXPECT_NEAR(p[1], s.want.g, 12) << s.x << ", " << s.y;
        EXPECT_NEAR(p[2], s.want.b, 12) << s.x << ", " << s.y;
    }
}

} // namespace
