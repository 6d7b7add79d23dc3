#include "foundation/zip_archive.h"

#include "foundation/filesys.h"
#include "foundation/globals.h"
#include "foundation/paths.h"
#include "foundation/xmap.h"

#include <minizip/zip.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <vector>

// Entry names are read into a buffer of this size, so at most 255 characters.
static const size_t kNameBuffer = 256;
// Bytes taken from minizip per read.
static const unsigned kReadChunk = 65536;
static const int kZipShortRead = 20002;
static const int kZipCantCreate = 20003;
static const int kZipCantReadSource = 20006;
static const int kZipBadAppleDouble = 20012;
static const int kZipCantOpen = 20001;

// Records where a failure happened and passes its code on.
static int zip_fail(int err, int line)
{
    sErrFile = __FILE__;
    sErrLine = line;
    return err;
}

static void log_failure(const char* what, int err, const std::string& dest)
{
    xer << what << err << ". file = " << sErrFile << " line = " << sErrLine << ". inFile=" << dest
        << ".\n";
}

// [SECTION] Names

static std::vector<std::string> split_components(const std::string& path)
{
    std::vector<std::string> parts;
    size_t start = 0;
    for (;;) {
        size_t slash = path.find('/', start);
        parts.push_back(path.substr(start, slash == std::string::npos ? slash : slash - start));
        if (slash == std::string::npos) return parts;
        start = slash + 1;
    }
}

static std::string with_slashes(std::string name)
{
    slash_separators(name);
    return name;
}

bool zip_name_allowed(const std::string& name)
{
    std::string n = with_slashes(name);
    if (n.empty() || n[0] == '/' || n.find('\0') != std::string::npos) return false;
    for (const std::string& part : split_components(n))
        if (part == "..") return false;
    return true;
}

bool zip_link_allowed(const std::string& link, const std::string& target)
{
    if (target.empty() || target[0] == '/' || target.find('\0') != std::string::npos) return false;
    // Depth of the link's own folder below the output folder.
    std::vector<std::string> where = split_components(with_slashes(link));
    where.pop_back();
    int depth = 0;
    for (const std::string& part : where)
        if (!part.empty() && part != ".") ++depth;
    for (const std::string& part : split_components(target)) {
        if (part.empty() || part == ".") continue;
        if (part == "..") {
            if (--depth < 0) return false;
        } else {
            ++depth;
        }
    }
    return true;
}

bool zip_leads_inside(const std::string& root, const std::string& rel)
{
    std::vector<std::string> at;   // components below root so far
    std::vector<std::string> todo; // components still to walk, the next one last
    auto push = [&todo](const std::string& text) {
        std::vector<std::string> parts = split_components(with_slashes(text));
        todo.insert(todo.end(), parts.rbegin(), parts.rend());
    };
    push(rel);
    int links = 0;
    while (!todo.empty()) {
        const std::string part = todo.back();
        todo.pop_back();
        if (part.empty() || part == ".") continue;
        if (part == "..") {
            if (at.empty()) return false;
            at.pop_back();
            continue;
        }
        std::string path = root;
        for (const std::string& p : at)
            path += p + "/";
        path += part;
        char target[PATH_MAX];
        ssize_t n = readlink(path.c_str(), target, sizeof target);
        if (n < 0) {
            at.push_back(part);
            continue;
        }
        if (++links > 40 || n == 0 || target[0] == '/') return false;
        push(std::string(target, (size_t)n));
    }
    return true;
}

static bool is_under(const std::string& path, const std::string& root)
{
    std::string r = root;
    if (!r.empty() && r.back() == '/') r.pop_back();
    return path == r || path.compare(0, r.size() + 1, r + "/") == 0;
}

// [SECTION] Reading entries

struct ZipEntry {
    unz_file_info info;
    std::string name;
};

static bool is_folder(const ZipEntry& e)
{
    return !e.name.empty() && e.name.back() == '/';
}
static bool is_apple_double(const ZipEntry& e)
{
    return e.name.compare(0, 8, "__MACOSX") == 0;
}
static bool is_link(const ZipEntry& e)
{
    return ((e.info.external_fa >> 16) & 0xA000) == 0xA000;
}

// The current entry's information and name. A name that doesn't fit the
// buffer, or holds a zero byte, would be cut: it is refused instead.
static int current_entry(unzFile zf, ZipEntry* e)
{
    char name[kNameBuffer];
    int r = unzGetCurrentFileInfo(zf, &e->info, name, sizeof name, nullptr, 0, nullptr, 0);
    if (r != UNZ_OK) return r;
    if (e->info.size_filename >= kNameBuffer || strlen(name) != e->info.size_filename) {
        e->name.assign(name, strnlen(name, sizeof name - 1));
        return zip_fail(zip_err_bad_name, __LINE__);
    }
    e->name = name;
    return 0;
}

// Reads the current entry whole into *data. The size in the entry's header is
// only compared with what really arrives, never used to size a buffer; more
// than `cap` bytes give ENOMEM, fewer than the header's size (or a read
// failure) 20002, a failed check at the close minizip's code.
static int read_entry(unzFile zf, const unz_file_info& info, size_t cap, std::string* data)
{
    int r = unzOpenCurrentFile(zf);
    if (r != UNZ_OK) return zip_fail(r, __LINE__);
    data->clear();
    std::vector<char> chunk(kReadChunk);
    for (;;) {
        int n = unzReadCurrentFile(zf, chunk.data(), kReadChunk);
        if (n == 0) break;
        if (n < 0) {
            unzCloseCurrentFile(zf);
            return zip_fail(kZipShortRead, __LINE__);
        }
        if (data->size() + (size_t)n > cap) {
            unzCloseCurrentFile(zf);
            return zip_fail(ENOMEM, __LINE__);
        }
        data->append(chunk.data(), (size_t)n);
    }
    if (data->size() < info.uncompressed_size) {
        unzCloseCurrentFile(zf);
        return zip_fail(kZipShortRead, __LINE__);
    }
    r = unzCloseCurrentFile(zf);
    if (r != UNZ_OK) return zip_fail(r, __LINE__);
    return 0;
}

static uint32_t be32(const unsigned char* p)
{
    return (uint32_t)p[0] << 24 | (uint32_t)p[1] << 16 | (uint32_t)p[2] << 8 | p[3];
}

// [SECTION] Writing entries

static int write_all(int fd, const std::string& data)
{
    size_t done = 0;
    while (done < data.size()) {
        ssize_t n = write(fd, data.data() + done, data.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return n < 0 ? errno : EIO;
        done += (size_t)n;
    }
    return 0;
}

// The entry's date as local time, daylight saving decided by the system.
static int set_entry_time(int fd, const tm_unz& d)
{
    struct tm t = {};
    t.tm_sec = (int)d.tm_sec;
    t.tm_min = (int)d.tm_min;
    t.tm_hour = (int)d.tm_hour;
    t.tm_mday = (int)d.tm_mday;
    t.tm_mon = (int)d.tm_mon;
    t.tm_year = (int)d.tm_year - 1900;
    t.tm_isdst = -1;
    time_t when = mktime(&t);
    if (when == (time_t)-1) return -1;
    struct timespec ts[2] = {{when, 0}, {when, 0}};
    return futimens(fd, ts) == 0 ? 0 : -1;
}

// A plain file: read whole, then whatever stands at the destination is
// replaced. The file is created without following a link at its name, and
// its mode and times are set through the open descriptor.
static int unzip_plain(unzFile zf, const std::string& dest, const unz_file_info& info)
{
    std::string data;
    int err = read_entry(zf, info, zip_max_entry, &data);
    if (!err) {
        std::string path = dest;
        set_dir_chars(path);
        unlink(path.c_str());
        int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd < 0) {
            err = zip_fail(errno, __LINE__);
        } else {
            err = write_all(fd, data);
            if (err) zip_fail(err, __LINE__);
            if (!err && info.external_fa != 0) {
                fchmod(fd, (info.external_fa >> 16) & 0777);
                if (set_entry_time(fd, info.tmu_date) != 0) err = zip_fail(-1, __LINE__);
            }
            if (close(fd) != 0 && !err) err = zip_fail(errno, __LINE__);
        }
    }
    if (err) log_failure("Zip to file failed with error ", err, dest);
    return err;
}

int unzip_resource_fork(unzFile zf, const std::string& dest, const unz_file_info& info)
{
    // Only "._name" files carry a data file's fork; anything else under
    // "__MACOSX" has nothing to attach to.
    size_t mark = dest.rfind("._");
    if (mark == std::string::npos || dest.find('/', mark) != std::string::npos) return 0;

    std::string data;
    int err = read_entry(zf, info, zip_max_entry, &data);
    if (!err) {
        static const unsigned char kHeader[8] = {0, 5, 0x16, 7, 0, 2, 0, 0};
        const unsigned char* p = (const unsigned char*)data.data();
        const size_t size = data.size();
        bool good = size >= 26 && memcmp(p, kHeader, 8) == 0;
        for (size_t i = 8; good && i < 24; ++i)
            good = p[i] == 0;
        size_t count = good ? (size_t)(p[24] << 8 | p[25]) : 0;
        if (good && 26 + 12 * count > size) good = false;
        for (size_t i = 0; good && i < count; ++i) {
            const unsigned char* e = p + 26 + 12 * i;
            uint64_t off = be32(e + 4), len = be32(e + 8);
            if (off + len > size) good = false;
        }
        if (!good) err = zip_fail(kZipBadAppleDouble, __LINE__);
    }
    if (err) {
        log_failure("Unzip RF failed with error ", err, dest);
        return err;
    }
    // Finder information and resource forks have no counterpart on this file
    // system: once the header has been checked, they are dropped, whether or
    // not the data file is there.
    return 0;
}

int unzip_symlink(unzFile zf, const std::string& dest, const unz_file_info& info,
                  const std::string& root)
{
    std::string target;
    int err = read_entry(zf, info, zip_max_link_target, &target);
    if (!err && (!is_under(dest, root) ||
                 !zip_link_allowed(dest.substr(std::min(dest.size(), root.size())), target)))
        err = zip_fail(zip_err_bad_name, __LINE__);
    if (!err) {
        std::string path = dest;
        set_dir_chars(path);
        unlink(path.c_str());
        if (symlink(target.c_str(), path.c_str()) != 0) err = zip_fail(-1, __LINE__);
    }
    if (err) log_failure("Zip to symlink failed with error ", err, dest);
    return err;
}

// [SECTION] Unpacking

static int final_failure(int err, const std::string& zip_path, const std::string& out_path)
{
    xer << "Zip to file failed with error err = " << err << ". file = " << sErrFile
        << " line = " << sErrLine << ". zip_file=" << zip_path << ", out_directory=" << out_path
        << ".\n";
    xer.flush();
    return err;
}

static int entry_info_failed(int err)
{
    xer << "unzGetCurrentFileInfo err != UNZ_OK! err=" << err << "\n";
    return err;
}

// Walks every entry before anything is written: each name must stay inside
// the output folder, each link target too, and a rename applies to a
// one-entry archive only.
static int check_entries(unzFile zf, const std::string& out_path, const std::string* rename_to)
{
    int count = 0;
    for (int r = unzGoToFirstFile(zf);; r = unzGoToNextFile(zf)) {
        if (r == UNZ_END_OF_LIST_OF_FILE) break;
        if (r != UNZ_OK) return zip_fail(r, __LINE__);
        ZipEntry e;
        int err = current_entry(zf, &e);
        if (err && err != zip_err_bad_name) return entry_info_failed(err);
        if (err || !zip_name_allowed(e.name)) {
            xer << "Zip to file refused the entry " << e.name << ": it would be written outside "
                << out_path << ".\n";
            return zip_fail(zip_err_bad_name, __LINE__);
        }
        if (rename_to && ++count > 1) return zip_fail(EINVAL, __LINE__);
        if (out_path.size() + (rename_to ? *rename_to : e.name).size() > full_path_max) {
            xer << "Zip to file refused the entry " << e.name << ": its path in " << out_path
                << " would be longer than " << full_path_max << " characters.\n";
            return zip_fail(ENAMETOOLONG, __LINE__);
        }
        if (is_folder(e) || is_apple_double(e) || !is_link(e)) continue;
        std::string target;
        const std::string where = with_slashes(rename_to ? *rename_to : e.name);
        err = read_entry(zf, e.info, zip_max_link_target, &target);
        if (err) {
            log_failure("Zip to symlink failed with error ", err, out_path + where);
            return err;
        }
        if (!zip_link_allowed(where, target)) {
            xer << "Zip to file refused the link " << e.name << " to " << target
                << ": it points outside " << out_path << ".\n";
            return zip_fail(zip_err_bad_name, __LINE__);
        }
    }
    return 0;
}

struct PendingLink {
    unz_file_pos pos;
    std::string dest;
};

// Folders, plain files and AppleDouble entries in archive order; links are
// only noted, to be made once everything else is in place.
static int unpack_entries(unzFile zf, const std::string& out_path, std::string* first_name,
                          const std::string* rename_to, std::vector<PendingLink>* links)
{
    for (int r = unzGoToFirstFile(zf);; r = unzGoToNextFile(zf)) {
        if (r == UNZ_END_OF_LIST_OF_FILE) return 0;
        if (r != UNZ_OK) return zip_fail(r, __LINE__);
        ZipEntry e;
        int err = current_entry(zf, &e);
        if (err) return entry_info_failed(err);

        const std::string dest = out_path + (rename_to ? *rename_to : e.name);
        if (first_name && first_name->empty()) *first_name = with_slashes(e.name);

        if (is_folder(e)) {
            if (!is_apple_double(e)) {
                err = make_folder(out_path + e.name);
                if (!show_make_dir_err(err)) err = 0;
            }
        } else if (is_apple_double(e)) {
            err = unzip_resource_fork(
                zf, out_path + e.name.substr(std::min<size_t>(9, e.name.size())), e.info);
        } else if (is_link(e)) {
            PendingLink link;
            if (unzGetFilePos(zf, &link.pos) != UNZ_OK) err = zip_fail(UNZ_INTERNALERROR, __LINE__);
            link.dest = dest;
            links->push_back(link);
        } else {
            err = unzip_plain(zf, dest, e.info);
        }
        if (err) {
            xer << "UNZIP zip_to_file failed with err=" << err << "\n";
            return err;
        }
    }
}

// True when a folder on the way from root to rel (its last part aside) is a
// link on disk: a link made there would land somewhere its name doesn't say.
static bool made_through_link(const std::string& root, const std::string& rel)
{
    std::vector<std::string> parts = split_components(with_slashes(rel));
    if (!parts.empty()) parts.pop_back();
    std::string path = root;
    for (const std::string& part : parts) {
        if (part.empty() || part == ".") continue;
        path += part;
        struct stat st;
        if (lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) return true;
        path += '/';
    }
    return false;
}

// Takes away the links made so far, the last made first.
static void remove_links(const std::vector<std::string>& made)
{
    for (auto it = made.rbegin(); it != made.rend(); ++it)
        unlink(it->c_str());
}

// Makes the noted links, then follows each one through the links on disk,
// lexically, whether or not its last target exists: should a chain of links
// lead outside the folder, every link of this archive is taken away again.
// A link is never made through another link, so each one is taken away at
// the path it was made at.
static int make_links(unzFile zf, const std::string& out_path,
                      const std::vector<PendingLink>& links)
{
    std::vector<std::string> made;
    for (const PendingLink& link : links) {
        std::string path = link.dest;
        set_dir_chars(path);
        const std::string rel = path.substr(std::min(path.size(), out_path.size()));
        int err = 0;
        if (made_through_link(out_path, rel)) {
            xer << "Zip to file refused the link " << link.dest
                << ": it would be made through a link in " << out_path << ".\n";
            err = zip_fail(zip_err_bad_name, __LINE__);
        }
        unz_file_pos pos = link.pos;
        if (!err) err = unzGoToFilePos(zf, &pos);
        ZipEntry e;
        if (err == UNZ_OK) err = current_entry(zf, &e);
        if (err == UNZ_OK) err = unzip_symlink(zf, link.dest, e.info, out_path);
        if (err) {
            xer << "UNZIP zip_to_file failed with err=" << err << "\n";
            remove_links(made);
            return err;
        }
        made.push_back(path);
    }
    for (const PendingLink& link : links) {
        std::string path = link.dest;
        set_dir_chars(path);
        if (zip_leads_inside(out_path, path.substr(std::min(path.size(), out_path.size()))))
            continue;
        xer << "Zip to file refused the link " << link.dest << ": it leads outside " << out_path
            << ".\n";
        remove_links(made);
        return zip_fail(zip_err_bad_name, __LINE__);
    }
    return 0;
}

int zip_to_file(const std::string& archive, const std::string& out, std::string* first_name,
                int rename_flag)
{
    std::string zip_path = app_path + archive;
    set_dir_chars(zip_path);
    std::string out_path = app_path + out;
    set_dir_chars(out_path);
    if (!out_path.empty() && out_path.back() != '/') out_path += '/';

    unzFile zf = unzOpen(zip_path.c_str());
    if (!zf) {
        xer << "ok i am about to report that i could not open a zip file for extraction!\n"
            << "that incoming file is " << zip_path << "\n"
            << "in c-form, it is " << zip_path << "\n"
            << "the size is " << zip_path.size() << "\n";
        return final_failure(zip_fail(kZipCantOpen, __LINE__), zip_path, out_path);
    }

    // The rename writes the one entry under the caller's name, which must be
    // a fit name itself.
    const std::string* rename_to = nullptr;
    int err = 0;
    if (rename_flag) {
        if (!first_name || !zip_name_allowed(*first_name)) err = zip_fail(EINVAL, __LINE__);
        rename_to = first_name;
    }
    std::vector<PendingLink> links;
    if (!err) err = check_entries(zf, out_path, rename_to);
    if (!err) err = unpack_entries(zf, out_path, first_name, rename_to, &links);
    if (!err) err = make_links(zf, out_path, links);
    unzClose(zf);
    if (err) return final_failure(err, zip_path, out_path);
    xer.flush();
    return 0;
}

// [SECTION] Packing

static int zip_failed(int err, zipFile zf)
{
    if (zf) zipClose(zf, nullptr);
    xer << "file_to_zip failed with error " << err << ".\nfile = " << sErrFile
        << " line = " << sErrLine << "\n";
    xer.flush();
    return err;
}

static int add_entry(zipFile zf, const std::string& name, const zip_fileinfo& zi, int method,
                     const unsigned char* data, size_t size)
{
    int r = zipOpenNewFileInZip(zf, name.c_str(), &zi, nullptr, 0, nullptr, 0, nullptr, method,
                                Z_DEFAULT_COMPRESSION);
    if (r != ZIP_OK) return zip_fail(r, __LINE__);
    while (size > 0) {
        unsigned piece = size > kReadChunk ? kReadChunk : (unsigned)size;
        r = zipWriteInFileInZip(zf, data, piece);
        if (r != ZIP_OK) return zip_fail(r, __LINE__);
        data += piece;
        size -= piece;
    }
    r = zipCloseFileInZip(zf);
    if (r != ZIP_OK) return zip_fail(r, __LINE__);
    return 0;
}

int file_to_zip(const std::string& source, const std::string& archive)
{
    std::string src_path = app_path + source;
    set_dir_chars(src_path);
    std::string zip_path = app_path + archive;
    set_dir_chars(zip_path);
    const std::string name = src_path.substr(src_path.rfind('/') + 1);

    struct stat st;
    if (lstat(src_path.c_str(), &st) != 0) return zip_failed(zip_fail(errno, __LINE__), nullptr);

    std::string target;
    if (S_ISLNK(st.st_mode) && is_sim_link(source.c_str(), &target) && target.size() <= 499) {
        zipFile zf = zipOpen(zip_path.c_str(), APPEND_STATUS_CREATE);
        if (!zf) return zip_failed(zip_fail(kZipCantCreate, __LINE__), nullptr);
        zip_fileinfo zi = {};
        zi.external_fa = 0xA1ED0000u; // a link, rwxr-xr-x
        int err = add_entry(zf, name, zi, 0, (const unsigned char*)target.data(), target.size());
        if (err) return zip_failed(err, zf);
        int r = zipClose(zf, nullptr);
        if (r != ZIP_OK) return zip_failed(zip_fail(r, __LINE__), nullptr);
        return 0;
    }

    xmap_class src;
    if (!src.retry(source)) return zip_failed(zip_fail(kZipCantReadSource, __LINE__), nullptr);
    zipFile zf = zipOpen(zip_path.c_str(), APPEND_STATUS_CREATE);
    if (!zf) return zip_failed(zip_fail(kZipCantCreate, __LINE__), nullptr);
    zip_fileinfo zi = {};
    struct tm t;
    if (stat(src_path.c_str(), &st) == 0 && localtime_r(&st.st_mtime, &t)) {
        zi.tmz_date.tm_sec = t.tm_sec;
        zi.tmz_date.tm_min = t.tm_min;
        zi.tmz_date.tm_hour = t.tm_hour;
        zi.tmz_date.tm_mday = t.tm_mday;
        zi.tmz_date.tm_mon = t.tm_mon;
        zi.tmz_date.tm_year = t.tm_year + 1900;
        zi.external_fa = (uLong)st.st_mode << 16;
    }
    int err = add_entry(zf, name, zi, Z_DEFLATED, src.begin(), (size_t)(src.end() - src.begin()));
    if (err) return zip_failed(err, zf);
    // Files here have no resource fork, so no "__MACOSX" entry is written.
    int r = zipClose(zf, nullptr);
    if (r != ZIP_OK) return zip_failed(zip_fail(r, __LINE__), nullptr);
    return 0;
}
