// Number and string helpers.
//
// Case-insensitive comparison is the C library's strcasecmp, declared here
// with the rest.
#pragma once

#include <strings.h>

#include <string>

// Writes value as decimal text into buffer (12 bytes are always enough): a
// "-" for negative values, else a "+" when plus is not 0; leading zeros pad
// the number to min_digits digits (at most 10).
void int_to_str(int value, char* buffer, int min_digits, int plus);

// Reads a short decimal field strictly: an optional sign, then 1 to 9
// characters of which each digit d adds d * 10^place, a "+" adds 10^place
// and a "-" subtracts it. -1 when the text holds anything else or has the
// wrong length.
int str_to_int(const std::string& text);

// Turns a line of numbers (blank-separated runs, read three characters at a
// time) into two bytes each: n / 127 + 1 and n % 127 + 1, never 0. A text
// that is empty or starts with "-" or "=" is left unchanged.
void char_string_to_int_string(std::string* s);

// Appends printf-formatted text to text, however long it comes out.
void str_appendf(std::string& text, const char* format, ...) __attribute__((format(printf, 2, 3)));

// [SECTION] UTF-8 text
//
// Names and typed text are held as UTF-8, as the file system takes them.
// Texts of older 8-bit files may hold bytes that form no UTF-8 sequence:
// such a byte is one character of its own, its code point the byte
// (ISO 8859-1), so both kinds read alike.

// The code point of the character at s[i], and in *size its bytes (1 to 4;
// 0 at or past the end, with code point 0). A sequence that is not
// well-formed UTF-8 (overlong, a surrogate, past U+10FFFF, cut short) is no
// sequence: its first byte is the character.
int utf8_char(const std::string& s, size_t i, size_t* size);

// Appends the UTF-8 bytes of a code point (0 to 0x10FFFF, surrogates
// excluded; others append nothing).
void utf8_append(std::string* s, int code_point);

// The number of characters of s.
size_t utf8_length(const std::string& s);

// Cuts s to its first n characters; removes its last character.
void utf8_cut(std::string* s, size_t n);
void utf8_pop_back(std::string* s);
