// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "notes/notes_file.h"
#include "platform/notification_center.h"

#include <QPointer>
#include <QWidget>

class QPlainTextEdit;
class QTimer;

namespace tamsel::ui {

struct AppServices;

/// The notes pad: one plain-text window over the notes file. It reads the file once when it is
/// made, saves every 30 seconds while it is shown and once more when it goes away; there is no
/// save command. The text colour follows the light or dark appearance.
class ViewControllerNotes : public QWidget
{
    Q_OBJECT
public:
    explicit ViewControllerNotes(AppServices& services, QWidget* parent = nullptr,
                                 notes::NotesFile file = notes::NotesFile());
    ~ViewControllerNotes() override;

    /// Opens the pad, or brings the open one to the front (one pad at a time, so two windows never
    /// save over each other).
    static ViewControllerNotes* showPad(AppServices& services, QWidget* parent);

    QPlainTextEdit* textEdit() const { return m_textEdit; }
    /// The pad's whole text as the file stores it: every character as typed (no-break spaces
    /// included), one line feed between lines.
    QString plainText() const;
    /// The autosave timer; active only while the window is shown.
    QTimer* timer() const { return m_timer; }
    /// The autosave interval (30 s); tests shorten it.
    void setAutosaveInterval(int milliseconds);
    /// What the pad told the user about an unreadable notes file; empty when all was well.
    const QString& fileWarning() const { return m_fileWarning; }

public slots:
    /// The autosave: saves the pad, then writes the trace line "Saved File".
    void tick();
    /// Saves the whole text to the notes file; false when it could not be written.
    bool saveNotes();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void readNotes();
    void applyAppearance();
    void scrollToEnd();

    AppServices& m_services;
    notes::NotesFile m_file;
    QPlainTextEdit* m_textEdit = nullptr;
    QTimer* m_timer = nullptr;
    QString m_fileWarning;
    bool m_warningShown = false;
    bool m_shownOnce = false;
    /// Saved since it was last hidden (the final save is done once, on hiding or on destruction).
    bool m_savedSinceHidden = true;
    platform::NotificationCenter::Token m_appearanceToken = 0;
};

} // namespace tamsel::ui
