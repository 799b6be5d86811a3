#include "ui/main/first_paint_trace.h"

#include "platform/log.h"
#include "platform/process_clock.h"

#include <QAbstractItemView>
#include <QEvent>
#include <QTimer>

namespace tamsel::ui {

void FirstPaintTrace::watch(QAbstractItemView* table)
{
    if (platform::timingTraceEnabled())
        new FirstPaintTrace(table);
}

FirstPaintTrace::FirstPaintTrace(QAbstractItemView* table) : QObject(table), m_table(table)
{
    table->viewport()->installEventFilter(this);
}

bool FirstPaintTrace::eventFilter(QObject* watched, QEvent* event)
{
    if (!m_painted && event->type() == QEvent::Paint && m_table->model() && m_table->model()->rowCount() > 0) {
        m_painted = true;
        // The viewport paints inside the window's paint; the picture reaches the screen when that
        // has been flushed, before the event loop runs the next timer.
        QTimer::singleShot(0, this, [this] {
            const int rows = m_table->model() ? m_table->model()->rowCount() : 0;
            const auto ms = platform::millisecondsSinceProcessStart();
            platform::timingLine("First paint: " + std::to_string(rows) + " rows, " +
                                 (ms ? std::to_string(static_cast<long long>(*ms + 0.5)) : std::string("?")) +
                                 " ms after process start");
            m_table->viewport()->removeEventFilter(this);
            deleteLater();
        });
    }
    return QObject::eventFilter(watched, event);
}

} // namespace tamsel::ui
