// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <filesystem>
#include <optional>

namespace tamsel::platform {

/// The user's documents folder: `xdg-user-dir DOCUMENTS` (read from user-dirs.dirs), else ~/Documents.
/// Nothing when there is no home folder at all.
std::optional<std::filesystem::path> documentsDir();

/// $XDG_DATA_HOME/tamsel (default ~/.local/share/tamsel), created on demand as a private folder
/// (0700, as the folders made above it).
std::filesystem::path dataDir();

/// $XDG_CONFIG_HOME/tamsel (default ~/.config/tamsel), created on demand as a private folder.
std::filesystem::path configDir();

} // namespace tamsel::platform
