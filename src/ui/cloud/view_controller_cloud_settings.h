// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QWidget>

#include <functional>
#include <string>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTcpServer;
class QUrl;

namespace tamsel::ui {

struct AppServices;

/// The Cloud settings window (Edit > Cloud Settings…): where the cloud copy of the tasks is kept,
/// either a local database file (the default, which may lie on a shared drive), CloudKit, with
/// the container, environment, server and API token, and signing the user in and out, or a CalDAV
/// server, with its address, the user name, the password and the task list (found on the server,
/// or the "Tamsel" list, made when missing). The form is filled from the settings each time the
/// window appears; only Save writes the choices. The API token, the user's web auth token and the
/// CalDAV password go to the keyring, never to the settings file.
class ViewControllerCloudSettings : public QWidget
{
    Q_OBJECT
public:
    /// The sign-in page reaches the user's browser through the services' URL opener.
    explicit ViewControllerCloudSettings(AppServices& services, QWidget* parent = nullptr);
    ~ViewControllerCloudSettings() override;

    /// Opens the window (one per parent), filled afresh.
    static ViewControllerCloudSettings* open(AppServices& services, QWidget* parent);

    /// Fills the form from the settings.
    void viewWillAppear();
    /// The loopback port waiting for the sign-in callback, 0 when none is.
    quint16 callbackPort() const;

public slots:
    /// Writes the form to the settings (and the API token to the keyring), then closes.
    void saveSettings();
    /// Asks CloudKit for its sign-in page, opens it in the browser and waits on a loopback address
    /// for the token the page hands back: the first one that comes is answered, the address closed,
    /// and the token kept only once the user confirms the account CloudKit names for it.
    void signIn();
    /// Forgets the user's web auth token.
    void signOut();
    /// Asks the CalDAV server for the user's task lists and offers them.
    void findTaskLists();
    /// Keeps the token (or the callback address holding it) pasted into the field.
    void useToken();

protected:
    void showEvent(QShowEvent* event) override;

private:
    /// Writes the CloudKit values of the form; false when the keyring refused the API token.
    bool saveCloudKitValues();
    /// Writes the CalDAV values of the form; false when the keyring refused the password.
    bool saveCalDavValues();
    /// The backend the form has chosen: "local", "cloudkit" or "caldav".
    std::string chosenBackend() const;
    void updateEnabled();
    void showSignInState();
    void acceptCallbackConnection();
    /// Shows whose account a token that came back to the callback signs in to, and keeps it only
    /// when the user confirms.
    void confirmArrivedToken(const std::string& token);
    void stopListening();
    void keepToken(const std::string& token);

    AppServices& m_services;
    QComboBox* m_backend = nullptr;
    QLineEdit* m_localFile = nullptr;
    QPushButton* m_browse = nullptr;
    QGroupBox* m_cloudKit = nullptr;
    QLineEdit* m_container = nullptr;
    QComboBox* m_environment = nullptr;
    QLineEdit* m_server = nullptr;
    QLineEdit* m_apiToken = nullptr;
    QPushButton* m_signIn = nullptr;
    QPushButton* m_signOut = nullptr;
    QLineEdit* m_pastedToken = nullptr;
    QPushButton* m_useToken = nullptr;
    QLabel* m_signInStatus = nullptr;
    QTcpServer* m_callback = nullptr;
    QGroupBox* m_calDav = nullptr;
    QLineEdit* m_calDavServer = nullptr;
    QLineEdit* m_calDavUser = nullptr;
    QLineEdit* m_calDavPassword = nullptr;
    QComboBox* m_calDavCalendar = nullptr;
    QPushButton* m_findTaskLists = nullptr;
    QLabel* m_calDavStatus = nullptr;
};

} // namespace tamsel::ui
