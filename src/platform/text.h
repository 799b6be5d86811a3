// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace tamsel::platform {

/// Unicode helpers over UTF-8 texts, through ICU. Plain ASCII takes fast paths.

/// Full Unicode lower-casing (locale-independent).
std::string lowerCase(std::string_view text);

/// True when `needleLower` (already lower-cased) occurs in the lower-cased `haystack`.
bool containsLowered(std::string_view haystack, std::string_view needleLower);

/// The canonical decomposition (NFD); canonically equivalent texts have equal NFD forms, and
/// comparing NFD forms byte by byte orders them by code point.
std::string nfd(std::string_view text);

/// True when the text is already in NFD (so `nfd` would return it unchanged).
bool isNfd(std::string_view text);

/// Byte offsets where each user-perceived character (grapheme cluster) starts; a carriage return
/// followed by a line feed is one character.
std::vector<std::size_t> graphemeStarts(std::string_view text);

/// The first `count` grapheme clusters of the text (the whole text when it has fewer).
std::string firstGraphemes(std::string_view text, std::size_t count);

bool isAscii(std::string_view text);

} // namespace tamsel::platform
