// Movie recording: what the window shows, frame by frame, into a movie file
// "Aviorne movie take-N.mov" in the install folder.
//
// Each frame is copied from the frame buffer into the capture texture (slot
// 391 of the texture manager), drawn shrunk to the movie size, read back into
// the shared scratch buffer, compressed as Photo-JPEG and, at the chosen
// frame rate, appended to the movie's video track (shell/movie_file.h).
// The frame loop calls qtim.mov_addframe() once per frame while recording;
// the exit stops a running recording. Main thread only, with the GL context
// current.
#pragma once

#include <string>

class qtim_class
{
  public:
    // Starts the movie library; qt_inited tells whether it did.
    qtim_class();
    // Stops a running recording and shuts the movie library down.
    ~qtim_class();
    qtim_class(const qtim_class&) = delete;
    qtim_class& operator=(const qtim_class&) = delete;

    int qt_inited = 0;     // recording is possible
    int is_recording = 0;  // a movie is being recorded
    int frames_added = 0;  // frames appended since the recording started
    int mov_dx = 320;      // movie width, pixels (160..1024 in the settings window)
    int mov_dy = 0;        // movie height, pixels, computed when a recording starts
    float mov_fps = 20.0f; // frames per second (10..99 in the settings window)

    // Starts a recording, or stops the current one once it holds more than
    // two frames (earlier toggles are ignored). Loads or frees the capture
    // texture.
    void mov_toggle();
    // While recording: captures and compresses this frame, and appends it when
    // at least 1 / mov_fps seconds (of xtim.sec_since_start) have passed since
    // the last appended frame, lasting that long (1..60 units of 1/600 s).
    void mov_addframe();
    // The settings window: frame rate, movie width and what they mean.
    void qtim_wind();
};

// The one movie recorder, defined in this module.
extern qtim_class qtim;

// Capture texture slot, and its size in pixels (each side).
constexpr int mov_capture_slot = 391;
constexpr int mov_capture_dim = 1024;
// Units per second of the movie's media: a frame's duration is in 1/600 s.
constexpr int mov_time_scale = 600;

// Opens a new movie file and prepares compression; refuses with a warning
// when the window is larger than 1024 x 1024 pixels, when the movie would be
// wider than the window, or when a movie is already open.
void mov_startrecord();
// Finishes and closes the movie; a warning when none is open.
void mov_stoprecord();

// The movie height for the window, in *mov_dy: mov_dx x y_res / x_res.
// Returns 0 when recording can start, 1 when the window is larger than the
// capture texture, 2 when the movie does not fit in the window.
int mov_frame_size(int x_res, int y_res, int mov_dx, int* mov_dy);

// The name of the next take: the take counter counts up until the name
// "Aviorne movie take-" + number + ".mov" is not a file of the install
// folder. The counter starts at 0 and keeps counting over the recordings of
// one run.
std::string mov_take_name();
extern int movie_take;

// A fatal alert with the three lines and the library's result code, written
// with a sign, as the fourth.
void mov_alert(std::string s1, std::string s2, const char* s3, int code);
