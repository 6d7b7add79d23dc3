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

// Turns every ':' and '\\' of a relative path into '/', in place; no length
// limit and no case repair (those belong to the full path).
void slash_separators(std::string& rel);

// Makes the last folder of a full path (a final separator is allowed), with
// permissions 0755; missing parent folders make it fail.
int make_folder(const std::string& path);
// Renames folder + old_name to folder + new_name (folder is a full path).
int rename_file(const std::string& folder, const std::string& old_name,
                const std::string& new_name);
// Deletes a file or link of the install folder; a path ending with a
// separator names a folder, which must be empty.
int delete_file(const std::string& path);
// Makes a new empty file in the folder of the full path `full`, for writing,
// under a name of its own that fits in any folder (".saving-" and six
// letters or digits, 14 bytes); never over a file that is there, whose name
// is passed over for another. Returns its descriptor and stores its full
// path in temp, or -1 with errno.
int open_beside(const std::string& full, std::string& temp);
// The source of the six letters of open_beside's names: each call's number,
// taken modulo 36, picks the next letter of "a".."z", "0".."9". Null (as
// filesys_reset leaves it) draws from the system's random source. Tests set
// it to know the names that come next.
void set_temp_name_draw(unsigned (*draw)());
// Puts the module's state back as at start-up: the system's random source
// for the temporary names.
void filesys_reset();

// The file that writing the full path `full` replaces: `full` itself, or,
// when it is a symbolic link, the file the system reaches through it, as its
// real folder and its name there (each link's text split at '/' alone, a
// relative one taken from the folder it is in, each ".." from the real
// folder reached). Returns 0 and stores it in target; EPERM when that folder
// is not the install folder (app_path) or below it, both judged by where
// they really are, as a path outside it is refused; ELOOP past 40 links
// (a loop too), folder links on the way counted; ENOENT or ENOTDIR when a
// folder on the way isn't there or is no folder; EISDIR for a folder.
int replaced_file(const std::string& full, std::string& target);
// 1 when the full path names a file that no one may write: none of its
// permission bits 0222 is set, whoever asks (root could write it all the
// same); else 0, a missing file too.
int file_is_read_only(const std::string& full);
// Replaces the file that writing the full path replaces (replaced_file) with
// what put(fd, ref) writes to a new file beside it (open_beside, with the
// old file's permissions), which then takes the old one's place only once it
// is wholly on disk: a link stays a link, and a failed write (a full disk, a
// file past the size limit, a missing folder) leaves any earlier file as it
// was and nothing else. put returns false, errno set, when a write failed.
// A file no one may write is left as it is (EACCES). Returns 1 when written
// (errno as it was), else 0 with errno that of the step that failed;
// nothing is reported.
int replace_file(const std::string& full, bool (*put)(int fd, void* ref), void* ref);
// replace_file with the text as the whole new file.
int replace_file_text(const std::string& full, const std::string& text);
// 1 when the relative path names a folder (links followed), else 0.
int dir_exists(const std::string& path);
// 1 when the relative path names something other than a folder (links
// followed), readable or not, else 0.
int file_is_there(const std::string& path);
// 1 when the relative paths a and b name one existing file or folder (links
// followed, separators and letter case as set_dir_chars gives them), else 0.
// A path too long to name a file names none.
int same_file(const std::string& a, const std::string& b);
// True when the relative path names a file that can be opened for reading.
bool file_exists(const std::string& path);
// 1 when the relative path names a symbolic link, its whole target then
// stored in *target when given; else 0. A full path over 499 characters is a
// fatal "String too long!" alert.
int is_sim_link(const char* path, std::string* target = nullptr);
// Gives the file of the relative path permissions 0755.
int make_file_executable(const char* path);
// Starts the program at the relative path app, directly (no shell), with the
// arguments "-path" and path_arg unless path_arg is empty. Once the program
// has really started, this program finishes up with saving and exits with
// status 1; otherwise the error is returned and the program goes on.
int launch_app(const std::string& app, const std::string& path_arg);
