// File-system services on install-folder paths, and the texts of error codes.
//
// The services report failure by returning an error code, never by an alert:
// 0 for success, a POSIX error number, a file-manager code (negative), a
// compression-library code (negative), one of our own codes 20001 to 20012,
// or -1. error_str gives the text to show for any of them.
#pragma once

#include <string>

struct ErrMsg {
    int code;
    const char* text;
};

// The message table, ended by the row {0, nullptr}. No code occurs twice.
extern const ErrMsg kErrMsgs[];

// Where the last recorded failure happened: source file ("" at start) and
// line (-1 at start). make_folder, rename_file, delete_file and the archive
// code set both when they fail; nothing clears them.
extern std::string sErrFile;
extern int sErrLine;

// The text of an error code; for a code not in the table, "Unknown error
// occurred (N)" in a static buffer that the next such call overwrites.
const char* error_str(int code);

// Always 0.
int show_del_err(int code);
// 1 when the code of a folder creation is a real failure, 0 for success and
// for "the folder is already there".
int show_make_dir_err(int code);
