// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <dlfcn.h>

#include <cstddef>
#include <mutex>
#include <stdexcept>
#include <string>
#include <string_view>

namespace tamsel::platform {

/// The libraries the program opens when first needed instead of linking them.
enum class Library
{
    Curl,
    Secret,
    Sqlite,
    Xml,
    Ical,
};

/// One library the program opens on demand: the file it opens, the Debian package that holds that
/// file (the packages' Depends are made from this table), and what the program uses it for.
struct LibraryInfo
{
    Library id;
    const char* soname;
    const char* package;
    const char* purpose;
};

/// Every on-demand library, in the order of `Library`. cmake/on_demand_libraries.cmake reads the
/// soname and package columns of this table to make the packages' Depends: a library added here
/// is a package dependency without another edit.
inline constexpr LibraryInfo kOnDemandLibraries[] = {
    // clang-format off
    {Library::Curl,   "libcurl.so.4",     "libcurl4",      "HTTPS to the SMS gateway and the cloud services"},
    {Library::Secret, "libsecret-1.so.0", "libsecret-1-0", "the desktop keyring (Secret Service)"},
    {Library::Sqlite, "libsqlite3.so.0",  "libsqlite3-0",  "the contact store and the cloud's local copies"},
    {Library::Xml,    "libxml2.so.2",     "libxml2",       "WebDAV bodies of the CalDAV backend"},
    {Library::Ical,   "libical.so.3",     "libical3",      "iCalendar import, export and CalDAV tasks"},
    // clang-format on
};
inline constexpr std::size_t kOnDemandLibraryCount = std::size(kOnDemandLibraries);

const LibraryInfo& libraryInfo(Library library);

/// Opens a shared library for the rest of the process (its symbols kept to itself); null when it
/// cannot be opened, with the loader's reason logged after `failureLine`. Call once per library.
void* openSharedLibrary(const char* soname, const char* failureLine);

/// A function of a library opened so; null when the library or the function is missing.
template <typename Function> Function* librarySymbol(void* library, const char* name)
{
    return library ? reinterpret_cast<Function*>(dlsym(library, name)) : nullptr;
}

/// A library the program is not linked with, opened when one of its functions is first needed
/// (from any thread) and kept open. Constant-initialised, so that it is ready before any other
/// static object could call into it.
class OnDemandLibrary
{
public:
    constexpr explicit OnDemandLibrary(Library library) : m_info(kOnDemandLibraries[static_cast<int>(library)]) {}
    OnDemandLibrary(const OnDemandLibrary&) = delete;
    OnDemandLibrary& operator=(const OnDemandLibrary&) = delete;

    /// The library's function `name`; null when the library or the function is missing.
    template <typename Function> Function* find(const char* name) { return librarySymbol<Function>(handle(), name); }
    /// Whether the library could be opened (opening it when that was not tried yet).
    bool available() { return handle() != nullptr; }

private:
    void* handle();

    const LibraryInfo& m_info;
    std::once_flag m_opened;
    void* m_handle = nullptr;
};

/// The one instance of each library, by `Library`, shared by the file that stands in for its
/// functions and by the callers that check for it.
extern OnDemandLibrary onDemandLibraries[kOnDemandLibraryCount];

/// A feature of the program cannot work because a library it needs is not installed.
class MissingLibrary : public std::runtime_error
{
public:
    MissingLibrary(Library library, std::string_view feature);
    Library library() const { return m_library; }

private:
    Library m_library;
};

/// "iCalendar export needs libical3: apt install libical3": what the user reads when `feature`
/// cannot work for want of the library.
std::string missingLibraryMessage(Library library, std::string_view feature);

/// Whether the library can be used; opens it on the first call.
bool libraryAvailable(Library library);

/// Throws MissingLibrary for `feature` when the library cannot be opened. Every caller of an
/// on-demand library checks it so before the work begins, so that a missing library is a clear
/// error and never an empty success.
void requireLibrary(Library library, std::string_view feature);

} // namespace tamsel::platform

// For the functions that stand in for a library's own, in the files that open one on demand.
// The library's function `name`, looked up in `library` once, as `real`; null without the library.
#define TAMSEL_LIBRARY_FIND(library, name) static auto* const real = (library).find<decltype(name)>(#name)
// Calls the library's function `name` with the arguments; `fallback` is the answer without it.
#define TAMSEL_LIBRARY_CALL(library, name, fallback, ...)                                                              \
    TAMSEL_LIBRARY_FIND(library, name);                                                                                \
    if (!real)                                                                                                         \
        return fallback;                                                                                               \
    return real(__VA_ARGS__)
// The same for a function that returns nothing: without the library it does nothing.
#define TAMSEL_LIBRARY_DO(library, name, ...)                                                                          \
    TAMSEL_LIBRARY_FIND(library, name);                                                                                \
    if (real)                                                                                                          \
    real(__VA_ARGS__)
