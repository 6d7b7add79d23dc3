// Linked into the veldmark executable of sanitizer builds only, so that a run
// that opened a window does not end with the leak checker's failure status.
#include "sanitizer_suppressions.h"

extern "C" const char* __lsan_default_suppressions() { return VELDMARK_LSAN_SUPPRESSIONS; }
