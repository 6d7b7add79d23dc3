// Movie files in the QuickTime format: one video track of Photo-JPEG frames,
// each frame a sample with its own duration.
//
// This is what the movie recorder (shell/movie.h) asks of a movie library:
// create the file, give it a video track and its media, begin and end media
// edits, append compressed frames as samples, put the media into the track,
// write the movie's description and close. Frames are compressed with
// libjpeg-turbo.
//
// File layout, all fields big-endian:
//   "ftyp"  brand "qt  "
//   "mdat"  64-bit size; the samples in the order they were added, written
//           to the file as they come
//   "moov"  written when the movie is finished: "mvhd", then one "trak" with
//           "tkhd" and "mdia" ("mdhd", "hdlr" vide, "minf" with "vmhd",
//           "dinf"/"dref" and the sample table "stbl": "stsd", "stts",
//           "stsc", "stsz", "stco")
// The samples lie back to back in "mdat", so they form a single chunk and
// "stco" holds one 32-bit offset, whatever the size of the file.
//
// Results: 0 is success; a positive value is the errno of a failed file
// call; the negative values below are the layer's own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

constexpr int movf_err_not_found = -1; // MOVF_file_spec: no such file, but its folder exists
constexpr int movf_err_order = -2;     // a call out of order (a sample outside media edits, ...)
constexpr int movf_err_param = -3;     // a size, duration, codec or quality out of range
constexpr int movf_err_codec = -4;     // the JPEG compressor failed
constexpr int movf_err_full = -5;      // the movie outgrows a 32-bit field of the file

constexpr uint32_t movf_fourcc(char a, char b, char c, char d)
{
    return (uint32_t)(unsigned char)a << 24 | (uint32_t)(unsigned char)b << 16 |
           (uint32_t)(unsigned char)c << 8 | (uint32_t)(unsigned char)d;
}
constexpr uint32_t movf_codec_jpeg = movf_fourcc('j', 'p', 'e', 'g'); // Photo-JPEG

// Spatial quality of a compression, 0 (least) to 0x400 (lossless); the JPEG
// quality is its share of 100.
constexpr int movf_quality_normal = 0x200;
constexpr int movf_quality_max = 0x400;

// A picture in memory: 32-bit pixels whose bytes are alpha (ignored), red,
// green, blue; rows top first, row_bytes apart.
struct movf_pixmap_t {
    const unsigned char* pixels = nullptr;
    int width = 0, height = 0;
    int row_bytes = 0;
};

// What a compressed frame is, as the track's sample description gives it.
struct movf_image_desc_t {
    uint32_t codec = 0;
    int width = 0, height = 0;
    int spatial_quality = 0;
    int temporal_quality = 0;
    int depth = 24;   // bits per pixel of the decoded picture
    std::string name; // the compressor's name, at most 31 bytes
};

struct movf_movie_t; // an open movie file
struct movf_seq_t;   // a compression sequence

// [SECTION] The library
// 0 when movies can be written (the compressor starts).
int MOVF_startup();
void MOVF_shutdown();

// [SECTION] Movies
// Whether a file may be created at the full path: 0 when it exists,
// movf_err_not_found when it does not but its folder does, else the errno
// of the lookup (a missing folder, say).
int MOVF_file_spec(const std::string& path);

// Creates the file at the full path, replacing one that exists, and writes
// its "ftyp" and the head of "mdat". *movie is null after a failure.
int MOVF_create(const std::string& path, movf_movie_t** movie);

// Gives the movie its one video track, width x height pixels (1..65535),
// volume 0, and the track's media with time_scale units per second. The
// movie's own time scale is 600.
int MOVF_new_video_track(movf_movie_t* movie, int width, int height, int time_scale);

// Samples can be added between these two.
int MOVF_begin_edits(movf_movie_t* movie);
int MOVF_end_edits(movf_movie_t* movie);

// Appends size bytes of compressed frame as one sample of duration media
// units (at least 1). Every sample of the movie has the first sample's codec
// and size. A sample that cannot be written leaves the movie as it was.
int MOVF_add_sample(movf_movie_t* movie, const unsigned char* data, size_t size,
                    const movf_image_desc_t& desc, int duration);

// Puts the whole media into the track at time 0 at normal rate: the track
// and the movie last as long as the samples added so far.
int MOVF_insert_media(movf_movie_t* movie);

// Writes the movie's description ("moov") after the samples and completes
// "mdat"; the file is then a playable movie. May be called again after more
// samples: the description is rewritten.
int MOVF_finish(movf_movie_t* movie);

// Closes the file and frees the movie (null is ignored). A movie that was
// never finished stays on disk without its description.
void MOVF_dispose(movf_movie_t* movie);

// [SECTION] Compression
// Starts compressing pictures of the pixmap's size with the codec (only
// movf_codec_jpeg) at a spatial quality; temporal quality and key-frame rate
// are kept in the description only (JPEG frames stand alone). Fills *desc.
int MOVF_seq_begin(const movf_pixmap_t& pixmap, uint32_t codec, int spatial_quality,
                   int temporal_quality, int key_rate, movf_seq_t** seq, movf_image_desc_t* desc);

// The largest compressed size of one picture of the pixmap's size.
int MOVF_max_size(const movf_pixmap_t& pixmap, uint32_t codec, int spatial_quality, size_t* size);

// Compresses the pixmap (of the sequence's size) into out, which holds
// capacity bytes (at least MOVF_max_size); *size receives the frame's bytes.
int MOVF_seq_frame(movf_seq_t* seq, const movf_pixmap_t& pixmap, unsigned char* out,
                   size_t capacity, size_t* size);

// Ends the sequence (null is ignored).
void MOVF_seq_end(movf_seq_t* seq);
