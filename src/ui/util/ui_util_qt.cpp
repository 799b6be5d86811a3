// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/util/ui_util_qt.h"

#include "ui/util/alerts.h"

#include <QDateTimeEdit>

#include <algorithm>
#include <cmath>

namespace tamsel::ui {

bool confirmYesNo(Alerts& alerts, const QString& message, const QString& detail)
{
    return alerts.confirmYesNo(message, detail);
}

std::int64_t pickerHour(const QDateTimeEdit& picker)
{
    return picker.time().hour();
}

std::int64_t pickerMinute(const QDateTimeEdit& picker)
{
    return picker.time().minute();
}

void setPickerTime(QDateTimeEdit& picker, std::int64_t hour, std::int64_t minute)
{
    constexpr std::int64_t kMinutesPerDay = 24 * 60;
    // Reduce each part first so that huge values cannot overflow the sum.
    const std::int64_t h = ((hour % 24) + 24) % 24;
    const std::int64_t m = ((minute % kMinutesPerDay) + kMinutesPerDay) % kMinutesPerDay;
    const std::int64_t total = (h * 60 + m) % kMinutesPerDay;
    picker.setTime(QTime(static_cast<int>(total / 60), static_cast<int>(total % 60)));
}

QColor toQColor(const Color& c)
{
    auto clamp = [](double v) { return static_cast<float>(std::isfinite(v) ? std::clamp(v, 0.0, 1.0) : 0.0); };
    return QColor::fromRgbF(clamp(c.red), clamp(c.green), clamp(c.blue), clamp(c.alpha));
}

Color fromQColor(const QColor& q)
{
    // The 16-bit components give back exactly n/255 for an 8-bit colour, which the float
    // accessors would round to single precision.
    const QRgba64 c = q.toRgb().rgba64();
    return {c.red() / 65535.0, c.green() / 65535.0, c.blue() / 65535.0, c.alpha() / 65535.0};
}

QDateTime toQDateTime(TimePoint t)
{
    return QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(std::llround(t * 1000.0)));
}

TimePoint fromQDateTime(const QDateTime& dt)
{
    return static_cast<double>(dt.toMSecsSinceEpoch()) / 1000.0;
}

} // namespace tamsel::ui
