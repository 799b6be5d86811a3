// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ui/menu_keys.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QLabel>
#include <QMap>
#include <QString>
#include <QWidget>

#include <cstdlib>

namespace tamsel::testing {

/// The controls Tab visits in a window, from its first, in order.
inline QList<QWidget*> tabChain(QWidget* window)
{
    QList<QWidget*> chain;
    QWidget* w = window;
    for (int guard = 0; guard < 500; ++guard) {
        w = w->nextInFocusChain();
        if (w == window)
            break;
        if ((w->focusPolicy() & Qt::TabFocus) && w->isVisibleTo(window) && w->isEnabled() && !w->focusProxy())
            chain << w;
    }
    return chain;
}

/// What keeps a window's controls from being reached by the keyboard as the layout reads, empty
/// when nothing does: a control that Tab reaches out of the layout's order (each must be below the
/// one before, or on its row and to its right), or one without a mnemonic of its own (in its text,
/// in the label whose buddy it is, or its Alt shortcut when it shows an icon only). Lists and texts, reached by Tab
/// alone, are not asked for one.
inline QString windowKeyProblem(QWidget* window)
{
    const auto name = [](QWidget* w) {
        return w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : w->objectName();
    };
    const QList<QLabel*> labels = window->findChildren<QLabel*>();
    const auto mnemonicFor = [&](QWidget* control) -> QChar {
        if (auto* button = qobject_cast<QAbstractButton*>(control)) {
            // An icon-only button is reached by a key of its own, such as Alt+L; its letter counts.
            if (button->text().isEmpty() && !button->shortcut().isEmpty() &&
                (button->shortcut()[0].keyboardModifiers() & Qt::AltModifier))
                return QChar(button->shortcut()[0].key()).toLower();
            return menuMnemonic(button->text());
        }
        for (QLabel* label : labels)
            if (label->buddy() == control && label->isVisibleTo(window))
                return menuMnemonic(label->text());
        return {};
    };
    const QList<QWidget*> chain = tabChain(window);
    if (chain.isEmpty())
        return QStringLiteral("Tab reaches nothing");
    QMap<QChar, QString> taken;
    QPoint last(-1, -1);
    for (QWidget* w : chain) {
        if (qobject_cast<QAbstractItemView*>(w) || w->inherits("QPlainTextEdit") || w->inherits("QTextEdit"))
            continue;
        const QPoint at = w->mapTo(window, QPoint(0, w->height() / 2));
        const bool sameRow = std::abs(at.y() - last.y()) <= 8;
        if (!(at.y() > last.y() + 8 || (sameRow && at.x() > last.x())))
            return name(w) + QStringLiteral(" comes out of the layout's order");
        last = at;
        const QChar key = mnemonicFor(w);
        if (key.isNull())
            return name(w) + QStringLiteral(" has no mnemonic");
        if (taken.contains(key))
            return name(w) + QStringLiteral(" has the mnemonic of ") + taken.value(key);
        taken.insert(key, name(w));
    }
    return {};
}

} // namespace tamsel::testing
