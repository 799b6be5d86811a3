#pragma once

#include "model/task.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tamsel {

/// The search's own copy of what it reads of each task: the name, description, client and team
/// member lower-cased, each followed by a zero byte, by slot. Every slot's text lives in one block,
/// so the first search after a load makes it without an allocation per task and later searches
/// read it in order.
class SearchText
{
public:
    /// The text last made for a slot (empty when none was). Valid until the next `make` or `clear`.
    std::string_view at(std::uint32_t slot) const;
    /// Makes the slot's text from the task afresh, in place of any earlier one, and returns it.
    std::string_view make(std::uint32_t slot, const task& t);
    /// Forgets every slot's text.
    void clear();
    /// No slot has a text.
    bool empty() const { return m_start.empty(); }
    /// A search has run since the last `clear`, so the next ones are worth making the texts for.
    bool wanted() const { return m_wanted; }
    void want() { m_wanted = true; }
    /// Makes room for the texts of this many slots and bytes, so that making them all moves nothing.
    void reserve(std::size_t slots, std::size_t bytes);

private:
    void compact();

    std::string m_text;
    std::vector<std::uint64_t> m_start;
    std::vector<std::uint32_t> m_length;
    // Bytes of m_text no slot refers to any more (texts made again after a change).
    std::size_t m_unused = 0;
    bool m_wanted = false;
};

} // namespace tamsel
