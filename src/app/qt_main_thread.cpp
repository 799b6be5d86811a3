// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/qt_main_thread.h"

#include <QMetaObject>

namespace tamsel {

// Posts each callable as a queued call, so even on the receiver's own thread it never runs inside
// post.
QtMainThread::QtMainThread(QObject* receiver) : m_receiver(receiver) {}

void QtMainThread::post(std::function<void()> work)
{
    QMetaObject::invokeMethod(m_receiver, std::move(work), Qt::QueuedConnection);
}

} // namespace tamsel
