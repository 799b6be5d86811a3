// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/task_file.h"

#include "model/display_color.h"
#include "platform/calendar.h"
#include "platform/log.h"
#include "platform/paths.h"
#include "platform/services.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cstring>
#include <string_view>
#include <system_error>
#include <unordered_map>
#include <unordered_set>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace fs = std::filesystem;

namespace tamsel {

namespace {

constexpr char kFieldSeparator = '|';
constexpr char kRowTerminator = '^';
// The escape byte for separators inside texts: DLE, the control character made for escaping
// framing bytes, which no one types into a task.
constexpr char kEscape = '\x10';
constexpr char kEscapedField = 'f';
constexpr char kEscapedRow = 'r';

constexpr std::size_t kFullRowFields = 20;

// ---------------------------------------------------------------------------------------------
// Reading fields

// A decimal integer: an optional sign and digits, nothing else.
bool parseInteger(std::string_view s, std::int64_t& out)
{
    if (s.empty())
        return false;
    const char* first = s.data();
    const char* last = s.data() + s.size();
    if (*first == '+') {
        ++first;
        if (first == last || *first == '-')
            return false;
    }
    auto [ptr, ec] = std::from_chars(first, last, out);
    return ec == std::errc{} && ptr == last;
}

// A decimal number with a point as separator, optional sign and exponent, nothing else (no
// spaces, no "inf" or "nan", no hexadecimal). A number whose digits fit a double's 53-bit mantissa
// and whose exponent is small is converted with one multiplication or division (both operands are
// exact doubles, so the result is correctly rounded); the rest goes through std::from_chars.
bool parseComponent(std::string_view s, double& out)
{
    static constexpr double kPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                              1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    const char* p = s.data();
    const char* const end = p + s.size();
    bool negative = false;
    if (p != end && (*p == '+' || *p == '-')) {
        negative = *p == '-';
        ++p;
    }
    const char* const number = p;
    std::uint64_t mantissa = 0;
    int significant = 0;
    int exponent = 0;
    bool anyDigit = false;
    auto digit = [&](char c, bool fraction) {
        anyDigit = true;
        if (mantissa == 0 && c == '0') {
            if (fraction)
                --exponent;
            return;
        }
        if (significant < 19) {
            mantissa = mantissa * 10 + static_cast<unsigned>(c - '0');
            ++significant;
            if (fraction)
                --exponent;
        } else if (!fraction) {
            ++exponent;
        }
        // Digits past the nineteenth only matter to the slow path, which rereads the text.
    };
    while (p != end && *p >= '0' && *p <= '9')
        digit(*p++, false);
    if (p != end && *p == '.') {
        ++p;
        while (p != end && *p >= '0' && *p <= '9')
            digit(*p++, true);
    }
    if (!anyDigit)
        return false;
    int written = 0;
    if (p != end && (*p == 'e' || *p == 'E')) {
        ++p;
        bool negativeExponent = false;
        if (p != end && (*p == '+' || *p == '-')) {
            negativeExponent = *p == '-';
            ++p;
        }
        if (p == end || *p < '0' || *p > '9')
            return false;
        while (p != end && *p >= '0' && *p <= '9') {
            if (written < 100000)
                written = written * 10 + (*p - '0');
            ++p;
        }
        if (negativeExponent)
            written = -written;
    }
    if (p != end)
        return false;
    const int total = exponent + written;
    double value = 0;
    if (mantissa == 0) {
        value = 0;
    } else if (mantissa <= (std::uint64_t{1} << 53) && total >= -22 && total <= 22) {
        value = total >= 0 ? static_cast<double>(mantissa) * kPowersOfTen[total]
                           : static_cast<double>(mantissa) / kPowersOfTen[-total];
    } else {
        auto [ptr, ec] = std::from_chars(number, end, value, std::chars_format::general);
        if (ec != std::errc{} || ptr != end)
            return false;
    }
    out = negative ? -value : value;
    return true;
}

struct EscapableBytes
{
    bool byte[256] = {};
    constexpr EscapableBytes()
    {
        byte[static_cast<unsigned char>(kFieldSeparator)] = true;
        byte[static_cast<unsigned char>(kRowTerminator)] = true;
        byte[static_cast<unsigned char>(kEscape)] = true;
    }
};
constexpr EscapableBytes kEscapable;

bool containsEscapable(std::string_view s)
{
    bool found = false;
    for (char c : s)
        found |= kEscapable.byte[static_cast<unsigned char>(c)];
    return found;
}

// A text field with its escapes decoded; a DLE that starts no escape is kept as it stands.
std::string decodedText(std::string_view field, bool mayHoldEscapes)
{
    if (!mayHoldEscapes || field.find(kEscape) == std::string_view::npos)
        return std::string(field.data(), field.size());
    std::string out;
    out.reserve(field.size());
    for (std::size_t i = 0; i < field.size(); ++i) {
        char c = field[i];
        if (c == kEscape && i + 1 < field.size()) {
            const char next = field[i + 1];
            if (next == kEscapedField || next == kEscapedRow || next == kEscape) {
                out.push_back(next == kEscapedField ? kFieldSeparator : next == kEscapedRow ? kRowTerminator : kEscape);
                ++i;
                continue;
            }
        }
        out.push_back(c);
    }
    return out;
}

// A key for a row that carries none (12 fields, 21 or more, an empty key field): new, as every such
// row's key is, yet the same at each load of the same file, so that a key the command line lists
// still names the task at the next command. It is made from the row's bytes and where the row
// starts, and shaped as a UUID of version 8 (keys made by one's own rule), so that it can never be
// one of the random (version 4) keys given to tasks. The next write stores it in the row.
std::string keyForRow(std::string_view row, std::size_t offset)
{
    auto mix = [](std::uint64_t x) {
        x ^= x >> 30;
        x *= 0xBF58476D1CE4E5B9ULL;
        x ^= x >> 27;
        x *= 0x94D049BB133111EBULL;
        return x ^ (x >> 31);
    };
    std::uint64_t a = 0xCBF29CE484222325ULL ^ offset;
    std::uint64_t b = mix(offset + 0x9E3779B97F4A7C15ULL);
    for (const char c : row) {
        a = (a ^ static_cast<unsigned char>(c)) * 0x100000001B3ULL;
        b = (b ^ static_cast<unsigned char>(c)) * 0x9E3779B97F4A7C15ULL;
    }
    a = mix(a ^ row.size());
    b = mix(b + a);
    unsigned char bytes[16];
    for (int i = 0; i < 8; ++i) {
        bytes[i] = static_cast<unsigned char>(a >> (56 - 8 * i));
        bytes[8 + i] = static_cast<unsigned char>(b >> (56 - 8 * i));
    }
    bytes[6] = static_cast<unsigned char>((bytes[6] & 0x0F) | 0x80);
    bytes[8] = static_cast<unsigned char>((bytes[8] & 0x3F) | 0x80);
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string key;
    key.reserve(36);
    for (int i = 0; i < 16; ++i) {
        if (i == 4 || i == 6 || i == 8 || i == 10)
            key += '-';
        key += kHex[bytes[i] >> 4];
        key += kHex[bytes[i] & 0x0F];
    }
    return key;
}

// ---------------------------------------------------------------------------------------------
// Writing fields

// Builds the file's text in one buffer: each row first makes room for its largest possible size,
// then the fields are copied in without further checks.
// The shortest decimal that reads back as the same double, always with a point and a digit after
// it: 1.0, 0.5, 0.2627450980392157, 1.0e-07. Writes at most 27 bytes to `out` (of 32) and
// returns their number.
std::size_t componentText(double v, char* out)
{
    char buffer[32];
    auto [ptr, ec] = std::to_chars(buffer, buffer + sizeof buffer, v);
    const std::string_view t(buffer, static_cast<std::size_t>(ptr - buffer));
    std::size_t n = 0;
    auto put = [&](std::string_view part) {
        std::memcpy(out + n, part.data(), part.size());
        n += part.size();
    };
    if (t.find('.') != std::string_view::npos || t.find_first_of("ni") != std::string_view::npos) {
        put(t);
        return n;
    }
    const std::size_t e = t.find('e');
    if (e == std::string_view::npos) {
        put(t);
        put(".0");
    } else {
        put(t.substr(0, e));
        put(".0");
        put(t.substr(e));
    }
    return n;
}

// ---------------------------------------------------------------------------------------------
// Splitting

// Up to 21 fields of a row are looked at; the count goes on beyond that.
struct RowFields
{
    std::array<std::string_view, 21> field;
    std::size_t count = 0;
};

// What one look over the whole text tells before its rows are read: how many rows end in it, and
// whether it holds the escape byte anywhere (most files hold none, and their texts need no decoding).
struct TextSurvey
{
    std::size_t rows = 0;
    bool escapes = false;
};

TextSurvey surveyText(std::string_view text)
{
    TextSurvey survey;
    const char* const data = text.data();
    const std::size_t size = text.size();
    std::size_t i = 0;
#ifdef __SSE2__
    const __m128i caret = _mm_set1_epi8(kRowTerminator);
    const __m128i escape = _mm_set1_epi8(kEscape);
    __m128i anyEscape = _mm_setzero_si128();
    // Terminators are counted in sixteen byte-sized counters (a match subtracts -1), summed into
    // the total before any of them can overflow.
    while (i + 16 <= size) {
        __m128i counts = _mm_setzero_si128();
        for (int blocks = 0; blocks < 255 && i + 16 <= size; ++blocks, i += 16) {
            const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i));
            counts = _mm_sub_epi8(counts, _mm_cmpeq_epi8(block, caret));
            anyEscape = _mm_or_si128(anyEscape, _mm_cmpeq_epi8(block, escape));
        }
        const __m128i sums = _mm_sad_epu8(counts, _mm_setzero_si128());
        survey.rows += static_cast<std::size_t>(_mm_cvtsi128_si32(sums)) +
                       static_cast<std::size_t>(_mm_cvtsi128_si32(_mm_unpackhi_epi64(sums, sums)));
    }
    survey.escapes = _mm_movemask_epi8(anyEscape) != 0;
#endif
    for (; i < size; ++i) {
        survey.rows += data[i] == kRowTerminator;
        survey.escapes |= data[i] == kEscape;
    }
    return survey;
}

// The rows of the text in order, each split into its fields, in one pass that finds both
// separators sixty-four bytes at a time.
class RowSplitter
{
public:
    explicit RowSplitter(std::string_view text) : m_data(text.data()), m_size(text.size()) {}

    // The next row that ends in "^" (without it) and its fields; false when no terminator is
    // left, the unfinished rest of the text then starting at `restStart()`.
    bool next(std::string_view& row, RowFields& out)
    {
        // The state is worked on in locals, which stay in registers while the fields are stored.
        std::size_t count = 0;
        std::size_t fieldStart = m_rowStart;
        std::size_t block = m_block;
        std::uint64_t mask = m_mask;
        std::uint64_t terminators = m_terminators;
        for (;;) {
            while (mask == 0)
                if (!loadBlock(block, mask, terminators)) {
                    m_mask = 0;
                    out.count = count;
                    return false;
                }
            const int bit = std::countr_zero(mask);
            const std::size_t at = block + static_cast<std::size_t>(bit);
            mask &= mask - 1;
            if (count < out.field.size())
                out.field[count] = std::string_view(m_data + fieldStart, at - fieldStart);
            ++count;
            fieldStart = at + 1;
            if ((terminators >> bit) & 1u) {
                row = std::string_view(m_data + m_rowStart, at - m_rowStart);
                out.count = count;
                m_rowStart = at + 1;
                m_block = block;
                m_mask = mask;
                m_terminators = terminators;
                return true;
            }
        }
    }

    std::size_t restStart() const { return m_rowStart; }

private:
    static constexpr std::size_t kBlock = 64;

    // The separators of the next 64 bytes (fewer at the end) as a mask, and the terminators among
    // them; false past the end.
    bool loadBlock(std::size_t& block, std::uint64_t& mask, std::uint64_t& terminators)
    {
        if (m_next >= m_size)
            return false;
        block = m_next;
        m_next += kBlock;
#ifdef __SSE2__
        if (block + kBlock <= m_size) {
            mask = 0;
            terminators = 0;
            for (std::size_t part = 0; part < kBlock / 16; ++part) {
                const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(m_data + block + 16 * part));
                const __m128i bars = _mm_cmpeq_epi8(bytes, _mm_set1_epi8(kFieldSeparator));
                const __m128i carets = _mm_cmpeq_epi8(bytes, _mm_set1_epi8(kRowTerminator));
                terminators |= static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(carets)))
                               << (16 * part);
                mask |= static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(bars, carets))))
                        << (16 * part);
            }
            return true;
        }
#endif
        mask = 0;
        terminators = 0;
        for (std::size_t i = block; i < m_size && i < block + kBlock; ++i) {
            if (m_data[i] == kFieldSeparator)
                mask |= std::uint64_t{1} << (i - block);
            else if (m_data[i] == kRowTerminator)
                terminators |= std::uint64_t{1} << (i - block);
        }
        mask |= terminators;
        return true;
    }

    const char* m_data;
    std::size_t m_size;
    std::size_t m_rowStart = 0;
    std::size_t m_block = 0;  // where the block of `m_mask` starts
    std::size_t m_next = 0;   // where the next block starts
    std::uint64_t m_mask = 0; // separators of the current block not yet taken
    std::uint64_t m_terminators = 0;
};

bool acceptedLayout(std::size_t n)
{
    return n == 12 || n == 13 || n == 14 || n == 18 || n == 19 || n == 20 || n >= 21;
}

// A short field (at most 24 bytes) as three words, zero past its end, to key the tables below.
// Inside the file's text the three words are loaded at once, whatever the field's length; only at
// the text's very end are its bytes copied one field length at a time.
struct PackedText
{
    std::uint64_t word[3] = {0, 0, 0};
    std::size_t size = 0;
    bool operator==(const PackedText&) const = default;
};

constexpr std::size_t kPackedBytes = sizeof(PackedText::word);

PackedText pack(std::string_view s, const char* textEnd)
{
    PackedText p;
    p.size = s.size();
    if (std::endian::native == std::endian::little && textEnd - s.data() >= static_cast<std::ptrdiff_t>(kPackedBytes)) {
        std::memcpy(p.word, s.data(), kPackedBytes);
        for (std::size_t k = 0; k < 3; ++k) {
            const std::size_t valid = s.size() > 8 * k ? std::min<std::size_t>(8, s.size() - 8 * k) : 0;
            p.word[k] &= valid == 8 ? ~std::uint64_t{0} : (std::uint64_t{1} << (8 * valid)) - 1;
        }
    } else {
        std::memcpy(p.word, s.data(), s.size());
    }
    return p;
}

std::uint64_t hashOf(const PackedText& p)
{
    return (p.word[0] ^ (p.word[1] * 0x9E3779B97F4A7C15ULL) ^ (p.word[2] * 0xC2B2AE3D27D4EB4FULL) ^ p.size) *
           0xBF58476D1CE4E5B9ULL;
}

// The file's date text of an instant, cached per instant for one write.
class DateWriter
{
public:
    DateWriter() : m_calendar(platform::calendar())
    {
        const int nowYear = m_calendar.parts(platform::now()).year;
        m_windowStart = nowYear - 80;
    }

    int windowStart() const { return m_windowStart; }

    const std::string& text(TimePoint t)
    {
        // A small direct-mapped table in front of the map: most instants of a list repeat.
        std::uint64_t bits;
        std::memcpy(&bits, &t, sizeof bits);
        Slot& slot = m_recent[(bits ^ (bits >> 29) ^ (bits >> 43)) % kSlots];
        if (slot.text && slot.bits == bits)
            return *slot.text;
        const std::string& found = lookup(t);
        slot = {bits, &found};
        return found;
    }

private:
    static constexpr std::size_t kSlots = 4096;
    struct Slot
    {
        std::uint64_t bits = 0;
        const std::string* text = nullptr; // points into the map, whose nodes never move
    };

    const std::string& lookup(TimePoint t)
    {
        auto it = m_cache.find(t);
        if (it != m_cache.end())
            return it->second;
        std::string text = m_calendar.fileDate(t);
        // The reader puts a two-digit year within 80 years before and 20 after now; a year outside
        // that window would come back in the wrong century, so it keeps all four digits.
        const platform::DateParts p = m_calendar.parts(t);
        if (p.year < m_windowStart || p.year >= m_windowStart + 100) {
            char buffer[48];
            std::snprintf(buffer, sizeof buffer, "%d/%d/%04d", p.month, p.day, p.year);
            text = buffer;
        }
        return m_cache.emplace(t, std::move(text)).first->second;
    }

    const platform::Calendar& m_calendar;
    int m_windowStart = 0;
    std::unordered_map<double, std::string> m_cache;
    std::vector<Slot> m_recent = std::vector<Slot>(kSlots);
};

// Dates repeat a great deal in a task list; each distinct text is parsed once per load.
class DateReader
{
public:
    /// With a writer, each distinct text is also checked once for being the writer's own text of
    /// the date it reads as, so that a row's dates need no composing to tell.
    DateReader(const char* textEnd, DateWriter* writer)
        : m_calendar(platform::calendar()), m_now(platform::now()), m_writer(writer), m_textEnd(textEnd)
    {
    }

    struct Read
    {
        std::optional<TimePoint> value;
        bool asWritten = false;
    };

    // By value: a later read may take the slot over.
    Read read(std::string_view text)
    {
        // Texts of up to eight bytes ("12/31/24") go through a small open table first: a list's
        // few thousand distinct dates all find a place in it, so the map is asked once for each.
        if (text.size() <= 8) {
            const std::uint64_t packed = pack(text, m_textEnd).word[0];
            const std::size_t home = static_cast<std::size_t>((packed * 0x9E3779B97F4A7C15ULL) >> 52);
            for (std::size_t probe = 0; probe < kProbes; ++probe) {
                Slot& slot = m_recent[(home + probe) % kSlots];
                if (slot.used && slot.packed == packed && slot.size == text.size())
                    return slot.read;
                if (!slot.used || probe + 1 == kProbes) {
                    const Read& found = lookup(text);
                    Slot& free = slot.used ? m_recent[home] : slot;
                    free = {packed, text.size(), true, found};
                    return free.read;
                }
            }
        }
        return lookup(text);
    }

private:
    static constexpr std::size_t kSlots = 4096; // the hash's twelve bits
    static constexpr std::size_t kProbes = 8;
    struct Slot
    {
        std::uint64_t packed = 0;
        std::size_t size = 0;
        bool used = false;
        Read read;
    };

    const Read& lookup(std::string_view text)
    {
        auto it = m_cache.find(text);
        if (it != m_cache.end())
            return it->second;
        Read r{m_calendar.parseFileDate(text, m_now), false};
        r.asWritten = m_writer && r.value && m_writer->text(*r.value) == text;
        return m_cache.emplace(text, r).first->second;
    }

    const platform::Calendar& m_calendar;
    TimePoint m_now;
    DateWriter* m_writer;
    const char* m_textEnd;
    std::unordered_map<std::string_view, Read> m_cache;
    std::vector<Slot> m_recent = std::vector<Slot>(kSlots);
};

// Colour components as read, remembered by their text: a list's colours come from few values, so
// each distinct text is parsed, and checked for being the writer's own text of its value, once.
class ComponentReader
{
public:
    struct Read
    {
        bool ok = false;
        bool asWritten = false;
        double value = 0;
    };

    explicit ComponentReader(const char* textEnd) : m_textEnd(textEnd) {}

    Read read(std::string_view text)
    {
        if (text.size() > kPackedBytes) {
            Read r;
            r.ok = parseComponent(text, r.value);
            return r;
        }
        const PackedText packed = pack(text, m_textEnd);
        const std::size_t home = static_cast<std::size_t>(hashOf(packed) >> 53);
        Slot* place = &m_slots[home];
        for (std::size_t probe = 0; probe < kProbes; ++probe) {
            Slot& slot = m_slots[(home + probe) % kSlots];
            if (!slot.used) {
                place = &slot;
                break;
            }
            if (slot.text == packed)
                return slot.read;
        }
        Slot& slot = *place;
        Read r;
        r.ok = parseComponent(text, r.value);
        if (r.ok) {
            char written[32];
            const std::size_t n = componentText(r.value, written);
            r.asWritten = std::string_view(written, n) == text;
        }
        slot.used = true;
        slot.text = packed;
        slot.read = r;
        return r;
    }

private:
    static constexpr std::size_t kSlots = 2048; // the hash's eleven bits
    static constexpr std::size_t kProbes = 8;
    struct Slot
    {
        bool used = false;
        PackedText text;
        Read read;
    };
    const char* m_textEnd;
    std::vector<Slot> m_slots = std::vector<Slot>(kSlots);
};

// A decimal integer as `parseInteger` reads it, and whether it is in the writer's form (no plus
// sign, no leading zero, no "-0"). The short unsigned numbers of a row take the direct path.
inline bool readInteger(std::string_view s, std::int64_t& out, bool& asWritten)
{
    const auto isDigit = [](char c) { return static_cast<unsigned char>(c - '0') < 10; };
    if (s.size() == 1 && isDigit(s[0])) {
        out = s[0] - '0';
        return true;
    }
    if (s.size() == 2 && isDigit(s[0]) && isDigit(s[1])) {
        out = (s[0] - '0') * 10 + (s[1] - '0');
        asWritten &= s[0] != '0';
        return true;
    }
    if (!s.empty() && s.size() <= 9) {
        std::int64_t v = 0;
        bool digits = true;
        for (char c : s) {
            digits &= c >= '0' && c <= '9';
            v = v * 10 + (c - '0');
        }
        if (digits) {
            out = v;
            asWritten &= s.front() != '0' || s.size() == 1;
            return true;
        }
    }
    if (!parseInteger(s, out))
        return false;
    const bool negative = s.front() == '-';
    std::string_view digits = negative ? s.substr(1) : s;
    asWritten &=
        !digits.empty() && digits.front() != '+' && !(digits.front() == '0' && (digits.size() > 1 || negative));
    return true;
}

} // namespace

// The writer's output: one text, or pieces handed to the file as they fill.
class TaskFile::RowWriter
{
public:
    /// Into one text, grown as rows need room.
    explicit RowWriter(std::size_t expected) { m_out.resize(expected); }
    /// Into a file piece by piece: the buffer is handed to `append` each time it fills, and long runs
    /// of copied rows go to it straight from where they lie.
    explicit RowWriter(const platform::AppendPiece& append) : m_append(&append) { m_out.resize(kPiece); }

    void makeRoom(std::size_t bytes)
    {
        flushCopied();
        if (m_out.size() - m_pos >= bytes)
            return;
        if (m_append) {
            flush();
            if (m_out.size() >= bytes)
                return;
        }
        m_out.resize(std::max(m_out.size() * 2, m_pos + bytes));
    }
    void put(char c) { m_out[m_pos++] = c; }
    void put(std::string_view s)
    {
        std::memcpy(m_out.data() + m_pos, s.data(), s.size());
        m_pos += s.size();
    }
    /// Bytes that stay where they lie until written (the kept file text): one run that follows on
    /// from the last grows it, so that a stretch of unchanged rows is written in one piece.
    void copied(std::string_view bytes)
    {
        if (m_copied.data() + m_copied.size() == bytes.data() && !m_copied.empty()) {
            m_copied = std::string_view(m_copied.data(), m_copied.size() + bytes.size());
            return;
        }
        flushCopied();
        m_copied = bytes;
    }
    // A text field; at most twice its length once escaped.
    void text(const std::string& t)
    {
        if (!containsEscapable(t)) {
            put(t);
            return;
        }
        for (char c : t) {
            if (c == kFieldSeparator) {
                put(kEscape);
                put(kEscapedField);
            } else if (c == kRowTerminator) {
                put(kEscape);
                put(kEscapedRow);
            } else if (c == kEscape) {
                put(kEscape);
                put(kEscape);
            } else {
                put(c);
            }
        }
    }
    // At most 20 bytes.
    void integer(std::int64_t v)
    {
        auto [ptr, ec] = std::to_chars(m_out.data() + m_pos, m_out.data() + m_pos + 24, v);
        m_pos = static_cast<std::size_t>(ptr - m_out.data());
    }
    // At most 27 bytes.
    void component(double v)
    {
        char buffer[32];
        put(std::string_view(buffer, componentText(v, buffer)));
    }
    /// The text written, for a writer into one text.
    std::string take()
    {
        flushCopied();
        m_out.resize(m_pos);
        return std::move(m_out);
    }
    /// Hands what is left to the file, for a writer into a file.
    void finish()
    {
        flushCopied();
        flush();
    }

private:
    // Large enough that the file gets few writes, small enough to stay in the cache.
    static constexpr std::size_t kPiece = std::size_t(1) << 20;
    // Shorter copied runs go through the buffer: a write of their own would cost more than the copy.
    static constexpr std::size_t kStraightRun = 64 * 1024;

    void flush()
    {
        if (m_pos > 0)
            (*m_append)(std::string_view(m_out.data(), m_pos));
        m_pos = 0;
    }
    void flushCopied()
    {
        if (m_copied.empty())
            return;
        const std::string_view run = m_copied;
        m_copied = {};
        if (m_append && run.size() >= kStraightRun) {
            flush();
            (*m_append)(run);
            return;
        }
        makeRoom(run.size());
        put(run);
    }

    std::string m_out;
    std::size_t m_pos = 0;
    std::string_view m_copied;
    const platform::AppendPiece* m_append = nullptr;
};

// ---------------------------------------------------------------------------------------------

std::optional<fs::path> TaskFile::defaultPath()
{
    auto dir = platform::documentsDir();
    if (!dir)
        return std::nullopt;
    return *dir / "tamsellist.txt";
}

TaskFile::TaskFile(std::optional<fs::path> path) : m_path(std::move(path)) {}

int TaskFile::dateWindowStart()
{
    return DateWriter().windowStart();
}

std::optional<fs::path> TaskFile::takeKeptAside()
{
    auto kept = std::move(m_keptAside);
    m_keptAside.reset();
    return kept;
}

TaskFile::UpdateLock::UpdateLock(TaskFile& file) : m_file(file)
{
    if (m_file.m_path && m_file.m_lockDepth == 0)
        m_lock.emplace(*m_file.m_path);
    ++m_file.m_lockDepth;
}

TaskFile::UpdateLock::~UpdateLock()
{
    --m_file.m_lockDepth;
}

bool TaskFile::UpdateLock::locked() const
{
    return !m_lock || m_lock->locked();
}

bool TaskFile::moveUnreadableAside(const std::string& why)
{
    std::string error;
    auto kept = platform::keepAside(*m_path, &error);
    if (kept) {
        m_keptAside = kept;
        m_writeBlocked = false;
        platform::logLine("Error: the task list " + m_path->string() + " could not be read (" + why +
                          ") and was kept as " + kept->string());
        return true;
    }
    m_writeBlocked = true;
    platform::logLine("Error: the task list " + m_path->string() + " could not be read (" + why +
                      ") nor moved aside (" + error + "); it will not be overwritten");
    return false;
}

std::string TaskFile::readTaskFile()
{
    m_lastError.clear();
    if (!m_path) {
        m_lastReadStatus = platform::ReadStatus::Missing;
        return {};
    }
    platform::ReadResult r = platform::readFile(*m_path);
    if (r.status == platform::ReadStatus::Missing) {
        m_lastReadStatus = platform::ReadStatus::Missing;
        m_writeBlocked = false;
        platform::logLine("Error: no task list at " + m_path->string() + " yet");
        return {};
    }
    if (r.status == platform::ReadStatus::Ok && !platform::isValidUtf8(r.data))
        r = {platform::ReadStatus::Unreadable, {}, "not UTF-8 text"};
    if (r.status != platform::ReadStatus::Ok) {
        m_lastReadStatus = platform::ReadStatus::Unreadable;
        m_lastErrorMessage = {TAMSEL_MESSAGE("tamsel::core", "The task list %1 could not be read: %2"),
                              {m_path->string(), r.error}};
        m_lastError = m_lastErrorMessage.text();
        moveUnreadableAside(r.error);
        return {};
    }
    m_lastReadStatus = platform::ReadStatus::Ok;
    m_writeBlocked = false;
    if (r.data.size() >= 3 && std::memcmp(r.data.data(), "\xEF\xBB\xBF", 3) == 0)
        r.data.erase(0, 3);
    TAMSEL_TRACE("Read File");
    TAMSEL_TRACE(r.data);
    return std::move(r.data);
}

void TaskFile::loadTaskFile(std::string_view text, TaskManager& store)
{
    loadRows(text, store, false);
}

void TaskFile::loadTaskFile(std::string&& text, TaskManager& store)
{
    auto kept = std::make_shared<const std::string>(std::move(text));
    store.keepLoadedText(kept, DateWriter().windowStart());
    loadRows(*kept, store, true);
}

void TaskFile::loadRows(std::string_view text, TaskManager& store, bool keepRows)
{
    invertedColors = store.isDarkMode();
    m_keptRows.clear();
    m_loadedKeys.clear();
    m_lightByHeld.clear();

    const bool trace = platform::traceEnabled();
    const TextSurvey survey = surveyText(text);
    const bool mayHoldEscapes = survey.escapes;
    const auto& list = store.fullList();
    const std::size_t firstLoaded = list.size();
    TAMSEL_TRACE("Pieces: " << survey.rows + 1);
    // With room for a few tasks more: the command line's add (or a clone in the window) would
    // otherwise move every record to a larger block and hold both for a moment. Room not used is
    // never touched, so it takes no memory.
    store.reserve(survey.rows + 64);

    // Rows are copied back only where the colours are not turned for the dark appearance.
    const bool copyRows = keepRows && !invertedColors;
    std::optional<DateWriter> written;
    if (copyRows)
        written.emplace();
    const char* const textEnd = text.data() + text.size();
    DateReader dates(textEnd, written ? &*written : nullptr);
    ComponentReader components(textEnd);
    RowFields f;
    std::size_t loaded = 0;
    RowSplitter rows(text);
    for (;;) {
        std::string_view row;
        if (!rows.next(row, f)) {
            // The piece after the last terminator: empty in a whole file, an unfinished row in
            // one cut short. It is never loaded, but it is not thrown away either.
            if (rows.restStart() < text.size())
                m_keptRows.push_back({std::string(text.substr(rows.restStart())), loaded, false});
            break;
        }
        const std::size_t rowOffset = static_cast<std::size_t>(row.data() - text.data());
        const std::size_t n = f.count;
        if (trace) {
            TAMSEL_TRACE("Row: " << row);
            for (std::size_t i = 0; i < std::min(n, f.field.size()); ++i)
                TAMSEL_TRACE("Field " << i << ": " << f.field[i]);
        }
        // In a list known to hold only full rows as the writer leaves them, a row is judged on
        // the few fields the filter needs before anything else of it is read.
        bool judged = false;
        if (m_rowFilter && m_rowsWellFormed && n == kFullRowFields) {
            bool unused = true;
            std::int64_t status = 0;
            const bool hidden = f.field[13] == "true";
            if (readInteger(f.field[8], status, unused) &&
                !m_rowFilter(
                    RowPreview{row, {f.field[1], f.field[2], f.field[18], f.field[19]}, true, status, hidden})) {
                std::int64_t hours[4] = {store.defaultStartHour, store.defaultStartMin, store.defaultEndHour,
                                         store.defaultEndMin};
                for (std::size_t i = 0; i < 4; ++i)
                    readInteger(f.field[14 + i], hours[i], unused);
                store.defaultStartHour = hours[0];
                store.defaultStartMin = hours[1];
                store.defaultEndHour = hours[2];
                store.defaultEndMin = hours[3];
                continue;
            }
            judged = true;
        }
        task t;
        // Whether every date, number and flag read is in the writer's own form, worked out while
        // reading them; the texts are checked below.
        bool asWritten = copyRows && n == kFullRowFields;
        bool readable = acceptedLayout(n);
        if (readable) {
            const DateReader::Read date = dates.read(f.field[0]);
            const DateReader::Read due = dates.read(f.field[7]);
            readable = date.value && due.value;
            if (readable) {
                t.date = *date.value;
                t.due = *due.value;
                asWritten &= date.asWritten && due.asWritten;
            }
            double* const colour[] = {&t.color.red, &t.color.green, &t.color.blue, &t.color.alpha};
            for (std::size_t i = 0; readable && i < 4; ++i) {
                const ComponentReader::Read c = components.read(f.field[3 + i]);
                readable = c.ok;
                *colour[i] = c.value;
                asWritten &= c.asWritten;
            }
            readable = readable && readInteger(f.field[8], t.status, asWritten) &&
                       readInteger(f.field[9], t.priority, asWritten);
        }
        const bool full = n >= 18 && n <= kFullRowFields;
        if (readable && full)
            readable = readInteger(f.field[14], t.startHour, asWritten) &&
                       readInteger(f.field[15], t.startMin, asWritten) &&
                       readInteger(f.field[16], t.endHour, asWritten) && readInteger(f.field[17], t.endMin, asWritten);
        if (!readable) {
            TAMSEL_TRACE("Row kept as it stands: " << n << " fields");
            m_keptRows.push_back({std::string(row), loaded, true});
            continue;
        }
        if (!full) {
            t.startHour = store.defaultStartHour;
            t.startMin = store.defaultStartMin;
            t.endHour = store.defaultEndHour;
            t.endMin = store.defaultEndMin;
        }
        if (m_rowFilter && !judged &&
            !m_rowFilter(RowPreview{
                row,
                n == kFullRowFields ? std::array<std::string_view, 4>{f.field[1], f.field[2], f.field[18], f.field[19]}
                                    : std::array<std::string_view, 4>{row},
                n == kFullRowFields,
                t.status,
                n >= 14 && n <= kFullRowFields && f.field[13] == "true",
            })) {
            // As the row's task would have set them when added.
            store.defaultStartHour = t.startHour;
            store.defaultStartMin = t.startMin;
            store.defaultEndHour = t.endHour;
            store.defaultEndMin = t.endMin;
            continue;
        }
        if (invertedColors) {
            const Color light = t.color;
            t.color = displayedColor(light, true);
            m_lightByHeld[t.color.red] = light.red;
            m_lightByHeld[t.color.green] = light.green;
            m_lightByHeld[t.color.blue] = light.blue;
            TAMSEL_TRACE("Colour inverted for the dark appearance");
        }
        const bool withKey = n >= 13 && n <= kFullRowFields;
        const bool withPeople = n == kFullRowFields;
        if (withPeople)
            TAMSEL_TRACE("20 fields");
        const bool hidden = n >= 14 && n <= kFullRowFields && f.field[13] == "true";
        // A row without a key gets one made from its bytes and place, written at the next write, so
        // such a row is composed then rather than copied. (A key field decodes to an empty text only
        // when it is empty.)
        const bool keyMade = !withKey || f.field[12].empty();
        // The row is then exactly what the writer composes for its task (all twenty fields, no
        // escapes, every date, number and flag in the writer's form), so it can be copied back
        // while the task is unchanged.
        const bool copyBack = asWritten && !keyMade &&
                              f.field[13] == (hidden ? std::string_view("true") : std::string_view("false")) &&
                              !(mayHoldEscapes && std::memchr(row.data(), kEscape, row.size()) != nullptr);
        // The task is made in its place in the store (each text constructed there, none moved).
        auto make = [&] {
            auto textAt = [&](std::size_t i) { return decodedText(f.field[i], mayHoldEscapes); };
            return task{.key = keyMade ? keyForRow(row, rowOffset) : textAt(12),
                        .date = t.date,
                        .name = textAt(1),
                        .desc = textAt(2),
                        .client = withPeople ? textAt(18) : std::string(),
                        .teamMember = withPeople ? textAt(19) : std::string(),
                        .color = t.color,
                        .due = t.due,
                        .status = t.status,
                        .priority = t.priority,
                        .statusName = textAt(10),
                        .priorityName = textAt(11),
                        .hidden = hidden,
                        .startHour = t.startHour,
                        .startMin = t.startMin,
                        .endHour = t.endHour,
                        .endMin = t.endMin};
        };
        if (copyBack)
            store.appendMadeTask(make, rowOffset, row.size());
        else
            store.appendMadeTask(make);
        ++loaded;
    }

    if (!m_keptRows.empty()) {
        m_loadedKeys.reserve(loaded);
        for (std::size_t i = firstLoaded; i < list.size(); ++i)
            m_loadedKeys.push_back(list[i].key);
    }
    // Loading during a search lands the rows in the full list (`backupTasks`); the search is then
    // applied again so that `tasks` shows them.
    if (store.isSearching)
        store.refreshSearchResults();
}

std::size_t TaskFile::takeUnreadableRowReport()
{
    if (m_unreadableRowsReported)
        return 0;
    // Blank pieces (the line feed an editor adds after the last row, a doubled terminator) hold
    // nothing that could be lost, so they are kept without a word.
    std::size_t count = 0;
    for (const KeptRow& row : m_keptRows)
        count += row.text.find_first_not_of(" \t\r\n") != std::string::npos;
    m_unreadableRowsReported = count > 0;
    return count;
}

bool TaskFile::reloadTaskFile(TaskManager& store)
{
    std::string text = readTaskFile();
    if (m_lastReadStatus == platform::ReadStatus::Unreadable)
        return false;
    store.removeAllTasks();
    loadTaskFile(std::move(text), store);
    return true;
}

Color TaskFile::fileColor(const Color& held) const
{
    if (!invertedColors)
        return held;
    auto light = [this](double component) {
        auto known = m_lightByHeld.find(component);
        return known != m_lightByHeld.end() ? known->second : lightComponent(component);
    };
    return {light(held.red), light(held.green), light(held.blue), held.alpha};
}

std::string TaskFile::taskFileText(const TaskManager& store) const
{
    // A first guess at the size (rows of a long-used list run about 200 bytes); the writer grows
    // the buffer when a row does not fit, so no extra pass over the tasks is made to measure them.
    std::size_t expected = 256 * store.fullList().size() + 64;
    for (const KeptRow& row : m_keptRows)
        expected += row.text.size() + 1;
    RowWriter out(expected);
    writeRows(store, out);
    return out.take();
}

/// Where the rows kept from the last load go back: after the task they followed in the file; when
/// that task is gone, after the nearest earlier one still there, or at the start.
struct TaskFile::KeptPlaces
{
    std::unordered_map<std::string_view, std::vector<const KeptRow*>> after;
    std::vector<const KeptRow*> first;
    const KeptRow* unfinished = nullptr;
};

TaskFile::KeptPlaces TaskFile::keptPlaces(const TaskList& list) const
{
    KeptPlaces places;
    if (m_keptRows.empty())
        return places;
    std::unordered_set<std::string_view> present;
    present.reserve(list.size());
    for (const task& t : list)
        present.insert(t.key);
    for (const KeptRow& row : m_keptRows) {
        if (!row.terminated) {
            places.unfinished = &row;
            continue;
        }
        std::size_t k = std::min(row.afterLoaded, m_loadedKeys.size());
        while (k > 0 && !present.count(m_loadedKeys[k - 1]))
            --k;
        if (k == 0)
            places.first.push_back(&row);
        else
            places.after[m_loadedKeys[k - 1]].push_back(&row);
    }
    return places;
}

/// What one write carries from row to row: the date texts and the colours turned back so far.
struct TaskFile::RowState
{
    DateWriter dates;
    std::unordered_map<double, double> lightCache;
    const bool trace = platform::traceEnabled();
};

void TaskFile::writeRows(const TaskManager& store, RowWriter& out) const
{
    const auto& list = store.fullList();
    KeptPlaces kept = keptPlaces(list);
    auto appendKept = [&out](const std::vector<const KeptRow*>& rows) {
        for (const KeptRow* row : rows) {
            out.makeRoom(row->text.size() + 1);
            out.put(row->text);
            out.put(kRowTerminator);
        }
    };
    appendKept(kept.first);
    auto appendKeptAfter = [&](const std::string& key) {
        if (kept.after.empty())
            return;
        auto it = kept.after.find(key);
        if (it != kept.after.end()) {
            appendKept(it->second);
            kept.after.erase(it); // a key shared by two tasks brings its rows back once
        }
    };

    RowState state;
    // Rows loaded in the writer's own form go back as they were read while their tasks are unchanged
    // and the dates would still be written the same way.
    const bool copyLoaded = !invertedColors && store.loadedDateWindow() == state.dates.windowStart();
    for (std::size_t index = 0; index < list.size(); ++index) {
        const task& t = list[index];
        const std::string_view loadedRow = copyLoaded ? store.loadedRowAt(index) : std::string_view();
        if (loadedRow.empty()) {
            writeRow(t, state, out);
        } else if (loadedRow.data()[loadedRow.size()] == kRowTerminator) {
            out.copied(std::string_view(loadedRow.data(), loadedRow.size() + 1)); // with its terminator
        } else {
            out.makeRoom(loadedRow.size() + 1);
            out.put(loadedRow);
            out.put(kRowTerminator);
        }
        appendKeptAfter(t.key);
    }
    if (kept.unfinished) {
        out.makeRoom(kept.unfinished->text.size());
        out.put(kept.unfinished->text);
    }
}

void TaskFile::writeRow(const task& t, RowState& state, RowWriter& out) const
{
    Color c = t.color;
    if (invertedColors) {
        auto light = [&](double held) {
            auto known = m_lightByHeld.find(held);
            if (known != m_lightByHeld.end())
                return known->second;
            auto cached = state.lightCache.find(held);
            if (cached != state.lightCache.end())
                return cached->second;
            return state.lightCache.emplace(held, lightComponent(held)).first->second;
        };
        c = {light(c.red), light(c.green), light(c.blue), c.alpha};
        if (state.trace)
            TAMSEL_TRACE("Colour turned back for " << t.key);
    }
    const std::string& date = state.dates.text(t.date);
    const std::string& due = state.dates.text(t.due);
    // Numbers take at most 27 bytes each, texts at most twice their length.
    out.makeRoom(date.size() + due.size() + 4 * 27 + 6 * 20 + 5 + 19 +
                 2 * (t.name.size() + t.desc.size() + t.statusName.size() + t.priorityName.size() + t.key.size() +
                      t.client.size() + t.teamMember.size()) +
                 1);
    out.put(date);
    out.put(kFieldSeparator);
    out.text(t.name);
    out.put(kFieldSeparator);
    out.text(t.desc);
    out.put(kFieldSeparator);
    out.component(c.red);
    out.put(kFieldSeparator);
    out.component(c.green);
    out.put(kFieldSeparator);
    out.component(c.blue);
    out.put(kFieldSeparator);
    out.component(c.alpha);
    out.put(kFieldSeparator);
    out.put(due);
    out.put(kFieldSeparator);
    out.integer(t.status);
    out.put(kFieldSeparator);
    out.integer(t.priority);
    out.put(kFieldSeparator);
    out.text(t.statusName);
    out.put(kFieldSeparator);
    out.text(t.priorityName);
    out.put(kFieldSeparator);
    out.text(t.key);
    out.put(kFieldSeparator);
    out.put(t.hidden ? std::string_view("true") : std::string_view("false"));
    out.put(kFieldSeparator);
    out.integer(t.startHour);
    out.put(kFieldSeparator);
    out.integer(t.startMin);
    out.put(kFieldSeparator);
    out.integer(t.endHour);
    out.put(kFieldSeparator);
    out.integer(t.endMin);
    out.put(kFieldSeparator);
    out.text(t.client);
    out.put(kFieldSeparator);
    out.text(t.teamMember);
    out.put(kRowTerminator);
}

std::string TaskFile::storedText(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        if (c == kFieldSeparator || c == kRowTerminator || c == kEscape) {
            out.push_back(kEscape);
            out.push_back(c == kFieldSeparator ? kEscapedField : c == kRowTerminator ? kEscapedRow : kEscape);
        } else {
            out.push_back(c);
        }
    }
    return out;
}

bool TaskFile::writeTaskFile(TaskManager& store)
{
    return writeTaskFile(store, {});
}

bool TaskFile::writeTaskFile(TaskManager& store, const platform::BeforeReplace& beforeReplace)
{
    m_lastError.clear();
    if (!m_path) {
        invertedColors = store.isDarkMode();
        return true;
    }
    std::optional<platform::FileLock> lock;
    if (m_lockDepth == 0)
        lock.emplace(*m_path);
    if (m_writeBlocked) {
        // The unreadable file is still in the way; try again to move it aside before writing.
        std::error_code ec;
        if (fs::exists(fs::symlink_status(*m_path, ec)))
            moveUnreadableAside("still unreadable");
        else
            m_writeBlocked = false;
        if (m_writeBlocked) {
            m_lastErrorMessage = {
                TAMSEL_MESSAGE("tamsel::core", "The task list %1 could not be read and was not replaced"),
                {m_path->string()}};
            m_lastError = m_lastErrorMessage.text();
            platform::logLine("Error: " + m_lastError);
            return false;
        }
    }
    platform::WriteOptions options;
    options.beforeReplace = beforeReplace;
    // Written in pieces as the rows are composed: the whole text is never held beside the list.
    platform::WriteResult w = platform::writeFileAtomically(
        *m_path,
        [this, &store](const platform::AppendPiece& append) {
            RowWriter out(append);
            writeRows(store, out);
            out.finish();
        },
        options);
    if (!w.ok) {
        m_lastError = w.error;
        m_lastErrorMessage = platform::Message(w.error);
        platform::logLine("Error: " + w.error);
        return false;
    }
    TAMSEL_TRACE("Write File");
    TAMSEL_TRACE(taskFileText(store));
    invertedColors = store.isDarkMode();
    return true;
}

} // namespace tamsel
