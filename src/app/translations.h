// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QTranslator>

class QLocale;

namespace tamsel {

/// The program's texts in the user's language: Tamsel's own translation and Qt's (the standard
/// buttons and dialogs) for the first of the locale's interface languages that Tamsel has a
/// translation for. English, the language of the source texts, ends the search: a user who puts
/// English before German gets English. No translation found loads nothing, and every screen shows
/// its source texts.
class Translations
{
public:
    /// Loads the translations for `locale` (usually `QLocale::system()`); nothing is installed yet.
    explicit Translations(const QLocale& locale);
    Translations(const Translations&) = delete;
    Translations& operator=(const Translations&) = delete;

    /// The language whose translation was loaded ("de"), empty when none was.
    QString language() const { return m_language; }
    /// Installs what was loaded on the application object, which must exist; before the first screen
    /// is made, so that every screen is built in the user's language.
    void install();
    /// A text of Tamsel's translation, or `source` when it has none; for the texts written before the
    /// application object exists (`--help`), when `QCoreApplication::translate` cannot see a translator.
    QString translate(const char* context, const char* source) const;

private:
    QTranslator m_tamsel;
    QTranslator m_qt;
    bool m_qtLoaded = false;
    QString m_language;
};

} // namespace tamsel
