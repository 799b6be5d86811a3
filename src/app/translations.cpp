// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>

namespace tamsel {

namespace {
// lrelease's output is embedded under this prefix (CMakeLists.txt), so the program finds its
// translations wherever it is installed or run from.
const QString kTranslationFolder = QStringLiteral(":/i18n");
} // namespace

Translations::Translations(const QLocale& locale)
{
    for (const QString& name : locale.uiLanguages()) {
        const QLocale language(name);
        if (language.language() == QLocale::English || language.language() == QLocale::C)
            return;
        if (m_tamsel.load(language, QStringLiteral("tamsel"), QStringLiteral("_"), kTranslationFolder)) {
            m_language = QLocale::languageToCode(language.language());
            // Qt's own texts in the same language, where the system has them: a German window with
            // English "Cancel" buttons would be worse than either.
            m_qtLoaded = m_qt.load(language, QStringLiteral("qtbase"), QStringLiteral("_"),
                                   QLibraryInfo::path(QLibraryInfo::TranslationsPath));
            return;
        }
    }
}

void Translations::install()
{
    if (m_language.isEmpty())
        return;
    if (m_qtLoaded)
        QCoreApplication::installTranslator(&m_qt);
    QCoreApplication::installTranslator(&m_tamsel);
}

QString Translations::translate(const char* context, const char* source) const
{
    const QString text = m_language.isEmpty() ? QString() : m_tamsel.translate(context, source);
    return text.isEmpty() ? QString::fromUtf8(source) : text;
}

} // namespace tamsel
