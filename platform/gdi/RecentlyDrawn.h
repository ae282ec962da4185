#pragma once
// What the last few drawings of one kind on a thread worked out, kept by what they were drawn
// from: a tick draws the same markers, marks and labels as the tick before. The oldest entry
// gives way to a new one. One per thread (thread_local), so it needs no lock.
#include <array>
#include <cstddef>

template <class Entry, std::size_t N>
class RecentlyDrawn {
public:
    // The kept entry `matches` accepts, or nullptr. Entries never filled are not offered.
    template <class Match>
    const Entry* Find(Match&& matches) const
    {
        for (std::size_t i = 0; i < m_filled; ++i)
            if (matches(m_entries[i]))
                return &m_entries[i];
        return nullptr;
    }

    // The entry to fill anew, in place of the oldest once all are filled.
    Entry& Replace()
    {
        Entry& entry = m_entries[m_next];
        m_next = (m_next + 1) % N;
        if (m_filled < N)
            ++m_filled;
        return entry;
    }

private:
    std::array<Entry, N> m_entries{};
    std::size_t m_next = 0;
    std::size_t m_filled = 0;
};
