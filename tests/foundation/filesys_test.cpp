#include "foundation/filesys.h"

#include "foundation/alert.h"
#include "foundation/globals.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

TEST(ErrorText, KnownAndUnknownCodes)
{
    static const struct {
        int code;
        const char* text;
    } cases[] = {
        {20012, "Part of the downloaded zip file is corrupted (the resource fork header is bad)"},
        {20001, "We were unable to open a zip file.  It may be missing or damaged"},
        {-48, "duplicate file name"},
        {-5000, "You have insufficient privileges for this operation"},
        {ENOENT, "No such file or directory"},
        {EACCES,
         "Permission denied.  Perhaps you do not have access to a directory or file system"},
        {EXDEV, "Cross-device link"},
        {12345, "Unknown error occurred (12345)"},
        {0, "Unknown error occurred (0)"},
        {-1, "Unknown error occurred (-1)"},
    };
    for (const auto& c : cases)
        EXPECT_STREQ(error_str(c.code), c.text) << c.code;
}

TEST(ErrorText, TableHasEveryCodeOnce)
{
    std::set<int> codes;
    int rows = 0;
    for (const ErrMsg* m = kErrMsgs; m->text; ++m, ++rows) {
        EXPECT_TRUE(codes.insert(m->code).second) << "twice: " << m->code;
        EXPECT_NE(m->code, 0);
    }
    EXPECT_EQ(rows, 79);
}

TEST(ErrorText, FolderCreationResults)
{
    for (int code : {0, -48, EEXIST})
        EXPECT_EQ(show_make_dir_err(code), 0) << code;
    for (int code : {ENOENT, EACCES, -1, 20003})
        EXPECT_EQ(show_make_dir_err(code), 1) << code;
    EXPECT_EQ(show_del_err(ENOENT), 0);
}

// [SECTION] Files and folders in a temporary install folder

class FileSys : public testing::Test
{
  protected:
    static mode_t umask_now()
    {
        mode_t m = umask(0);
        umask(m);
        return m;
    }
    static mode_t mode_of(const std::string& p)
    {
        struct stat st;
        return stat(p.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0;
    }
    ~FileSys() override { filesys_reset(); }
    TempDir tmp;
    ScopedInstallFolder install{tmp.path()};
};

TEST_F(FileSys, MakeRenameDeleteAndTest)
{
    EXPECT_EQ(make_folder(app_path + "Output:"), 0);
    EXPECT_EQ(mode_of(tmp.path() + "Output") & 0777, 0755u & ~umask_now());
    EXPECT_EQ(dir_exists("Output:"), 1);
    EXPECT_EQ(dir_exists("Output"), 1);

    int again = make_folder(app_path + "Output");
    EXPECT_EQ(again, EEXIST);
    EXPECT_EQ(show_make_dir_err(again), 0);

    tmp.write("Output/b.txt", "b");
    EXPECT_TRUE(file_exists("Output:b.txt"));
    EXPECT_EQ(dir_exists("Output:b.txt"), 0); // a file is no folder
    EXPECT_EQ(rename_file(app_path + "Output:", "b.txt", "c.txt"), 0);
    EXPECT_FALSE(file_exists("Output:b.txt"));
    EXPECT_EQ(TempDir::read(tmp.path() + "Output/c.txt"), "b");
    EXPECT_EQ(delete_file("Output:c.txt"), 0);
    EXPECT_FALSE(file_exists("Output\\c.txt"));

    EXPECT_EQ(make_folder(app_path + "Output/a/"), 0);
    EXPECT_EQ(delete_file("Output:a:"), 0);
    EXPECT_EQ(dir_exists("Output:a:"), 0);
}

TEST_F(FileSys, FailuresGiveErrorNumberAndLocation)
{
    tmp.write("Full/x.txt", "x");
    static const struct {
        const char* what;
        std::function<int()> op;
        int err;
    } cases[] = {
        {"missing parent", [] { return make_folder(app_path + "No:such:folder"); }, ENOENT},
        {"rename missing", [] { return rename_file(app_path, "nothing", "else"); }, ENOENT},
        {"delete missing", [] { return delete_file("nothing.txt"); }, ENOENT},
        {"delete full folder", [] { return delete_file("Full:"); }, ENOTEMPTY},
    };
    for (const auto& c : cases) {
        sErrFile.clear();
        sErrLine = -1;
        EXPECT_EQ(c.op(), c.err) << c.what;
        EXPECT_NE(sErrFile.find("filesys"), std::string::npos) << c.what;
        EXPECT_GT(sErrLine, 0) << c.what;
    }
    EXPECT_EQ(make_file_executable("nothing"), ENOENT);
}

TEST_F(FileSys, LinksAndPermissions)
{
    tmp.write("Sub/f.sh", "#!/bin/sh\n");
    ASSERT_EQ(symlink("Sub", (tmp.path() + "ToSub").c_str()), 0);
    const std::string long_target(1500, 't'); // longer than any install-folder path
    ASSERT_EQ(symlink(long_target.c_str(), (tmp.path() + "Dangling").c_str()), 0);

    EXPECT_EQ(dir_exists("ToSub"), 1); // links are followed
    std::string target = "unchanged";
    EXPECT_EQ(is_sim_link("ToSub", &target), 1);
    EXPECT_EQ(target, "Sub");
    EXPECT_EQ(is_sim_link("Dangling", &target), 1);
    EXPECT_EQ(target, long_target); // whole, never cut
    EXPECT_EQ(is_sim_link("ToSub"), 1);
    target = "unchanged";
    for (const char* no : {"Sub", "Sub:f.sh", "missing", "ToSub/"}) {
        EXPECT_EQ(is_sim_link(no, &target), 0) << no;
        EXPECT_EQ(target, "unchanged") << no;
    }

    chmod((tmp.path() + "Sub/f.sh").c_str(), 0600);
    EXPECT_EQ(make_file_executable("Sub:f.sh"), 0);
    EXPECT_EQ(mode_of(tmp.path() + "Sub/f.sh"), 0755u);
}

TEST_F(FileSys, OverlongLinkPathIsFatal)
{
    // Full paths of 499 characters are fine; 500 end the program.
    std::string rel(499 - app_path.size(), 'n');
    EXPECT_EQ(is_sim_link(rel.c_str()), 0);
    rel += 'n';
    EXPECT_EXIT(is_sim_link(rel.c_str()), testing::ExitedWithCode(1), "String too long!");
    EXPECT_EXIT(make_file_executable(rel.c_str()), testing::ExitedWithCode(1), "String too long!");
}

// [SECTION] Replacing a file's text

// Every name the folder holds can be saved, a name too long for it is
// refused with the system's reason, and the folder is left with the file
// alone (or nothing) whichever way it went. 255 bytes is the longest name
// of a folder entry, the folder's own too: the new text's file is made
// inside the folder, whatever its name.
TEST_F(FileSys, ReplacedTextTakesEveryNameTheFolderHolds)
{
    static const struct {
        size_t folder; // bytes of the folder's name
        size_t length; // bytes of the file name, ".for" included
        int err;       // 0: saved
    } cases[] = {
        {4, 249, 0},   {4, 250, 0},   {4, 254, 0},   {4, 255, 0},   {4, 256, ENAMETOOLONG},
        {241, 255, 0}, {242, 255, 0}, {250, 255, 0}, {255, 255, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.folder << " " << c.length);
        const std::string folder = std::string(c.folder, 'd') + "/";
        const std::string name = std::string(c.length - 4, 'n') + ".for";
        const std::string full = tmp.path() + folder + name;
        if (!c.err) {
            tmp.write(folder + name, "old");
            ASSERT_EQ(chmod(full.c_str(), 0640), 0);
        } else {
            ASSERT_EQ(make_folder(tmp.path() + folder), 0);
        }
        errno = 0;
        EXPECT_EQ(replace_file_text(full, "new"), c.err ? 0 : 1);
        EXPECT_EQ(errno, c.err);
        EXPECT_EQ(TempDir::names(tmp.path() + folder), c.err ? "" : name);
        EXPECT_EQ(TempDir::names(tmp.path()), folder.substr(0, c.folder));
        if (!c.err) {
            EXPECT_EQ(TempDir::read(full), "new");
            EXPECT_EQ(mode_of(full), 0640u) << "the old file's permissions";
            ASSERT_EQ(unlink(full.c_str()), 0);
        }
        ASSERT_EQ(rmdir((tmp.path() + folder).c_str()), 0);
    }
}

// A write the system refuses midway leaves the old file and nothing else;
// a new file gets the permissions any new file gets.
TEST_F(FileSys, ReplacedTextLeavesOnlyTheFile)
{
    const std::string full = tmp.write("Docs/kept.fac", "old");
    tmp.write("Docs/other.fac", "other");
    {
        ScopedFileSizeLimit full_disk(2);
        EXPECT_EQ(replace_file_text(full, "new"), 0);
        EXPECT_EQ(errno, EFBIG);
    }
    EXPECT_EQ(TempDir::read(full), "old");
    EXPECT_EQ(TempDir::names(tmp.path() + "Docs/"), "kept.fac other.fac");

    EXPECT_EQ(replace_file_text(tmp.path() + "Docs/new.fac", "new"), 1);
    EXPECT_EQ(mode_of(tmp.path() + "Docs/new.fac"), 0666u & ~umask_now());
    EXPECT_EQ(TempDir::names(tmp.path() + "Docs/"), "kept.fac new.fac other.fac");
    EXPECT_EQ(TempDir::read(tmp.path() + "Docs/other.fac"), "other");
}

// What a replace_file writer saw: the names in two folders while it wrote.
struct seen_while_writing {
    std::string beside, other; // the folders looked in, ending with '/'
    std::string in_beside, in_other;
    int calls = 0;
};

static bool write_new_and_look(int fd, void* ref)
{
    seen_while_writing& seen = *(seen_while_writing*)ref;
    ++seen.calls;
    seen.in_beside = TempDir::names(seen.beside);
    seen.in_other = TempDir::names(seen.other);
    return write(fd, "new", 3) == 3;
}

// A chain of n links from Docs/a.fac, each to the next one beside it, the
// last to Other/real.fac; with folders, the last names it through a chain of
// that many folder links beside them (d1 to d2 and on, the last to Other).
static std::vector<std::pair<std::string, std::string>> chain_of(int n, int folders = 0)
{
    std::vector<std::pair<std::string, std::string>> links;
    std::string from = "Docs/a.fac";
    for (int i = 1; i < n; ++i) {
        const std::string to = "c" + std::to_string(i) + ".fac";
        links.push_back({from, to});
        from = "Docs/" + to;
    }
    links.push_back({from, folders ? "d1/real.fac" : "../Other/real.fac"});
    for (int i = 1; i <= folders; ++i)
        links.push_back(
            {"Docs/d" + std::to_string(i), i < folders ? "d" + std::to_string(i + 1) : "../Other"});
    return links;
}

// Writing a symbolic link writes the file the system reaches through it,
// through a new file beside that file, and every link stays as it was. A
// link's text is split at '/' alone (':' and '\' are letters of a name), and
// each ".." is taken from the real folder reached, so a name on the way that
// isn't there can't be followed. The file is inside the install folder when
// its real folder is the install folder's real one or below it, whichever
// links spell either; a file outside it is refused as a path outside it is,
// and so are a loop and a chain past 40 links (folder links counted) and a
// way through a file, as the system's own open refuses them; nothing changes
// then. ('@' stands for the test's folder, above the install folder "inst/"
// and the link to it "SLlink".)
TEST_F(FileSys, ReplacedTextGoesToTheFileALinkNames)
{
    char* real = realpath(tmp.path().c_str(), nullptr);
    ASSERT_NE(real, nullptr);
    const std::string top = real + std::string("/"); // no link on its way
    free(real);
    ASSERT_EQ(symlink("inst", (top + "SLlink").c_str()), 0);
    ScopedInstallFolder inside(top + "inst/");
    struct link_case {
        const char* what;
        std::vector<std::pair<std::string, std::string>> links; // below the install, to
        const char* written;                                    // below the test's folder, or null
        int err;
        std::vector<std::string> files = {}; // more files there before, below the test's folder
        const char* install = "inst/";
        const char* read_only = nullptr; // one of the files, that no one may write
    };
    const link_case cases[] = {
        {"relative", {{"Docs/a.fac", "../Other/real.fac"}}, "inst/Other/real.fac", 0},
        {"absolute", {{"Docs/a.fac", "@inst/Other/real.fac"}}, "inst/Other/real.fac", 0},
        {"chain",
         {{"Docs/a.fac", "b.fac"},
          {"Docs/b.fac", "@inst/Docs/../Other/c.fac"},
          {"Other/c.fac", "real.fac"}},
         "inst/Other/real.fac",
         0},
        {"no file yet", {{"Docs/a.fac", "../Other/new.fac"}}, "inst/Other/new.fac", 0},
        {"in the install folder itself",
         {{"Docs/a.fac", "../top.fac"}},
         "inst/top.fac",
         0,
         {"inst/top.fac"}},
        {"climbs out", {{"Docs/a.fac", "../../out/real.fac"}}, nullptr, EPERM},
        {"absolute out", {{"Docs/a.fac", "@out/real.fac"}}, nullptr, EPERM},
        {"install's name begins it", {{"Docs/a.fac", "@instead/real.fac"}}, nullptr, EPERM},
        {"chain out",
         {{"Docs/a.fac", "../Other/c.fac"}, {"Other/c.fac", "../../out/real.fac"}},
         nullptr,
         EPERM},
        {"loop", {{"Docs/a.fac", "b.fac"}, {"Docs/b.fac", "a.fac"}}, nullptr, ELOOP},
        {"40 links", chain_of(40), "inst/Other/real.fac", 0},
        {"41 links", chain_of(41), nullptr, ELOOP},
        {"40 links, 2 to folders", chain_of(38, 2), "inst/Other/real.fac", 0},
        {"41 links, 2 to folders", chain_of(39, 2), nullptr, ELOOP},
        {"40 links, 39 to folders", chain_of(1, 39), "inst/Other/real.fac", 0},
        {"41 links, 40 to folders", chain_of(1, 40), nullptr, ELOOP},
        {"folder loop",
         {{"Docs/a.fac", "l/x.fac"}, {"Docs/l", "m"}, {"Docs/m", "l"}},
         nullptr,
         ELOOP},
        {"colon",
         {{"Docs/a.fac", "x:b.fac"}},
         "inst/Docs/x:b.fac",
         0,
         {"inst/Docs/x:b.fac", "inst/Docs/x/b.fac"}},
        {"backslash",
         {{"Docs/a.fac", "x\\b.fac"}},
         "inst/Docs/x\\b.fac",
         0,
         {"inst/Docs/x\\b.fac", "inst/Docs/x/b.fac"}},
        {"colon in the second link",
         {{"Docs/a.fac", "b.fac"}, {"Docs/b.fac", "x:c.fac"}},
         "inst/Docs/x:c.fac",
         0,
         {"inst/Docs/x:c.fac", "inst/Docs/x/c.fac"}},
        {"read-only at the chain's end",
         {{"Docs/a.fac", "b.fac"}, {"Docs/b.fac", "x:c.fac"}},
         nullptr,
         EACCES,
         {"inst/Docs/x:c.fac", "inst/Docs/x/c.fac"},
         "inst/",
         "inst/Docs/x:c.fac"},
        {"through a folder",
         {{"Docs/a.fac", "sub/../../Other/real.fac"}},
         "inst/Other/real.fac",
         0,
         {"inst/Docs/sub/keep"}},
        {"through no folder", {{"Docs/a.fac", "nosuch/../../Other/real.fac"}}, nullptr, ENOENT},
        {"through a file",
         {{"Docs/a.fac", "plain.txt/../real.fac"}},
         nullptr,
         ENOTDIR,
         {"inst/Docs/plain.txt", "inst/Docs/real.fac"}},
        {"through a folder link",
         {{"Docs/deep", "../Other/sub"}, {"Docs/a.fac", "deep/../real.fac"}},
         "inst/Other/real.fac",
         0,
         {"inst/Other/sub/keep"}},
        {"through a folder link out",
         {{"Docs/deep", "../../out/sub"}, {"Docs/a.fac", "deep/../real.fac"}},
         nullptr,
         EPERM,
         {"out/sub/keep"}},
        {"spelled through the install's link",
         {{"Docs/a.fac", "@SLlink/Other/real.fac"}},
         "inst/Other/real.fac",
         0},
        {"install reached through its link",
         {{"Docs/a.fac", "@inst/Other/real.fac"}},
         "inst/Other/real.fac",
         0,
         {},
         "SLlink/"},
        {"install reached and spelled through its link",
         {{"Docs/a.fac", "@SLlink/Other/real.fac"}},
         "inst/Other/real.fac",
         0,
         {},
         "SLlink/"},
        {"install reached through its link, out",
         {{"Docs/a.fac", "@instead/real.fac"}},
         nullptr,
         EPERM,
         {},
         "SLlink/"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        app_path = top + c.install;
        std::vector<std::string> old = {"inst/Other/real.fac", "out/real.fac", "instead/real.fac"};
        old.insert(old.end(), c.files.begin(), c.files.end());
        for (const std::string& f : old)
            tmp.write(f, "old");
        std::filesystem::create_directories(top + "inst/Docs");
        if (c.read_only) {
            ASSERT_EQ(chmod((top + c.read_only).c_str(), 0444), 0);
        }
        for (const auto& l : c.links) {
            std::string to = l.second;
            if (to[0] == '@') to = top + to.substr(1);
            ASSERT_EQ(symlink(to.c_str(), (app_path + l.first).c_str()), 0) << l.first;
        }
        // The folder that gets the new text's file, and the other one.
        const std::string written = c.written ? top + c.written : std::string();
        const bool made = c.written && TempDir::read(written).empty();
        const std::string docs = top + "inst/Docs/", other = top + "inst/Other/";
        seen_while_writing seen;
        seen.beside = written.empty() ? other : written.substr(0, written.rfind('/') + 1);
        seen.other = seen.beside == docs ? other : docs;
        const std::string beside_before = TempDir::names(seen.beside);
        const std::string other_before = TempDir::names(seen.other);

        // The walk ends, whatever the links: a child walks them first, and
        // an alarm ends it if it doesn't.
        const std::string named = app_path + "Docs/a.fac";
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            alarm(5);
            std::string target;
            _exit(replaced_file(named, target));
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status)) << "the walk of the links did not end";
        // The system's own open follows the links alike; it knows no
        // install folder, no file not made yet and no refusal of a file no
        // one may write.
        const int fd = open(named.c_str(), O_RDONLY | O_CLOEXEC);
        const int opened = fd < 0 ? errno : 0;
        if (fd >= 0) close(fd);
        if (c.err != EPERM && c.err != EACCES && !made) {
            EXPECT_EQ(opened, c.err) << "the system's own open";
        }

        errno = 0;
        EXPECT_EQ(replace_file(named, write_new_and_look, &seen), c.err ? 0 : 1);
        EXPECT_EQ(errno, c.err);
        EXPECT_EQ(seen.calls, c.err ? 0 : 1);
        if (!c.err) {
            // The new text's file was beside the file the links lead to.
            EXPECT_EQ(seen.in_other, other_before);
            EXPECT_NE(seen.in_beside.find(".saving-"), std::string::npos) << seen.in_beside;
        }
        for (const std::string& f : old)
            EXPECT_EQ(TempDir::read(top + f), c.written && f == c.written ? "new" : "old") << f;
        if (made) {
            EXPECT_EQ(TempDir::read(written), "new");
            ASSERT_EQ(unlink(written.c_str()), 0);
        }
        // The links are as they were, and no other file is left.
        for (const auto& l : c.links) {
            std::string target;
            EXPECT_EQ(is_sim_link(l.first.c_str(), &target), 1) << l.first;
            EXPECT_EQ(target, l.second[0] == '@' ? top + l.second.substr(1) : l.second);
        }
        EXPECT_EQ(TempDir::names(seen.beside), beside_before);
        EXPECT_EQ(TempDir::names(seen.other), other_before);
        EXPECT_EQ(TempDir::names(top), "SLlink inst instead out");
        if (c.read_only) {
            ASSERT_EQ(chmod((top + c.read_only).c_str(), 0644), 0);
        }
        for (const char* folder : {"inst", "out", "instead"})
            std::filesystem::remove_all(top + folder);
    }
}

// A file that anyone may write keeps its permissions, the file's and not
// its link's when written through one; one that no one may write is refused
// (EACCES) and left as it is, whoever runs the program, through a link too.
TEST_F(FileSys, ReplacedTextKeepsPermissionsAndRefusesAReadOnlyFile)
{
    static const struct {
        mode_t mode;
        bool link;
        int err;
    } cases[] = {
        {0644, false, 0},      {0640, false, 0},      {0200, false, 0},     {0020, false, 0},
        {0444, false, EACCES}, {0400, false, EACCES}, {0444, true, EACCES}, {0644, true, 0},
        {0640, true, 0},       {0600, true, 0},       {0200, true, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << std::oct << c.mode << (c.link ? " link" : ""));
        const std::string file = tmp.write("Docs/a.fac", "old");
        ASSERT_EQ(chmod(file.c_str(), c.mode), 0);
        const std::string named = c.link ? tmp.path() + "Docs/b.fac" : file;
        if (c.link) {
            ASSERT_EQ(symlink("a.fac", named.c_str()), 0);
        }
        errno = 0;
        EXPECT_EQ(replace_file_text(named, "new"), c.err ? 0 : 1);
        EXPECT_EQ(errno, c.err);
        EXPECT_EQ(mode_of(file), c.mode);
        EXPECT_EQ(TempDir::names(tmp.path() + "Docs/"), c.link ? "a.fac b.fac" : "a.fac");
        ASSERT_EQ(chmod(file.c_str(), 0644), 0);
        EXPECT_EQ(TempDir::read(file), c.err ? "old" : "new");
        std::filesystem::remove_all(tmp.path() + "Docs");
    }
}

// The letters of the temporary names as a test chooses them: "aaaaaa" for
// the first name, "bbbbbb" for the next.
static int letters_drawn = 0;
static unsigned draw_a_then_b()
{
    return letters_drawn++ < 6 ? 0 : 1;
}

// A file that has the name chosen for the new text's file is kept as it is,
// and another name is taken.
TEST_F(FileSys, ReplacedTextPassesOverAFileOfTheTemporarysName)
{
    const std::string full = tmp.write("Docs/a.fac", "old");
    const std::string planted = tmp.write("Docs/.saving-aaaaaa", "planted");
    letters_drawn = 0;
    set_temp_name_draw(draw_a_then_b);
    EXPECT_EQ(replace_file_text(full, "new"), 1);
    EXPECT_EQ(letters_drawn, 12);
    EXPECT_EQ(TempDir::read(full), "new");
    EXPECT_EQ(TempDir::read(planted), "planted");
    EXPECT_EQ(TempDir::names(tmp.path() + "Docs/"), ".saving-aaaaaa a.fac");
}

// [SECTION] Starting another program

// A small program of the test's own: it writes its arguments, one a line,
// beside itself, complete once the file exists.
static const char kRecorder[] = "#!/bin/sh\n"
                                "for a in \"$@\"; do echo \"$a\"; done > \"$0.part\"\n"
                                "mv \"$0.part\" \"$0.args\"\n";

TEST_F(FileSys, LaunchStartsProgramThenEndsThisOne)
{
    tmp.write("Installer/run", kRecorder);
    ASSERT_EQ(make_file_executable("Installer:run"), 0);
    tmp.write("Resources/preferences/.keep", "");
    xer.open(tmp.path() + "Log.txt");
    // The shell's finish-up, as start-up installs it: here it leaves a mark.
    MACIBM_hooks.finishup = [](int save) {
        std::ofstream(app_path + "finished") << "finish-up " << save;
        fprintf(stderr, "finish-up %d\n", save);
    };
    EXPECT_EXIT(launch_app("Installer:run:", app_path), testing::ExitedWithCode(1), "finish-up 1");
    MACIBM_hooks.finishup = nullptr;
    xer.close();
    EXPECT_EQ(wait_for_file(tmp.path() + "Installer/run.args"), "-path\n" + app_path + "\n");
    const std::string launching =
        "Launching: " + app_path + "Installer/run with " + app_path + "\n";
    EXPECT_EQ(TempDir::read(tmp.path() + "Log.txt").substr(0, launching.size()), launching);
    // The program finished up with saving before it ended.
    EXPECT_EQ(TempDir::read(tmp.path() + "finished"), "finish-up 1");

    // No path argument: the program gets nothing besides its own path.
    tmp.write("Other/run", kRecorder);
    ASSERT_EQ(make_file_executable("Other:run"), 0);
    MACIBM_hooks.finishup = [](int save) { fprintf(stderr, "finish-up %d\n", save); };
    EXPECT_EXIT(launch_app("Other:run", ""), testing::ExitedWithCode(1), "finish-up 1");
    MACIBM_hooks.finishup = nullptr;
    EXPECT_EQ(wait_for_file(tmp.path() + "Other/run.args"), "");
}

TEST_F(FileSys, LaunchFailureKeepsProgramRunning)
{
    tmp.write("Plain/run", kRecorder); // not executable
    tmp.write("Folder/x", "");
    static const struct {
        const char* app;
        int err;
    } cases[] = {
        {"Missing:run", ENOENT},
        {"Plain:run", EACCES},
        {"Folder", EACCES},
    };
    for (const auto& c : cases)
        EXPECT_EQ(launch_app(c.app, app_path), c.err) << c.app;
}
