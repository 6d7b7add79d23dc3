#include "foundation/xmap.h"

#include "foundation/alert.h"
#include "foundation/globals.h"
#include "foundation/paths.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <utility>

int mapped_files_open = 0;

// Stands for the buffer of an empty file: marks the record as open, never read.
static const unsigned char empty_file = 0;

static bool is_blank(int c) { return c == '\t' || c == ' '; }
static bool is_line_end(int c) { return c == 0 || c == '\r' || c == '\n'; }
static bool is_token_end(int c) { return is_blank(c) || is_line_end(c); }

xmap_class::xmap_class(const std::string& path)
{
    if (!path.empty()) retry(path);
}

xmap_class::~xmap_class() { release(); }

void xmap_class::release()
{
    if (mapped_) munmap(const_cast<unsigned char*>(base_), mapped_);
    if (fd_ >= 0) {
        close(fd_);
        --mapped_files_open;
    }
    base_ = cur_ = end_ = nullptr;
    mapped_ = 0;
    fd_ = -1;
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
    if (full.empty() || !data_path_allowed(path)) return nullptr;

    const int fd = open(full.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return nullptr;
    // A folder (or a device) opens too, but has no bytes to map: not found.
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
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
    void* m = size < 0 ? MAP_FAILED : mmap(nullptr, (size_t)size, PROT_READ, MAP_PRIVATE, fd, 0);
    if (m == MAP_FAILED) {
        const int err = size < 0 ? seek_err : errno;
        xer << "Mem file error.  Err=" << err << ", file=" << full << "\n";
        if (err == ENOMEM) {
            char number[64];
            snprintf(number, sizeof number, "errno=%f", (double)err);
            MACIBM_alert(0, "Xmapped out of memory", "c_path=", full, number, ALERT_fatal);
        }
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
            const unsigned v = order == 'a'
                                   ? (unsigned)b[0] << 24 | b[1] << 16 | b[2] << 8 | b[3]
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

void xmap_class::skip_blanks()
{
    while (cur_ < end_ && is_blank(*cur_)) ++cur_;
}

unsigned char xmap_class::TXT_byt_scan()
{
    return cur_ < end_ ? *cur_++ : 0;
}

void xmap_class::TXT_prv_scan()
{
    while (cur_ < end_ && is_token_end(*cur_)) ++cur_;
}

unsigned xmap_class::scan_digits(bool* negative, int stop)
{
    *negative = false;
    skip_blanks();
    if (cur_ < end_ && *cur_ == '-') {
        *negative = true;
        ++cur_;
    }
    if (cur_ >= end_) return 0;
    if (*cur_ == '+') {
        *negative = false;
        ++cur_;
    }
    // Any byte counts as a digit; the arithmetic wraps at 32 bits.
    unsigned value = 0;
    while (cur_ < end_ && !is_token_end(*cur_) && *cur_ != stop)
        value = value * 10u + (unsigned)(*cur_++ - '0');
    return value;
}

int xmap_class::TXT_int_scan()
{
    bool neg;
    const unsigned v = scan_digits(&neg, -1);
    return (int)(neg ? 0u - v : v);
}

unsigned xmap_class::TXT_uin_scan()
{
    bool neg;
    return scan_digits(&neg, -1);
}

int xmap_class::TXT_int_scan_stop(char stop)
{
    bool neg;
    const unsigned v = scan_digits(&neg, (unsigned char)stop);
    if (cur_ < end_ && *cur_ == (unsigned char)stop) ++cur_;
    return (int)(neg ? 0u - v : v);
}

double xmap_class::scan_real(bool sci)
{
    skip_blanks();
    if (cur_ >= end_) return 0;
    double mantissa = 0;
    double decimals = 0;
    bool negative = false, fraction = false, has_exponent = false;
    while (cur_ < end_ && !is_token_end(*cur_)) {
        const unsigned char c = *cur_++;
        if (sci && (c == 'e' || c == 'E')) {
            has_exponent = true;
            break;
        }
        if (c == '-') {
            negative = true;
        } else if (c == '+') {
            negative = false;
        } else if (c == '.') {
            fraction = true;
        } else {
            mantissa = mantissa * 10 + (c - '0');
            if (fraction) decimals += 1;
        }
    }
    double exponent = 0;
    if (has_exponent && cur_ < end_) exponent = TXT_int_scan();
    // The divisor is rounded to single precision before dividing.
    const float divisor = (float)std::pow(10.0, decimals - exponent);
    const double value = mantissa / (double)divisor;
    return negative ? -value : value;
}

double xmap_class::TXT_dob_scan() { return scan_real(false); }
float xmap_class::TXT_flt_scan() { return (float)scan_real(false); }
double xmap_class::TXT_dob_scan_sci() { return scan_real(true); }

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
    skip_blanks();
    const unsigned char* start = cur_;
    while (cur_ < end_ && !is_token_end(*cur_)) ++cur_;
    if (out) out->assign((const char*)start, (size_t)(cur_ - start));
}

void xmap_class::TXT_str_scan_eoln(std::string* out)
{
    skip_blanks();
    const unsigned char* start = cur_;
    while (cur_ < end_ && !is_line_end(*cur_)) ++cur_;
    if (out) out->assign((const char*)start, (size_t)(cur_ - start));
    TXT_prv_scan();
}

void xmap_class::TXT_str_scan_comma(std::string* out)
{
    skip_blanks();
    const unsigned char* start = cur_;
    while (cur_ < end_ && *cur_ != ',' && !is_line_end(*cur_)) ++cur_;
    if (out) out->assign((const char*)start, (size_t)(cur_ - start));
    if (cur_ < end_) ++cur_;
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
