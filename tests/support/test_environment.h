// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/clock.h"
#include "platform/main_thread.h"

#include <filesystem>
#include <memory>
#include <string>

namespace tamsel::testing {

/// Pins the process for a test: a fresh temporary HOME with its XDG folders (documents, data,
/// config), TZ America/New_York, the en_US locale, and a fixed "now" (2024-01-05 15:30 local).
/// The platform services are replaced with fresh ones over these folders; the shared task store
/// is emptied. Every test fixture calls `resetEnvironment()` in its SetUp; a screen test then
/// builds the services it hands its screens (`TestServices`, tests/ui/ui_test.h).
struct Environment
{
    std::filesystem::path home;
    std::filesystem::path documents;
    std::filesystem::path dataDir;   ///< $XDG_DATA_HOME/tamsel
    std::filesystem::path configDir; ///< $XDG_CONFIG_HOME/tamsel
    std::shared_ptr<platform::FixedClock> clock;
    std::shared_ptr<platform::ManualMainThread> mainThread;
};

/// The fixed "now" of every test: 2024-01-05 15:30:00 in America/New_York.
inline constexpr double kTestNow = 1704486600.0;

Environment& resetEnvironment();
Environment& environment();

/// Writes a file with the given bytes, making its folders.
void writeBytes(const std::filesystem::path& path, const std::string& bytes);
/// Reads a whole file; "" when missing.
std::string readBytes(const std::filesystem::path& path);

} // namespace tamsel::testing
