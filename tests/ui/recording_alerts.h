// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ui/util/alerts.h"

#include <QString>
#include <QStringList>

#include <deque>

namespace tamsel::testing {

/// Records every question a screen asks and answers it from prepared answers (Yes by default).
class RecordingAlerts : public ui::Alerts
{
public:
    QStringList notices;
    QStringList confirmations; ///< "message|detail"
    std::deque<bool> answers;  ///< next answers to confirmYesNo; true when empty
    QString nextFileName;      ///< answer to the file pickers

    void notice(const QString& message) override { notices << message; }
    bool confirmYesNo(const QString& message, const QString& detail) override
    {
        confirmations << message + "|" + detail;
        if (answers.empty())
            return true;
        bool a = answers.front();
        answers.pop_front();
        return a;
    }
    QString saveFileName(const QString&, const QString&, const QString&) override { return nextFileName; }
    QString openFileName(const QString&, const QString&, const QString&) override { return nextFileName; }
};

} // namespace tamsel::testing
