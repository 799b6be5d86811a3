#pragma once

#include <dlfcn.h>

namespace tamsel::platform {

/// Opens a shared library for the rest of the process (its symbols kept to itself); null when it
/// cannot be opened, with the loader's reason logged after `failureLine`. Call once per library.
void* openSharedLibrary(const char* soname, const char* failureLine);

/// A function of a library opened so; null when the library or the function is missing.
template <typename Function> Function* librarySymbol(void* library, const char* name)
{
    return library ? reinterpret_cast<Function*>(dlsym(library, name)) : nullptr;
}

} // namespace tamsel::platform
