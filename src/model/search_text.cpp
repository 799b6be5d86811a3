#include "model/search_text.h"

#include "platform/text.h"

#include <cstring>

namespace tamsel {

namespace {

constexpr std::uint64_t kEveryByte(std::uint8_t b)
{
    return 0x0101010101010101ull * b;
}

// Lower-cases the ASCII letters of eight ASCII bytes at once: a byte gets its 0x20 bit when it is
// at least 'A' and not above 'Z'. No byte exceeds 0x7F, so the sums never carry into the next one.
std::uint64_t lowerAsciiWord(std::uint64_t w)
{
    const std::uint64_t atLeastA = w + kEveryByte(0x80 - 'A');
    const std::uint64_t aboveZ = w + kEveryByte(0x7F - 'Z');
    const std::uint64_t upper = atLeastA & ~aboveZ & kEveryByte(0x80);
    return w | (upper >> 2);
}

// Appends the field lower-cased and a zero byte. An ASCII field (the usual case) is folded here a
// word at a time; any other goes through the full Unicode lower-casing.
void appendFolded(std::string& out, std::string_view field)
{
    const std::size_t at = out.size();
    out.append(field);
    char* p = out.data() + at;
    std::size_t n = field.size();
    std::uint64_t any = 0;
    for (; n >= 8; p += 8, n -= 8) {
        std::uint64_t w;
        std::memcpy(&w, p, 8);
        any |= w;
        w = lowerAsciiWord(w & kEveryByte(0x7F));
        std::memcpy(p, &w, 8);
    }
    for (; n > 0; ++p, --n) {
        const auto c = static_cast<unsigned char>(*p);
        any |= c;
        if (c >= 'A' && c <= 'Z')
            *p = static_cast<char>(c - 'A' + 'a');
    }
    if (any & kEveryByte(0x80)) {
        out.resize(at);
        out += platform::lowerCase(field);
    }
    out += '\0';
}

} // namespace

std::string_view SearchText::at(std::uint32_t slot) const
{
    if (slot >= m_start.size())
        return {};
    return std::string_view(m_text).substr(m_start[slot], m_length[slot]);
}

std::string_view SearchText::make(std::uint32_t slot, const task& t)
{
    if (slot >= m_start.size()) {
        m_start.resize(slot + 1, 0);
        m_length.resize(slot + 1, 0);
    }
    m_unused += m_length[slot];
    m_length[slot] = 0;
    // Texts made again after changes pile up at the end; once they are most of the block, the
    // block is rewritten with only the current ones.
    if (m_unused > (1u << 20) && m_unused > m_text.size() / 2)
        compact();
    const std::size_t start = m_text.size();
    for (const std::string* field : {&t.name, &t.desc, &t.client, &t.teamMember})
        appendFolded(m_text, *field);
    m_start[slot] = start;
    m_length[slot] = static_cast<std::uint32_t>(m_text.size() - start);
    return std::string_view(m_text).substr(start);
}

void SearchText::compact()
{
    std::string kept;
    kept.reserve(m_text.size() - m_unused);
    for (std::size_t slot = 0; slot < m_start.size(); ++slot) {
        const std::size_t start = kept.size();
        kept.append(m_text, m_start[slot], m_length[slot]);
        m_start[slot] = start;
    }
    m_text = std::move(kept);
    m_unused = 0;
}

void SearchText::forget(std::uint32_t slot)
{
    if (slot < m_length.size()) {
        m_unused += m_length[slot];
        m_length[slot] = 0;
    }
}

void SearchText::reserve(std::size_t count, std::size_t bytes)
{
    m_start.reserve(count);
    m_length.reserve(count);
    m_text.reserve(bytes);
}

void SearchText::clear()
{
    m_text.clear();
    m_text.shrink_to_fit();
    m_start.clear();
    m_length.clear();
    m_unused = 0;
    m_wanted = false;
    m_next = 0;
}

} // namespace tamsel
