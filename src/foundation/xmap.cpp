#include "foundation/xmap.h"

#include "foundation/alert.h"
#include "foundation/globals.h"
#include "foundation/mempool.h"
#include "foundation/paths.h"
#include "foundation/strutil.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

// The 16-byte paths need SSE2, which every x86-64 processor has; elsewhere,
// or built with XMAP_PORTABLE (as the tests build the scanners once more),
// the scanners go 8 bytes at a time.
#if defined(__SSE2__) && !defined(XMAP_PORTABLE)
#define XMAP_SSE2 1
#include <emmintrin.h>
#endif

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <utility>
#include <vector>

int mapped_files_open = 0;

// Stands for the buffer of an empty file: marks the record as open, never read.
static const unsigned char empty_file = 0;

// What each byte value is to the scanners: one table look-up per byte.
enum : unsigned char { byte_blank = 1, byte_line_end = 2 };
struct byte_classes {
    unsigned char of[256];
    constexpr byte_classes() : of()
    {
        of[(unsigned char)'\t'] = of[(unsigned char)' '] = byte_blank;
        of[0] = of[(unsigned char)'\r'] = of[(unsigned char)'\n'] = byte_line_end;
    }
};
static constexpr byte_classes byte_class;

static bool is_blank(int c)
{
    return byte_class.of[(unsigned char)c] == byte_blank;
}
static bool is_line_end(int c)
{
    return byte_class.of[(unsigned char)c] == byte_line_end;
}
static bool is_token_end(int c)
{
    return byte_class.of[(unsigned char)c] != 0;
}

// (float)std::pow(10.0, e) for the e of every real in practice, taken from
// std::pow itself so that a divisor from the table is bit for bit the one
// the call would give. Beyond the float range the results are 0 and
// infinity; e outside the table still calls std::pow.
constexpr int pow10_lo = -64, pow10_hi = 64;
struct pow10_table {
    float of[pow10_hi - pow10_lo + 1];
    pow10_table()
    {
        for (int e = pow10_lo; e <= pow10_hi; ++e)
            of[e - pow10_lo] = (float)std::pow(10.0, (double)e);
    }
};
static const pow10_table pow10;

static float pow10_divisor(double e)
{
    if (e >= pow10_lo && e <= pow10_hi) return pow10.of[(int)e - pow10_lo];
    return (float)std::pow(10.0, e);
}

// [SECTION] Digits eight at a time

// The 8 bytes at p as a word, the first byte lowest.
static uint64_t load_le64(const unsigned char* p)
{
    uint64_t w;
    memcpy(&w, p, 8);
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
    w = __builtin_bswap64(w);
#endif
    return w;
}

// How many of the 8 bytes at p, from the first, are decimal digits (0..8).
static int digit_run(const unsigned char* p)
{
    const uint64_t w = load_le64(p);
    // A digit's high nibble is 3, and stays 3 when 6 is added. A carry out of
    // a byte comes only from a non-digit (0xfa and up), which is caught
    // itself before the byte the carry spoils.
    const uint64_t nibbles = 0xf0f0f0f0f0f0f0f0ull, threes = 0x3030303030303030ull;
    const uint64_t bad =
        ((w & nibbles) ^ threes) | (((w + 0x0606060606060606ull) & nibbles) ^ threes);
    return bad ? __builtin_ctzll(bad) / 8 : 8;
}

// The value of the n (0..7) decimal digits at p, the first most significant.
static uint64_t digit_value(const unsigned char* p, int n)
{
    if (n == 0) return 0;
    // The digits moved to the top bytes; the bytes below them are leading zeros.
    uint64_t v = (load_le64(p) - 0x3030303030303030ull) << (8 * (8 - n));
    v = (v * 10 + (v >> 8)) & 0x00ff00ff00ff00ffull;
    v = (v * 100 + (v >> 16)) & 0x0000ffff0000ffffull;
    return (v * 10000 + (v >> 32)) & 0xffffffffull;
}

// A high bit in each byte of the word below n (at most 128): exact up to the
// first such byte, the one that matters here (a borrow may mark bytes after
// it).
static uint64_t bytes_below(uint64_t w, unsigned char n)
{
    return (w - 0x0101010101010101ull * n) & ~w & 0x8080808080808080ull;
}

// The first byte at or after p, before end, that is a line end (with
// blanks 1, also a blank); end when there is none. Every such byte is a
// control byte below ' ' + 1, so a word without one goes by at once; one
// that has one stops at it, and goes on after it when it is another.
static const unsigned char* find_end(const unsigned char* p, const unsigned char* end, bool blanks)
{
    const unsigned char below = blanks ? ' ' + 1 : '\r' + 1;
#if defined(XMAP_SSE2)
    const __m128i top = _mm_set1_epi8((char)(below - 1));
    for (; end - p >= 16; p += 16) {
        const __m128i bytes = _mm_loadu_si128((const __m128i*)p);
        for (unsigned hits =
                 (unsigned)_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_min_epu8(bytes, top), bytes));
             hits; hits &= hits - 1) {
            const unsigned char* q = p + __builtin_ctz(hits);
            if (blanks ? is_token_end(*q) : is_line_end(*q)) return q;
        }
    }
#endif
    while (end - p >= 8) {
        const uint64_t hits = bytes_below(load_le64(p), below);
        if (!hits) {
            p += 8;
            continue;
        }
        p += __builtin_ctzll(hits) / 8;
        if (blanks ? is_token_end(*p) : is_line_end(*p)) return p;
        ++p;
    }
    while (p < end && !(blanks ? is_token_end(*p) : is_line_end(*p)))
        ++p;
    return p;
}

#if !defined(XMAP_SSE2)
// The 8-byte path of scan_real scales its whole digits by these.
static const uint64_t powers_of_ten[8] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000};
#endif

// The bytes from first to last into out, with end the end of the bytes.
// A short token goes as 15 bytes, then cut: a copy of one size goes the
// same way every time, where one of the token's own length branches on it,
// mispredicted as often as the length changes. Into a string that holds its
// bytes in its own storage (15 of them), the string is built anew in place
// from the 15 bytes: the old one has nothing to release, the new one
// allocates nothing, and the compiler sees the whole building, so no call
// is made and the bytes go straight from the file to the string. (Building
// a string of 15 bytes and moving it in copies them twice, and the second
// copy reads back the first one's overlapping stores, which stalls.) Other
// tokens and strings: a clear and an append (assign would also allow for
// bytes that lie in out itself).
static void copy_bytes(std::string* out, const unsigned char* first, const unsigned char* last,
                       const unsigned char* end)
{
    const size_t n = (size_t)(last - first);
    if (n <= 15 && end - first >= 15 && out->capacity() == 15) {
        std::destroy_at(out);
        new (out) std::string((const char*)first, 15);
        out->erase(n);
        return;
    }
    out->clear();
    out->append((const char*)first, n);
}

// [SECTION] Read buffers

// Buffers of files read whole, kept for the next reads: mapping a small file,
// faulting its pages in and unmapping it again costs several times one read
// into memory that is already there. Readers may nest (a definition file
// open while its textures load), so each open file holds a buffer of its
// own. Guarded, since nothing forbids a reader on another thread. The pool
// is never destroyed, so that no exit-time destructor leaves its buffers
// unreferenced.
struct xmap_read_buffer {
    unsigned char* data = nullptr;
    size_t capacity = 0;
};
static std::mutex read_pool_lock;
static std::vector<xmap_read_buffer*>& read_pool = *new std::vector<xmap_read_buffer*>;

static xmap_read_buffer* take_read_buffer()
{
    {
        std::lock_guard<std::mutex> hold(read_pool_lock);
        if (!read_pool.empty()) {
            xmap_read_buffer* b = read_pool.back();
            read_pool.pop_back();
            return b;
        }
    }
    return new xmap_read_buffer;
}

static void give_read_buffer(xmap_read_buffer* b)
{
    {
        std::lock_guard<std::mutex> hold(read_pool_lock);
        if (read_pool.size() < xmap_read_pool_max) {
            read_pool.push_back(b);
            return;
        }
    }
    delete[] b->data;
    delete b;
}

// Reads up to size bytes from the start of fd into b and returns how many
// came (fewer when the file shrank meanwhile), or -1 on a read error. A NUL
// byte follows them, as zeros follow a mapped file to its page's end: some
// GL drivers run strlen over program texts that were given with a length.
static long read_whole(int fd, size_t size, xmap_read_buffer* b)
{
    if (b->capacity < size + 1) {
        delete[] b->data;
        b->data = new unsigned char[size + 1];
        b->capacity = size + 1;
    }
    size_t got = 0;
    while (got < size) {
        const ssize_t n = pread(fd, b->data + got, size - got, (off_t)got);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return -1;
        if (n == 0) break;
        got += (size_t)n;
    }
    b->data[got] = 0;
    return (long)got;
}

xmap_class::xmap_class(const std::string& path)
{
    if (!path.empty()) retry(path);
}

xmap_class::~xmap_class()
{
    release();
}

void xmap_class::release()
{
    if (mapped_) munmap(const_cast<unsigned char*>(base_), mapped_);
    if (fd_ >= 0) close(fd_);
    if (fd_ >= 0 || read_) --mapped_files_open;
    if (read_) give_read_buffer(read_);
    read_ = nullptr;
    base_ = cur_ = end_ = nullptr;
    mapped_ = 0;
    fd_ = -1;
    open_error_ = 0;
    fault_at_ = nullptr;
}

void xmap_class::drop_pages(const void* begin, const void* end)
{
    if (!mapped_) return;
    const unsigned char* b = std::max(static_cast<const unsigned char*>(begin), base_);
    const unsigned char* e = std::min(static_cast<const unsigned char*>(end), base_ + mapped_);
    // The mapping is private and never written: its pages given back are
    // read from the file again, not zeroed as heap pages are.
    if (b < e) UTL_release_pages(const_cast<unsigned char*>(b), (size_t)(e - b));
}

// [SECTION] Opening

const unsigned char* xmap_class::use_memory(const unsigned char* data, size_t size)
{
    release();
    base_ = cur_ = size ? data : &empty_file;
    end_ = base_ + size;
    return base_;
}

const unsigned char* xmap_class::retry(const std::string& path)
{
    const std::string full = app_full_path(path);
    release();
    if (full.empty() || !data_path_allowed(path)) {
        open_error_ = ENOENT;
        return nullptr;
    }

    const int fd = open(full.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        open_error_ = errno;
        return nullptr;
    }
    // A folder (or a device) opens too, but has no bytes to map: not found.
    struct stat st;
    const bool stated = fstat(fd, &st) == 0;
    if (!stated || !S_ISREG(st.st_mode)) {
        open_error_ = !stated ? errno : S_ISDIR(st.st_mode) ? EISDIR : ENODEV;
        close(fd);
        return nullptr;
    }
    fd_ = fd;
    ++mapped_files_open;
    const off_t size = lseek(fd, 0, SEEK_END);
    const int seek_err = errno;
    lseek(fd, 0, SEEK_SET);
    if (size == 0) {
        base_ = cur_ = end_ = &empty_file;
        return base_;
    }
    if (size > 0 && size <= (off_t)xmap_read_limit) {
        // A small file is read whole; the file itself closes at once.
        xmap_read_buffer* b = take_read_buffer();
        const long got = read_whole(fd, (size_t)size, b);
        const int err = errno;
        close(fd);
        fd_ = -1;
        read_ = b;
        if (got < 0) {
            xer << "Mem file error.  Err=" << err << ", file=" << full << "\n";
            release();
            open_error_ = err;
            return nullptr;
        }
        base_ = cur_ = got ? b->data : &empty_file;
        end_ = base_ + got;
        return base_;
    }
    void* m = size < 0 ? MAP_FAILED : mmap(nullptr, (size_t)size, PROT_READ, MAP_PRIVATE, fd, 0);
    if (m == MAP_FAILED) {
        const int err = size < 0 ? seek_err : errno;
        xer << "Mem file error.  Err=" << err << ", file=" << full << "\n";
        if (err == ENOMEM) {
            char number[64];
            snprintf(number, sizeof number, "errno=%f", (double)err);
            MACIBM_alert(0, "Xmapped out of memory", "c_path=", full, number, ALERT_fatal);
        }
        open_error_ = err;
        return nullptr;
    }
    if (!m) {
        MACIBM_alert(0, "Xmapped file ran out of memory", "", "", "", ALERT_fatal);
        return nullptr;
    }
    base_ = cur_ = (const unsigned char*)m;
    end_ = base_ + size;
    mapped_ = (size_t)size;
    return base_;
}

// [SECTION] Header check

int xmap_class::check_file(int kind, const int* versions, const char* word, std::string* rest)
{
    if (kind != file_kind_binary && kind != file_kind_text) {
        MACIBM_alert(0, "Bad check_file type!", name, "", "", ALERT_fatal);
        return 0;
    }
    if (!base_ || base_ == end_) return 0;
    cur_ = base_;

    int version = 0;
    if (kind == file_kind_binary) {
        const unsigned char order = *cur_++;
        if (order != 'a' && order != 'i') return 0;
        const bool big_host = __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__;
        swap_ = (order == 'a') != big_host;
        if (end_ - cur_ >= 4) {
            const unsigned char* b = cur_;
            const unsigned v = order == 'a' ? (unsigned)b[0] << 24 | b[1] << 16 | b[2] << 8 | b[3]
                                            : (unsigned)b[3] << 24 | b[2] << 16 | b[1] << 8 | b[0];
            version = (int)v;
            cur_ += 4;
        }
    } else {
        const unsigned char order = *cur_++;
        TXT_str_scan_eoln();
        if (order != 'A' && order != 'I') return 0;
        version = TXT_int_scan();
        TXT_str_scan_eoln(rest);
    }

    bool listed = false;
    for (const int* v = versions; v && *v; ++v)
        if (*v == version) listed = true;
    if (!listed) return 0;
    if (!word) return version;

    skip_blanks();
    const unsigned char* p = cur_;
    for (const char* w = word; *w; ++w, ++p)
        if (p >= end_ || *p != (unsigned char)*w) return 0;
    if (p < end_ && !is_token_end(*p)) return 0;
    cur_ = p;
    TXT_str_scan_eoln();
    return version;
}

// [SECTION] Scanners

// The scanners walk a local cursor and store it once: a byte read through
// the member could alias the member itself, which would force a store and a
// load of it for every byte.

// The first byte at or after p, before end, that is not a blank (with
// line_ends, not a token end either); end when there is none.
static const unsigned char* skip(const unsigned char* p, const unsigned char* end, bool line_ends)
{
    while (p < end && (line_ends ? is_token_end(*p) : is_blank(*p)))
        ++p;
    return p;
}

void xmap_class::skip_blanks()
{
    cur_ = skip(cur_, end_, false);
}

unsigned char xmap_class::TXT_byt_scan()
{
    return cur_ < end_ ? *cur_++ : 0;
}

void xmap_class::TXT_prv_scan()
{
    cur_ = skip(cur_, end_, true);
}

// Inline in each integer scanner, so that the sign stays in a register.
// *token receives the token's start; a token that is not a number (or wraps)
// is noted here, the signed range by the callers.
__attribute__((always_inline)) inline unsigned xmap_class::scan_digits(bool* negative, int stop,
                                                                       const unsigned char** token)
{
    *negative = false;
    skip_blanks();
    const unsigned char* p = cur_;
    const unsigned char* const end = end_;
    *token = p;
    if (p < end && *p == '-') {
        *negative = true;
        ++p;
    }
    if (p >= end) {
        cur_ = p;
        if (p != *token) note_fault(*token, false); // a sign alone
        return 0;
    }
    if (*p == '+') {
        if (*negative) note_fault(*token, false); // both signs
        *negative = false;
        ++p;
    }
    // The common token, up to 7 decimal digits before its end, goes 8 bytes
    // at a time; below 10^7 nothing wraps, so the value is the loop's. (A
    // stop byte that is a digit itself takes the loop.)
    if (end - p >= 8 && (stop < '0' || stop > '9')) {
        const int n = digit_run(p);
        if (n < 8 && (is_token_end(p[n]) || p[n] == stop)) {
            cur_ = p + n;
            if (n == 0 && p != *token) note_fault(*token, false); // a sign alone
            return (unsigned)digit_value(p, n);
        }
    }
    // Any byte counts as a digit; the arithmetic wraps at 32 bits.
    const unsigned char* const first = p;
    unsigned value = 0;
    bool digits_only = true, wrapped = false;
    while (p < end && !is_token_end(*p) && *p != stop) {
        const unsigned d = (unsigned)(*p++ - '0');
        digits_only &= d <= 9;
        wrapped |= value > (0xffffffffu - d) / 10u;
        value = value * 10u + d;
    }
    cur_ = p;
    if (!digits_only || (p == first && p != *token))
        note_fault(*token, false);
    else if (wrapped)
        note_fault(*token, true);
    return value;
}

int xmap_class::TXT_int_scan()
{
    bool neg;
    const unsigned char* token;
    const unsigned v = scan_digits(&neg, -1, &token);
    if (v > 0x7fffffffu + (unsigned)neg) note_fault(token, true);
    return (int)(neg ? 0u - v : v);
}

unsigned xmap_class::TXT_uin_scan()
{
    bool neg;
    const unsigned char* token;
    const unsigned v = scan_digits(&neg, -1, &token);
    if (neg && v) note_fault(token, true);
    return v;
}

int xmap_class::TXT_int_scan_stop(char stop)
{
    bool neg;
    const unsigned char* token;
    const unsigned v = scan_digits(&neg, (unsigned char)stop, &token);
    if (v > 0x7fffffffu + (unsigned)neg) note_fault(token, true);
    if (cur_ < end_ && *cur_ == (unsigned char)stop) ++cur_;
    return (int)(neg ? 0u - v : v);
}

// What a byte is inside a real: a decimal digit, a token end, a sign, the
// point, an exponent letter, or any other byte (a digit too).
enum : unsigned char {
    real_digit,
    real_end,
    real_minus,
    real_plus,
    real_point,
    real_e,
    real_other
};
struct real_classes {
    unsigned char of[256];
    constexpr real_classes() : of()
    {
        for (int c = 0; c < 256; ++c)
            of[c] = c >= '0' && c <= '9'   ? real_digit
                    : byte_class.of[c]     ? real_end
                    : c == '-'             ? real_minus
                    : c == '+'             ? real_plus
                    : c == '.'             ? real_point
                    : c == 'e' || c == 'E' ? real_e
                                           : real_other;
    }
};
static constexpr real_classes real_class;

#if defined(XMAP_SSE2)
// The inverse of an odd number modulo 2^64: Newton's step doubles the bits
// that are right, and an odd a is its own inverse to 3 bits.
static constexpr uint64_t odd_inverse(uint64_t a)
{
    uint64_t x = a;
    for (int i = 0; i < 5; ++i)
        x *= 2 - a * x;
    return x;
}

// A multiple of 10^m divided by 10^m is its m low (zero) bits shifted out
// and the rest times the inverse of 5^m: exact, with no division. And for
// each n, a mask of the first n of 16 bytes.
struct real_16_tables {
    uint64_t inverse_of_5_pow[17];
    alignas(16) unsigned char first_bytes[17][16];
    constexpr real_16_tables() : inverse_of_5_pow(), first_bytes()
    {
        uint64_t five = 1;
        for (int m = 0; m <= 16; ++m, five *= 5) {
            inverse_of_5_pow[m] = odd_inverse(five);
            for (int i = 0; i < m; ++i)
                first_bytes[m][i] = 0xff;
        }
    }
};
static constexpr real_16_tables real_16;

// The common real in the 16 bytes at p, all of them readable: an optional
// "-", decimal digits and at most one ".", ending at a token end within the
// 16 bytes. At most 15 digits, so the mantissa is below 2^53, exact in a
// 64-bit integer as in scan_real_general, and the value is the one it gives.
// Returns the token end and the value, or null for any other token. Every
// byte is classified at once, so where the token ends does not wait on its
// digits.
__attribute__((always_inline)) inline static const unsigned char*
scan_real_16(const unsigned char* p, double* value)
{
    const __m128i bytes = _mm_loadu_si128((const __m128i*)p);
    const __m128i values = _mm_sub_epi8(bytes, _mm_set1_epi8('0'));
    const __m128i digit = _mm_cmpeq_epi8(_mm_min_epu8(values, _mm_set1_epi8(9)), values);
    const unsigned points = (unsigned)_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('.')));
    // Bytes up to ' ': every token end is one, and so is any other control
    // byte, which the rule counts as a digit (not taken here).
    const __m128i blank = _mm_set1_epi8(' ');
    const unsigned low =
        (unsigned)_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_min_epu8(bytes, blank), bytes));
    if (!low) return nullptr;
    const int length = __builtin_ctz(low);
    if (!is_token_end(p[length])) return nullptr;
    const unsigned inside = (1u << length) - 1;
    const bool negative = *p == '-';
    const unsigned point = points & inside;
    const unsigned digit_bits = (unsigned)_mm_movemask_epi8(digit) & inside;
    if (((digit_bits | point | negative) & inside) != inside || (point & (point - 1)) ||
        !digit_bits)
        return nullptr;

    // The digits of the token alone (the sign and the point become zeros),
    // then the point taken out: the bytes before it move one place on, so
    // that the digits run unbroken to the token's end.
    const __m128i d = _mm_and_si128(_mm_and_si128(values, digit),
                                    _mm_load_si128((const __m128i*)real_16.first_bytes[length]));
    const int moved = point ? __builtin_ctz(point) + 1 : 0;
    const __m128i move = _mm_load_si128((const __m128i*)real_16.first_bytes[moved]);
    const __m128i joined =
        _mm_or_si128(_mm_and_si128(move, _mm_slli_si128(d, 1)), _mm_andnot_si128(move, d));
    // The 16 digit places as one number, first byte most significant: pairs,
    // then fours, then eights.
    const __m128i zero = _mm_setzero_si128();
    const __m128i tens = _mm_setr_epi16(10, 1, 10, 1, 10, 1, 10, 1);
    const __m128i pairs = _mm_packs_epi32(_mm_madd_epi16(_mm_unpacklo_epi8(joined, zero), tens),
                                          _mm_madd_epi16(_mm_unpackhi_epi8(joined, zero), tens));
    const __m128i fours = _mm_madd_epi16(pairs, _mm_setr_epi16(100, 1, 100, 1, 100, 1, 100, 1));
    const __m128i eights = _mm_madd_epi16(_mm_packs_epi32(fours, fours),
                                          _mm_setr_epi16(10000, 1, 10000, 1, 10000, 1, 10000, 1));
    const uint64_t places = (uint64_t)(uint32_t)_mm_cvtsi128_si32(eights) * 100000000u +
                            (uint32_t)_mm_cvtsi128_si32(_mm_srli_si128(eights, 4));
    // The token's last digit stands 16 - length places before the last place.
    const int shift = 16 - length;
    const uint64_t digits = (places >> shift) * real_16.inverse_of_5_pow[shift];
    const int decimals = point ? length - moved : 0;
    const double v = (double)(int64_t)digits / (double)pow10.of[decimals - pow10_lo];
    *value = negative ? -v : v;
    return p + length;
}
#endif

// Inline in each real scanner, each with its own copy of the branches.
__attribute__((always_inline)) inline double xmap_class::scan_real(bool sci)
{
    skip_blanks();
    const unsigned char* p = cur_;
#if defined(XMAP_SSE2)
    if (end_ - p >= 16) {
        double value;
        if (const unsigned char* stop = scan_real_16(p, &value)) {
            cur_ = stop;
            return value;
        }
        return scan_real_general(sci);
    }
#else
    // Without 16-byte vectors, 8 bytes at a time. The common token, an
    // optional "-", up to 7 decimal digits, and a "." and up to 7 more, ends
    // at a token end within 16 bytes: its mantissa is below 2^53, exact in a
    // 64-bit integer as in scan_real_general, and the value is the one it
    // gives. The token's end is found first, on its own: where the next
    // token starts then waits on one search, while reading the digits (8
    // bytes at a time) only decides whether that end is taken. Every byte
    // the digits pass is above ' ', so they reach the first byte at or
    // below ' ' exactly when the token is of that form. (The digits may look
    // at up to 18 bytes.)
    if (end_ - p >= 18) {
        const uint64_t first = bytes_below(load_le64(p), ' ' + 1);
        const uint64_t second = bytes_below(load_le64(p + 8), ' ' + 1);
        const int length = first    ? __builtin_ctzll(first) / 8
                           : second ? 8 + __builtin_ctzll(second) / 8
                                    : 16;
        const unsigned char* const stop = p + length;
        const bool negative = *p == '-';
        p += negative;
        const int whole = digit_run(p);
        uint64_t digits = digit_value(p, whole & 7);
        p += whole;
        int decimals = 0;
        if (*p == '.') {
            ++p;
            decimals = digit_run(p);
            digits = digits * powers_of_ten[decimals & 7] + digit_value(p, decimals & 7);
            p += decimals;
        }
        if (p == stop && whole < 8 && decimals < 8 && whole + decimals > 0 && is_token_end(*stop)) {
            cur_ = stop;
            const double value = (double)(int64_t)digits / (double)pow10.of[decimals - pow10_lo];
            return negative ? -value : value;
        }
        return scan_real_general(sci);
    }
#endif
    if (p >= end_) return 0;
    return scan_real_general(sci);
}

// Any real, byte by byte: the rule itself. Kept out of line, so that the
// common token's path in scan_real stays short.
__attribute__((noinline)) double xmap_class::scan_real_general(bool sci)
{
    // The mantissa is the double sum m * 10 + digit over the digits. While
    // it stays below 2^53 in magnitude every step is exact, so a 64-bit
    // integer holds the same value without the dependent floating-point
    // chain; past that it goes on in doubles, rounding as before.
    const int64_t exact_limit = ((int64_t)1 << 53) / 10 - 256;
    int64_t digits = 0;
    double mantissa = 0;
    bool in_double = false;
    int64_t decimals = 0;
    bool negative = false, fraction = false, has_exponent = false;
    // A number: a sign only first, at most one point, some digit, no other byte.
    bool number = true, any_digit = false;
    auto add_digit = [&](int d) {
        if (!in_double && (digits > exact_limit || digits < -exact_limit)) {
            mantissa = (double)digits;
            in_double = true;
        }
        if (in_double)
            mantissa = mantissa * 10 + d;
        else
            digits = digits * 10 + d;
        decimals += fraction;
    };
    const unsigned char* const token = cur_;
    const unsigned char* p = cur_;
    for (;;) {
        // Runs of decimal digits go by without looking further.
        while (p < end_ && real_class.of[*p] == real_digit) {
            add_digit((int)*p++ - '0');
            any_digit = true;
        }
        if (p >= end_) break;
        const unsigned char c = *p;
        const unsigned char kind = real_class.of[c];
        if (kind == real_end) break;
        ++p;
        if (kind == real_minus || kind == real_plus) {
            negative = kind == real_minus;
            number &= p - 1 == token;
        } else if (kind == real_point) {
            number &= !fraction;
            fraction = true;
        } else if (kind == real_e && sci) {
            has_exponent = true;
            break;
        } else {
            // Any other byte is a digit, even one below '0'.
            add_digit((int)c - '0');
            number = false;
        }
    }
    cur_ = p;
    if (!in_double) mantissa = (double)digits;
    double exponent = 0;
    if (has_exponent) {
        // The exponent stands right after the letter.
        number &= cur_ < end_ && !is_token_end(*cur_);
        const unsigned char* const noted = fault_at_;
        if (cur_ < end_) exponent = TXT_int_scan();
        if (fault_at_ != noted) fault_at_ = token; // the whole token is named
    }
    if (p != token && (!number || !any_digit)) note_fault(token, false);
    // The divisor is rounded to single precision before dividing.
    const float divisor = pow10_divisor((double)decimals - exponent);
    const double value = mantissa / (double)divisor;
    if (!std::isfinite(value)) note_fault(token, true);
    return negative ? -value : value;
}

double xmap_class::TXT_dob_scan()
{
    return scan_real(false);
}
float xmap_class::TXT_flt_scan()
{
    return narrow(scan_real(false));
}

float xmap_class::narrow(double v)
{
    const float f = (float)v;
    // Past the float range: the token ends at the cursor.
    if (std::isinf(f) && !fault_at_) {
        const unsigned char* t = cur_;
        while (t > base_ && !is_token_end(t[-1]))
            --t;
        note_fault(t, true);
    }
    return f;
}

int xmap_class::line_of(const unsigned char* p) const
{
    int line = 1;
    for (const unsigned char* c = base_; c < p && c < end_; ++c)
        if (*c == '\n' || (*c == '\r' && (c + 1 == end_ || c[1] != '\n'))) ++line;
    return line;
}

std::string xmap_class::number_fault_text() const
{
    if (!fault_at_) return std::string();
    const unsigned char* start = skip(fault_at_, end_, false);
    const std::string word((const char*)start, (size_t)(find_end(start, end_, true) - start));
    return "\"" + word + "\" " + number_fault_verdict();
}

const char* xmap_class::number_fault_verdict() const
{
    return fault_at_ && fault_too_large_ ? "is too large a number." : "is not a number.";
}

bool xmap_all_finite(std::initializer_list<float> values)
{
    for (float v : values)
        if (!std::isfinite(v)) return false;
    return true;
}

std::string xmap_not_finite_refusal(const std::string& part,
                                    std::initializer_list<std::pair<const char*, double>> fields,
                                    const char* kind)
{
    for (const auto& f : fields)
        if (!std::isfinite(f.second))
            return part + ": its " + f.first + " is " + xmap_real_text(f.second, 6) + ", which a " +
                   kind + " file can't hold.";
    return std::string();
}

float xmap_float_read_back(const std::string& text)
{
    xmap_class x;
    x.use_memory((const unsigned char*)text.data(), text.size());
    return x.TXT_flt_scan();
}

std::string xmap_real_text(double v, int decimals)
{
    std::string text;
    for (int d = 0; d <= decimals; ++d) {
        text.clear();
        str_appendf(text, "%.*f", d, v);
        if ((double)xmap_float_read_back(text) != v) continue;
        if (d < decimals) text += std::string(d == 0 ? "." : "") + std::string(decimals - d, '0');
        return text;
    }
    return text;
}

double xmap_class::TXT_dob_scan_sci()
{
    return scan_real(true);
}
float xmap_class::TXT_flt_scan_sci()
{
    return narrow(scan_real(true));
}

int xmap_class::TXT_str_scan_match(const char* word, int eoln)
{
    skip_blanks();
    const unsigned char* p = cur_;
    const char* w = word;
    while (*w && p < end_ && *p == (unsigned char)*w) {
        ++p;
        ++w;
    }
    if (*w) return 0;
    const int next = p < end_ ? *p : 0;
    if (!is_blank(next) && !(eoln && is_line_end(next))) return 0;
    cur_ = p;
    return 1;
}

void xmap_class::TXT_str_scan_space(std::string* out)
{
    const unsigned char* const end = end_;
    const unsigned char* start = skip(cur_, end, false);
    const unsigned char* stop = find_end(start, end, true);
    cur_ = stop;
    if (out) copy_bytes(out, start, stop, end);
}

// The next line's start is found before the copy, which could otherwise
// (writing bytes) change the cursor for all the compiler knows.
void xmap_class::TXT_str_scan_eoln(std::string* out)
{
    const unsigned char* const end = end_;
    const unsigned char* start = skip(cur_, end, false);
    const unsigned char* stop = find_end(start, end, false);
    cur_ = skip(stop, end, true);
    if (out) copy_bytes(out, start, stop, end);
}

void xmap_class::TXT_str_scan_comma(std::string* out)
{
    skip_blanks();
    const unsigned char* start = cur_;
    const unsigned char* p = start;
    while (p < end_ && *p != ',' && !is_line_end(*p))
        ++p;
    if (out) copy_bytes(out, start, p, end_);
    cur_ = p < end_ ? p + 1 : p;
}

void xmap_class::read_n_rev(void* dest, long count)
{
    if (count < 0 || count > end_ - cur_) {
        MACIBM_alert(0, "Invalid read_n_rev read!", "", "", "", ALERT_fatal);
        return;
    }
    unsigned char* d = (unsigned char*)dest;
    memcpy(d, cur_, (size_t)count);
    cur_ += count;
    if (!swap_) return;
    for (long i = 0; i + 4 <= count; i += 4) {
        std::swap(d[i], d[i + 3]);
        std::swap(d[i + 1], d[i + 2]);
    }
}

// [SECTION] Combined open

int xmap_class::io_file_open(int mode, const std::string& path, const int* versions, int kind)
{
    mode_ = mode;
    if (mode == 0) return retry(path) && check_file(kind, versions) ? 1 : 0;
    if (mode == 1) return ouf_open(path, kind, versions[0], "no-copyright-string") ? 1 : 0;
    return 0;
}

void xmap_class::io_file_close()
{
    if (mode_ == 1) ouf.close();
}
