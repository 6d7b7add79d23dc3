#include "foundation/filesys.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <set>
#include <string>

TEST(ErrorText, KnownAndUnknownCodes)
{
    static const struct { int code; const char* text; } cases[] = {
        {20012, "Part of the downloaded zip file is corrupted (the resource fork header is bad)"},
        {20001, "We were unable to open a zip file.  It may be missing or damaged"},
        {-48, "duplicate file name"},
        {-5000, "You have insufficient privileges for this operation"},
        {ENOENT, "No such file or directory"},
        {EACCES, "Permission denied.  Perhaps you do not have access to a directory or file system"},
        {EXDEV, "Cross-device link"},
        {12345, "Unknown error occurred (12345)"},
        {0, "Unknown error occurred (0)"},
        {-1, "Unknown error occurred (-1)"},
    };
    for (const auto& c : cases) EXPECT_STREQ(error_str(c.code), c.text) << c.code;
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
    for (int code : {0, -48, EEXIST}) EXPECT_EQ(show_make_dir_err(code), 0) << code;
    for (int code : {ENOENT, EACCES, -1, 20003}) EXPECT_EQ(show_make_dir_err(code), 1) << code;
    EXPECT_EQ(show_del_err(ENOENT), 0);
}
