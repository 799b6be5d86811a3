// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <filesystem>
#include <iosfwd>
#include <optional>

namespace tamsel {

class Translations;

/// What the command line asks of the window program.
struct LaunchOptions
{
    /// `--file PATH`: the task list file to open instead of the one in the documents folder.
    std::optional<std::filesystem::path> taskFile;
    /// `--new-task`: the new-task form opens over the window (the desktop's New Task action).
    bool newTask = false;
    /// Set when the program has already answered (`--help`, `--version`) or the command line is
    /// wrong: the process ends with this status without opening a window.
    std::optional<int> exitStatus;
};

/// Reads the program's own options before any window system is reached, so that `--help` and
/// `--version` answer on a terminal without a display. The options Qt itself understands
/// (`-platform`, `-style`, ...) are let through for the application object. Help and version go to
/// `out`, a wrong command line to `err` (exit status 2), in the language of `translations` (English
/// without).
LaunchOptions parseLaunchOptions(int argc, char** argv, std::ostream& out, std::ostream& err,
                                 const Translations* translations = nullptr);

} // namespace tamsel
