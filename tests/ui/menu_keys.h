// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QSet>
#include <QString>

#include <functional>

namespace tamsel::testing {

/// The mnemonic of a menu text ("&File" → 'f'), null when it has none ("&&" is a plain '&').
inline QChar menuMnemonic(const QString& text)
{
    for (qsizetype i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != QLatin1Char('&'))
            continue;
        if (text[i + 1] != QLatin1Char('&'))
            return text[i + 1].toLower();
        ++i;
    }
    return {};
}

/// What keeps a menu item of the bar from being reached by the keyboard, empty when nothing does:
/// a title without a mnemonic or sharing one along the bar, an item with neither a shortcut nor a
/// mnemonic, or two items of one menu with the same mnemonic (the key then cycles between them).
/// Also counts the bar's titles into `titles`.
inline QString menuKeyProblem(QMenuBar* bar, int* titles = nullptr)
{
    QString problem;
    std::function<void(QMenu*)> check = [&](QMenu* menu) {
        QSet<QChar> used;
        for (QAction* a : menu->actions()) {
            if (!problem.isEmpty())
                return;
            if (a->isSeparator() || !a->isVisible())
                continue;
            const QChar key = menuMnemonic(a->text());
            if (key.isNull() && a->shortcut().isEmpty())
                problem = QStringLiteral("no key: ") + a->text();
            else if (!key.isNull() && used.contains(key))
                problem = QStringLiteral("mnemonic used twice: ") + menu->title() + QStringLiteral(": ") + a->text();
            used.insert(key);
            if (a->menu())
                check(a->menu());
        }
    };
    QSet<QChar> used;
    for (QAction* top : bar->actions()) {
        const QChar key = menuMnemonic(top->text());
        if (key.isNull() || used.contains(key))
            return QStringLiteral("menu title without its own mnemonic: ") + top->text();
        used.insert(key);
        check(top->menu());
        if (!problem.isEmpty())
            return problem;
    }
    if (titles)
        *titles = static_cast<int>(used.size());
    return problem;
}

} // namespace tamsel::testing
