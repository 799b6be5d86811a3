// SPDX-License-Identifier: GPL-3.0-or-later
// ThreadSanitizer sees the memory calls of uninstrumented libraries (through its interceptors) but
// not all of their synchronisation: GLib's locks use futexes directly, so GDBus's worker thread
// handing replies to the keyring client shows up as races inside GLib, and the packaged HTTP server
// library the tests' loopback gateway runs on does the same with its worker pool. Those reports are
// about the libraries, not this program; races in our own code are still reported.

#if defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define TAMSEL_TSAN 1
#endif
#endif
#if defined(__SANITIZE_THREAD__)
#define TAMSEL_TSAN 1
#endif

#ifdef TAMSEL_TSAN
extern "C" const char* __tsan_default_suppressions()
{
    return "called_from_lib:libglib-2.0.so.0\n"
           "called_from_lib:libgio-2.0.so.0\n"
           "called_from_lib:libgobject-2.0.so.0\n"
           "called_from_lib:libsecret-1.so.0\n"
           "called_from_lib:libcpp-httplib.so\n";
}
#endif
