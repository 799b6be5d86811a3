#include "ui/util/alerts.h"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>

namespace tamsel::ui {

namespace {
std::shared_ptr<Alerts> g_alerts;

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

Alerts& alerts()
{
    if (!g_alerts)
        g_alerts = std::make_shared<MessageBoxAlerts>();
    return *g_alerts;
}

void setAlerts(std::shared_ptr<Alerts> a)
{
    g_alerts = std::move(a);
}

} // namespace tamsel::ui
