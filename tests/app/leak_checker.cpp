#if defined(__SANITIZE_ADDRESS__)
// The renderer tests open SDL windows; D-Bus keeps the connection SDL opens for the life of the
// process by design, so the sanitizer builds' leak checker leaves it out.
extern "C" const char* __lsan_default_suppressions() { return "leak:libdbus-1.so\n"; }
#endif
