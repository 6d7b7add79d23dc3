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
