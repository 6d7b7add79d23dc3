// The failure record: carries an alert's four lines and its source location
// from a worker thread, where no alert can be shown, back to the main thread.
#pragma once

#include <string>

class exce_class
{
  public:
    exce_class();
    exce_class(std::string s1, std::string s2, std::string s3, std::string s4, const char* file,
               int line);
    exce_class(const exce_class&) = default;
    exce_class& operator=(const exce_class&) = default;
    virtual ~exce_class() {}

    // On a worker thread (once the workers run): logs the record and asks the
    // program to quit. Otherwise: raises it as a warning and returns when the
    // warning has been acknowledged.
    void ReportAndContinue();
    // Writes the record to the log on any thread; changes nothing else.
    void LogAndContinue();
    // Raises the four lines as a fatal alert on the main thread. The alert
    // names this code as its source, not the stored file and line.
    void RaiseFatal() const;

    std::string line1, line2, line3, line4;
    const char* file; // a string constant of the program, never freed
    int line;
};
