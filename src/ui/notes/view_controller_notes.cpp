// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/notes/view_controller_notes.h"

#include "model/task_manager.h"
#include "platform/log.h"
#include "ui/app_services.h"
#include "ui/util/alerts.h"
#include "ui/util/screens.h"

#include <QAction>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QFontDatabase>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextDocument>
#include <QTimer>
#include <QVBoxLayout>

namespace tamsel::ui {

namespace {
constexpr int kAutosaveMilliseconds = 30'000;
} // namespace

ViewControllerNotes::ViewControllerNotes(AppServices& services, QWidget* parent, notes::NotesFile file)
    : QWidget(parent, Qt::Window), m_services(services), m_file(std::move(file))
{
    setObjectName("notesWindow");
    setWindowTitle(tr("Notes"));
    setAttribute(Qt::WA_DeleteOnClose);
    resize(560, 640);

    m_textEdit = new QPlainTextEdit(this);
    m_textEdit->setObjectName("textEdit");
    m_textEdit->setFrameShape(QFrame::NoFrame);
    m_textEdit->setPlaceholderText(tr("Write your notes here. They are saved as you go."));
    QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    font.setPointSizeF(font.pointSizeF() + 2);
    m_textEdit->setFont(font);
    m_textEdit->document()->setDocumentMargin(12);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_textEdit);

    auto* closeAction = new QAction(tr("Close"), this);
    closeAction->setShortcuts(closeKeys());
    connect(closeAction, &QAction::triggered, this, &QWidget::close);
    addAction(closeAction);

    m_timer = new QTimer(this);
    m_timer->setObjectName("timer");
    m_timer->setInterval(kAutosaveMilliseconds);
    connect(m_timer, &QTimer::timeout, this, &ViewControllerNotes::tick);

    // Quitting with the pad open destroys it without hiding it first; save on the way out.
    connect(qApp, &QCoreApplication::aboutToQuit, this, [this] {
        if (!m_savedSinceHidden) {
            m_timer->stop();
            saveNotes();
            m_savedSinceHidden = true;
        }
    });

    m_appearanceToken = m_services.notifications.addObserver(platform::kAppearanceChangedNotification, [this] {
        if (isVisible())
            applyAppearance();
    });

    readNotes();
}

ViewControllerNotes::~ViewControllerNotes()
{
    m_services.notifications.removeObserver(m_appearanceToken);
    if (!m_savedSinceHidden)
        saveNotes();
}

ViewControllerNotes* ViewControllerNotes::showPad(AppServices& services, QWidget* parent)
{
    return services.screens.showWindow<ViewControllerNotes>(screen::kNotes,
                                                            [&] { return new ViewControllerNotes(services, parent); });
}

void ViewControllerNotes::setAutosaveInterval(int milliseconds)
{
    m_timer->setInterval(milliseconds);
}

void ViewControllerNotes::readNotes()
{
    notes::NotesFile::LoadResult loaded = m_file.load();
    if (loaded.ok)
        m_textEdit->setPlainText(QString::fromStdString(loaded.text));
    m_fileWarning = QString::fromStdString(loaded.warning);
    scrollToEnd();
}

void ViewControllerNotes::scrollToEnd()
{
    m_textEdit->moveCursor(QTextCursor::End);
    m_textEdit->ensureCursorVisible();
    m_textEdit->verticalScrollBar()->setValue(m_textEdit->verticalScrollBar()->maximum());
}

void ViewControllerNotes::applyAppearance()
{
    const bool dark = m_services.tasks.isDarkMode();
    QPalette palette = m_textEdit->palette();
    palette.setColor(QPalette::Text, dark ? Qt::white : Qt::black);
    // White text needs a dark page and black text a light one, whatever palette the window got.
    const QColor base = palette.color(QPalette::Base);
    if (dark && base.lightness() > 128)
        palette.setColor(QPalette::Base, QColor(0x1e, 0x1e, 0x1e));
    else if (!dark && base.lightness() <= 128)
        palette.setColor(QPalette::Base, Qt::white);
    m_textEdit->setPalette(palette);
}

void ViewControllerNotes::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    applyAppearance();
    m_timer->start();
    m_savedSinceHidden = false;
    if (!m_shownOnce) {
        m_shownOnce = true;
        // The layout has its final size only now; bring the newest lines into sight.
        QTimer::singleShot(0, this, [this] { scrollToEnd(); });
    }
    if (!m_fileWarning.isEmpty() && !m_warningShown) {
        m_warningShown = true;
        QTimer::singleShot(0, this, [this] { m_services.alerts.notice(m_fileWarning); });
    }
}

void ViewControllerNotes::hideEvent(QHideEvent* event)
{
    // Stop the autosave first, so no tick can arrive after the window has gone; then the final save.
    m_timer->stop();
    QWidget::hideEvent(event);
    if (!m_savedSinceHidden) {
        saveNotes();
        m_savedSinceHidden = true;
    }
}

void ViewControllerNotes::closeEvent(QCloseEvent* event)
{
    // The closing save is the last chance for what was typed since the last tick: when it fails,
    // the user decides whether to keep the pad open (and the text) or to close without it.
    m_timer->stop();
    if (!m_savedSinceHidden && m_file.file()) {
        if (!saveNotes()) {
            const QString question =
                tr("Your notes could not be saved to \"%1\" (%2). Close the notes pad anyway? "
                   "What you typed since the last save will be lost.")
                    .arg(QString::fromStdString(m_file.file()->string()), QString::fromStdString(m_file.lastError()));
            if (!m_services.alerts.confirmYesNo(question, QString())) {
                event->ignore();
                m_timer->start();
                return;
            }
        }
        m_savedSinceHidden = true;
    }
    QWidget::closeEvent(event);
}

void ViewControllerNotes::tick()
{
    saveNotes();
    TAMSEL_TRACE("Saved File");
}

QString ViewControllerNotes::plainText() const
{
    // toPlainText() would turn no-break spaces into plain ones; the raw text keeps every character
    // and only the block and soft line separators become line feeds.
    QString text = m_textEdit->document()->toRawText();
    text.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    text.replace(QChar::LineSeparator, QLatin1Char('\n'));
    return text;
}

bool ViewControllerNotes::saveNotes()
{
    return m_file.save(plainText().toStdString());
}

} // namespace tamsel::ui
