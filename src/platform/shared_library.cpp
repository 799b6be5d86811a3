// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/shared_library.h"

#include "platform/log.h"

#include <cstdlib>
#include <string>

namespace tamsel::platform {

namespace {

// Opens shared libraries at run time and turns a failed open into an error the user can act on.
// requireLibrary() asks libraryAvailable(), which reaches OnDemandLibrary::handle() and through it
// openSharedLibrary(); a null handle comes back up as a MissingLibrary naming the package to
// install. Both tables are indexed by the numeric value of Library, and this check stops the build
// when an entry of kOnDemandLibraries is out of place.
constexpr bool tableInOrder()
{
    for (std::size_t i = 0; i < kOnDemandLibraryCount; ++i)
        if (static_cast<std::size_t>(kOnDemandLibraries[i].id) != i)
            return false;
    return true;
}
static_assert(tableInOrder(), "kOnDemandLibraries is indexed by Library");

#ifdef TAMSEL_TEST_HOOKS
// Test builds only: TAMSEL_TEST_HIDE_LIBRARIES, a comma-separated list of sonames, makes the
// program behave as on a system without those libraries, so that the tests see the errors a user
// without them would. Release builds never read it.
bool hiddenByTest(const char* soname)
{
    const char* list = std::getenv("TAMSEL_TEST_HIDE_LIBRARIES");
    if (!list)
        return false;
    // Commas around both the list and the name make only whole names match: "libcurl.so.4" is not
    // found in a list holding "libcurl.so.40".
    const std::string hidden = std::string(",") + list + ",";
    return hidden.find(std::string(",") + soname + ",") != std::string::npos;
}
#else
constexpr bool hiddenByTest(const char*)
{
    return false;
}
#endif

} // namespace

// Keep these in the order of Library as well; the static_assert above checks only the info table.
constinit OnDemandLibrary onDemandLibraries[] = {
    OnDemandLibrary(Library::Curl), OnDemandLibrary(Library::Secret), OnDemandLibrary(Library::Sqlite),
    OnDemandLibrary(Library::Xml),  OnDemandLibrary(Library::Ical),
};

const LibraryInfo& libraryInfo(Library library)
{
    return kOnDemandLibraries[static_cast<int>(library)];
}

void* openSharedLibrary(const char* soname, const char* failureLine)
{
    if (hiddenByTest(soname)) {
        logLine(std::string(failureLine) + "hidden by TAMSEL_TEST_HIDE_LIBRARIES");
        return nullptr;
    }
    void* handle = dlopen(soname, RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        // dlerror() clears the message as it returns it, so it is called once and the result kept.
        const char* why = dlerror();
        logLine(std::string(failureLine) + (why ? why : "unknown"));
    }
    return handle;
}

void* OnDemandLibrary::handle()
{
    // A failed open also completes the once_flag: later calls return null without a retry or a
    // second log line. Threads arriving during the first open wait for it.
    std::call_once(m_opened, [this] {
        const std::string failureLine = std::string("Error: ") + m_info.soname + " could not be loaded: ";
        m_handle = openSharedLibrary(m_info.soname, failureLine.c_str());
    });
    return m_handle;
}

std::string missingLibraryMessage(Library library, std::string_view feature)
{
    const char* package = libraryInfo(library).package;
    return std::string(feature) + " needs " + package + ": apt install " + package;
}

MissingLibrary::MissingLibrary(Library library, std::string_view feature)
    : std::runtime_error(missingLibraryMessage(library, feature)), m_library(library)
{
}

bool libraryAvailable(Library library)
{
    return onDemandLibraries[static_cast<int>(library)].available();
}

void requireLibrary(Library library, std::string_view feature)
{
    if (!libraryAvailable(library))
        throw MissingLibrary(library, feature);
}

} // namespace tamsel::platform
