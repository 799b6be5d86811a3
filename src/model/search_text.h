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
    /// The text made for a slot; empty when none was or it was forgotten since. Valid until the
    /// next `make` or `clear`.
    std::string_view at(std::uint32_t slot) const;
    /// Makes the slot's text from the task afresh, in place of any earlier one, and returns it.
    std::string_view make(std::uint32_t slot, const task& t);
    /// Makes the texts of up to `share` slots of `0 .. count-1` that have none, going on from where
    /// the last call stopped; `taskAt(slot)` gives the task of a slot.
    template <typename TaskAt> void makeShare(std::size_t share, std::size_t count, TaskAt taskAt)
    {
        if (m_next >= count)
            m_next = 0;
        for (std::size_t seen = 0; seen < count && share > 0; ++seen) {
            const auto slot = static_cast<std::uint32_t>(m_next);
            if (slot >= m_length.size() || m_length[slot] == 0) {
                make(slot, taskAt(slot));
                --share;
            }
            if (++m_next == count)
                m_next = 0;
        }
    }
    /// Forgets a slot's text (its task changed).
    void forget(std::uint32_t slot);
    /// Forgets every slot's text.
    void clear();
    /// No slot has a text.
    bool empty() const { return m_start.empty(); }
    /// A search has run since the last `clear`, so the next ones are worth making the texts for.
    bool wanted() const { return m_wanted; }
    void want() { m_wanted = true; }
    /// Makes room for the texts of this many slots and bytes, so that making them all moves nothing.
    void reserve(std::size_t count, std::size_t bytes);

private:
    void compact();

    std::string m_text;
    std::vector<std::uint64_t> m_start;
    std::vector<std::uint32_t> m_length;
    // Bytes of m_text no slot refers to any more (texts made again after a change).
    std::size_t m_unused = 0;
    bool m_wanted = false;
    // Where `makeShare` goes on.
    std::size_t m_next = 0;
};

} // namespace tamsel
