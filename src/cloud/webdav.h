// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace tamsel::cloud::webdav {

/// XML namespaces of the WebDAV and CalDAV elements.
inline constexpr const char* kDav = "DAV:";
inline constexpr const char* kCalDav = "urn:ietf:params:xml:ns:caldav";
inline constexpr const char* kCalendarServer = "http://calendarserver.org/ns/";

/// A property's name: its namespace and local name ("DAV:" and "getetag").
struct PropName
{
    std::string ns;
    std::string local;
    auto operator<=>(const PropName&) const = default;
};

/// One property of a resource as a multistatus answer gives it.
struct Property
{
    std::string text;                   ///< its text content (an ETag, a display name, calendar data)
    std::vector<std::string> hrefs;     ///< the hrefs it holds (a principal, a calendar home set)
    std::vector<PropName> children;     ///< the elements directly inside it (a resource type's kinds)
    std::vector<std::string> compNames; ///< the names of the <comp> elements it holds
};

/// One <response> of a multistatus answer: the resource, its status when the answer gives one
/// for the whole resource (0 otherwise), and the properties found (those under a 200 propstat).
struct Response
{
    std::string href;
    int status = 0;
    std::map<PropName, Property> props;

    const Property* prop(const char* ns, const char* local) const;
};

struct Multistatus
{
    std::vector<Response> responses;
    std::string syncToken; ///< the new sync token of a sync-collection answer
};

/// Reads a 207 multistatus body; nothing, with `why` set, when it is not one.
std::optional<Multistatus> parseMultistatus(const std::string& xml, std::string* why = nullptr);

/// Whether an error body (of a 403 or 409) names this precondition, e.g. "valid-sync-token".
bool namesPrecondition(const std::string& xml, const char* ns, const char* local);

/// The status code of a status line ("HTTP/1.1 404 Not Found" gives 404); 0 when unreadable.
int statusOfLine(const std::string& line);

// Request bodies.
/// PROPFIND for the named properties.
std::string propfindBody(const std::vector<PropName>& props);
/// MKCALENDAR of a task list with this display name.
std::string mkcalendarBody(const std::string& displayName);
/// calendar-query for every VTODO with its ETag and calendar data.
std::string calendarQueryBody();
/// calendar-multiget of these hrefs with their ETags and calendar data.
std::string multigetBody(const std::vector<std::string>& hrefs);
/// sync-collection from this token ("" for everything), asking for ETags.
std::string syncCollectionBody(const std::string& token);

} // namespace tamsel::cloud::webdav
