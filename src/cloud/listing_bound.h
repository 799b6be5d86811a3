// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "cloud/cloud_database.h"

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <unordered_set>

namespace tamsel::cloud {

/// How far one paged listing may go. A real listing of the largest task list the program is built
/// for, a million tasks, takes 10,000 requests of 100 (a CalDAV multiget) or 5,000 pages of 200
/// (CloudKit's most per answer), and well under half an hour over a slow link.
struct ListingLimits
{
    int maxPages = 10'000;
    std::chrono::milliseconds maxTime = std::chrono::minutes(30);
};

/// Watches one paged listing (CloudKit's continuation markers, CalDAV's sync tokens of a truncated
/// answer, the multiget requests of a pull) so that a server whose pages never end cannot keep a
/// run going: the listing stops when a page hands out a marker an earlier page handed out, after
/// `maxPages` pages, or once `maxTime` has passed since it began, with kEndlessListing and a
/// message naming the server.
class ListingBound
{
public:
    /// `server` names the server in the messages (an address safe to show); `start` is the marker
    /// the listing begins from, when it has one. The clock starts now.
    ListingBound(std::string server, ListingLimits limits, const std::string* start = nullptr);

    /// Called as each page arrives, before the next is asked for, with the marker that page hands
    /// out for the next one (null for a listing without markers). The error that ends the listing,
    /// or nothing when the next page may be asked for.
    std::optional<CloudError> nextPage(const std::string* marker);

private:
    std::string m_server;
    ListingLimits m_limits;
    std::chrono::steady_clock::time_point m_start;
    int m_pages = 0;
    /// Digests of the markers handed out so far: a marker may be long, and only equality matters.
    std::unordered_set<std::size_t> m_markers;
};

} // namespace tamsel::cloud
