#pragma once

#include <QString>

class QWidget;

namespace tamsel::ui {

/// Every modal question the screens ask: the notice, the Yes/No confirmation and the file pickers.
/// Users see message boxes and file dialogs; tests install a double that records the question and
/// returns a prepared answer, so no modal dialog ever blocks a test.
class Alerts
{
public:
    virtual ~Alerts() = default;
    /// A warning with `message` (headline, then detail: see `splitNotice`) and one button "OK".
    virtual void notice(const QString& message) = 0;
    /// A warning with `message` as its text and `detail` as informative text, buttons "Yes" (default)
    /// and "No"; true for "Yes".
    virtual bool confirmYesNo(const QString& message, const QString& detail) = 0;
    /// The same question where "Yes" gives something up (unsaved changes, say): "No" is the default
    /// button, so that Return keeps what is at stake.
    virtual bool confirmYesNoDefaultNo(const QString& message, const QString& detail)
    {
        return confirmYesNo(message, detail);
    }
    /// A file to save to; empty when the user cancels.
    virtual QString saveFileName(const QString& caption, const QString& suggestedPath, const QString& filter) = 0;
    /// An existing file to open; empty when the user cancels.
    virtual QString openFileName(const QString& caption, const QString& startPath, const QString& filter) = 0;
};

/// How a notice is laid out: a short headline in the box's main text and the rest below it.
struct NoticeText
{
    QString headline;
    QString detail;
};
/// Splits a notice's message at its first paragraph break ("\n\n"), or, for a long message, after
/// its first sentence; a short message is all headline.
NoticeText splitNotice(const QString& message);

/// The real dialogs.
class MessageBoxAlerts : public Alerts
{
public:
    void notice(const QString& message) override;
    bool confirmYesNo(const QString& message, const QString& detail) override;
    bool confirmYesNoDefaultNo(const QString& message, const QString& detail) override;
    QString saveFileName(const QString& caption, const QString& suggestedPath, const QString& filter) override;
    QString openFileName(const QString& caption, const QString& startPath, const QString& filter) override;
};

} // namespace tamsel::ui
