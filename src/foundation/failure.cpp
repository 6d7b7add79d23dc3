#include "foundation/failure.h"

#include "foundation/alert.h"
#include "foundation/globals.h"
#include "foundation/thread.h"

#include <utility>

exce_class::exce_class() : file("no exception"), line(0) {}

exce_class::exce_class(std::string s1, std::string s2, std::string s3, std::string s4,
                       const char* file_, int line_)
    : line1(std::move(s1)), line2(std::move(s2)), line3(std::move(s3)), line4(std::move(s4)),
      file(file_), line(line_)
{
}

static void log_lines(const exce_class& e)
{
    xer << e.line1 << "\n" << e.line2 << "\n" << e.line3 << "\n" << e.line4 << "\n";
    xer.flush();
}

// On a worker only the quit flag is set: the finish-up stops and joins every
// worker, so it can't run on one. The main loop ends the program in its
// normal way on its next frame.
void exce_class::ReportAndContinue()
{
    if (THREAD_is_inited() && !THREAD_is_main_thread()) {
        xer << "EXCEPTION REPORTED FROM THREAD!!  File: " << file << ", line " << line << ".\n";
        log_lines(*this);
        app_done = 1;
        return;
    }
    MACIBM_alert(0, line1, line2, line3, line4, 1);
}

void exce_class::LogAndContinue()
{
    xer << "Logging Exception thrown from file: " << file << ", line " << line << ".\n";
    log_lines(*this);
}

void exce_class::RaiseFatal() const
{
    MACIBM_alert(0, line1, line2, line3, line4, 2);
}
