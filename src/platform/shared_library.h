#pragma once

#include <dlfcn.h>

#include <mutex>

namespace tamsel::platform {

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
    constexpr OnDemandLibrary(const char* soname, const char* failureLine)
        : m_soname(soname), m_failureLine(failureLine)
    {
    }
    OnDemandLibrary(const OnDemandLibrary&) = delete;
    OnDemandLibrary& operator=(const OnDemandLibrary&) = delete;

    /// The library's function `name`; null when the library or the function is missing.
    template <typename Function> Function* find(const char* name)
    {
        std::call_once(m_opened, [this] { m_handle = openSharedLibrary(m_soname, m_failureLine); });
        return librarySymbol<Function>(m_handle, name);
    }

private:
    const char* m_soname;
    const char* m_failureLine;
    std::once_flag m_opened;
    void* m_handle = nullptr;
};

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
