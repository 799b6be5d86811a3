// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace tamsel::whiteboard {

/// The board image's file name.
inline constexpr const char* kBoardFileName = "tamsellistwhiteboard.png";

/// Height of the band along the bottom of the whiteboard window that holds the tools and is never
/// drawn on or saved.
inline constexpr int kToolBandHeight = 60;

/// The board image in the per-user data folder. Reading, writing and sharing all use this one
/// file, whatever folder the desktop started the program in.
std::filesystem::path boardFile();

/// Replaces the board file with PNG bytes, atomically, so a failed write (a full disk) leaves the
/// previous board whole. On failure writes "caught: " with the reason and returns false.
bool writeBoardFile(std::string_view png);

/// The share items of the board, besides the image: the title line and the signature with the
/// store link from the settings.
std::string shareTitle();
std::string shareSignature();

/// The arguments of `xdg-email` that open a new message with the board attached: subject
/// "Whiteboard", the signature as body, the image as attachment. Each value is one argument (no
/// shell is involved), so no path or link can change what is run.
std::vector<std::string> emailArguments(const std::filesystem::path& image);

} // namespace tamsel::whiteboard
