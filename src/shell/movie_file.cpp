/*
 * Writes a QuickTime movie with a single JPEG video track straight to disk and compresses the
 * pictures for it through TurboJPEG. A new file gets its "ftyp" box and an open-ended "mdat"
 * header, samples are appended behind them, and the sizes, durations and picture format needed to
 * find them again stay in memory. Finishing turns that memory into a "moov" box behind the last
 * sample and then corrects the "mdat" size. The order is create, track, begin edits, samples, end
 * edits, insert media, finish, dispose; flags in the movie refuse most steps out of turn. The
 * compression sequence is separate and shares only the image description with the movie.
 */
#include "shell/movie_file.h"

#include <turbojpeg.h>

#include <cerrno>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <utility>
#include <vector>

// [SECTION] Layout constants

namespace
{

constexpr uint32_t movie_time_scale = 600; // units per second of the movie's own time
constexpr uint64_t ftyp_size = 20;
constexpr uint64_t mdat_at = ftyp_size; // "mdat" follows "ftyp"
constexpr uint64_t mdat_head = 16;      // size 1, type, 64-bit size
constexpr uint64_t first_sample_at = mdat_at + mdat_head;
constexpr uint32_t seconds_1904_to_1970 = 2082844800u;
constexpr uint64_t max_u32 = 0xFFFFFFFFu;
// Each sample takes 4 bytes of "stsz"; this keeps "moov" far inside its
// 32-bit size (at 20 frames a second, over 150 days of movie).
constexpr size_t max_samples = (size_t)1 << 28;
constexpr int max_side = 65535; // the sample description's 16-bit width and height
// Shared by the buffer bound and the compressor: MOVF_max_size, the capacity check and tjCompress2
// must use the same subsampling, or the bound no longer fits the output.
constexpr int jpeg_subsamp = TJSAMP_420;

// A box under construction: big-endian fields appended to a byte string,
// sizes patched when a box is closed.
struct box_out {
    std::string b;

    void u8(unsigned v) { b.push_back((char)(v & 0xFF)); }
    void u16(unsigned v)
    {
        u8(v >> 8);
        u8(v);
    }
    void u32(uint32_t v)
    {
        u16(v >> 16);
        u16(v & 0xFFFF);
    }
    void zeros(size_t n) { b.append(n, '\0'); }
    // Returns an offset rather than a pointer, because the string may move in memory as it grows.
    // The size stays 0 until close() gets this offset.
    size_t open(uint32_t type)
    {
        size_t at = b.size();
        u32(0);
        u32(type);
        return at;
    }
    size_t open_full(uint32_t type, unsigned version, uint32_t flags)
    {
        size_t at = open(type);
        u32((uint32_t)version << 24 | (flags & 0xFFFFFF));
        return at;
    }
    // The size counts from the box's own size field, so the 8-byte head is included: the "alis"
    // box below is 4 + 4 + 4 = 12 bytes and gets 00 00 00 0C.
    void close(size_t at)
    {
        uint32_t n = (uint32_t)(b.size() - at);
        for (int i = 0; i < 4; ++i)
            b[at + i] = (char)(n >> (24 - 8 * i) & 0xFF);
    }
    // The unity transformation of movie and track headers (16.16 and 2.30 fixed).
    void unity_matrix()
    {
        const uint32_t m[9] = {0x00010000, 0, 0, 0, 0x00010000, 0, 0, 0, 0x40000000};
        for (uint32_t v : m)
            u32(v);
    }
};

// Returns 0 or an errno value. Writes at an explicit offset, so the file position plays no part
// and MOVF_finish can go back to patch the header.
int write_at(int fd, const void* data, size_t n, uint64_t offset)
{
    const char* p = (const char*)data;
    // pwrite may write only part of the data, so the loop goes on with the rest. A result of 0
    // becomes EIO, since retrying it could loop without end.
    while (n > 0) {
        ssize_t w = pwrite(fd, p, n, (off_t)offset);
        if (w < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        if (w == 0) return EIO;
        p += w;
        n -= (size_t)w;
        offset += (uint64_t)w;
    }
    return 0;
}

uint32_t seconds_since_1904()
{
    return (uint32_t)((uint64_t)time(nullptr) + seconds_1904_to_1970);
}

// Scales 0..movf_quality_max to the 1..100 that TurboJPEG takes; a quality of 0 is raised to 1.
int jpeg_quality(int spatial_quality)
{
    int q = spatial_quality * 100 / movf_quality_max;
    return q < 1 ? 1 : q > 100 ? 100 : q;
}

bool side_ok(int n)
{
    return n >= 1 && n <= max_side;
}

} // namespace

// Holds what the "moov" box will need until MOVF_finish writes it. It owns the descriptor, which
// MOVF_dispose closes.
struct movf_movie_t {
    int fd = -1;
    uint32_t created = 0;
    bool has_track = false;
    bool editing = false;
    int width = 0, height = 0;
    uint32_t time_scale = 0; // media units per second
    bool has_desc = false;
    movf_image_desc_t desc; // of the first sample
    std::vector<uint32_t> sizes;
    // Equal neighbouring durations share an entry: 30, 30, 31 is kept as {2, 30}, {1, 31}.
    std::vector<std::pair<uint32_t, uint32_t>> runs; // time to sample: count, duration
    uint64_t media_duration = 0;                     // media units
    uint64_t track_duration = 0;                     // movie units
    // Starts at 20 + 16 = 36 and moves only after a sample is completely written.
    uint64_t data_end = first_sample_at;             // where the next sample goes
};

struct movf_seq_t {
    tjhandle tj = nullptr;
    int width = 0, height = 0;
    int quality = 0; // JPEG quality 1..100
};

// [SECTION] The library

int MOVF_startup()
{
    // A trial compressor shows whether the codec works; nothing is kept, which is why
    // MOVF_shutdown has nothing to release.
    tjhandle tj = tjInitCompress();
    if (!tj) return movf_err_codec;
    tjDestroy(tj);
    return 0;
}

void MOVF_shutdown() {}

// [SECTION] Movies

int MOVF_file_spec(const std::string& path)
{
    // Returns 0 when the path exists and movf_err_not_found when only the file is absent but its
    // folder is there. The recorder accepts both and treats other results as errors.
    struct stat st;
    if (path.empty()) return ENOENT;
    if (stat(path.c_str(), &st) == 0) return 0;
    if (errno != ENOENT) return errno;
    // ENOENT can also mean a missing folder, so the folder is checked by itself. A slash at
    // position 0 needs its own case, because the text before it is empty.
    size_t slash = path.find_last_of('/');
    std::string folder = slash == std::string::npos ? "."
                         : slash == 0               ? "/"
                                                    : path.substr(0, slash);
    if (stat(folder.c_str(), &st) != 0) return errno;
    return S_ISDIR(st.st_mode) ? movf_err_not_found : ENOTDIR;
}

int MOVF_create(const std::string& path, movf_movie_t** movie)
{
    *movie = nullptr;
    // An existing file of that name is emptied. On failure the caller's pointer stays null.
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return errno;
    box_out head;
    head.u32((uint32_t)ftyp_size);
    head.u32(movf_fourcc('f', 't', 'y', 'p'));
    head.u32(movf_fourcc('q', 't', ' ', ' ')); // major brand
    head.u32(0x00000200);                      // its version
    head.u32(movf_fourcc('q', 't', ' ', ' ')); // compatible brands
    head.u32(1);                               // "mdat", its size in the next 8 bytes
    head.u32(movf_fourcc('m', 'd', 'a', 't'));
    head.u32(0);
    // The 64-bit size starts as 16, an "mdat" box with no samples, and MOVF_finish replaces it.
    head.u32((uint32_t)mdat_head);
    if (int err = write_at(fd, head.b.data(), head.b.size(), 0)) {
        close(fd);
        return err;
    }
    movf_movie_t* m = new movf_movie_t;
    m->fd = fd;
    m->created = seconds_since_1904();
    *movie = m;
    return 0;
}

int MOVF_new_video_track(movf_movie_t* movie, int width, int height, int time_scale)
{
    if (!movie || movie->has_track) return movf_err_order;
    // A time scale below 1 is refused here because MOVF_insert_media divides by it.
    if (!side_ok(width) || !side_ok(height) || time_scale < 1) return movf_err_param;
    movie->has_track = true;
    movie->width = width;
    movie->height = height;
    movie->time_scale = (uint32_t)time_scale;
    return 0;
}

int MOVF_begin_edits(movf_movie_t* movie)
{
    if (!movie || !movie->has_track || movie->editing) return movf_err_order;
    movie->editing = true;
    return 0;
}

int MOVF_end_edits(movf_movie_t* movie)
{
    if (!movie || !movie->editing) return movf_err_order;
    movie->editing = false;
    return 0;
}

int MOVF_add_sample(movf_movie_t* movie, const unsigned char* data, size_t size,
                    const movf_image_desc_t& desc, int duration)
{
    if (!movie || !movie->editing) return movf_err_order;
    if (!data || size == 0 || size > max_u32 || duration < 1) return movf_err_param;
    // The file gets one sample description, taken from the first sample, so later samples must
    // have the same codec and dimensions.
    if (movie->has_desc && (desc.codec != movie->desc.codec || desc.width != movie->desc.width ||
                            desc.height != movie->desc.height))
        return movf_err_param;
    if (!side_ok(desc.width) || !side_ok(desc.height)) return movf_err_param;
    // Both limits are tested before writing, so a refused sample changes neither file nor tables.
    // The media duration has to fit the 32-bit field of "mdhd".
    if (movie->sizes.size() >= max_samples || movie->media_duration + (uint64_t)duration > max_u32)
        return movf_err_full;
    // If the write fails, data_end stays put and the next sample overwrites the partial bytes.
    if (int err = write_at(movie->fd, data, size, movie->data_end)) return err;
    movie->data_end += size;
    if (!movie->has_desc) {
        movie->desc = desc;
        movie->has_desc = true;
    }
    movie->sizes.push_back((uint32_t)size);
    if (!movie->runs.empty() && movie->runs.back().second == (uint32_t)duration)
        ++movie->runs.back().first;
    else
        movie->runs.push_back({1, (uint32_t)duration});
    movie->media_duration += (uint64_t)duration;
    return 0;
}

int MOVF_insert_media(movf_movie_t* movie)
{
    // Must run after the last sample and before MOVF_finish, which writes track_duration as it
    // stands.
    if (!movie || !movie->has_track || movie->editing) return movf_err_order;
    // Media units to movie units, to the nearest.
    uint64_t d =
        (movie->media_duration * movie_time_scale + movie->time_scale / 2) / movie->time_scale;
    if (d > max_u32) return movf_err_full;
    movie->track_duration = d;
    return 0;
}

// The movie's description, laid out in the file after the samples.
static std::string movf_moov(const movf_movie_t* m)
{
    const uint32_t now = seconds_since_1904();
    const uint32_t n = (uint32_t)m->sizes.size();
    box_out o;
    // Each open() below is matched by a close() after its contents; moving a field across a
    // close() puts it in another box and changes both sizes.
    size_t moov = o.open(movf_fourcc('m', 'o', 'o', 'v'));

    size_t mvhd = o.open_full(movf_fourcc('m', 'v', 'h', 'd'), 0, 0);
    o.u32(m->created);
    o.u32(now);
    o.u32(movie_time_scale);
    o.u32((uint32_t)m->track_duration);
    o.u32(0x00010000); // preferred rate 1.0
    o.u16(0x0100);     // preferred volume 1.0
    o.zeros(10);
    o.unity_matrix();
    o.zeros(24); // preview, poster, selection and current times
    o.u32(2);    // next track id
    o.close(mvhd);

    size_t trak = o.open(movf_fourcc('t', 'r', 'a', 'k'));
    size_t tkhd =
        o.open_full(movf_fourcc('t', 'k', 'h', 'd'), 0, 0x7); // enabled, in movie, in preview
    o.u32(m->created);
    o.u32(now);
    o.u32(1); // track id
    o.zeros(4);
    o.u32((uint32_t)m->track_duration);
    o.zeros(8);
    o.u16(0); // layer
    o.u16(0); // alternate group
    o.u16(0); // volume: a video track has none
    o.zeros(2);
    o.unity_matrix();
    // The whole pixels go in the upper 16 bits: 320 becomes 0x01400000. The 65535 limit on sides
    // keeps the shift within 32 bits.
    o.u32((uint32_t)m->width << 16); // 16.16 fixed
    o.u32((uint32_t)m->height << 16);
    o.close(tkhd);

    size_t mdia = o.open(movf_fourcc('m', 'd', 'i', 'a'));
    size_t mdhd = o.open_full(movf_fourcc('m', 'd', 'h', 'd'), 0, 0);
    o.u32(m->created);
    o.u32(now);
    // Durations in this box count in the track's own scale, while "mvhd" and "tkhd" use movie
    // units.
    o.u32(m->time_scale);
    o.u32((uint32_t)m->media_duration);
    o.u16(0); // language
    o.u16(0); // quality
    o.close(mdhd);

    size_t hdlr = o.open_full(movf_fourcc('h', 'd', 'l', 'r'), 0, 0);
    o.u32(movf_fourcc('m', 'h', 'l', 'r'));
    o.u32(movf_fourcc('v', 'i', 'd', 'e'));
    o.zeros(12); // manufacturer, flags, flags mask
    o.u8(0);     // an empty name
    o.close(hdlr);

    size_t minf = o.open(movf_fourcc('m', 'i', 'n', 'f'));
    size_t vmhd = o.open_full(movf_fourcc('v', 'm', 'h', 'd'), 0, 1);
    o.u16(0x40); // graphics mode: dither copy
    o.u16(0x8000);
    o.u16(0x8000);
    o.u16(0x8000);
    o.close(vmhd);

    size_t dinf = o.open(movf_fourcc('d', 'i', 'n', 'f'));
    size_t dref = o.open_full(movf_fourcc('d', 'r', 'e', 'f'), 0, 0);
    o.u32(1);
    size_t alis = o.open_full(movf_fourcc('a', 'l', 'i', 's'), 0, 1); // the data is in this file
    o.close(alis);
    o.close(dref);
    o.close(dinf);

    size_t stbl = o.open(movf_fourcc('s', 't', 'b', 'l'));
    size_t stsd = o.open_full(movf_fourcc('s', 't', 's', 'd'), 0, 0);
    // Without samples there is no description to write, so the table is left empty.
    o.u32(m->has_desc ? 1 : 0);
    if (m->has_desc) {
        const movf_image_desc_t& d = m->desc;
        size_t entry = o.open(d.codec);
        o.zeros(6);
        o.u16(1); // data reference index
        o.u16(0); // version
        o.u16(0); // revision level
        o.u32(0); // vendor
        o.u32((uint32_t)d.temporal_quality);
        o.u32((uint32_t)d.spatial_quality);
        o.u16((unsigned)d.width);
        o.u16((unsigned)d.height);
        o.u32(0x00480000); // 72 pixels per inch, both ways
        o.u32(0x00480000);
        o.u32(0); // data size
        o.u16(1); // frames per sample
        // The name field is always 32 bytes, a length byte and 31 for text: "Photo - JPEG" gives
        // 12, its 12 characters and 19 zeros.
        std::string name = d.name.substr(0, 31);
        o.u8((unsigned)name.size());
        o.b += name;
        o.zeros(31 - name.size());
        o.u16((unsigned)d.depth);
        o.u16(0xFFFF); // no colour table
        o.close(entry);
    }
    o.close(stsd);

    size_t stts = o.open_full(movf_fourcc('s', 't', 't', 's'), 0, 0);
    o.u32((uint32_t)m->runs.size());
    for (const auto& r : m->runs) {
        o.u32(r.first);
        o.u32(r.second);
    }
    o.close(stts);

    // All samples in one chunk.
    size_t stsc = o.open_full(movf_fourcc('s', 't', 's', 'c'), 0, 0);
    // Samples lie back to back, so a reader adds up sizes to find one: after samples of 5000 and
    // 5200 bytes the third starts at 36 + 10200 = 10236.
    o.u32(n ? 1 : 0);
    if (n) {
        o.u32(1); // first chunk
        o.u32(n); // samples per chunk
        o.u32(1); // sample description
    }
    o.close(stsc);

    size_t stsz = o.open_full(movf_fourcc('s', 't', 's', 'z'), 0, 0);
    o.u32(0); // sizes differ: one per sample follows
    o.u32(n);
    for (uint32_t s : m->sizes)
        o.u32(s);
    o.close(stsz);

    size_t stco = o.open_full(movf_fourcc('s', 't', 'c', 'o'), 0, 0);
    o.u32(n ? 1 : 0);
    // The only offset stored is 36, so a 32-bit entry suffices however large the sample data
    // grows.
    if (n) o.u32((uint32_t)first_sample_at);
    o.close(stco);

    o.close(stbl);
    o.close(minf);
    o.close(mdia);
    o.close(trak);
    o.close(moov);
    return o.b;
}

int MOVF_finish(movf_movie_t* movie)
{
    if (!movie || !movie->has_track) return movf_err_order;
    std::string moov = movf_moov(movie);
    if (int err = write_at(movie->fd, moov.data(), moov.size(), movie->data_end)) return err;
    // Cuts off bytes beyond the new end, such as those of a longer sample write that failed.
    if (ftruncate(movie->fd, (off_t)(movie->data_end + moov.size())) != 0) return errno;
    box_out size;
    // The size runs from the "mdat" head to the end of the samples: with 10200 sample bytes, 10236
    // - 20 = 10216. It goes to offset 28, behind the box's 32-bit size and type.
    uint64_t mdat = movie->data_end - mdat_at;
    size.u32((uint32_t)(mdat >> 32));
    size.u32((uint32_t)mdat);
    return write_at(movie->fd, size.b.data(), size.b.size(), mdat_at + 8);
}

void MOVF_dispose(movf_movie_t* movie)
{
    // Only releases the movie; without MOVF_finish before it, the file has no "moov" box.
    if (!movie) return;
    if (movie->fd >= 0) close(movie->fd);
    delete movie;
}

// [SECTION] Compression

int MOVF_seq_begin(const movf_pixmap_t& pixmap, uint32_t codec, int spatial_quality,
                   int temporal_quality, int, movf_seq_t** seq, movf_image_desc_t* desc)
{
    *seq = nullptr;
    if (codec != movf_codec_jpeg || !side_ok(pixmap.width) || !side_ok(pixmap.height) ||
        spatial_quality < 0 || spatial_quality > movf_quality_max)
        return movf_err_param;
    tjhandle tj = tjInitCompress();
    if (!tj) return movf_err_codec;
    movf_seq_t* s = new movf_seq_t;
    s->tj = tj;
    s->width = pixmap.width;
    s->height = pixmap.height;
    s->quality = jpeg_quality(spatial_quality);
    *seq = s;
    desc->codec = codec;
    desc->width = pixmap.width;
    desc->height = pixmap.height;
    desc->spatial_quality = spatial_quality;
    // Temporal quality is only recorded in the description; frames are compressed independently of
    // each other.
    desc->temporal_quality = temporal_quality;
    desc->depth = 24;
    desc->name = "Photo - JPEG";
    return 0;
}

int MOVF_max_size(const movf_pixmap_t& pixmap, uint32_t codec, int, size_t* size)
{
    *size = 0;
    if (codec != movf_codec_jpeg || !side_ok(pixmap.width) || !side_ok(pixmap.height))
        return movf_err_param;
    unsigned long n = tjBufSize(pixmap.width, pixmap.height, jpeg_subsamp);
    if (n == (unsigned long)-1) return movf_err_codec;
    *size = (size_t)n;
    return 0;
}

int MOVF_seq_frame(movf_seq_t* seq, const movf_pixmap_t& pixmap, unsigned char* out,
                   size_t capacity, size_t* size)
{
    *size = 0;
    if (!seq) return movf_err_order;
    // The picture must keep the dimensions given to MOVF_seq_begin, and the buffer must hold the
    // worst case, because the compressor may not enlarge it.
    if (!pixmap.pixels || pixmap.width != seq->width || pixmap.height != seq->height ||
        pixmap.row_bytes < pixmap.width * 4 || !out ||
        capacity < tjBufSize(seq->width, seq->height, jpeg_subsamp))
        return movf_err_param;
    unsigned char* buf = out;
    unsigned long len = (unsigned long)capacity;
    // TJFLAG_NOREALLOC keeps the output in the caller's buffer; len goes in as the capacity and
    // comes back as the JPEG's size. TJPF_ARGB matches the byte order that mov_addframe prepares.
    if (tjCompress2(seq->tj, pixmap.pixels, pixmap.width, pixmap.row_bytes, pixmap.height,
                    TJPF_ARGB, &buf, &len, jpeg_subsamp, seq->quality, TJFLAG_NOREALLOC) != 0)
        return movf_err_codec;
    *size = (size_t)len;
    return 0;
}

void MOVF_seq_end(movf_seq_t* seq)
{
    if (!seq) return;
    tjDestroy(seq->tj);
    delete seq;
}
