/*
 * Opens a library with its undefined functions resolved at once, so a broken one fails here, with
 * a logged reason, not in a later call.
 */
#include "platform/shared_library.h"

#include "platform/log.h"

#include <string>

namespace tamsel::platform {

void* openSharedLibrary(const char* soname, const char* failureLine)
{
    void* handle = dlopen(soname, RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* why = dlerror();
        logLine(std::string(failureLine) + (why ? why : "unknown"));
    }
    return handle;
}

} // namespace tamsel::platform
