// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "model/task.h"
#include "platform/time_point.h"

#include <QColor>
#include <QDateTime>
#include <QString>

#include <cstdint>

class QDateTimeEdit;

namespace tamsel::ui {

class Alerts;

/// The Yes/No question of every screen: a warning with `message` as its text and `detail` as
/// informative text, "Yes" the default; true exactly when "Yes" was chosen.
bool confirmYesNo(Alerts& alerts, const QString& message, const QString& detail);

/// The hour (0 to 23) and minute (0 to 59) a time picker shows; its date part plays no part.
std::int64_t pickerHour(const QDateTimeEdit& picker);
std::int64_t pickerMinute(const QDateTimeEdit& picker);
/// Sets the time of day a picker shows. Values outside 0..23 and 0..59 roll over the way a lenient
/// calendar reads them (25:00 is 01:00, 8:75 is 09:15), so the picker always holds a valid time.
void setPickerTime(QDateTimeEdit& picker, std::int64_t hour, std::int64_t minute);

/// The store's colours and Qt's. Components outside 0..1 are clamped on the way to Qt.
QColor toQColor(const Color& color);
Color fromQColor(const QColor& color);

/// The store's instants and the pickers' local date-times, to the millisecond.
QDateTime toQDateTime(TimePoint t);
TimePoint fromQDateTime(const QDateTime& dt);

/// Text of the store (UTF-8) and of Qt.
inline QString qs(const std::string& s)
{
    return QString::fromStdString(s);
}
inline std::string ss(const QString& s)
{
    return s.toStdString();
}

} // namespace tamsel::ui
