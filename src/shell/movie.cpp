#include "shell/movie.h"

#include "foundation/alert.h"
#include "foundation/globals.h"
#include "foundation/paths.h"
#include "foundation/strutil.h"
#include "foundation/window_state.h"
#include "foundation/xmap.h"
#include "foundation/xtime.h"
#include "gfx/gl_state.h"
#include "gfx/texture_manager.h"
#include "platform/install.h"
#include "shell/movie_file.h"
#include "ui/labels.h"
#include "ui/numeric_fields.h"
#include "ui/text.h"

#include <GL/gl.h>
#include <unistd.h>

#include <vector>

// [SECTION] Module state
// Defined before qtim, so that it exists when qtim is made and is still
// there when qtim goes at exit.

int movie_take = 0;

namespace
{

movf_movie_t* movie = nullptr; // the current movie, null when none
std::string movie_path;        // its file
movf_seq_t* seq = nullptr;     // the compression sequence
std::vector<unsigned char> comp_buf;
movf_image_desc_t image_desc;
movf_pixmap_t world; // the movie-sized picture over scratch_array, 32-bit, rows top first
int last_err = 0;
float prev_time = 0; // xtim.sec_since_start of the last appended frame
float start_time = 0;

const char* const capture_name = "scratch_array-t_QT_movie";
constexpr int capture_flags = 513; // RGB, kept
constexpr unsigned long long start_wait_us = 1000000;
constexpr int max_duration = 60; // units: a frame after a long pause lasts 0.1 s
constexpr int window_limit = 1024;
constexpr int wind_text_colour = 46; // palette entry of the settings window's texts
constexpr float wind_text_wrap = 600;

// Textured 2-D drawing: fog off, one texture unit, lighting off, no
// blending or alpha test, no depth test or writes.
void movie_drawing_state()
{
    OGL_setstate(1, 1, 3, 4, 9, 11);
}

} // namespace

qtim_class qtim;

// [SECTION] Recorder

qtim_class::qtim_class()
{
    qt_inited = MOVF_startup() == 0 ? 1 : 0;
}

qtim_class::~qtim_class()
{
    if (is_recording) mov_stoprecord();
    MOVF_shutdown();
}

void mov_alert(std::string s1, std::string s2, const char* s3, int code)
{
    char number[12];
    int_to_str(code, number, 1, 1);
    MACIBM_alert(0, s1, s2, s3, number, ALERT_fatal);
}

int mov_frame_size(int x_res, int y_res, int mov_dx, int* mov_dy)
{
    *mov_dy = 0;
    if (x_res > window_limit || y_res > window_limit) return 1;
    // The frame is drawn into the window and read back from it, through the
    // scratch buffer: a movie wider than the window would read pixels the
    // window does not have, and, taller than 1024, overrun the buffer.
    if (x_res < 1 || y_res < 1 || mov_dx < 1 || mov_dx > x_res) return 2;
    int dy = mov_dx * y_res / x_res;
    if (dy < 1) return 2;
    *mov_dy = dy;
    return 0;
}

std::string mov_take_name()
{
    for (;;) {
        ++movie_take;
        char number[12];
        int_to_str(movie_take, number, 0, 0);
        std::string name = std::string("Aviorne movie take-") + number + ".mov";
        xmap_class existing;
        if (!existing.retry(name)) return name;
    }
}

void mov_startrecord()
{
    int dy = 0;
    int size_ok = mov_frame_size(mnw.x_res, mnw.y_res, qtim.mov_dx, &dy);
    if (size_ok == 1) {
        MACIBM_alert(0, "Oops!",
                     "You can NOT record movies in Aviorne at any Aviorne resolution higher that "
                     "1024 x 1024!",
                     "This limit is to keep the VRAM requirements of Aviorne down.",
                     "In the future, when we are ready to raise the system requirements, we will "
                     "raise this limit to 2048 x 2048.",
                     ALERT_warning);
        return;
    }
    if (size_ok == 2) {
        char width[12];
        int_to_str(mnw.x_res, width, 1, 0);
        MACIBM_alert(0, "Oops!", "The movie is wider than the window, so it can NOT be recorded.",
                     std::string("Choose a movie width of at most the window's ") + width +
                         " pixels.",
                     "", ALERT_warning);
        return;
    }
    qtim.mov_dy = dy;

    std::string path = app_path + mov_take_name();
    if (movie) {
        MACIBM_alert(0, "Trying to create a movie but one already exists", path, "", "",
                     ALERT_warning);
        return;
    }
    set_dir_chars(path);
    movie_path = path;

    last_err = MOVF_file_spec(path);
    if (last_err != 0 && last_err != movf_err_not_found)
        mov_alert("Could not CreateMovieFile.", path, "(CreateMovieFile failed)", last_err);
    last_err = MOVF_create(path, &movie);
    if (last_err != 0)
        mov_alert("Could not CreateMovieFile.", path, "(CreateMovieFile failed)", last_err);

    last_err = MOVF_new_video_track(movie, qtim.mov_dx, qtim.mov_dy, mov_time_scale);
    if (last_err == 0) last_err = MOVF_begin_edits(movie);
    if (last_err != 0)
        mov_alert("Could not BeginMediaEdits.", path, "(BeginMediaEdits failed)", last_err);

    world.pixels = scratch_array;
    world.width = qtim.mov_dx;
    world.height = qtim.mov_dy;
    world.row_bytes = qtim.mov_dx * 4;

    last_err = MOVF_seq_begin(world, movf_codec_jpeg, movf_quality_normal, 0, 0, &seq, &image_desc);
    if (last_err != 0)
        mov_alert("Could not CompressSequenceBegin.", "", "(CompressSequenceBegin failed.)",
                  last_err);

    size_t max_size = 0;
    last_err = MOVF_max_size(world, movf_codec_jpeg, movf_quality_normal, &max_size);
    if (last_err != 0)
        mov_alert("Could not GetMaxCompressionSize.", "", "(GetMaxCompressionSize failed.)",
                  last_err);
    comp_buf.assign(max_size, 0);

    // A second of real time before the first frame.
    unsigned long long waited_from = xtim_class::microsecs();
    while (xtim_class::microsecs() - waited_from < start_wait_us)
        usleep(1000);

    qtim.frames_added = 0;
    prev_time = start_time = xtim.sec_since_start;
    qtim.is_recording = 1;
}

void mov_stoprecord()
{
    if (!movie) {
        MACIBM_alert(0, "Cannot finish record of a movie that was not started!", "", "", "",
                     ALERT_warning);
        return;
    }
    MOVF_seq_end(seq);
    seq = nullptr;
    std::vector<unsigned char>().swap(comp_buf);
    image_desc = movf_image_desc_t();
    world = movf_pixmap_t();

    last_err = MOVF_end_edits(movie);
    if (last_err != 0)
        mov_alert("Could not EndMediaEdits.", "", "(EndMediaEdits failed.)", last_err);
    last_err = MOVF_insert_media(movie);
    if (last_err != 0)
        mov_alert("Could not InsertMediaIntoTrack.", "", "(InsertMediaIntoTrack failed.)",
                  last_err);
    last_err = MOVF_finish(movie);
    if (last_err != 0)
        mov_alert("Could not AddMovieResource.", "", "(AddMovieResource failed.)", last_err);

    MOVF_dispose(movie);
    movie = nullptr;
    qtim.is_recording = 0;
}

void qtim_class::mov_toggle()
{
    if (!qt_inited) return;
    movie_drawing_state();
    if (!is_recording) {
        scratch_dx = mov_capture_dim;
        scratch_dy = mov_capture_dim;
        tman.load_texture(tex_fail_fatal, mov_capture_slot, capture_flags, tex_load_now,
                          capture_name);
        mov_startrecord();
    } else if (frames_added > 2) {
        mov_stoprecord();
        tman.unload_texture(mov_capture_slot);
    }
}

void qtim_class::mov_addframe()
{
    if (!is_recording) return;
    movie_drawing_state();
    tman.bind_ref(mov_capture_slot, 0, 0);

    // The window, from its bottom-left corner, into the capture texture.
    int w = mnw.x_res < 0 ? 0 : mnw.x_res > mov_capture_dim ? mov_capture_dim : mnw.x_res;
    int h = mnw.y_res < 0 ? 0 : mnw.y_res > mov_capture_dim ? mov_capture_dim : mnw.y_res;
    glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 0, 0, w, h);

    // Drawn back shrunk to the movie size and upside down, at the window's
    // bottom-left corner where it is read back: rows read from the bottom
    // then come out with the window's top row first. The full-window 2-D
    // view (one unit per pixel) is current. White leaves the texels as they
    // are under the modulate mode.
    // The movie keeps the size it started with, whatever the settings do.
    float s = (float)w / mov_capture_dim, t = (float)h / mov_capture_dim;
    float dx = (float)world.width, dy = (float)world.height;
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    glBegin(GL_QUADS);
    glTexCoord2f(0.0f, t);
    glVertex2f(0.0f, 0.0f);
    glTexCoord2f(0.0f, 0.0f);
    glVertex2f(0.0f, dy);
    glTexCoord2f(s, 0.0f);
    glVertex2f(dx, dy);
    glTexCoord2f(s, t);
    glVertex2f(dx, 0.0f);
    glEnd();

    // Read back as RGBA, then each pixel into the world's order: the colour
    // bytes move one place towards the end, the first (alpha) keeps red.
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glReadPixels(0, 0, world.width, world.height, GL_RGBA, GL_UNSIGNED_BYTE, scratch_array);
    unsigned char* p = scratch_array;
    for (size_t i = 0, n = (size_t)world.width * world.height; i < n; ++i, p += 4) {
        p[3] = p[2];
        p[2] = p[1];
        p[1] = p[0];
    }

    size_t size = 0;
    last_err = MOVF_seq_frame(seq, world, comp_buf.data(), comp_buf.size(), &size);
    if (last_err != 0)
        mov_alert("Could not CompressSequenceFrame.",
                  "Please make sure the JPEG compression library (libjpeg-turbo) is installed.", "",
                  last_err);

    float now = xtim.sec_since_start;
    if (now - prev_time >= 1.0f / mov_fps) {
        int duration = (int)((now - prev_time) * (float)mov_time_scale);
        if (duration < 1) duration = 1;
        if (duration > max_duration) duration = max_duration;
        prev_time = now;
        last_err = MOVF_add_sample(movie, comp_buf.data(), size, image_desc, duration);
        if (last_err != 0)
            mov_alert("Could not AddMediaSample.", "", "AddMediaSample failed.", last_err);
        frames_added += 1;
    }
}

// [SECTION] Settings window

void qtim_class::qtim_wind()
{
    BTN_fillwin(1, 21);
    float next_x = 0, next_y = 0;
    BTN_subwin(0, 15, -1, -1, -1, 296, "", &next_x, &next_y);

    BTN_flt_range(150, 415, &mov_fps, 2, 0, 10, 99, stls[527 + 1]);
    BTN_int_range(130, 365, &mov_dx, 4, 160, 1024, stls[528 + 1]);

    // What recording does, in language texts (text i is stls[i + 1]).
    const struct {
        int text;
        float y;
    } available[] = {{723, 285}}, missing[] = {{724, 285}, {725, 255}, {726, 245}},
      always[] = {{727, 225}, {728, 195}, {729, 165}, {730, 125}, {731, 85}};
    auto lines = [](const auto& list) {
        for (const auto& l : list)
            OGL_string(wind_text_colour, 20, l.y, stls[l.text + 1], wind_text_wrap, 100);
    };
    if (qt_inited)
        lines(available);
    else
        lines(missing);
    lines(always);
}
