// The data-file reader: a file of the install folder, read whole into a
// buffer when small and mapped read-only otherwise, walked with a byte
// cursor.
//
// check_file tests the standard header; the TXT_ scanners cut what follows
// into numbers, words, lines and comma fields. There is no comment syntax,
// no quoting and no escape: a token is any run of bytes between separators,
// and what a byte means is decided by the scanner called next.
//
//   blank:     tab, space
//   line end:  NUL, CR, LF
//   token end: blank or line end (or the end of the buffer)
//
// The buffer is the file's bytes, not terminated; no scanner reads past its
// end. A malformed number yields what the digit arithmetic gives ("12a" is
// 169), a missing one yields 0; the number scanners also note the first
// token that is not a number, for the readers to refuse (number_fault).
//
// Standard header. Text (file_kind_text): a line starting with "A" or "I",
// then (after empty lines and blanks) the version and free text to the line
// end, then, when the caller names one, the type word as its own token.
// Binary (file_kind_binary): "a" (most significant byte first) or "i"
// (least significant first) and a 32-bit version in that order.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <string>
#include <utility>

// Files opened by xmap_class and not yet released.
extern int mapped_files_open;

// Files up to this size are read whole into a buffer instead of mapped;
// at most xmap_read_pool_max buffers are kept for later reads.
constexpr size_t xmap_read_limit = 4u << 20;
constexpr size_t xmap_read_pool_max = 4;

class xmap_class
{
  public:
    explicit xmap_class(const std::string& path = std::string());
    ~xmap_class();
    xmap_class(const xmap_class&) = delete;
    xmap_class& operator=(const xmap_class&) = delete;

    // Opens an install-folder relative path (install-folder rule of
    // foundation/paths.h; a name refused by data_path_allowed counts as
    // missing). Returns the first byte, or null when the file cannot be
    // opened. An empty file opens with an empty buffer (non-null result).
    const unsigned char* retry(const std::string& path);

    // Reads bytes in memory instead of a file, from the first one: the
    // bytes stay the caller's and must outlive the reading. Returns the
    // first byte (never null, even for no bytes).
    const unsigned char* use_memory(const unsigned char* data, size_t size);

    // Checks the standard header from the top of the file: kind
    // file_kind_binary or file_kind_text, versions a list ending with 0,
    // word the type word or null, rest (text only) receives the free text of
    // the version line. Returns the accepted version, or 0. After a text
    // header the cursor stands on the first non-blank byte of the next
    // non-empty line.
    int check_file(int kind, const int* versions, const char* word = nullptr,
                   std::string* rest = nullptr);

    // [SECTION] Scanners. All but TXT_byt_scan and TXT_prv_scan first skip
    // blanks (never line ends).
    unsigned char TXT_byt_scan(); // the byte at the cursor, taken; 0 at the end
    void TXT_prv_scan();          // skips blanks and line ends
    // Integers: an optional "-" then "+" (the last one wins), then every byte
    // of the token as a digit, wrapping at 32 bits. The cursor stays on the
    // token end.
    int TXT_int_scan();
    unsigned TXT_uin_scan();          // a "-" is taken and ignored
    int TXT_int_scan_stop(char stop); // stop also ends the token and is taken after it
    // Reals: "-" and "+" anywhere set the sign, the first "." starts the
    // fraction, any other byte is a digit. The _sci form also ends the
    // mantissa at "e" or "E" and reads an exponent after it. The float forms
    // are the double ones narrowed.
    double TXT_dob_scan();
    float TXT_flt_scan();
    double TXT_dob_scan_sci();
    float TXT_flt_scan_sci();
    // 1 when the next token is the word followed by a blank (or, when eoln is
    // not 0, a line end or the end): the cursor then stands after the word.
    // 0 otherwise, the cursor back at the token's start.
    int TXT_str_scan_match(const char* word, int eoln);
    // A token; the cursor stays on its end byte.
    void TXT_str_scan_space(std::string* out = nullptr);
    // The rest of the line (trailing blanks kept); then every following
    // blank and line end is skipped.
    void TXT_str_scan_eoln(std::string* out = nullptr);
    // Up to the next ",", line end or the end; the comma or line-end byte is
    // taken (a CR LF leaves the LF as an empty field).
    void TXT_str_scan_comma(std::string* out = nullptr);
    // Copies count bytes of a binary file; with the swap flag each 32-bit
    // word is byte-reversed. Reading past the end is a fatal error.
    void read_n_rev(void* dest, long count);

    // Combined open: mode 0 reads (retry and check_file without word),
    // mode 1 writes through ouf_open with the first version. Returns 1 on
    // success, else 0.
    int io_file_open(int mode, const std::string& path, const int* versions, int kind);
    void io_file_close(); // closes ouf after a write-mode open

    // [SECTION] Number checks. Besides the value the rules give, each number
    // scanner notes the first token, since the record was opened or the
    // last clear_number_fault, that is not a number as a whole or holds one
    // the scanner's type can't: a number is an optional "-" or "+" and
    // decimal digits, for a real with at most one "." among them and, for
    // the _sci form, an "e" or "E" and an integer exponent right after; an
    // integer must fit in 32 bits, a real of a float form in a float and any
    // other real in a double. A missing number (the cursor on a line end or
    // at the end) is no fault: it reads as 0.
    // The noted token's start (after blanks), or null when there is none.
    const unsigned char* number_fault() const { return fault_at_; }
    // Why the noted token can't be taken, as a sentence naming it: "nan" is
    // not a number. Empty when there is none.
    std::string number_fault_text() const;
    // What is wrong with the noted token, as the end of a sentence naming
    // it: "is too large a number." for a number out of its type's range,
    // else "is not a number.".
    const char* number_fault_verdict() const;
    void clear_number_fault() { fault_at_ = nullptr; }

    // The line (from 1) that holds the byte at p: LF, CR LF and a lone CR
    // each end a line.
    int line_of(const unsigned char* p) const;

    // Gives the memory of the whole pages of a mapped file inside
    // [begin, end) back to the system: they are read from the file again
    // when touched. A file read into memory keeps its bytes.
    void drop_pages(const void* begin, const void* end);

    // Why the last open found no file to read, as a system error number:
    // open's own (ENOENT, EACCES, ELOOP, ...), EISDIR for a folder, ENODEV
    // for anything else that is not a plain file, ENOENT for a name the
    // install-folder rule refuses, or that of a failed read or mapping. 0
    // while a file or memory is open.
    int open_error() const { return open_error_; }

    const unsigned char* begin() const { return base_; }
    const unsigned char* end() const { return end_; }
    const unsigned char* cursor() const { return cur_; }
    bool at_end() const { return cur_ >= end_; }
    bool swapped() const { return swap_ != 0; }

    std::string name; // second line of the "Bad check_file type!" alert

  private:
    void release();
    void skip_blanks();
    // Integer digits up to the token end (or stop), in wrapping 32-bit
    // arithmetic; sign handling shared by the integer scanners.
    unsigned scan_digits(bool* negative, int stop, const unsigned char** token);
    double scan_real(bool sci);
    double scan_real_general(bool sci); // any real, byte by byte
    float narrow(double v);             // to a float, noting one past its range
    // Notes the token at p as the fault when none is noted yet.
    void note_fault(const unsigned char* p, bool too_large)
    {
        if (!fault_at_) {
            fault_at_ = p;
            fault_too_large_ = too_large;
        }
    }

    int swap_ = 0;
    int mode_ = 0;
    const unsigned char* base_ = nullptr;
    const unsigned char* cur_ = nullptr;
    const unsigned char* end_ = nullptr;
    size_t mapped_ = 0; // bytes mapped at base_ (0 for an empty file)
    int fd_ = -1;
    int open_error_ = 0;                      // see open_error
    struct xmap_read_buffer* read_ = nullptr; // the buffer of a file read whole
    const unsigned char* fault_at_ = nullptr; // see number_fault
    bool fault_too_large_ = false;            // a number, but out of the type's range
};

// True when every value is a finite number: a real scanned from a token too
// long for a float reads as infinite.
bool xmap_all_finite(std::initializer_list<float> values);

// The real the text readers take from `text` (TXT_flt_scan): what a value
// written as text comes back as.
float xmap_float_read_back(const std::string& text);

// A real as the text writers print one with `decimals` places: the shortest
// decimal of at most that many places that reads back (xmap_float_read_back)
// as v, padded with zeros to `decimals` places, so that a value stepped to
// 40.1 is written 40.100000 and not as its float's own digits (40.099998).
// Where no such decimal reads back as v (a float below about 5e-7 at six
// places, one that needs more places, a double that is no float, infinity or
// NaN) it is "%.*f" with `decimals` places, as printf writes it.
std::string xmap_real_text(double v, int decimals);

// Why a definition writer can't write one of a part's numbers, or "" when
// every one is finite ("inf" or "nan" would read back as something else):
// "<part>: its <field> is <value>, which a <kind> file can't hold." for the
// first field that isn't.
std::string xmap_not_finite_refusal(const std::string& part,
                                    std::initializer_list<std::pair<const char*, double>> fields,
                                    const char* kind);
