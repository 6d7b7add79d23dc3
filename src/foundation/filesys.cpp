#include "foundation/filesys.h"

#include "foundation/alert.h"
#include "foundation/globals.h"
#include "foundation/paths.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <vector>

extern char** environ;

std::string sErrFile;
int sErrLine = -1;

// The POSIX rows are keyed by symbolic name: the numbers differ between
// systems. Several texts have two blanks after a full stop.
const ErrMsg kErrMsgs[] = {
    // Our own codes: 20001-20006 and 20012 the archive code, the others the downloader.
    {20001, "We were unable to open a zip file.  It may be missing or damaged"},
    {20002, "We were unable to read from a zip file.  It may be missing or damaged"},
    {20003, "We were unable to create a zip file"},
    {20004, "We were unable to write to a zip file.  It may be missing or damaged"},
    {20005, "We cannot compress a zip file because its source file resource fork is more than 2 "
            "GB.  The source file is probably damaged"},
    {20006, "We could not open a file to read from it"},
    {20007, "We were unable to connct to the network due to an internal reconnect error"},
    {20008, "We wre unable to connect to the network due to a bad state error"},
    {20009, "We could not allocate a connection to the network"},
    {20010, "We could not write the incoming file from the web to disk"},
    {20011, "We could not find the server over the network"},
    {20012, "Part of the downloaded zip file is corrupted (the resource fork header is bad)"},
    // POSIX error numbers.
    {EAGAIN, "Resource temporarily unavailable"},
    {EDEADLK, "Resource deadlock avoided"},
    {ENAMETOOLONG, "File name too long"},
    {ENOSYS, "Function not implemented"},
    {ENOTEMPTY, "Directory not empty"},
    {EILSEQ, "Wide character encoding error"},
    {E2BIG, "Argument list too long"},
    {EACCES, "Permission denied.  Perhaps you do not have access to a directory or file system"},
    {EBADF, "Bad file descriptor"},
    {EBUSY, "Device busy"},
    {ECHILD, "No child processes"},
    {EDOM, "Numerical argument out of domain"},
    {EEXIST, "File exists"},
    {EFAULT, "Bad address"},
    {EFBIG, "File too large"},
    {EINTR, "Interrupted system call"},
    {EINVAL, "Invalid argument"},
    {EIO, "Input/output error"},
    {EISDIR, "Is a directory"},
    {EMFILE, "Too many open files"},
    {EMLINK, "Too many links"},
    {ENFILE, "Too many open files in system"},
    {ENODEV, "Operation not supported by device"},
    {ENOENT, "No such file or directory"},
    {ENOEXEC, "Exec format error"},
    {ENOLCK, "No locks available"},
    {ENOMEM, "Out of memory"},
    {ENOSPC, "No space left on device.  Perhaps your hard drive is full"},
    {ENOTDIR, "Not a directory"},
    {ENOTTY, "Inappropriate ioctl for device"},
    {ENXIO, "Device not configured"},
    {EPERM, "Operation not permitted.  Perhaps you do not have access to a directory or file "
            "system"},
    {EPIPE, "Broken pipe"},
    {ERANGE, "Result too large"},
    {EROFS, "The destination file system is read-only"},
    {ESPIPE, "Illegal seek"},
    {ESRCH, "No such process"},
    {EXDEV, "Cross-device link"},
    // File-manager codes, kept for archives and logs that carry them.
    {-43, "File not found"},
    {-50, "param err"},
    {-33, "Directory is full"},
    {-34, "The disk is full"},
    {-35, "no such volume"},
    {-36, "An internal I/O error occurred"},
    {-37, "bad name"},
    {-38, "file not open"},
    {-39, "end of file"},
    {-40, "position error"},
    {-41, "Memory is full"},
    {-42, "Too many files open"},
    {-44, "A disk is write protected"},
    {-45, "File locked"},
    {-46, "Hard disk is locked"},
    {-47, "A file is in use by another application"},
    {-48, "duplicate file name"},
    {-49, "File already open with write permissions by another application"},
    {-51, "refnum error"},
    {-52, "get file position error"},
    {-53, "A needed volume is offline"},
    {-54, "Permissions error - perhaps you do not have access to a directory"},
    {-56, "no such drive"},
    {-57, "Not a macintosh disk"},
    {-60, "bad master directory block"},
    {-61, "Write permissions error - perhaps you do not have enough access to a directory"},
    {-120, "directory not found"},
    {-108, "Out of memory (memory is full)"},
    {-5000, "You have insufficient privileges for this operation"},
    {0, nullptr},
};

// The file manager's "duplicate file name".
static const int kDupFileName = -48;

const char* error_str(int code)
{
    for (const ErrMsg* m = kErrMsgs; m->text; ++m)
        if (m->code == code) return m->text;
    static char unknown[64];
    snprintf(unknown, sizeof unknown, "Unknown error occurred (%d)", code);
    return unknown;
}

int show_del_err(int)
{
    return 0;
}

int show_make_dir_err(int code)
{
    return (code == 0 || code == kDupFileName || code == EEXIST) ? 0 : 1;
}

// [SECTION] Files and folders

// Records where a failure happened and passes its code on.
static int failed_at(int err, int line)
{
    sErrFile = __FILE__;
    sErrLine = line;
    return err;
}

void slash_separators(std::string& rel)
{
    for (char& c : rel)
        if (c == ':' || c == '\\') c = '/';
}

static void drop_final_slash(std::string& p)
{
    if (!p.empty() && p.back() == '/') p.pop_back();
}

int make_folder(const std::string& path)
{
    std::string p = path;
    set_dir_chars(p);
    drop_final_slash(p);
    if (mkdir(p.c_str(), 0755) != 0) return failed_at(errno, __LINE__);
    return 0;
}

int rename_file(const std::string& folder, const std::string& old_name, const std::string& new_name)
{
    std::string from = folder + old_name, to = folder + new_name;
    set_dir_chars(from);
    set_dir_chars(to);
    if (rename(from.c_str(), to.c_str()) != 0) return failed_at(errno, __LINE__);
    return 0;
}

int delete_file(const std::string& path)
{
    std::string p = app_path + path;
    set_dir_chars(p);
    if (p.empty()) return failed_at(ENOENT, __LINE__);
    if (p.back() == '/') {
        p.pop_back();
        if (rmdir(p.c_str()) != 0) return failed_at(errno, __LINE__);
    } else if (unlink(p.c_str()) != 0) {
        return failed_at(errno, __LINE__);
    }
    return 0;
}

int dir_exists(const std::string& path)
{
    std::string p = app_path + path;
    set_dir_chars(p);
    drop_final_slash(p);
    struct stat st;
    return (stat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) ? 1 : 0;
}

// stat of the relative path, links followed; a path too long to name a file
// names none (no fatal alert from set_dir_chars). Returns 1 when it exists.
static int stat_relative(const std::string& path, struct stat* st)
{
    if (app_path.size() + path.size() > full_path_max) return 0;
    std::string p = app_path + path;
    set_dir_chars(p);
    return stat(p.c_str(), st) == 0 ? 1 : 0;
}

int file_is_there(const std::string& path)
{
    struct stat st;
    return stat_relative(path, &st) && !S_ISDIR(st.st_mode) ? 1 : 0;
}

int same_file(const std::string& a, const std::string& b)
{
    struct stat sa, sb;
    if (!stat_relative(a, &sa) || !stat_relative(b, &sb)) return 0;
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino ? 1 : 0;
}

bool file_exists(const std::string& path)
{
    std::string p = app_path + path;
    set_dir_chars(p);
    FILE* f = fopen(p.c_str(), "rb");
    if (!f) return false;
    fclose(f);
    return true;
}

// app_path + rel as an operating-system path; over 499 characters is a
// programming error.
static std::string checked_full_path(const char* rel)
{
    std::string p = app_path + (rel ? rel : "");
    if (p.size() > full_path_max) {
        MACIBM_alert(0, "String too long!", p, "", "", ALERT_fatal);
        return std::string();
    }
    set_dir_chars(p);
    return p;
}

// The whole target of the symbolic link at a full path; false when it is
// no link.
static bool link_target(const std::string& path, std::string& target)
{
    // readlink neither terminates nor reports truncation: grow the buffer
    // until the whole target fits.
    std::vector<char> buf(512);
    for (;;) {
        ssize_t n = readlink(path.c_str(), buf.data(), buf.size());
        if (n < 0) return false;
        if ((size_t)n < buf.size()) {
            target.assign(buf.data(), (size_t)n);
            return true;
        }
        buf.resize(buf.size() * 2);
    }
}

int is_sim_link(const char* path, std::string* target)
{
    std::string whole;
    if (!link_target(checked_full_path(path), whole)) return 0;
    if (target) *target = whole;
    return 1;
}

int make_file_executable(const char* path)
{
    std::string p = checked_full_path(path);
    if (p.empty()) return ENAMETOOLONG;
    if (chmod(p.c_str(), 0755) != 0) return errno;
    return 0;
}

// [SECTION] Starting another program

// Starts the program and waits only until exec has happened or failed: the
// child reports a failed exec through a close-on-exec pipe, which a
// successful exec closes unwritten. Returns 0 or the error number.
static int spawn_program(const std::string& exe, const std::vector<std::string>& args)
{
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(exe.c_str()));
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);

    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) return errno;
    pid_t pid = fork();
    if (pid < 0) {
        int err = errno;
        close(fds[0]);
        close(fds[1]);
        return err;
    }
    if (pid == 0) {
        // Only async-signal-safe calls between fork and exec.
        execve(exe.c_str(), argv.data(), environ);
        int err = errno;
        ssize_t ignored = write(fds[1], &err, sizeof err);
        (void)ignored;
        _exit(127);
    }
    close(fds[1]);
    int err = 0;
    ssize_t n;
    do {
        n = read(fds[0], &err, sizeof err);
    } while (n < 0 && errno == EINTR);
    int read_err = errno;
    close(fds[0]);
    if (n == 0) return 0; // closed unwritten by the exec
    if (n == (ssize_t)sizeof err) {
        while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
        }
        return err ? err : ENOEXEC;
    }
    // The pipe failed us: the start can't be confirmed, so it isn't success.
    return n < 0 ? read_err : EIO;
}

int launch_app(const std::string& app, const std::string& path_arg)
{
    // The program is named directly, not as a bundle: there is no bundle to
    // look its executable up in here.
    std::string exe = app_path + app;
    set_dir_chars(exe);
    drop_final_slash(exe);

    xer << "Launching: " << exe << " with " << path_arg << "\n";
    xer.flush();

    std::vector<std::string> args;
    if (!path_arg.empty()) {
        args.push_back("-path");
        args.push_back(path_arg);
    }
    int err = spawn_program(exe, args);
    if (err) return err;

    if (MACIBM_hooks.finishup) MACIBM_hooks.finishup(1);
    exit(1);
}

// [SECTION] Replacing a file

// The source of the temporary names' letters; null: the system's random
// source.
static unsigned (*temp_name_draw)() = nullptr;

void set_temp_name_draw(unsigned (*draw)())
{
    temp_name_draw = draw;
}

void filesys_reset()
{
    temp_name_draw = nullptr;
}

int open_beside(const std::string& full, std::string& temp)
{
    // The name is the folder's own, not the file's name with something
    // added: any name the folder holds has a file beside it that fits.
    static const char letters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    const std::string folder = full.substr(0, full.find_last_of('/') + 1);
    std::random_device random;
    for (int tries = 0; tries < 100; ++tries) {
        std::string name = ".saving-";
        for (int i = 0; i < 6; ++i) {
            const unsigned draw = temp_name_draw ? temp_name_draw() : random();
            name += letters[draw % (sizeof letters - 1)];
        }
        temp = folder + name;
        int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    return -1; // errno is EEXIST
}

// The most links the system follows in one path, folder links included.
static const int max_links = 40;

// Puts the names of a path (split at '/' alone, as the system splits it) on
// a stack of names still to walk, its first name on top.
static void push_names(std::vector<std::string>& rest, const std::string& path)
{
    size_t end = path.size();
    for (;;) {
        const size_t sep = end == 0 ? std::string::npos : path.rfind('/', end - 1);
        const size_t start = sep == std::string::npos ? 0 : sep + 1;
        rest.push_back(path.substr(start, end - start));
        if (sep == std::string::npos) return;
        end = sep;
    }
}

// Walks the full path as the system does when it opens it: every link
// followed (a relative one from the folder it is in), each ".." taken from
// the real folder reached. Stores the real folder of the file it names
// ("" for the root) and the file's name there, which may be a file not made
// yet. Returns 0, or the system's error: ENOENT or ENOTDIR for a folder on
// the way that isn't there or is no folder, ELOOP past max_links links,
// EISDIR when the path names a folder.
static int walk_path(const std::string& full, std::string& folder, std::string& name)
{
    std::string at; // the real folder walked to, without its final '/'
    if (full.empty() || full[0] != '/') {
        char* here = realpath(".", nullptr);
        if (!here) return errno;
        at = here;
        free(here);
        if (at == "/") at.clear();
    }
    std::vector<std::string> rest;
    push_names(rest, full);
    int links = 0;
    while (!rest.empty()) {
        const std::string n = rest.back();
        rest.pop_back();
        if (n.empty() || n == ".") continue;
        if (n == "..") {
            at.erase(std::min(at.rfind('/'), at.size()));
            continue;
        }
        const std::string here = at + "/" + n;
        std::string to;
        if (link_target(here, to)) {
            if (++links > max_links) return ELOOP;
            if (!to.empty() && to[0] == '/') at.clear();
            push_names(rest, to);
            continue;
        }
        if (rest.empty()) {
            folder = at;
            name = n;
            return 0;
        }
        struct stat st;
        if (stat(here.c_str(), &st) != 0) return errno;
        if (!S_ISDIR(st.st_mode)) return ENOTDIR;
        at = here;
    }
    return EISDIR;
}

int replaced_file(const std::string& full, std::string& target)
{
    // The search for links leaves errno as it was.
    const int err = errno;
    target = full;
    std::string to;
    if (!link_target(full, to)) return 0;
    std::string folder, name;
    if (int walked = walk_path(full, folder, name)) return walked;
    // Inside the install folder by where the file really is: its real folder
    // is the install folder's real one or below it.
    char* real = app_path.empty() ? nullptr : realpath(app_path.c_str(), nullptr);
    if (!real) return EPERM;
    std::string install = real;
    free(real);
    if (install == "/") install.clear();
    if (folder != install && folder.compare(0, install.size() + 1, install + "/") != 0)
        return EPERM;
    target = folder + "/" + name;
    errno = err;
    return 0;
}

int file_is_read_only(const std::string& full)
{
    struct stat st;
    return stat(full.c_str(), &st) == 0 && !S_ISDIR(st.st_mode) && (st.st_mode & 0222) == 0;
}

int replace_file(const std::string& full, bool (*put)(int fd, void* ref), void* ref)
{
    if (full.empty()) return 0;
    const int kept_errno = errno;
    std::string target;
    if (int err = replaced_file(full, target)) {
        errno = err;
        return 0;
    }
    if (file_is_read_only(target)) {
        errno = EACCES;
        return 0;
    }
    std::string temp;
    int fd = open_beside(target, temp);
    if (fd < 0) return 0;
    struct stat old;
    if (stat(target.c_str(), &old) == 0) fchmod(fd, old.st_mode & 07777);
    // The caller may show why: the errno of the call that failed, taken
    // right after it, not the clean-up's.
    bool ok = put(fd, ref) && fsync(fd) == 0;
    int err = ok ? 0 : errno;
    if (close(fd) != 0 && ok) {
        ok = false;
        err = errno;
    }
    if (ok) {
        if (rename(temp.c_str(), target.c_str()) == 0) {
            errno = kept_errno;
            return 1;
        }
        err = errno;
    }
    unlink(temp.c_str());
    errno = err;
    return 0;
}

// Writes all of text to fd; false on any failure, disk full included.
static bool write_all(int fd, const std::string& text)
{
    size_t done = 0;
    while (done < text.size()) {
        ssize_t n = write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += (size_t)n;
    }
    return true;
}

static bool write_text(int fd, void* text)
{
    return write_all(fd, *(const std::string*)text);
}

int replace_file_text(const std::string& full, const std::string& text)
{
    return replace_file(full, write_text, const_cast<std::string*>(&text));
}
