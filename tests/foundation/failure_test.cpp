/*
 * Checks the error record, four text lines with a source file and line number, through its
 * defaults, its copies and its two ways of reporting without ending the program.
 */
#include "foundation/failure.h"

#include "foundation/globals.h"
#include "test_support.h"

#include <gtest/gtest.h>

TEST(Failure, DefaultRecordSaysNoException)
{
    exce_class e;
    EXPECT_STREQ(e.file, "no exception");
    EXPECT_EQ(e.line, 0);
    // The joined text is empty only if all four lines are.
    EXPECT_EQ(e.line1 + e.line2 + e.line3 + e.line4, "");
}

TEST(Failure, CopiesCarryAllSixFields)
{
    exce_class a("one", "two", "three", "four", "x.cpp", 17);
    exce_class b;
    // Goes through both the copy constructor and the assignment.
    b = exce_class(a);
    EXPECT_EQ(b.line1, "one");
    EXPECT_EQ(b.line2, "two");
    EXPECT_EQ(b.line3, "three");
    EXPECT_EQ(b.line4, "four");
    EXPECT_STREQ(b.file, "x.cpp");
    EXPECT_EQ(b.line, 17);
}

class FailureLog : public testing::Test
{
  protected:
    void SetUp() override { xer.open(dir.path() + "Log.txt"); }
    void TearDown() override { xer.close(); }
    // Reads while xer is still open, so a record must have reached the disk by the time the
    // reporting call returns.
    std::string log() { return TempDir::read(dir.path() + "Log.txt"); }
    TempDir dir;
};

TEST_F(FailureLog, LogAndContinueWritesTheRecord)
{
    exce_class("a", "", "c", "d", "x.cpp", 5).LogAndContinue();
    EXPECT_EQ(log(), "Logging Exception thrown from file: x.cpp, line 5.\na\n\nc\nd\n");
}

// On the main thread the record is raised as a warning, located at the
// reporting code rather than the stored file and line, and the program goes on.
TEST_F(FailureLog, ReportAndContinueOnTheMainThreadIsAWarning)
{
    testing::internal::CaptureStderr();
    exce_class("Bad thing", "here", "", "", "x.cpp", 5).ReportAndContinue();
    // Empty lines are left out here and the rest joined by spaces, while the log below keeps all
    // four lines.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Bad thing here\n");
    std::string text = log();
    EXPECT_EQ(text.rfind("Bad thing\nhere\n\n\n(", 0), 0u) << text;
    EXPECT_NE(text.find("failure.cpp line "), std::string::npos) << text;
}
