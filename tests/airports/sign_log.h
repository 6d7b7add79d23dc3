// The log of one test, kept in its own temporary folder.
#pragma once

#include "foundation/globals.h"

#include "test_support.h"

#include <string>

struct SignLog {
    TempDir dir;
    SignLog() { xer.open(dir.path() + "Log.txt"); }
    ~SignLog() { xer.close(); }
    std::string text()
    {
        xer.flush();
        return TempDir::read(dir.path() + "Log.txt");
    }
};
