// SPDX-License-Identifier: GPL-3.0-or-later
#include "messaging/schedule_pages.h"

#include "platform/text.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <set>

namespace tamsel::messaging {

namespace {
// The person a page belongs to under this grouping; otherOf gives the opposite party, which fills
// the third column.
const std::string& personOf(const task& t, WeekGrouping g)
{
    return g == WeekGrouping::TeamMember ? t.teamMember : t.client;
}
const std::string& otherOf(const task& t, WeekGrouping g)
{
    return g == WeekGrouping::TeamMember ? t.client : t.teamMember;
}
std::string firstLine(const std::string& s)
{
    // Stops at either kind of line end, so a description with CR LF leaves no stray carriage
    // return in the table cell.
    const auto end = s.find_first_of("\r\n");
    return end == std::string::npos ? s : s.substr(0, end);
}
} // namespace

std::vector<SchedulePage> schedulePages(const std::vector<task>& tasks, WeekGrouping grouping,
                                        std::vector<std::string> names, TimePoint from, int days,
                                        const platform::Calendar& cal)
{
    // The time of day in `from` is dropped, so the range starts at the beginning of that day and
    // tasks earlier on the same day are included.
    const platform::DateParts p = cal.parts(from);
    const TimePoint start = cal.make(p.year, p.month, p.day);
    // The end is exclusive. The day number may run past the end of the month, and cal.make is
    // relied on to carry it over; a negative `days` counts as 0 and gives an empty range.
    const TimePoint end = cal.make(p.year, p.month, p.day + std::max(0, days));
    // Pointers into the caller's vector, which avoid copying tasks while sorting and grouping;
    // they are used only within this call.
    std::vector<const task*> inRange;
    for (const task& t : tasks)
        if (t.date >= start && t.date < end && !t.hidden && t.status == 0)
            inRange.push_back(&t);
    // Sorts by calendar day, then by start time in minutes (9:05 is 545), then by name. Tasks
    // equal in all three keep the caller's order.
    std::stable_sort(inRange.begin(), inRange.end(), [&](const task* a, const task* b) {
        const auto da = cal.dayNumber(a->date), db = cal.dayNumber(b->date);
        if (da != db)
            return da < db;
        const auto ta = a->startHour * 60 + a->startMin, tb = b->startHour * 60 + b->startMin;
        return ta != tb ? ta < tb : a->name < b->name;
    });
    // Names passed in keep their order and get a page even without tasks; only a list made here is
    // sorted.
    if (names.empty()) {
        std::set<std::string> seen;
        for (const task* t : inRange)
            if (seen.insert(personOf(*t, grouping)).second)
                names.push_back(personOf(*t, grouping));
        std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
            const bool ua = a == kUnassigned, ub = b == kUnassigned;
            // Exactly one of the two is the unassigned entry; returning `ub` puts the other name
            // first, so unassigned work comes last.
            if (ua != ub)
                return ub;
            return platform::lowerCase(a) < platform::lowerCase(b);
        });
    }
    // The end is the start of the day after the range, so one unit less falls on the last day:
    // seven days from 1/8/24 end at 1/15/24 and are shown as "1/8/24 to 1/14/24".
    const std::string range = cal.shortDate(start) + " to " + cal.shortDate(end - 1);
    std::vector<SchedulePage> pages;
    for (const std::string& name : names) {
        SchedulePage page{name, name + ": " + range, {}};
        const std::string folded = platform::lowerCase(name);
        for (const task* t : inRange)
            if (platform::lowerCase(personOf(*t, grouping)) == folded)
                page.lines.push_back(
                    {cal.shortDate(t->date), timeRange(*t), otherOf(*t, grouping), t->name, firstLine(t->desc)});
        pages.push_back(std::move(page));
    }
    return pages;
}

std::vector<std::string> scheduleColumns(WeekGrouping grouping)
{
    // The order must match the cells array and the column positions in schedulePdf, which pair
    // with these titles by index.
    return {"Day", "Time", grouping == WeekGrouping::TeamMember ? "Client" : "Team Member", "Task", "Description"};
}

// ---------------------------------------------------------------------------------------------
// A small PDF writer: standard Helvetica fonts (every PDF reader has them), text only, one content
// stream per page. Texts go out in WinAnsiEncoding, which holds Latin-1.

namespace {

constexpr double kPageWidth = 595.0; // A4 in points
constexpr double kPageHeight = 842.0;
constexpr double kMargin = 48.0;

// UTF-8 to WinAnsi bytes, escaped for a PDF string; what WinAnsi lacks becomes "?". The en dash of
// the times has a WinAnsi code of its own.
std::string pdfString(std::string_view utf8)
{
    std::string out;
    for (std::size_t i = 0; i < utf8.size();) {
        const auto c = static_cast<unsigned char>(utf8[i]);
        unsigned code = c;
        std::size_t len = 1;
        // The lead byte gives the sequence length and the top bits of the code; each following
        // byte adds six bits. The en dash E2 80 93 goes from 0x02 to 0x80 to 0x2013, which is
        // written as 0x96.
        if (c >= 0xF0)
            len = 4, code = c & 0x07;
        else if (c >= 0xE0)
            len = 3, code = c & 0x0F;
        else if (c >= 0xC0)
            len = 2, code = c & 0x1F;
        // The bound on the text size keeps a sequence cut off at the end from reading past it.
        for (std::size_t k = 1; k < len && i + k < utf8.size(); ++k)
            code = (code << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
        i += len;
        // The default for whatever no branch below accepts, control characters included, so a line
        // feed in a text also becomes "?".
        unsigned char b = '?';
        if (code == 0x2013)
            b = 0x96;
        else if (code == 0x2014)
            b = 0x97;
        else if ((code >= 0x20 && code < 0x7F) || (code >= 0xA0 && code <= 0xFF))
            b = static_cast<unsigned char>(code);
        // Parentheses delimit a PDF string and the backslash escapes, so all three need a
        // backslash in front; a bare ")" could end the string early.
        if (b == '(' || b == ')' || b == '\\')
            out += '\\';
        out += static_cast<char>(b);
    }
    return out;
}

// A text cut to about `width` points of Helvetica at `size` (an average glyph is half the size).
std::string fitted(const std::string& text, double width, double size)
{
    // 56 points at size 10 allow 56 / 5.2, so 10 characters; a longer text keeps 9 and gets "...".
    // The count is in graphemes, so an accented letter made of several bytes is not split.
    const auto most = static_cast<std::size_t>(width / (size * 0.52));
    if (platform::graphemeStarts(text).size() <= most)
        return text;
    return platform::firstGraphemes(text, most > 1 ? most - 1 : 0) + "...";
}

// Collects the drawing commands of each page as text and turns them into a file in finish. Both
// text and line append to the last page, so newPage must have been called first. Coordinates are
// in points from the lower left corner, with y growing upwards.
class PdfDocument
{
public:
    void newPage() { m_pages.emplace_back(); }
    void text(double x, double y, double size, bool bold, const std::string& s)
    {
        char head[96];
        std::snprintf(head, sizeof head, "BT /%s %.1f Tf %.2f %.2f Td (", bold ? "F2" : "F1", size, x, y);
        m_pages.back() += head + pdfString(s) + ") Tj ET\n";
    }
    void line(double x1, double y1, double x2, double y2)
    {
        char buf[96];
        std::snprintf(buf, sizeof buf, "%.2f %.2f m %.2f %.2f l S\n", x1, y1, x2, y2);
        m_pages.back() += buf;
    }
    std::string finish() const;

private:
    std::vector<std::string> m_pages;
};

std::string PdfDocument::finish() const
{
    // Objects: 1 catalog, 2 page tree, 3 and 4 fonts, then a page and its content per page.
    std::vector<std::string> objects;
    // Page i is object 5 + 2i and its content 6 + 2i, so the first page is 5 and 6, the second 7
    // and 8. The push order below has to keep to these numbers, since the references are written
    // as plain text.
    std::string kids;
    for (std::size_t i = 0; i < m_pages.size(); ++i)
        kids += std::to_string(5 + 2 * i) + " 0 R ";
    objects.push_back("<< /Type /Catalog /Pages 2 0 R >>");
    objects.push_back("<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(m_pages.size()) + " >>");
    objects.push_back("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>");
    objects.push_back("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica-Bold /Encoding /WinAnsiEncoding >>");
    for (std::size_t i = 0; i < m_pages.size(); ++i) {
        objects.push_back("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Resources << /Font << /F1 3 0 R "
                          "/F2 4 0 R >> >> /Contents " +
                          std::to_string(6 + 2 * i) + " 0 R >>");
        // Length counts the bytes between "stream\n" and "endstream", which is the whole page
        // string with its final line feed.
        objects.push_back("<< /Length " + std::to_string(m_pages[i].size()) + " >>\nstream\n" + m_pages[i] +
                          "endstream");
    }
    // The comment line with four bytes above 0x7F marks the file as binary for programs that would
    // otherwise treat it as text.
    std::string out = "%PDF-1.4\n%\xE2\xE3\xCF\xD3\n";
    std::vector<std::size_t> offsets;
    for (std::size_t i = 0; i < objects.size(); ++i) {
        // The cross-reference table needs the byte position where each object begins, so it is
        // noted before the object is appended.
        offsets.push_back(out.size());
        out += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    const std::size_t xref = out.size();
    // The count is one higher than the number of objects because entry 0, the head of the free
    // list, is part of the table.
    out += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
    for (std::size_t off : offsets) {
        char entry[24];
        // A PDF cross-reference entry is exactly 20 bytes: ten digits, a space, five digits, a
        // space, "n", and a two-byte line end, here a space and a line feed.
        std::snprintf(entry, sizeof entry, "%010zu 00000 n \n", off);
        out += entry;
    }
    out += "trailer\n<< /Size " + std::to_string(objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
           std::to_string(xref) + "\n%%EOF\n";
    return out;
}

} // namespace

std::string schedulePdf(const std::vector<SchedulePage>& pages, WeekGrouping grouping)
{
    PdfDocument doc;
    const std::vector<std::string> columns = scheduleColumns(grouping);
    // Column starts and widths across the printable width.
    const double x[] = {kMargin, kMargin + 62, kMargin + 130, kMargin + 230, kMargin + 370, kPageWidth - kMargin};
    const double rowHeight = 16;
    // Starts a page with its title, column titles and rule, and returns the height of the first
    // row: 842 - 48 - 28 - 16 = 750.
    auto header = [&](const SchedulePage& page, bool continued) {
        doc.newPage();
        double y = kPageHeight - kMargin;
        doc.text(kMargin, y, 16, true, page.title + (continued ? " (continued)" : ""));
        y -= 28;
        for (std::size_t c = 0; c < columns.size(); ++c)
            doc.text(x[c], y, 10, true, columns[c]);
        doc.line(kMargin, y - 4, kPageWidth - kMargin, y - 4);
        return y - rowHeight;
    };
    // Without this a schedule with no pages would give a document with an empty page tree.
    if (pages.empty()) {
        doc.newPage();
        doc.text(kMargin, kPageHeight - kMargin, 12, false, "No tasks in this range.");
    }
    for (const SchedulePage& page : pages) {
        double y = header(page, false);
        if (page.lines.empty())
            doc.text(kMargin, y, 10, false, "No tasks in this range.");
        for (const ScheduleLine& l : page.lines) {
            // Checked before a row is drawn, so a "(continued)" page appears only when there is
            // another row for it. From 750 in steps of 16, the 44th row sits at 62 and the next,
            // at 46, would fall below the margin of 48.
            if (y < kMargin) {
                y = header(page, true);
            }
            const std::string cells[] = {l.day, l.time, l.other, l.name, l.desc};
            // The array of starts has a sixth value, the right margin, so x[c + 1] also exists for
            // the last column. The 6 points taken off keep neighbouring cells apart.
            for (std::size_t c = 0; c < 5; ++c)
                doc.text(x[c], y, 10, false, fitted(cells[c], x[c + 1] - x[c] - 6, 10));
            y -= rowHeight;
        }
    }
    return doc.finish();
}

} // namespace tamsel::messaging
