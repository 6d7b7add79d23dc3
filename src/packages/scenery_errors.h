// Layer: packages; besides its own folder it includes only foundation, platform, gfx, ui, shell
// (see the README). The two reporters through which the readers of scenery
// data report a problem in a scenery file.
//
// Both log the report with the reporting code's source location and then
// alert, naming the scenery package that holds the file (the first package
// of scenery_packages whose path and the file path agree over the shorter
// length). The non-fatal reporter alerts once per package and scan, naming
// the package's first file in error and its message; a file in no package
// alerts every time. The fatal reporter always alerts, fatally.
// Messages are printf formats; one is cut to 4095 characters at most.
#pragma once

// `file` is the scenery file in error, relative to the install folder and
// written as scenery_packages writes package paths. A warning; returns.
void __DSF_NonFatalError(const char* source_file, int source_line, const char* file,
                         const char* format, ...) __attribute__((format(printf, 4, 5)));
// The same, then a fatal alert: the program ends; off the main thread the
// alert throws its failure record instead.
void __DSF_FatalError(const char* source_file, int source_line, const char* file,
                      const char* format, ...) __attribute__((format(printf, 4, 5)));

// The forms every caller uses: the location is the caller's own.
#define DSF_NonFatalError(file, ...) __DSF_NonFatalError(__FILE__, __LINE__, file, __VA_ARGS__)
#define DSF_FatalError(file, ...) __DSF_FatalError(__FILE__, __LINE__, file, __VA_ARGS__)
