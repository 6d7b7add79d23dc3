// Command-line options.
//
// Options are a name, usually two dashes and a word, optionally followed by
// "=" and a value: --fps_test=123. Start-up reads them once into `cmdline`,
// after the log is open; every later query sees the same map. "-h" or
// "--help" prints the usage text and ends the program with status 0.
#pragma once

#include <map>
#include <string>

class UTL_cmdline
{
  public:
    // Fills the map from the arguments after the program path, logs each
    // option to `xer` ("     '--name'" or "     '--name'='value'"), warns in
    // the log about an option given twice (the later value wins), then
    // handles the help options.
    void init_unix(int argc, char const* const* argv);
    // The same from one string of blank-separated options; options with an
    // empty name are skipped.
    void init_win(const char* text);
    // The help handling alone.
    void init_common();

    // 1 when the option was given, else 0. Names compare byte for byte.
    int has_option(const char* name) const;
    // The option's value; empty when it is absent or was given without one.
    std::string get_option(const char* name) const;

    // The usage text that "--help" prints.
    static const char* usage();

  private:
    void store(const std::string& name, const std::string& value);
    std::map<std::string, std::string> options_;
};

extern UTL_cmdline cmdline;
