#include "platform/text.h"

#include <unicode/brkiter.h>
#include <unicode/bytestream.h>
#include <unicode/normalizer2.h>
#include <unicode/unistr.h>
#include <unicode/utext.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>

namespace tamsel::platform {

bool isAscii(std::string_view text)
{
    // Eight bytes at a time: a text is ASCII when no byte has its top bit set.
    const char* p = text.data();
    std::size_t n = text.size();
    std::uint64_t any = 0;
    for (; n >= 8; p += 8, n -= 8) {
        std::uint64_t word;
        std::memcpy(&word, p, 8);
        any |= word;
    }
    for (; n > 0; ++p, --n)
        any |= static_cast<unsigned char>(*p);
    return (any & 0x8080808080808080ull) == 0;
}

std::string lowerCase(std::string_view text)
{
    if (isAscii(text)) {
        std::string out(text);
        for (char& c : out)
            if (c >= 'A' && c <= 'Z')
                c = static_cast<char>(c - 'A' + 'a');
        return out;
    }
    icu::UnicodeString u =
        icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
    u.toLower(icu::Locale::getRoot());
    std::string out;
    u.toUTF8String(out);
    return out;
}

namespace {
// Finds the lower-case ASCII needle in the haystack, lower-casing the haystack's ASCII letters in
// place without building a copy.
bool asciiLoweredFind(std::string_view haystack, std::string_view needle)
{
    if (needle.size() > haystack.size())
        return false;
    const char first = needle[0];
    const size_t last = haystack.size() - needle.size();
    for (size_t i = 0; i <= last; ++i) {
        char c = haystack[i];
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
        if (c != first)
            continue;
        size_t j = 1;
        for (; j < needle.size(); ++j) {
            char h = haystack[i + j];
            if (h >= 'A' && h <= 'Z')
                h = static_cast<char>(h - 'A' + 'a');
            if (h != needle[j])
                break;
        }
        if (j == needle.size())
            return true;
    }
    return false;
}
} // namespace

bool containsLowered(std::string_view haystack, std::string_view needle)
{
    if (needle.empty())
        return true;
    if (isAscii(needle)) {
        // ASCII bytes in UTF-8 are always whole ASCII characters and lower-case on their own, so a
        // match among them is a match of the lower-cased text, whatever else the haystack holds.
        // Only two characters lower-case to ASCII letters (KELVIN SIGN to "k", LATIN CAPITAL
        // LETTER I WITH DOT ABOVE to "i" and a combining dot); without them a miss here is a miss.
        if (asciiLoweredFind(haystack, needle))
            return true;
        if (haystack.find("\xE2\x84\xAA") == std::string_view::npos &&
            haystack.find("\xC4\xB0") == std::string_view::npos)
            return false;
    } else if (isAscii(haystack)) {
        return false; // an ASCII text lower-cases to ASCII, which holds no other character
    }
    return lowerCase(haystack).find(needle) != std::string::npos;
}

bool isNfd(std::string_view text)
{
    if (isAscii(text))
        return true;
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* normalizer = icu::Normalizer2::getNFDInstance(status);
    if (U_FAILURE(status))
        return true;
    const bool normalized =
        normalizer->isNormalizedUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())), status);
    return U_SUCCESS(status) && normalized;
}

std::string nfd(std::string_view text)
{
    if (isAscii(text))
        return std::string(text);
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* normalizer = icu::Normalizer2::getNFDInstance(status);
    if (U_FAILURE(status))
        return std::string(text);
    // Straight from UTF-8 to UTF-8, without a UTF-16 copy of the text either way.
    std::string result;
    result.reserve(text.size() + text.size() / 2);
    icu::StringByteSink<std::string> sink(&result);
    normalizer->normalizeUTF8(0, icu::StringPiece(text.data(), static_cast<int32_t>(text.size())), sink, nullptr,
                              status);
    if (U_FAILURE(status))
        return std::string(text);
    return result;
}

std::vector<std::size_t> graphemeStarts(std::string_view text)
{
    std::vector<std::size_t> starts;
    if (text.empty())
        return starts;
    UErrorCode status = U_ZERO_ERROR;
    UText* ut = utext_openUTF8(nullptr, text.data(), static_cast<int64_t>(text.size()), &status);
    std::unique_ptr<icu::BreakIterator> it(icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
    if (U_FAILURE(status) || !it) {
        utext_close(ut);
        for (size_t i = 0; i < text.size(); ++i)
            starts.push_back(i);
        return starts;
    }
    it->setText(ut, status);
    for (int32_t pos = it->first(); pos != icu::BreakIterator::DONE && static_cast<size_t>(pos) < text.size();
         pos = it->next())
        starts.push_back(static_cast<size_t>(pos));
    utext_close(ut);
    return starts;
}

std::string firstGraphemes(std::string_view text, std::size_t count)
{
    auto starts = graphemeStarts(text);
    if (starts.size() <= count)
        return std::string(text);
    return std::string(text.substr(0, starts[count]));
}

} // namespace tamsel::platform
