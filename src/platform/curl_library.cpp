// SPDX-License-Identifier: GPL-3.0-or-later
// libcurl, loaded when the first HTTP request is made rather than when the program starts.
//
// libcurl brings some thirty libraries with it (TLS, Kerberos, LDAP, SSH, IDN, compression), and
// resolving them at start-up cost a task command more than it spends on its work with a small
// list. Only the cloud and SMS code talk HTTP, so the program is not linked with libcurl: this file
// defines the curl functions that code calls, and each one opens libcurl (once, for the whole
// process) and calls the library's own function of the same name. The callers keep using
// <curl/curl.h> as they would with the library linked.
//
// When libcurl cannot be opened the functions answer as libcurl does when it fails to start
// (no handle, CURLE_FAILED_INIT), so every request fails with a reason and nothing stops.
//
// The definitions are hidden: they serve this program's own code only and are never exported,
// so a library that brings its own libcurl into the process (the window's toolkit might) keeps
// calling that directly.

// First, so that the C and thread headers it brings keep their default visibility.
#include "platform/shared_library.h"

#pragma GCC visibility push(hidden)
#define CURL_DISABLE_TYPECHECK
#include <curl/curl.h>
#pragma GCC visibility pop

#include <cstdarg>

namespace {

constinit tamsel::platform::OnDemandLibrary& theLibrary =
    tamsel::platform::onDemandLibraries[static_cast<int>(tamsel::platform::Library::Curl)];

} // namespace

#pragma GCC visibility push(hidden)
extern "C" {

CURLcode curl_global_init(long flags)
{
    TAMSEL_LIBRARY_CALL(theLibrary, curl_global_init, CURLE_FAILED_INIT, flags);
}

CURL* curl_easy_init(void)
{
    TAMSEL_LIBRARY_CALL(theLibrary, curl_easy_init, nullptr);
}

void curl_easy_cleanup(CURL* curl)
{
    TAMSEL_LIBRARY_FIND(theLibrary, curl_easy_cleanup);
    if (real && curl)
        real(curl);
}

void curl_easy_reset(CURL* curl)
{
    TAMSEL_LIBRARY_FIND(theLibrary, curl_easy_reset);
    if (real && curl)
        real(curl);
}

CURLcode curl_easy_perform(CURL* curl)
{
    TAMSEL_LIBRARY_CALL(theLibrary, curl_easy_perform, CURLE_FAILED_INIT, curl);
}

// An option's one value is a long, an object pointer, a function pointer or a curl_off_t, as the
// option's number says; libcurl reads it the same way.
CURLcode curl_easy_setopt(CURL* curl, CURLoption option, ...)
{
    TAMSEL_LIBRARY_FIND(theLibrary, curl_easy_setopt);
    if (!real)
        return CURLE_FAILED_INIT;
    va_list args;
    va_start(args, option);
    CURLcode result;
    if (option < CURLOPTTYPE_OBJECTPOINT)
        result = real(curl, option, va_arg(args, long));
    else if (option < CURLOPTTYPE_FUNCTIONPOINT)
        result = real(curl, option, va_arg(args, void*));
    else if (option < CURLOPTTYPE_OFF_T)
        result = real(curl, option, va_arg(args, void (*)()));
    else if (option < CURLOPTTYPE_BLOB)
        result = real(curl, option, va_arg(args, curl_off_t));
    else
        result = real(curl, option, va_arg(args, void*));
    va_end(args);
    return result;
}

// Every answer is written through one pointer.
CURLcode curl_easy_getinfo(CURL* curl, CURLINFO info, ...)
{
    TAMSEL_LIBRARY_FIND(theLibrary, curl_easy_getinfo);
    if (!real)
        return CURLE_FAILED_INIT;
    va_list args;
    va_start(args, info);
    void* out = va_arg(args, void*);
    va_end(args);
    return real(curl, info, out);
}

const char* curl_easy_strerror(CURLcode code)
{
    TAMSEL_LIBRARY_CALL(theLibrary, curl_easy_strerror, "libcurl could not be loaded", code);
}

char* curl_easy_escape(CURL* curl, const char* text, int length)
{
    TAMSEL_LIBRARY_CALL(theLibrary, curl_easy_escape, nullptr, curl, text, length);
}

void curl_free(void* p)
{
    TAMSEL_LIBRARY_FIND(theLibrary, curl_free);
    if (real && p)
        real(p);
}

time_t curl_getdate(const char* text, const time_t* unused)
{
    TAMSEL_LIBRARY_CALL(theLibrary, curl_getdate, static_cast<time_t>(-1), text, unused);
}

struct curl_slist* curl_slist_append(struct curl_slist* list, const char* text)
{
    TAMSEL_LIBRARY_CALL(theLibrary, curl_slist_append, nullptr, list, text);
}

void curl_slist_free_all(struct curl_slist* list)
{
    TAMSEL_LIBRARY_FIND(theLibrary, curl_slist_free_all);
    if (real && list)
        real(list);
}

CURLU* curl_url(void)
{
    TAMSEL_LIBRARY_CALL(theLibrary, curl_url, nullptr);
}

void curl_url_cleanup(CURLU* url)
{
    TAMSEL_LIBRARY_FIND(theLibrary, curl_url_cleanup);
    if (real && url)
        real(url);
}

CURLUcode curl_url_get(CURLU* url, CURLUPart part, char** out, unsigned int flags)
{
    TAMSEL_LIBRARY_CALL(theLibrary, curl_url_get, CURLUE_OUT_OF_MEMORY, url, part, out, flags);
}

CURLUcode curl_url_set(CURLU* url, CURLUPart part, const char* text, unsigned int flags)
{
    TAMSEL_LIBRARY_CALL(theLibrary, curl_url_set, CURLUE_OUT_OF_MEMORY, url, part, text, flags);
}

CURLM* curl_multi_init(void)
{
    TAMSEL_LIBRARY_CALL(theLibrary, curl_multi_init, nullptr);
}

CURLMcode curl_multi_cleanup(CURLM* multi)
{
    TAMSEL_LIBRARY_CALL(theLibrary, curl_multi_cleanup, CURLM_BAD_HANDLE, multi);
}

CURLMcode curl_multi_add_handle(CURLM* multi, CURL* curl)
{
    TAMSEL_LIBRARY_CALL(theLibrary, curl_multi_add_handle, CURLM_BAD_HANDLE, multi, curl);
}

CURLMcode curl_multi_remove_handle(CURLM* multi, CURL* curl)
{
    TAMSEL_LIBRARY_CALL(theLibrary, curl_multi_remove_handle, CURLM_BAD_HANDLE, multi, curl);
}

CURLMcode curl_multi_perform(CURLM* multi, int* running)
{
    TAMSEL_LIBRARY_CALL(theLibrary, curl_multi_perform, CURLM_BAD_HANDLE, multi, running);
}

CURLMcode curl_multi_poll(CURLM* multi, struct curl_waitfd* extra, unsigned int count, int timeoutMs, int* ready)
{
    TAMSEL_LIBRARY_CALL(theLibrary, curl_multi_poll, CURLM_BAD_HANDLE, multi, extra, count, timeoutMs, ready);
}

CURLMcode curl_multi_wakeup(CURLM* multi)
{
    TAMSEL_LIBRARY_CALL(theLibrary, curl_multi_wakeup, CURLM_BAD_HANDLE, multi);
}

CURLMsg* curl_multi_info_read(CURLM* multi, int* left)
{
    TAMSEL_LIBRARY_CALL(theLibrary, curl_multi_info_read, nullptr, multi, left);
}

} // extern "C"
#pragma GCC visibility pop
