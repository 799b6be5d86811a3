// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/main_thread.h"

#include <QObject>

namespace tamsel {

/// Hands work to the Qt main thread: each piece runs from the event loop, in the order posted.
class QtMainThread : public platform::MainThread
{
public:
    /// `receiver` lives on the main thread (the application object).
    explicit QtMainThread(QObject* receiver);
    void post(std::function<void()> work) override;

private:
    QObject* m_receiver;
};

} // namespace tamsel
