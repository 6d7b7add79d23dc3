/*
 * Builds small archives in a temporary install folder, unpacks or packs them there, and checks the
 * return code, the files left on disk and the log text. The fixture supplies the folder, the log
 * and a helper that writes in.zip, so a test mostly lists entries and states what must remain. The
 * unpacking tests cover modes, dates, links, names that leave the folder and damaged data; the
 * packing tests send a file and a link through both directions. Expected log lines use the error
 * globals, so they are built after the call that fails.
 */
#include "foundation/zip_archive.h"

#include "foundation/filesys.h"
#include "foundation/globals.h"
#include "test_support.h"

#include <gtest/gtest.h>
#include <minizip/zip.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

namespace
{

// One entry of an archive the test makes.
struct Entry {
    std::string name;
    // For a link entry this holds the path the link points to, not file contents.
    std::string data;
    unsigned mode = 0; // upper half of the external attributes
    int year = 0;      // 0: no date
    int method = Z_DEFLATED;
};

const int kLink = 0120000; // S_IFLNK
const int kFile = 0100000; // S_IFREG

// Writes the archive with minizip's own writer.
void make_zip(const std::string& path, const std::vector<Entry>& entries)
{
    // Create mode replaces an archive of the same name, which lets the loops below write in.zip
    // again for each case.
    zipFile zf = zipOpen(path.c_str(), APPEND_STATUS_CREATE);
    // A failed ASSERT leaves only this function; the calling test goes on and fails at its own
    // checks.
    ASSERT_NE(zf, nullptr);
    for (const Entry& e : entries) {
        zip_fileinfo zi = {};
        // The members run from seconds up to the year, and months count from 0, so 2 is March.
        if (e.year) zi.tmz_date = {8, 7, 6, 5, 2, (uInt)e.year}; // 5 March, 06:07:08
        zi.external_fa = (uLong)e.mode << 16;
        ASSERT_EQ(zipOpenNewFileInZip(zf, e.name.c_str(), &zi, nullptr, 0, nullptr, 0, nullptr,
                                      e.method, Z_DEFAULT_COMPRESSION),
                  ZIP_OK);
        // An entry without data is still opened and closed, so folders get their record with size
        // 0.
        if (!e.data.empty()) {
            ASSERT_EQ(zipWriteInFileInZip(zf, e.data.data(), (unsigned)e.data.size()), ZIP_OK);
        }
        ASSERT_EQ(zipCloseFileInZip(zf), ZIP_OK);
    }
    ASSERT_EQ(zipClose(zf, nullptr), ZIP_OK);
}

// An AppleDouble file with Finder information and a resource fork.
std::string apple_double(const std::string& fork, bool zero_filler = true)
{
    // The length is given because the literal begins with a zero byte, where a plain C string
    // would end.
    std::string s("\x00\x05\x16\x07\x00\x02\x00\x00", 8);
    s += std::string(16, zero_filler ? '\0' : 'x');
    // Appends the highest byte first, so 82 becomes 00 00 00 52 in hex.
    auto be32 = [&](uint32_t v) {
        for (int sh = 24; sh >= 0; sh -= 8)
            s += (char)(v >> sh);
    };
    s += std::string("\x00\x02", 2);
    // Each table row is an id, an offset and a length. The header takes 8 + 16 + 2 = 26 bytes and
    // two rows of 12 end at 50, where the Finder information starts; its 32 bytes end at 82, where
    // the fork starts.
    be32(9), be32(50), be32(32);
    be32(2), be32(82), be32((uint32_t)fork.size());
    // 8 + 24 bytes make up the 32 that the table promises; another length would shift the fork
    // away from offset 82.
    s += "TEXTttxt" + std::string(24, '\0');
    return s + fork;
}

// Reads sErrFile and sErrLine as they stand now, so call it only after the unpacking that failed.
std::string entry_time_line(int err, const std::string& dest)
{
    return "Zip to file failed with error " + std::to_string(err) + ". file = " + sErrFile +
           " line = " + std::to_string(sErrLine) + ". inFile=" + dest + ".\n";
}

bool exists(const std::string& path)
{
    struct stat st;
    // lstat does not follow links, so a link whose target is missing still counts as existing.
    return lstat(path.c_str(), &st) == 0;
}

class ZipArchive : public testing::Test
{
  protected:
    // The log lies beside the install folder, not in it, so unpacked entries and the log cannot
    // collide.
    ZipArchive() : inst(tmp.path() + "inst/"), scope(inst)
    {
        tmp.write("inst/.keep", "");
        xer.open(tmp.path() + "Log.txt");
    }
    // Runs before the members are destroyed, so the log is closed while tmp still exists.
    ~ZipArchive() override { xer.close(); }
    std::string log()
    {
        // Lines still held in the buffer would otherwise be missing from what is read back.
        xer.flush();
        return TempDir::read(tmp.path() + "Log.txt");
    }
    // Returns the bare name, because zip_to_file looks for the archive under the install folder.
    std::string zip(const std::vector<Entry>& entries)
    {
        make_zip(inst + "in.zip", entries);
        return "in.zip";
    }

    // The order of these three matters: inst is built from tmp, and scope from inst.
    TempDir tmp;
    std::string inst;
    ScopedInstallFolder scope;
};

} // namespace

// [SECTION] Unpacking

TEST_F(ZipArchive, BundleWithModesDatesAndAppleDouble)
{
    tmp.write("inst/App/.keep", ""); // a folder that is already there is no failure
    std::string first;
    ASSERT_EQ(zip_to_file(zip({{"App/", "", 040755, 2021},
                               {"App/Contents/", "", 040755, 2021},
                               {"App/Contents/exe", "#!/bin/sh\n", kFile | 0755, 2021},
                               {"App/Contents/plain", "text", 0, 0},
                               {"__MACOSX/", ""},
                               {"__MACOSX/App/Contents/._exe", apple_double("fork")}}),
                          "", &first, 0),
              0);
    // With the last argument 0, the string receives the name of the archive's first entry.
    EXPECT_EQ(first, "App/");
    struct stat st; // before reading it, which may touch its access time
    ASSERT_EQ(stat((inst + "App/Contents/exe").c_str(), &st), 0);
    // The mask drops the file type bits and leaves the permissions.
    EXPECT_EQ(st.st_mode & 07777, 0755u);
    struct tm t = {};
    // Years count from 1900 and months from 0, so this is 5 March 2021, 06:07:08. The expected
    // time is local time, and tm_isdst = -1 lets mktime work out daylight saving.
    t.tm_year = 121, t.tm_mon = 2, t.tm_mday = 5, t.tm_hour = 6, t.tm_min = 7, t.tm_sec = 8;
    t.tm_isdst = -1;
    EXPECT_EQ(st.st_mtime, mktime(&t));
    EXPECT_EQ(st.st_atime, mktime(&t));
    EXPECT_EQ(TempDir::read(inst + "App/Contents/exe"), "#!/bin/sh\n");
    // The AppleDouble entry is used up for the file it belongs to; neither it nor its folder may
    // appear on disk.
    EXPECT_FALSE(exists(inst + "__MACOSX"));
    EXPECT_FALSE(exists(inst + "App/Contents/._exe"));

    // Attributes 0: the permissions and time of its creation.
    mode_t mask = umask(0);
    // The mask can be read only by setting it, so the old one is put back at once.
    umask(mask);
    ASSERT_EQ(stat((inst + "App/Contents/plain").c_str(), &st), 0);
    // With a mask of 022, for example, 0666 becomes 0644.
    EXPECT_EQ(st.st_mode & 07777, 0666u & ~mask);
    EXPECT_GT(st.st_mtime, time(nullptr) - 60);
    EXPECT_EQ(log(), "");
}

TEST_F(ZipArchive, LinksAreMadeLastAndReplaceWhatIsThere)
{
    // An ordinary file stands where the first link goes, so unpacking has to replace it.
    tmp.write("inst/Fw/Current", "old file");
    ASSERT_EQ(zip_to_file(zip({{"Fw/Current", "Versions/Current", kLink | 0755},
                               {"Fw/Versions/", "", 040755},
                               {"Fw/Versions/A/", "", 040755},
                               {"Fw/Versions/Current", "A", kLink | 0755},
                               {"Fw/Versions/A/lib", "code", kFile | 0644}}),
                          "", nullptr, 0),
              0);
    char target[64] = {};
    // readlink adds no terminating zero; the zeroed buffer and the byte held back supply it.
    ASSERT_GT(readlink((inst + "Fw/Current").c_str(), target, sizeof target - 1), 0);
    EXPECT_STREQ(target, "Versions/Current");
    // The read passes through both links: Fw/Current to Fw/Versions/Current, then to
    // Fw/Versions/A. The first link is listed before the folders it needs.
    EXPECT_EQ(TempDir::read(inst + "Fw/Current/lib"), "code");
}

TEST_F(ZipArchive, EntriesThatLeaveTheFolderRefuseTheWholeArchive)
{
    // The folder must exist, or a path such as sub/../../evil would not resolve on disk and could
    // not show a climb.
    tmp.write("inst/sub/.keep", "");
    static const struct {
        const char* name;
        // Null makes a plain file entry; otherwise the entry is a link with this target. From
        // sub/evil, the target ../.. goes up once to the install folder and a second time out of
        // it.
        const char* link;
    } cases[] = {
        {"../evil", nullptr},
        {"sub/../../evil", nullptr},
        {"/tmp/evil", nullptr},
        {"sub:..:..:evil", nullptr},
        {"sub\\..\\..\\evil", nullptr},
        {"__MACOSX/../../._evil", nullptr},
        {"evil", "/tmp"},
        {"evil", "../"},
        {"sub/evil", "../.."},
        {"sub/evil", "a/../../../x"},
    };
    for (const auto& c : cases) {
        // Opening the log again starts it empty, so a refusal logged for an earlier case cannot
        // satisfy this one.
        xer.close();
        xer.open(tmp.path() + "Log.txt");
        // This harmless entry comes first, yet must not be written: the names have to be checked
        // before unpacking starts.
        std::vector<Entry> entries = {{"good.txt", "first"}};
        if (c.link)
            entries.push_back({c.name, c.link, kLink | 0777});
        else
            entries.push_back({c.name, "bad", kFile | 0644});
        EXPECT_EQ(zip_to_file(zip(entries), "", nullptr, 0), zip_err_bad_name) << c.name;
        EXPECT_FALSE(exists(inst + "good.txt")) << c.name;
        EXPECT_FALSE(exists(inst + "evil")) << c.name;
        // This is where ../evil would land, one level above the install folder.
        EXPECT_FALSE(exists(tmp.path() + "evil")) << c.name;
        EXPECT_NE(log().find("Zip to file refused the "), std::string::npos) << c.name;
    }
    EXPECT_STREQ(error_str(zip_err_bad_name), "bad name");
}

TEST_F(ZipArchive, ChainOfLinksLeadingOutsideIsTakenAway)
{
    // Each target alone stays inside, but "here" is the folder itself, so
    // "here/x/../.." climbs out of it.
    EXPECT_EQ(zip_to_file(zip({{"x/", "", 040755},
                               {"up", "here/x/../..", kLink | 0777},
                               {"here", ".", kLink | 0777}}),
                          "", nullptr, 0),
              zip_err_bad_name);
    // By text alone, here/x/../.. comes back to the folder. On disk, here is the folder, x is one
    // level down, and two steps up end in its parent. The harmless link here has to go as well.
    EXPECT_FALSE(exists(inst + "up"));
    EXPECT_FALSE(exists(inst + "here"));
    EXPECT_NE(log().find("Zip to file refused the link " + inst + "up: it leads outside"),
              std::string::npos);
}

TEST_F(ZipArchive, ChainOfLinksToWhatDoesNotExistYetIsTakenAway)
{
    // "up" climbs out through "here" to a file that isn't there: writing
    // through it later would create it outside the folder.
    EXPECT_EQ(zip_to_file(zip({{"x/", "", 040755},
                               {"up", "here/x/../../gone", kLink | 0777},
                               {"here", ".", kLink | 0777}}),
                          "", nullptr, 0),
              zip_err_bad_name);
    EXPECT_FALSE(exists(inst + "up"));
    EXPECT_FALSE(exists(inst + "here"));
    // A chain that stays inside is kept, missing target or not.
    EXPECT_EQ(zip_to_file(zip({{"x/", "", 040755},
                               {"in", "here/x/../gone", kLink | 0777},
                               {"here", ".", kLink | 0777}}),
                          "", nullptr, 0),
              0);
    // The target is missing, so this check depends on exists not following the link.
    EXPECT_TRUE(exists(inst + "in"));
}

TEST_F(ZipArchive, LinkMadeThroughALinkRefusesTheArchive)
{
    // "l1" is the folder itself, so "l1/l1/l1/x" lands at "x", where its
    // target climbs out of the folder; nothing of the archive may stay.
    tmp.write("outside/.keep", "");
    EXPECT_EQ(zip_to_file(zip({{"l1", ".", kLink | 0777},
                               {"l1/l1/l1/x", "../../outside/new2.txt", kLink | 0777}}),
                          "", nullptr, 0),
              zip_err_bad_name);
    EXPECT_FALSE(exists(inst + "x"));
    EXPECT_FALSE(exists(inst + "l1"));
    EXPECT_NE(log().find("Zip to file refused the link " + inst +
                         "l1/l1/l1/x: it would be made through a link"),
              std::string::npos);
    // The same link in a real folder stays inside and is kept.
    EXPECT_EQ(
        zip_to_file(
            zip({{"a/", "", 040755}, {"a/b/", "", 040755}, {"a/b/x", "../../y", kLink | 0777}}), "",
            nullptr, 0),
        0);
    // From a/b, two steps up reach the install folder itself, so the target y lies inside it.
    EXPECT_TRUE(exists(inst + "a/b/x"));
}

TEST_F(ZipArchive, EntryWhosePathWouldBeTooLongRefusesTheArchive)
{
    // An install folder near 254 characters and a 255-byte name: past the
    // 499 characters of a full path, which must not end the program.
    TempDir deep;
    std::string folder = deep.path();
    // Two characters at a time, a shorter path stops at 250 or 251; with the 255-byte name that
    // gives at least 505.
    while (folder.size() < 250)
        folder += "d/";
    // write takes a path relative to deep, so the leading part is cut off; the file brings the
    // whole chain of folders into being.
    deep.write(folder.substr(deep.path().size()) + ".keep", "");
    // Names now resolve in the deep folder instead of the fixture's, so the archive is written
    // there too.
    ScopedInstallFolder near(folder);
    make_zip(folder + "in.zip", {{std::string(255, 'n'), "data", kFile | 0644}});
    EXPECT_EQ(zip_to_file("in.zip", "", nullptr, 0), ENAMETOOLONG);
    EXPECT_NE(log().find("would be longer than 499 characters"), std::string::npos);
}

TEST_F(ZipArchive, NamesAndLinkTargets)
{
    // Two dots count as a step up only when they are the whole component, so a..b and c.. are
    // ordinary names.
    for (const char* ok : {"a", "a/b/", "./a", "a/./b", "a..b/c..", "__MACOSX/a/._b"})
        EXPECT_TRUE(zip_name_allowed(ok)) << ok;
    // Entry names may hold no step up at all, even in a/../b, which would stay inside. Backslash
    // and colon separate components just as a slash does.
    for (const char* bad : {"", "/a", "..", "a/..", "a/../b", "\\a", ":a", "a:..", "a\\..\\b"})
        EXPECT_FALSE(zip_name_allowed(bad)) << bad;
    // A target may climb as many levels as the link lies deep. In d:l the colon separates, so the
    // link is one level down and .. is allowed; in ./d/l the dot adds no level, so ../.. leaves
    // the folder.
    static const struct {
        const char* link;
        const char* target;
        bool ok;
    } cases[] = {
        {"l", "a", true},          {"l", ".", true},           {"d/l", "..", true},
        {"d/l", "../x", true},     {"d/e/l", "../../x", true}, {"l", "..", false},
        {"d/l", "../../x", false}, {"l", "/x", false},         {"l", "", false},
        {"./d/l", "../..", false}, {"d:l", "..", true},        {"l", "a/../..", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(zip_link_allowed(c.link, c.target), c.ok) << c.link << " -> " << c.target;
}

TEST_F(ZipArchive, RenameWritesTheOneEntryUnderTheGivenName)
{
    std::string name = "renamed.txt";
    // With the last argument 1 the string is input: it names the file to write in place of
    // orig.txt.
    ASSERT_EQ(zip_to_file(zip({{"orig.txt", "data", kFile | 0600}}), "", &name, 1), 0);
    EXPECT_EQ(TempDir::read(inst + "renamed.txt"), "data");
    EXPECT_FALSE(exists(inst + "orig.txt"));

    // One name cannot serve two entries, so the call fails before either is written.
    EXPECT_EQ(zip_to_file(zip({{"a", "1"}, {"b", "2"}}), "", &name, 1), EINVAL);
    EXPECT_FALSE(exists(inst + "a"));
    std::string climbing = "../out.txt";
    EXPECT_EQ(zip_to_file(zip({{"a", "1"}}), "", &climbing, 1), EINVAL);
    EXPECT_FALSE(exists(tmp.path() + "out.txt"));
}

TEST_F(ZipArchive, MissingArchiveLogsItsPath)
{
    EXPECT_EQ(zip_to_file("none.zip", "out/", nullptr, 0), 20001);
    // The log shows full paths: the install folder is put in front of both the archive name and
    // the output folder.
    const std::string path = inst + "none.zip";
    EXPECT_EQ(log(), "ok i am about to report that i could not open a zip file for extraction!\n"
                     "that incoming file is " +
                         path +
                         "\n"
                         "in c-form, it is " +
                         path +
                         "\n"
                         "the size is " +
                         std::to_string(path.size()) +
                         "\n"
                         "Zip to file failed with error err = 20001. file = " +
                         sErrFile + " line = " + std::to_string(sErrLine) + ". zip_file=" + path +
                         ", out_directory=" + inst + "out/.\n");
}

TEST_F(ZipArchive, BadAppleDoubleFailsWithItsLogLines)
{
    // The file has to exist, because an AppleDouble entry without its file is skipped, as the end
    // of this test shows.
    tmp.write("inst/f", "");
    // The table ends at byte 50, so 40 bytes cut into it. The fork starts at 82 and holds 4 bytes,
    // so 85 bytes leave out the last one.
    static const struct {
        std::string data;
    } cases[] = {
        {apple_double("fork", false)},        // filler not zero
        {apple_double("fork").substr(0, 40)}, // table past the end
        {apple_double("fork").substr(0, 85)}, // fork data past the end
    };
    for (const auto& c : cases) {
        xer.close();
        xer.open(tmp.path() + "Log.txt");
        EXPECT_EQ(zip_to_file(zip({{"__MACOSX/._f", c.data}}), "", nullptr, 0), 20012);
        const std::string where = ". file = " + sErrFile + " line = " + std::to_string(sErrLine);
        EXPECT_EQ(log(), "Unzip RF failed with error 20012" + where + ". inFile=" + inst +
                             "._f.\nUNZIP zip_to_file failed with err=20012\n"
                             "Zip to file failed with error err = 20012" +
                             where + ". zip_file=" + inst + "in.zip, out_directory=" + inst +
                             ".\n");
    }
    // A good one for a file that isn't there is skipped quietly.
    xer.close();
    xer.open(tmp.path() + "Log.txt");
    // The second entry lacks the ._ prefix and holds no AppleDouble data, yet it too is passed
    // over without an error.
    EXPECT_EQ(zip_to_file(zip({{"__MACOSX/._none", apple_double("x")}, {"__MACOSX/odd", "?"}}), "",
                          nullptr, 0),
              0);
    EXPECT_EQ(log(), "");
}

TEST_F(ZipArchive, ShortOrDamagedEntriesStopTheUnpacking)
{
    // Fields of the second entry, changed in its local header and in its
    // central-directory record alike: the CRC, or the uncompressed size.
    static const struct {
        size_t local, central;
        uint32_t value;
        int err;
    } cases[] = {
        {22, 24, 6, 20002},           // one byte more than the stored entry holds
        {22, 24, 0xfffffff0u, 20002}, // a size that must never be allocated
        {14, 16, 0x12345678u, UNZ_CRCERROR},
    };
    for (const auto& c : cases) {
        xer.close();
        xer.open(tmp.path() + "Log.txt");
        tmp.write("inst/b", "previous");
        // Method 0 stores b uncompressed, so its data is exactly 5 bytes and a declared size of 6
        // asks for one too many.
        make_zip(inst + "in.zip", {{"a", "one", kFile | 0644}, {"b", "12345", kFile | 0644, 0, 0}});
        std::string bytes = TempDir::read(inst + "in.zip");
        auto patch = [&](const char* magic, size_t offset) {
            // The first match belongs to entry a; searching again 4 bytes later finds the record
            // of b.
            size_t at = bytes.find(std::string(magic, 4));
            at = bytes.find(std::string(magic, 4), at + 4);
            ASSERT_NE(at, std::string::npos);
            // Zip fields put the lowest byte first, so 6 is written as 06 00 00 00. Overwriting in
            // place keeps the file length and all offsets as they were.
            for (int i = 0; i < 4; ++i)
                bytes[at + offset + i] = (char)(c.value >> (8 * i));
        };
        patch("PK\x03\x04", c.local);
        patch("PK\x01\x02", c.central);
        tmp.write("inst/in.zip", bytes);

        EXPECT_EQ(zip_to_file("in.zip", "", nullptr, 0), c.err);
        EXPECT_EQ(TempDir::read(inst + "a"), "one");      // unpacked before the failure
        EXPECT_EQ(TempDir::read(inst + "b"), "previous"); // untouched by the failed entry
        // Position 0 means that the line for the failed entry opens the log; further lines may
        // follow.
        EXPECT_EQ(log().find(entry_time_line(c.err, inst + "b")), 0u) << log();
    }
}

// [SECTION] Packing

TEST_F(ZipArchive, PackedFileAndLinkUnpackAsTheyWere)
{
    // The length keeps the leading zero byte: 3 control bytes, a space and 4 letters make 8.
    tmp.write("inst/src/data.bin", std::string("\0\1\2 data", 8));
    chmod((inst + "src/data.bin").c_str(), 0750);
    struct timespec ts[2] = {{1600000000, 0}, {1600000000, 0}};
    // Sets access and modification time alike, and comes after the write, which would itself
    // change the modification time.
    utimensat(AT_FDCWD, (inst + "src/data.bin").c_str(), ts, 0);
    ASSERT_EQ(symlink("data.bin", (inst + "src/link").c_str()), 0);

    // The colon serves as a separator here too, so this packs src/data.bin.
    ASSERT_EQ(file_to_zip("src:data.bin", "file.zip"), 0);
    ASSERT_EQ(file_to_zip("src/link", "link.zip"), 0);
    tmp.write("inst/out/.keep", "");
    ASSERT_EQ(zip_to_file("file.zip", "out/", nullptr, 0), 0);
    ASSERT_EQ(zip_to_file("link.zip", "out/", nullptr, 0), 0);

    // The entry carries only the last part of the packed path, so the file arrives in out/ and not
    // in out/src/.
    EXPECT_EQ(TempDir::read(inst + "out/data.bin"), std::string("\0\1\2 data", 8));
    struct stat st;
    ASSERT_EQ(stat((inst + "out/data.bin").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0750u);
    EXPECT_EQ(st.st_mtime, 1600000000); // an even second: zip dates have two-second steps
    char target[32] = {};
    ASSERT_GT(readlink((inst + "out/link").c_str(), target, sizeof target - 1), 0);
    // The link itself was packed; had it been followed, out/link would be a regular file and
    // readlink would fail.
    EXPECT_STREQ(target, "data.bin");
}

TEST_F(ZipArchive, PackingFailures)
{
    // A missing source gives the system's error number, while a folder as source and an archive
    // path in a missing folder have codes of their own.
    EXPECT_EQ(file_to_zip("missing", "m.zip"), ENOENT);
    tmp.write("inst/folder/x", "");
    EXPECT_EQ(file_to_zip("folder", "f.zip"), 20006);
    EXPECT_EQ(file_to_zip("folder/x", "nowhere/x.zip"), 20003);
    EXPECT_NE(log().find("file_to_zip failed with error 20003.\nfile = " + sErrFile),
              std::string::npos);
}
