// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/main/first_paint.h"

#include "platform/log.h"
#include "platform/process_clock.h"

#include <QAbstractItemView>
#include <QEvent>
#include <QPointer>
#include <QTimer>

#include <string>

namespace tamsel::ui {

namespace {

/// Watches a widget's paints until the first one that counts, then hands over and goes away.
class FirstPaintWatcher : public QObject
{
public:
    FirstPaintWatcher(QWidget* widget, std::function<bool()> ready, std::function<void()> then)
        : QObject(widget), m_widget(widget), m_ready(std::move(ready)), m_then(std::move(then))
    {
        widget->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (!m_painted && event->type() == QEvent::Paint && (!m_ready || m_ready())) {
            m_painted = true;
            m_widget->removeEventFilter(this);
            // The widget paints inside its window's paint; the picture reaches the screen when that
            // has been flushed, before the event loop runs the next timer.
            QTimer::singleShot(0, this, [this] {
                m_then();
                deleteLater();
            });
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QWidget* m_widget;
    std::function<bool()> m_ready;
    std::function<void()> m_then;
    bool m_painted = false;
};

} // namespace

void whenFirstPainted(QWidget* widget, std::function<bool()> ready, std::function<void()> then)
{
    new FirstPaintWatcher(widget, std::move(ready), std::move(then));
}

void traceFirstPaint(QAbstractItemView* table)
{
    if (!platform::timingTraceEnabled())
        return;
    QPointer<QAbstractItemView> view(table);
    auto rows = [view] { return view && view->model() ? view->model()->rowCount() : 0; };
    whenFirstPainted(
        table->viewport(), [rows] { return rows() > 0; },
        [rows] {
            const auto ms = platform::millisecondsSinceProcessStart();
            platform::timingLine("First paint: " + std::to_string(rows()) + " rows, " +
                                 (ms ? std::to_string(static_cast<long long>(*ms + 0.5)) : std::string("?")) +
                                 " ms after process start");
        });
}

} // namespace tamsel::ui
