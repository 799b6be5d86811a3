// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/week/schedule_print.h"

#include "ui/util/ui_util_qt.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>
#include <QPrinter>
#include <QTextDocument>

#include <sys/stat.h>

#include <cstdio>

namespace tamsel::ui {

// Turns schedule pages into one HTML document and sends it through a text document to a printer or
// into a PDF file. The PDF export reuses the print path with a printer that writes to a temporary
// file beside the target. That file is checked, given its permissions and only then renamed over
// the target. A failure on the way returns false, and the temporary removes itself.
QString scheduleHtml(const std::vector<messaging::SchedulePage>& pages, WeekGrouping grouping)
{
    // The third heading names the other side of the task: pages per team member list clients, and
    // pages per client list team members.
    const QString columns[] = {QCoreApplication::translate("tamsel::ui::SchedulePrint", "Day"),
                               QCoreApplication::translate("tamsel::ui::SchedulePrint", "Time"),
                               grouping == WeekGrouping::TeamMember
                                   ? QCoreApplication::translate("tamsel::ui::SchedulePrint", "Client")
                                   : QCoreApplication::translate("tamsel::ui::SchedulePrint", "Team Member"),
                               QCoreApplication::translate("tamsel::ui::SchedulePrint", "Task"),
                               QCoreApplication::translate("tamsel::ui::SchedulePrint", "Description")};
    QString html = QStringLiteral("<html><body>");
    bool first = true;
    for (const messaging::SchedulePage& page : pages) {
        // Only later pages force a break, so the document does not begin with a blank sheet.
        html += first ? QStringLiteral("<div>") : QStringLiteral("<div style=\"page-break-before: always\">");
        first = false;
        html += QStringLiteral("<h2>%1</h2>").arg(qs(page.title).toHtmlEscaped());
        html += QStringLiteral("<table border=\"1\" cellspacing=\"0\" cellpadding=\"4\" width=\"100%\"><tr>");
        for (const QString& c : columns)
            html += QStringLiteral("<th align=\"left\">%1</th>").arg(c.toHtmlEscaped());
        html += QStringLiteral("</tr>");
        for (const messaging::ScheduleLine& l : page.lines) {
            html += QStringLiteral("<tr>");
            // The cells must keep the order of `columns`. Escaping keeps a "<" or "&" in a task's
            // text from being read as markup.
            for (const std::string* cell : {&l.day, &l.time, &l.other, &l.name, &l.desc})
                html += QStringLiteral("<td>%1</td>").arg(qs(*cell).toHtmlEscaped());
            html += QStringLiteral("</tr>");
        }
        // The cell spans all five columns; a change to `columns` has to change this number too.
        if (page.lines.empty())
            html += QStringLiteral("<tr><td colspan=\"5\">%1</td></tr>")
                        .arg(QCoreApplication::translate("tamsel::ui::SchedulePrint", "No tasks in this range."));
        html += QStringLiteral("</table></div>");
    }
    if (pages.empty())
        html += QStringLiteral("<p>%1</p>")
                    .arg(QCoreApplication::translate("tamsel::ui::SchedulePrint", "No tasks in this range."));
    return html + QStringLiteral("</body></html>");
}

void printSchedule(QPrinter& printer, const std::vector<messaging::SchedulePage>& pages, WeekGrouping grouping)
{
    QTextDocument doc;
    doc.setHtml(scheduleHtml(pages, grouping));
    doc.print(&printer);
}

bool writeSchedulePdf(const QString& path, const std::vector<messaging::SchedulePage>& pages, WeekGrouping grouping)
{
    // Written beside the target and renamed over it, so a failed export leaves an older file whole.
    QTemporaryFile temporary(path + QStringLiteral(".XXXXXX"));
    if (!temporary.open())
        return false;
    // Closing keeps the file and its name, which the printer then opens for itself.
    temporary.close();
    {
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(temporary.fileName());
        printer.setPageSize(QPageSize(QPageSize::A4));
        printSchedule(printer, pages, grouping);
        if (printer.printerState() == QPrinter::Error)
            return false;
    } // the printer writes the file's end when it goes
    // An empty file counts as a failure even when the printer reported no error.
    if (QFileInfo(temporary.fileName()).size() == 0)
        return false;
    // The temporary is private to its owner; the export gets the permissions of a new file (or
    // those of the file it replaces).
    const mode_t mask = ::umask(0);
    ::umask(mask);
    struct stat old
    {
    };
    const QByteArray target = QFile::encodeName(path);
    // The mask can only be read by setting it, hence the pair of calls above. With a mask of 022 a
    // new export gets 0644; an existing file with mode 0600 keeps 0600.
    const mode_t mode = ::stat(target.constData(), &old) == 0 ? (old.st_mode & 07777) : (0666 & ~mask);
    if (::chmod(QFile::encodeName(temporary.fileName()).constData(), mode) != 0)
        return false;
    // Both names are in one directory, so the rename replaces the target in a single step.
    if (::rename(QFile::encodeName(temporary.fileName()).constData(), target.constData()) != 0)
        return false;
    // The temporary name is gone after the rename, so the destructor has nothing left to remove.
    temporary.setAutoRemove(false);
    return true;
}

} // namespace tamsel::ui
