// Preferences: two small files of key-and-value lines in the install folder.
//
//   "Resources:preferences:Res Q-System.prf"  display preferences (operation 10),
//       read once at start-up before the screen mode is set, never written;
//   "Resources:preferences:Set Veldmark.prf"  editor settings (operation 11),
//       read by the scenery start-up, written at a normal quit.
//
// A file is written as a document is saved (replace_file_text): its new text
// replaces the old file only once it is wholly on disk, so a failed write
// (a full disk, the file-size limit) keeps the old file and leaves nothing
// beside it; the failure is logged.
//
// File format: "A", then "8500 version", then one line per key: the key, one
// blank, the value (integers "%d", reals "%f", strings as they are). Every
// line ends with a line feed.
#pragma once

#include <map>
#include <string>

constexpr int pref_version = 8500;
constexpr int pref_op_display = 10;
constexpr int pref_op_settings = 11;
extern const char* const pref_display_path;  // "Resources:preferences:Res Q-System.prf"
extern const char* const pref_settings_path; // "Resources:preferences:Set Veldmark.prf"

// Reads one preference file into a map, or writes its lines, for the length
// of one IO_set call.
class scan_class
{
  public:
    // Writing: starts the text with the two header lines. Reading: reads the
    // whole file; a missing file or a bad header gives no keys.
    scan_class(const std::string& path, int write);
    // Writing: writes the text as the file's whole new text; a failure keeps
    // the old file and is logged.
    ~scan_class();
    scan_class(const scan_class&) = delete;
    scan_class& operator=(const scan_class&) = delete;

    // Writing: writes the key line and returns 0. Reading: when the key was
    // in the file, stores atoi / atof of its value and returns 1; else leaves
    // the value and returns 0.
    int int_io(int* value, const std::string& key);
    int flt_io(float* value, const std::string& key);
    // A text value of at most `size` - 1 characters, cut when longer; the
    // target is a zero-terminated array of `size` characters. Writing, a
    // value that would not read back from its line (one holding a carriage
    // return or line feed, or starting with a blank or tab) is written empty
    // and logged.
    int str_io(char* value, int size, const std::string& key);

    int mode;                                  // 1 writing, 0 reading
    std::map<std::string, std::string> values; // key to value; a later line wins

  private:
    std::string path_; // writing: the install-relative path
    std::string text_; // writing: the file's new text so far
};

class pref_class
{
  public:
    // Reads (write 0) or writes (write 1) the file of the operation: 10 the
    // display preferences, anything else the editor settings (whose keys are
    // those of operation 11; other operations read or write no key).
    void IO_set(int op, int write);
    // Does nothing; returns 0.
    int IO_sta(int op, int write, std::string name);
};

extern pref_class pref;
