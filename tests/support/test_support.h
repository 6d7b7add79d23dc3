// Helpers shared by the test programs.
#pragma once

#include "state_guard.h"

#include <linux/capability.h>
#include <sys/resource.h>
#include <sys/types.h>

#include <string>

// A fresh, empty temporary folder for one test, removed with everything in
// it when the object goes. path() ends with '/'.
class TempDir
{
  public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& path() const { return path_; }
    // Writes a whole file below the folder (making its folders); returns its path.
    std::string write(const std::string& rel, const std::string& bytes) const;
    // Reads a whole file; empty when it can't be read.
    static std::string read(const std::string& path);
    // The names in a folder (a path ending with '/'), hidden ones too, in
    // byte order and joined by blanks; "" for an empty or missing folder.
    static std::string names(const std::string& folder);
    // Copies the demo install folder's folder rel (its path below the
    // install folder) to the same place below this one, over what is there.
    void copy_from_demo(const std::string& rel) const;

  private:
    std::string path_;
};

// Makes a folder (ending with '/') the install folder `app_path`, with the
// case repair of this platform switched on, while the object lives.
class ScopedInstallFolder
{
  public:
    explicit ScopedInstallFolder(const std::string& path);
    ScopedInstallFolder(const ScopedInstallFolder&) = delete;
    ScopedInstallFolder& operator=(const ScopedInstallFolder&) = delete;

  private:
    state_guard kept_;
};

// While the object lives, a write that would make any file of this program
// longer than `bytes` fails with EFBIG (instead of the signal that would end
// the program): a write the system refuses midway, as on a full disk.
class ScopedFileSizeLimit
{
  public:
    explicit ScopedFileSizeLimit(off_t bytes);
    ~ScopedFileSizeLimit();
    ScopedFileSizeLimit(const ScopedFileSizeLimit&) = delete;
    ScopedFileSizeLimit& operator=(const ScopedFileSizeLimit&) = delete;

  private:
    struct rlimit kept_;
    void (*kept_signal_)(int);
};

// While the object lives, the calling thread can't read or search past a
// file's permissions as the tests' user, root, otherwise can: a file without
// read permission can't be opened by it, as by any other user. Other
// threads keep their rights; the thread's own come back at the end.
class ScopedNoPermissionOverride
{
  public:
    ScopedNoPermissionOverride();
    ~ScopedNoPermissionOverride();
    ScopedNoPermissionOverride(const ScopedNoPermissionOverride&) = delete;
    ScopedNoPermissionOverride& operator=(const ScopedNoPermissionOverride&) = delete;

  private:
    struct __user_cap_header_struct head_;
    struct __user_cap_data_struct kept_[2];
};

// Path of a fixture below testdata/.
std::string testdata_path(const std::string& rel);

// Copies the scenery package fixture testdata/packages/<name>/ into the
// custom scenery folder of the install folder `install` (ending with '/').
// Returns the package's folder as the package list names it:
// "Custom Scenery/<name>/".
std::string install_test_package(const std::string& install, const std::string& name);

// An offscreen OpenGL compatibility context (Mesa's software renderer) of the
// given size, current on this thread while the object lives.
class TestGLContext
{
  public:
    TestGLContext(int width = 256, int height = 256);
    ~TestGLContext();
    TestGLContext(const TestGLContext&) = delete;
    TestGLContext& operator=(const TestGLContext&) = delete;
    bool ok() const { return ok_; }
    int width() const { return w_; }
    int height() const { return h_; }
    // Reads back one pixel of the back buffer as 0xRRGGBBAA.
    unsigned pixel(int x, int y) const;

  private:
    void* window_ = nullptr;
    void* context_ = nullptr;
    bool ok_ = false;
    int w_, h_;
};

// Waits until the file exists (made or renamed into place by another
// process), woken by its folder's change events, for at most `seconds`.
// Returns its bytes, or "missing" when it never came.
std::string wait_for_file(const std::string& path, int seconds = 20);

// Waits until the file holds the text, woken by its folder's change events,
// for at most `seconds`, or until done() says there is no point any more.
// Returns whether the text came.
bool wait_for_text(const std::string& path, const std::string& text, int seconds,
                   bool (*done)(void*) = nullptr, void* ctx = nullptr);

// Fills texture slot `slot` of the texture manager with a 2 x 2 texture of
// one colour, as if loaded; needs a current GL context.
void test_solid_texture(int slot, unsigned char r, unsigned char g, unsigned char b);

// The PNG file of a 4 x 4 RGBA picture whose first pixel is r, g, b, opaque,
// and whose other pixels are clear black: the least picture a texture or a
// definition file can name. A picture that can't be written fails the test.
std::string test_png(unsigned char r, unsigned char g, unsigned char b);
