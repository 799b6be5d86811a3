// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QWidget>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace tamsel::ui {

struct AppServices;

/// The messaging settings window (Edit > Messaging Settings…): the SMS account, the sender and test
/// numbers, the texts around each schedule, the master switch, test mode and the pause between
/// messages. The form is filled from the settings each time the window appears; only Save writes
/// anything, so closing the window any other way drops the edits.
class ViewControllerSettings : public QWidget
{
    Q_OBJECT
public:
    explicit ViewControllerSettings(AppServices& services, QWidget* parent = nullptr);

    /// Opens the window (one per parent), filled afresh.
    static ViewControllerSettings* open(AppServices& services, QWidget* parent);

    /// Fills the form from the settings.
    void viewWillAppear();

public slots:
    /// Saves the form, in the form's order, then closes the window. When the keyring refuses the
    /// secret the user is told and the window stays open, so that nothing is lost unnoticed.
    void setSettings();
    /// Empties the form (a new installation's state); writes nothing.
    void resetToOriginal();

protected:
    void showEvent(QShowEvent* event) override;

private:
    AppServices& m_services;
    QLineEdit* m_secureID = nullptr;
    QLineEdit* m_passPhrase = nullptr;
    QLineEdit* m_sendingPhoneNo = nullptr;
    QLineEdit* m_messageTitle = nullptr;
    QCheckBox* m_sendSMS = nullptr;
    QLineEdit* m_testPhoneNo = nullptr;
    QCheckBox* m_overwritePhoneNo = nullptr;
    QCheckBox* m_oneMessage = nullptr;
    QLineEdit* m_messageFooter = nullptr;
    QLineEdit* m_delayMS = nullptr;
    QLabel* m_keyringStatus = nullptr;
};

} // namespace tamsel::ui
