// Settings of the sanitizers for every program of a sanitized build (the
// editor, the tools and the test programs).
//
// A sanitizer report ends the program with code 66, which nothing of the
// program itself uses: a test that expects the program to end with code 1
// (a fatal alert) can't pass because a sanitizer stopped it instead.

extern "C" const char* __asan_default_options()
{
    return "detect_leaks=1:strict_string_checks=1:detect_stack_use_after_return=1:exitcode=66";
}

extern "C" const char* __ubsan_default_options()
{
    return "print_stacktrace=1:halt_on_error=1:exitcode=66";
}

// The leak checker doesn't walk thread-local storage: with the GL driver's
// libraries loaded (they have thread-local storage of their own) its tracer
// crashes now and then while walking it, and ends the program at exit. No
// code of ours keeps memory reachable from thread-local storage alone.
extern "C" const char* __lsan_default_options()
{
    return "use_tls=0";
}

// Leaks inside the system's graphics, window and bus libraries, not ours.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libGLX_mesa.so\n"
           "leak:libGLX.so\n"
           "leak:libEGL_mesa.so\n"
           "leak:libEGL.so\n"
           "leak:swrast_dri.so\n"
           "leak:libgallium\n"
           "leak:libLLVM\n"
           "leak:libSDL2\n"
           "leak:libdbus\n"
           "leak:libX11.so\n"
           "leak:libxcb\n"
           // The dynamic loader's records of libraries opened at run time,
           // reachable only from thread-local storage (not walked, above).
           "leak:_dl_map_object_deps\n"
           "leak:add_to_global_resize\n"
           // The dynamic loader's last error, which a failed dlopen (the GL
           // driver trying a hardware path that isn't there) leaves in the
           // thread's thread-local storage until the next dlerror().
           "leak:_dlerror_run\n"
           "leak:_dl_exception_create\n"
           // The C library's record of a thread-local object's destructor,
           // made on the thread's first use of it and freed when the thread
           // ends; a fuzzer that checks each input for leaks sees it once.
           "leak:__cxa_thread_atexit_impl\n";
}
