// Helpers shared by the test programs.
#pragma once

#include <array>
#include <cstddef>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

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
    // Copies the demo install folder's folder rel (its path below the
    // install folder) to the same place below this one, over what is there.
    void copy_from_demo(const std::string& rel) const;

  private:
    std::string path_;
};

// Keeps the program-wide records a test changes (globals, or parts of them:
// mnw, atmo.radius, stls[607]) and puts them back, the last kept first, when
// it goes or at restore():
//
//     state_guard keep(mnw, stg, atmo.radius);
//
// save() keeps a copy. set_aside() moves a record out instead and leaves it
// empty for the test (a list the test fills afresh); it comes back the same
// way, its own storage and all, and what the test left in it goes. A record
// is named where it is kept, so its putting back can't be forgotten, and is
// put back even when a failed assertion ends the test early.
class state_guard
{
  public:
    state_guard() = default;
    template <class... T> explicit state_guard(T&... records) { save(records...); }
    ~state_guard() { restore(); }
    state_guard(const state_guard&) = delete;
    state_guard& operator=(const state_guard&) = delete;

    template <class... T> void save(T&... records)
    {
        (keep(std::make_unique<copy_of<T>>(records)), ...);
    }
    template <class... T> void set_aside(T&... records)
    {
        (keep(std::make_unique<set_aside_of<T>>(records)), ...);
    }
    // Puts every record kept back, the last kept first; the guard keeps
    // nothing after.
    void restore();

  private:
    struct record {
        virtual ~record() = default;
        virtual void put_back() = 0;
    };
    template <class T> struct copy_of final : record {
        static_assert(!std::is_same<std::remove_cv_t<T>, state_guard>::value,
                      "a guard keeps records, not another guard");
        T& live;
        const T kept;
        explicit copy_of(T& r) : live(r), kept(r) {}
        void put_back() override { live = kept; }
    };
    template <class T, std::size_t N> struct copy_of<T[N]> final : record {
        T (&live)[N];
        std::vector<T> kept;
        explicit copy_of(T (&r)[N]) : live(r), kept(r, r + N) {}
        void put_back() override
        {
            for (std::size_t i = 0; i < N; ++i)
                live[i] = kept[i];
        }
    };
    template <class T> struct set_aside_of final : record {
        T& live;
        T kept;
        explicit set_aside_of(T& r) : live(r), kept() { kept.swap(r); }
        void put_back() override { kept.swap(live); }
    };
    void keep(std::unique_ptr<record> r) { records_.push_back(std::move(r)); }

    std::vector<std::unique_ptr<record>> records_;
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
