/*
 * Shows modal message boxes and file pickers over whichever window is active and hands the user's
 * answer back to the caller. A notice is first split into headline and detail, while both
 * confirmations share one helper and differ only in the default button. Nothing is kept between
 * calls: each box lives on the stack and each call blocks until the user has answered.
 */
#include "ui/util/alerts.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFileDialog>
#include <QGridLayout>
#include <QMessageBox>
#include <QPushButton>

namespace tamsel::ui {

namespace {
// Null when none of the application's windows is active; the dialog then opens without a parent.
QWidget* dialogParent()
{
    return QApplication::activeWindow();
}

/// Keeps a message box wide enough for its title and a line of text: without it a short message
/// gives a box narrower than its own title.
void giveRoom(QMessageBox& box)
{
    if (auto* grid = qobject_cast<QGridLayout*>(box.layout()))
        grid->addItem(new QSpacerItem(380, 0, QSizePolicy::Minimum, QSizePolicy::Expanding), grid->rowCount(), 0, 1,
                      grid->columnCount());
}
} // namespace

NoticeText splitNotice(const QString& message)
{
    // An explicit paragraph break separates the headline from the detail; otherwise a message of
    // several sentences shows its first as the headline.
    const qsizetype paragraph = message.indexOf(QStringLiteral("\n\n"));
    if (paragraph >= 0)
        return {message.left(paragraph).trimmed(), message.mid(paragraph + 2).trimmed()};
    const qsizetype sentence = message.indexOf(QStringLiteral(". "));
    // Cuts after the full stop and drops the space. A message of 110 characters with its first ".
    // " at index 74 gives a headline of 75 characters; a first sentence with its stop at 120 or
    // later is not split off.
    if (message.size() > 80 && sentence > 0 && sentence < 120)
        return {message.left(sentence + 1), message.mid(sentence + 2).trimmed()};
    return {message, QString()};
}

void MessageBoxAlerts::notice(const QString& message)
{
    QMessageBox box(dialogParent());
    box.setIcon(QMessageBox::Warning);
    box.setWindowTitle(QApplication::applicationDisplayName());
    const NoticeText text = splitNotice(message);
    box.setText(text.headline);
    box.setInformativeText(text.detail);
    box.addButton(QCoreApplication::translate("tamsel::ui::MessageBoxAlerts", "OK"), QMessageBox::AcceptRole);
    giveRoom(box);
    box.exec();
}

namespace {

bool askYesNo(const QString& message, const QString& detail, bool yesIsDefault)
{
    QMessageBox box(dialogParent());
    box.setIcon(QMessageBox::Warning);
    box.setWindowTitle(QApplication::applicationDisplayName());
    box.setText(message);
    box.setInformativeText(detail);
    giveRoom(box);
    QPushButton* yes =
        box.addButton(QCoreApplication::translate("tamsel::ui::MessageBoxAlerts", "Yes"), QMessageBox::YesRole);
    QPushButton* no =
        box.addButton(QCoreApplication::translate("tamsel::ui::MessageBoxAlerts", "No"), QMessageBox::NoRole);
    box.setDefaultButton(yesIsDefault ? yes : no);
    box.exec();
    // Compares the button because exec() returns no meaningful standard value for custom buttons.
    // Anything other than Yes, such as dismissing the box, counts as No.
    return box.clickedButton() == yes;
}

} // namespace

bool MessageBoxAlerts::confirmYesNo(const QString& message, const QString& detail)
{
    return askYesNo(message, detail, true);
}

bool MessageBoxAlerts::confirmYesNoDefaultNo(const QString& message, const QString& detail)
{
    return askYesNo(message, detail, false);
}

QString MessageBoxAlerts::saveFileName(const QString& caption, const QString& suggestedPath, const QString& filter)
{
    return QFileDialog::getSaveFileName(dialogParent(), caption, suggestedPath, filter);
}

QString MessageBoxAlerts::openFileName(const QString& caption, const QString& startPath, const QString& filter)
{
    return QFileDialog::getOpenFileName(dialogParent(), caption, startPath, filter);
}

} // namespace tamsel::ui
