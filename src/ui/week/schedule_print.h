// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "messaging/schedule_pages.h"

#include <QString>

#include <vector>

class QPagedPaintDevice;
class QPrinter;

namespace tamsel::ui {

/// The schedule as an HTML document of a page per person: a title and the task table.
QString scheduleHtml(const std::vector<messaging::SchedulePage>& pages, WeekGrouping grouping);
/// Prints the schedule through Qt Print Support, a page per team member or client.
void printSchedule(QPrinter& printer, const std::vector<messaging::SchedulePage>& pages, WeekGrouping grouping);
/// Writes the schedule as a PDF through Qt's PDF printer; false when the file could not be made.
bool writeSchedulePdf(const QString& path, const std::vector<messaging::SchedulePage>& pages, WeekGrouping grouping);

} // namespace tamsel::ui
