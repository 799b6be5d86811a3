#include "ui/util/alerts.h"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>

namespace tamsel::ui {

namespace {
QWidget* dialogParent()
{
    return QApplication::activeWindow();
}
} // namespace

void MessageBoxAlerts::notice(const QString& message)
{
    QMessageBox box(dialogParent());
    box.setIcon(QMessageBox::Warning);
    box.setWindowTitle(QApplication::applicationDisplayName());
    box.setText(QString());
    box.setInformativeText(message);
    box.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
    box.exec();
}

bool MessageBoxAlerts::confirmYesNo(const QString& message, const QString& detail)
{
    QMessageBox box(dialogParent());
    box.setIcon(QMessageBox::Warning);
    box.setWindowTitle(QApplication::applicationDisplayName());
    box.setText(message);
    box.setInformativeText(detail);
    QPushButton* yes = box.addButton(QStringLiteral("Yes"), QMessageBox::YesRole);
    box.addButton(QStringLiteral("No"), QMessageBox::NoRole);
    box.setDefaultButton(yes);
    box.exec();
    return box.clickedButton() == yes;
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
