// SPDX-License-Identifier: GPL-3.0-or-later
#include "cloud/listing_bound.h"

#include <functional>

namespace tamsel::cloud {

// Bounds one paged listing by three independent tests, run in a fixed order each time a page
// arrives: a marker seen before, the page count, then the elapsed time. The first test that fails
// supplies the error. The object covers a single listing, since its count, clock and markers are
// never reset.
ListingBound::ListingBound(std::string server, ListingLimits limits, const std::string* start)
    : m_server(std::move(server)), m_limits(limits), m_start(std::chrono::steady_clock::now())
{
    // Recording the start marker lets a first page that hands the same marker back be caught at
    // once.
    if (start)
        m_markers.insert(std::hash<std::string>{}(*start));
}

std::optional<CloudError> ListingBound::nextPage(const std::string* marker)
{
    ++m_pages;
    if (marker && !m_markers.insert(std::hash<std::string>{}(*marker)).second)
        return CloudError{kEndlessListing, m_server + " handed out the marker of an earlier page again after " +
                                               std::to_string(m_pages) +
                                               " pages, so its listing would never end; the run stopped"};
    // The count includes the page that just arrived: with a limit of 10,000, call 9,999 may pass
    // and call 10,000 ends the listing.
    if (m_pages >= m_limits.maxPages)
        return CloudError{kEndlessListing, m_server + " still had more to list after " + std::to_string(m_pages) +
                                               " pages, more than any real listing takes; the run stopped"};
    const auto spent = std::chrono::steady_clock::now() - m_start;
    if (spent >= m_limits.maxTime)
        return CloudError{kEndlessListing,
                          m_server + " was still listing after " +
                              std::to_string(std::chrono::duration_cast<std::chrono::seconds>(spent).count()) +
                              " s, longer than any real listing takes; the run stopped"};
    return std::nullopt;
}

} // namespace tamsel::cloud
