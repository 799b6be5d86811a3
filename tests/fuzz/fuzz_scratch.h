// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What the fuzz targets share: a scratch folder of their own for the files they write, made once
// per process, and the fixed clock, calendar and settings the core reads.

#include "platform/services.h"

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>

namespace tamsel::fuzz {

/// The process's scratch folder, with fixed clock, calendar and light-appearance settings in place.
inline const std::filesystem::path& scratchFolder()
{
    static const std::filesystem::path folder = [] {
        std::string tmpl = (std::filesystem::temp_directory_path() / "tamsel-fuzz-XXXXXX").string();
        if (!::mkdtemp(tmpl.data()))
            std::abort();
        const std::filesystem::path made = tmpl;
        platform::setClock(std::make_shared<platform::FixedClock>(1704486600.0));
        platform::setCalendar(std::make_shared<platform::Calendar>("America/New_York", "en_US"));
        auto settings = std::make_shared<platform::Settings>(made / "settings" / "settings.json");
        settings->setString("AppleInterfaceStyle", "Light");
        platform::setSettings(settings);
        return made;
    }();
    return folder;
}

/// An empty folder under the scratch folder, emptied again at every call.
inline std::filesystem::path freshFolder(const std::string& name)
{
    const std::filesystem::path folder = scratchFolder() / name;
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
    std::filesystem::create_directories(folder, ec);
    return folder;
}

} // namespace tamsel::fuzz
