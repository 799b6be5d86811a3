// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/cloud/view_controller_cloud_settings.h"

#include "cloud/caldav_database.h"
#include "cloud/cloud_settings.h"
#include "cloud/cloudkit_database.h"
#include "platform/paths.h"
#include "platform/services.h"
#include "ui/app_services.h"
#include "ui/util/alerts.h"
#include "ui/util/screens.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QShowEvent>
#include <QStringList>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>
#include <QVBoxLayout>

namespace tamsel::ui {

namespace {

// Reads the bytes as UTF-8, the encoding the settings and the cloud code hand over; `str` is the
// way back.
QString qs(const std::string& s)
{
    return QString::fromStdString(s);
}

// Trims white space at both ends before converting to UTF-8, so a stray blank around a pasted
// container or address is not saved. Passwords and the API token are read without this helper,
// because a blank may belong to them.
std::string str(const QString& s)
{
    return s.trimmed().toStdString();
}

// The object name is what `findChild` and style sheets know the field by, so renaming one breaks
// whatever looks it up. The parent owns the field.
QLineEdit* field(QWidget* parent, const char* name, const QString& placeholder)
{
    auto* f = new QLineEdit(parent);
    f->setObjectName(name);
    f->setPlaceholderText(placeholder);
    f->setClearButtonEnabled(true);
    return f;
}

/// The page the browser shows once the sign-in came back, in the user's language.
QByteArray signedInPage()
{
    // A free function has no `tr`, so the context is spelled out; it must stay equal to the
    // qualified class name for the text to share the window's translations.
    const QString text = QCoreApplication::translate(
        "tamsel::ui::ViewControllerCloudSettings",
        "The sign-in has reached Tamsel. Return to Tamsel to confirm it; you can close this page.");
    // The translated text is escaped, so a `<` or `&` in a translation shows as itself and does
    // not become markup.
    return "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>Tamsel</title></head><body><p>" +
           text.toHtmlEscaped().toUtf8() + "</p></body></html>";
}

/// A form label whose mnemonic gives the keyboard to `buddy`, for a row that holds more than one control.
QLabel* buddyLabel(const QString& text, QWidget* buddy)
{
    auto* label = new QLabel(text);
    label->setBuddy(buddy);
    return label;
}

} // namespace

// Builds the widgets and connections only; the values are filled in by `viewWillAppear` each time
// the program shows the window. Sign In, Use Token and Find Task Lists save their own group's
// fields first and then work from the saved settings, so Cancel does not take back what those
// buttons have already written.
ViewControllerCloudSettings::ViewControllerCloudSettings(AppServices& services, QWidget* parent)
    : QWidget(parent, Qt::Window), m_services(services)
{
    setObjectName("ViewControllerCloudSettings");
    setWindowTitle(tr("Cloud Settings"));

    m_backend = new QComboBox(this);
    m_backend->setObjectName("backendChoice");
    // Each entry carries the backend's constant as item data. `chosenBackend` and `findData` work
    // on that data, so the labels can be translated or reworded without touching what is saved.
    m_backend->addItem(tr("Local database file"), QString(cloud::kBackendLocal));
    m_backend->addItem(tr("CloudKit (iCloud)"), QString(cloud::kBackendCloudKit));
    m_backend->addItem(tr("CalDAV server (Nextcloud, Radicale, …)"), QString(cloud::kBackendCalDav));

    m_localFile = field(this, "localFile", QString());
    m_browse = new QPushButton(tr("C&hoose…"), this);
    m_browse->setObjectName("browseLocalFile");
    auto* fileRow = new QHBoxLayout;
    fileRow->addWidget(m_localFile, 1);
    fileRow->addWidget(m_browse);

    m_container = field(this, "container", QStringLiteral("iCloud.com.example.tamsel"));
    m_environment = new QComboBox(this);
    m_environment->setObjectName("environment");
    // CloudKit's own names of its environments, written to the settings as shown.
    m_environment->addItems({QStringLiteral("development"), QStringLiteral("production")});
    m_server = field(this, "server", qs(cloud::kDefaultCloudKitServer));
    m_apiToken = field(this, "apiToken", tr("API token of the container"));
    m_apiToken->setEchoMode(QLineEdit::Password);
    m_signIn = new QPushButton(tr("Sign &In…"), this);
    m_signIn->setObjectName("signInButton");
    m_signOut = new QPushButton(tr("Sign O&ut"), this);
    m_signOut->setObjectName("signOutButton");
    m_pastedToken = field(this, "pastedToken", tr("Or paste the web auth token or the address it came back to"));
    m_pastedToken->setEchoMode(QLineEdit::Password);
    m_useToken = new QPushButton(tr("Use Toke&n"), this);
    m_useToken->setObjectName("useTokenButton");
    m_signInStatus = new QLabel(this);
    m_signInStatus->setObjectName("signInStatus");
    m_signInStatus->setWordWrap(true);

    auto* localForm = new QFormLayout;
    localForm->addRow(tr("&Keep the cloud copy in:"), m_backend);
    localForm->addRow(buddyLabel(tr("Database &file:"), m_localFile), fileRow);

    m_cloudKit = new QGroupBox(tr("CloudKit"), this);
    m_cloudKit->setObjectName("cloudKitGroup");
    auto* ckForm = new QFormLayout(m_cloudKit);
    ckForm->addRow(tr("C&ontainer:"), m_container);
    ckForm->addRow(tr("&Environment:"), m_environment);
    ckForm->addRow(tr("Se&rver:"), m_server);
    ckForm->addRow(tr("&API token:"), m_apiToken);
    auto* signRow = new QHBoxLayout;
    signRow->addWidget(m_signIn);
    signRow->addWidget(m_signOut);
    signRow->addStretch(1);
    ckForm->addRow(QString(), signRow);
    auto* pasteRow = new QHBoxLayout;
    pasteRow->addWidget(m_pastedToken, 1);
    pasteRow->addWidget(m_useToken);
    ckForm->addRow(buddyLabel(tr("&Token:"), m_pastedToken), pasteRow);
    ckForm->addRow(QString(), m_signInStatus);

    m_calDav = new QGroupBox(tr("CalDAV"), this);
    m_calDav->setObjectName("calDavGroup");
    m_calDavServer = field(this, "calDavServer", QStringLiteral("https://dav.example.com/"));
    m_calDavUser = field(this, "calDavUser", QString());
    m_calDavPassword = field(this, "calDavPassword", tr("Password or app password"));
    m_calDavPassword->setEchoMode(QLineEdit::Password);
    m_calDavCalendar = new QComboBox(this);
    m_calDavCalendar->setObjectName("calDavCalendar");
    // Editable, so that a list's address can be typed without asking the server first;
    // `saveCalDavValues` tells a typed text from a picked entry.
    m_calDavCalendar->setEditable(true);
    m_findTaskLists = new QPushButton(tr("Fin&d Task Lists"), this);
    m_findTaskLists->setObjectName("findTaskListsButton");
    m_calDavStatus = new QLabel(this);
    m_calDavStatus->setObjectName("calDavStatus");
    m_calDavStatus->setWordWrap(true);
    auto* davForm = new QFormLayout(m_calDav);
    davForm->addRow(tr("Se&rver:"), m_calDavServer);
    davForm->addRow(tr("User &name:"), m_calDavUser);
    davForm->addRow(tr("&Password:"), m_calDavPassword);
    auto* listRow = new QHBoxLayout;
    listRow->addWidget(m_calDavCalendar, 1);
    listRow->addWidget(m_findTaskLists);
    davForm->addRow(buddyLabel(tr("Task &list:"), m_calDavCalendar), listRow);
    davForm->addRow(QString(), m_calDavStatus);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Save | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Save)->setObjectName("saveButton");
    buttons->button(QDialogButtonBox::Cancel)->setObjectName("cancelButton");
    // The standard buttons' own texts are translated only where Qt's translations are installed;
    // these follow the program's language wherever it has one.
    buttons->button(QDialogButtonBox::Save)->setText(tr("&Save"));
    buttons->button(QDialogButtonBox::Cancel)->setText(tr("&Cancel"));

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(localForm);
    layout->addWidget(m_cloudKit);
    layout->addWidget(m_calDav);
    layout->addStretch(1);
    layout->addWidget(buttons);
    resize(560, 560);

    // The signal comes only when the index really changes, which is why `viewWillAppear` also
    // calls `updateEnabled` itself.
    connect(m_backend, &QComboBox::currentIndexChanged, this, [this] { updateEnabled(); });
    connect(m_browse, &QPushButton::clicked, this, [this] {
        QString chosen = m_services.alerts.saveFileName(tr("Cloud database file"), m_localFile->text(),
                                                        tr("SQLite databases (*.sqlite *.db);;All files (*)"));
        // An empty name means that nothing was chosen, and the field keeps its text.
        if (!chosen.isEmpty())
            m_localFile->setText(chosen);
    });
    connect(m_signIn, &QPushButton::clicked, this, &ViewControllerCloudSettings::signIn);
    connect(m_signOut, &QPushButton::clicked, this, &ViewControllerCloudSettings::signOut);
    connect(m_useToken, &QPushButton::clicked, this, &ViewControllerCloudSettings::useToken);
    connect(m_findTaskLists, &QPushButton::clicked, this, &ViewControllerCloudSettings::findTaskLists);
    // Save goes to `saveSettings` and not straight to `close`, so a save that fails can leave the
    // window open for a correction.
    connect(buttons, &QDialogButtonBox::accepted, this, &ViewControllerCloudSettings::saveSettings);
    connect(buttons, &QDialogButtonBox::rejected, this, &QWidget::close);
}

ViewControllerCloudSettings::~ViewControllerCloudSettings() = default;

// The registry is given a function that makes the window, and keeps the window under the screen's
// name. The window deletes itself on closing, so a cloud answer may arrive after it is gone; the
// callbacks below therefore hold it by `QPointer`.
ViewControllerCloudSettings* ViewControllerCloudSettings::open(AppServices& services, QWidget* parent)
{
    return services.screens.showWindow<ViewControllerCloudSettings>(screen::kCloudSettings, [&] {
        auto* window = new ViewControllerCloudSettings(services, parent);
        window->setAttribute(Qt::WA_DeleteOnClose);
        return window;
    });
}

void ViewControllerCloudSettings::showEvent(QShowEvent* event)
{
    // A spontaneous show comes from the window system, for example when a minimized window is
    // restored. Refilling the fields then would throw away what the user has typed but not saved.
    if (!event->spontaneous())
        viewWillAppear();
    QWidget::showEvent(event);
}

// Fills every field from the settings and the credential store. Secrets are never put back into
// their fields: those are cleared, and the placeholder says whether one is kept. An empty secret
// field therefore means "unchanged" when saving.
void ViewControllerCloudSettings::viewWillAppear()
{
    // `findData` gives -1 for a backend that is not in the list, and the maximum with 0 turns that
    // into the first entry, the local file.
    m_backend->setCurrentIndex(std::max(0, m_backend->findData(qs(cloud::chosenBackend()))));
    m_localFile->setText(qs(cloud::localDatabaseFile().string()));
    const cloud::CloudKitSettings ck = cloud::cloudKitSettings();
    m_container->setText(qs(ck.container));
    // Anything but "production" shows as development, and is written as such at the next save.
    m_environment->setCurrentIndex(ck.environment == "production" ? 1 : 0);
    // The default server is shown as an empty field with the address as placeholder;
    // `saveCloudKitValues` turns an empty field back into the default.
    m_server->setText(ck.server == cloud::kDefaultCloudKitServer ? QString() : qs(ck.server));
    m_apiToken->clear();
    m_pastedToken->clear();
    // Tokens are stored per container, so without a container there is nothing to look up.
    const bool haveApiToken =
        !ck.container.empty() && m_services.credentials.lookup(cloud::kApiTokenKind, ck.container).has_value();
    m_apiToken->setPlaceholderText(haveApiToken ? tr("Kept in the keyring; type a new one to replace it")
                                                : tr("API token of the container"));
    const cloud::CalDavSettings dav = cloud::calDavSettings();
    m_calDavServer->setText(qs(dav.server));
    m_calDavUser->setText(qs(dav.user));
    m_calDavPassword->clear();
    // The account name comes from `calDavAccount`, as it does when the password is stored; both
    // places must build it the same way or the password is not found again.
    const bool havePassword =
        !dav.user.empty() && m_services.credentials.lookup(cloud::kCalDavPasswordKind, cloud::calDavAccount(dav));
    m_calDavPassword->setPlaceholderText(havePassword ? tr("Kept in the keyring; type a new one to replace it")
                                                      : tr("Password or app password"));
    m_calDavCalendar->clear();
    // Entry 0 always carries an empty address, which stands for the program's own list. A saved
    // list follows as entry 1, shown by its address because the settings hold no display name.
    // With no saved list the index is 0, otherwise 1.
    m_calDavCalendar->addItem(tr("The \"Tamsel\" task list (made when missing)"), QString());
    if (!dav.calendar.empty())
        m_calDavCalendar->addItem(qs(dav.calendar), qs(dav.calendar));
    m_calDavCalendar->setCurrentIndex(dav.calendar.empty() ? 0 : 1);
    m_calDavStatus->clear();
    updateEnabled();
    showSignInState();
}

std::string ViewControllerCloudSettings::chosenBackend() const
{
    return str(m_backend->currentData().toString());
}

// The port the sign-in is awaited on, or 0 while nothing listens.
quint16 ViewControllerCloudSettings::callbackPort() const
{
    return m_callback && m_callback->isListening() ? m_callback->serverPort() : 0;
}

// Only the controls of the chosen backend can be used. The others keep their texts, and
// `saveSettings` saves them too, so switching backends back and forth loses nothing.
void ViewControllerCloudSettings::updateEnabled()
{
    const std::string backend = chosenBackend();
    m_localFile->setEnabled(backend == cloud::kBackendLocal);
    m_browse->setEnabled(backend == cloud::kBackendLocal);
    m_cloudKit->setEnabled(backend == cloud::kBackendCloudKit);
    m_calDav->setEnabled(backend == cloud::kBackendCalDav);
}

// Looks up the token for the container now in the field, which need not be the saved one. The
// state is read back from the credential store, so after `keepToken` or `signOut` it shows what is
// really kept.
void ViewControllerCloudSettings::showSignInState()
{
    const std::string container = str(m_container->text());
    const bool signedIn =
        !container.empty() && m_services.credentials.lookup(cloud::kWebAuthTokenKind, container).has_value();
    QString text = signedIn ? tr("Signed in.") : tr("Not signed in.");
    if (!m_services.credentials.available())
        text += QLatin1Char(' ') + tr("No keyring answers: tokens are kept only until Tamsel quits.");
    m_signInStatus->setText(text);
    m_signOut->setEnabled(signedIn);
}

// Writes the CloudKit fields and, when one was typed, the API token. False means that the token
// was not kept and the user has been told; callers must then stop. The plain values are written
// before the token is tried, so they stay saved even then.
bool ViewControllerCloudSettings::saveCloudKitValues()
{
    auto& s = m_services.settings;
    const std::string container = str(m_container->text());
    s.setString(cloud::kCloudKitContainerKey, container);
    s.setString(cloud::kCloudKitEnvironmentKey, str(m_environment->currentText()));
    const std::string server = str(m_server->text());
    // The default is kept by having no entry at all, whether the field is empty or spells the
    // default out.
    if (server.empty() || server == cloud::kDefaultCloudKitServer)
        s.remove(cloud::kCloudKitServerKey);
    else
        s.setString(cloud::kCloudKitServerKey, server);
    const std::string apiToken = m_apiToken->text().toStdString();
    // An empty field leaves the token already in the keyring alone.
    if (!apiToken.empty()) {
        // The container is the name the token is stored under, so the store is not even tried
        // without one. The notice then tests the container again to name the right one of the two
        // reasons.
        if (container.empty() || !m_services.credentials.store(cloud::kApiTokenKind, container, apiToken)) {
            m_services.alerts.notice(container.empty() ? tr("Enter the container before its API token.")
                                                       : tr("The API token could not be kept in the keyring."));
            return false;
        }
        // Once kept, the token leaves the field, so the next save does not store it again.
        m_apiToken->clear();
        m_apiToken->setPlaceholderText(tr("Kept in the keyring; type a new one to replace it"));
    }
    return true;
}

// Saves all three backends' values, not just those of the chosen one, and closes only when
// everything was kept.
void ViewControllerCloudSettings::saveSettings()
{
    auto& s = m_services.settings;
    s.setString(cloud::kCloudBackendKey, chosenBackend());
    const std::string file = str(m_localFile->text());
    const std::string defaultFile = (platform::dataDir() / "cloud.sqlite").string();
    // As with the server, the default path is kept by removing the entry, so an emptied field goes
    // back to `cloud.sqlite` in the data directory.
    if (file.empty() || file == defaultFile)
        s.remove(cloud::kCloudLocalFileKey);
    else
        s.setString(cloud::kCloudLocalFileKey, file);
    // The CalDAV values are not saved when the CloudKit ones fail, so the user sees one notice at
    // a time.
    if (!saveCloudKitValues() || !saveCalDavValues())
        return;
    close();
}

// Works as `saveCloudKitValues` does: plain values first, then the password if one was typed, and
// false after a notice when it could not be kept.
bool ViewControllerCloudSettings::saveCalDavValues()
{
    auto& s = m_services.settings;
    cloud::CalDavSettings dav;
    dav.server = str(m_calDavServer->text());
    dav.user = str(m_calDavUser->text());
    // A list picked from those found carries its address; one typed in is its own address.
    const int picked = m_calDavCalendar->findText(m_calDavCalendar->currentText());
    // Picking the first entry gives `picked` 0 and saves its empty data, not its label. A typed
    // address that matches no entry gives -1 and is saved as typed, trimmed.
    dav.calendar =
        picked >= 0 ? str(m_calDavCalendar->itemData(picked).toString()) : str(m_calDavCalendar->currentText());
    s.setString(cloud::kCalDavServerKey, dav.server);
    s.setString(cloud::kCalDavUserKey, dav.user);
    s.setString(cloud::kCalDavCalendarKey, dav.calendar);
    const std::string password = m_calDavPassword->text().toStdString();
    if (password.empty())
        return true;
    // The account is made from the server and the user, so both must be there before the password
    // is stored; with either missing the store is not called.
    if (dav.user.empty() || dav.server.empty() ||
        !m_services.credentials.store(cloud::kCalDavPasswordKind, cloud::calDavAccount(dav), password)) {
        m_services.alerts.notice(dav.user.empty() || dav.server.empty()
                                     ? tr("Enter the server and the user name before the password.")
                                     : tr("The password could not be kept in the keyring."));
        return false;
    }
    m_calDavPassword->clear();
    m_calDavPassword->setPlaceholderText(tr("Kept in the keyring; type a new one to replace it"));
    return true;
}

// Asks the server for its calendars and refills the list box with those that hold tasks. The
// fields are saved first, because the request is made from the settings as read back.
void ViewControllerCloudSettings::findTaskLists()
{
    if (!saveCalDavValues())
        return;
    cloud::CalDavSettings dav = cloud::calDavSettings();
    // An empty reason means that the settings can be used; otherwise the reason is shown and no
    // request is made.
    if (std::string why = cloud::CalDavDatabase::checkSettings(dav); !why.empty()) {
        m_calDavStatus->setText(tr("Cannot ask the server: %1.").arg(qs(why)));
        return;
    }
    m_calDavStatus->setText(tr("Asking the server for your task lists…"));
    QPointer<ViewControllerCloudSettings> self(this);
    auto db = std::make_shared<cloud::CalDavDatabase>(dav);
    platform::MainThread& mainThread = m_services.mainThread;
    // The answer is handed on to the main thread, since widgets may be touched only there.
    // `mainThread` is captured by itself and not reached through `self`, because the window may be
    // gone when the answer comes.
    db->findCalendars([self, &mainThread](std::vector<cloud::CalendarInfo> found,
                                          std::optional<cloud::CloudError> error) {
        mainThread.post([self, found = std::move(found), error] {
            // Tested here, on the main thread, where the window is also destroyed, so it cannot
            // vanish between this test and its use.
            if (!self)
                return;
            if (error) {
                self->m_calDavStatus->setText(tr("The server did not list the task lists: %1").arg(qs(error->message)));
                return;
            }
            const QString current = self->m_calDavCalendar->currentText();
            self->m_calDavCalendar->clear();
            self->m_calDavCalendar->addItem(tr("The \"Tamsel\" task list (made when missing)"), QString());
            int lists = 0;
            for (const cloud::CalendarInfo& c : found) {
                // A calendar that holds no tasks, such as one for events only, is neither offered
                // nor counted.
                if (!c.holdsTasks)
                    continue;
                // The address stands beside the name, so two lists of the same name can be told
                // apart; a list without a name shows its address alone. The item data is the bare
                // address, which is what gets saved.
                self->m_calDavCalendar->addItem(qs(c.displayName.empty() ? c.url : c.displayName + "  (" + c.url + ")"),
                                                qs(c.url));
                ++lists;
            }
            self->m_calDavCalendar->setCurrentIndex(std::max(0, self->m_calDavCalendar->findText(current)));
            self->m_calDavStatus->setText(lists ? tr("Found %n task list(s).", nullptr, lists)
                                                : tr("No task list yet: Tamsel will make one."));
        });
    });
}

// Starts a browser sign-in: saves and checks the settings, listens for the callback, asks CloudKit
// for the page and opens it. The token comes back later through `acceptCallbackConnection`;
// without a listener the user can still paste it.
void ViewControllerCloudSettings::signIn()
{
    if (!saveCloudKitValues())
        return;
    cloud::CloudKitSettings ck = cloud::cloudKitSettings();
    if (std::string why = cloud::CloudKitDatabase::checkSettings(ck); !why.empty()) {
        m_signInStatus->setText(tr("Cannot sign in: %1.").arg(qs(why)));
        return;
    }
    // The page hands the token to the callback address set for the API token; this machine
    // listens there (and only there) until it arrives.
    stopListening();
    m_callback = new QTcpServer(this);
    const int port = cloud::callbackPort();
    if (!m_callback->listen(QHostAddress::LocalHost, static_cast<quint16>(port))) {
        m_signInStatus->setText(
            tr("Port %1 on this machine is taken, so the sign-in cannot come back here; paste the token instead.")
                .arg(port));
        // Sets `m_callback` to null, which the status line below uses to leave the message about
        // the port standing. The sign-in goes on all the same.
        stopListening();
    } else {
        connect(m_callback, &QTcpServer::newConnection, this, &ViewControllerCloudSettings::acceptCallbackConnection);
    }
    m_signInStatus->setText(m_callback ? tr("Asking CloudKit for its sign-in page…") : m_signInStatus->text());

    QPointer<ViewControllerCloudSettings> self(this);
    auto db = std::make_shared<cloud::CloudKitDatabase>(ck);
    platform::MainThread& mainThread = m_services.mainThread;
    db->signInAddress([self, &mainThread](std::optional<std::string> address, std::optional<cloud::CloudError> error) {
        mainThread.post([self, address, error] {
            if (!self)
                return;
            QUrl url(address ? qs(*address) : QString());
            // The address comes from the network and goes to the desktop's handler, so only http
            // and https are let through; a `file:` address, say, is refused. A missing address
            // makes an empty URL and ends here too.
            if (!address || !url.isValid() || (url.scheme() != "https" && url.scheme() != "http")) {
                self->m_signInStatus->setText(
                    tr("CloudKit gave no sign-in page (%1).")
                        .arg(error ? qs(error->code + ": " + error->message) : tr("an unusable address")));
                // Without a page no token can come back, so the port is released.
                self->stopListening();
                return;
            }
            if (!self->m_services.openUrl(url)) {
                self->m_signInStatus->setText(
                    tr("No browser could be opened. Open this address to sign in: %1").arg(url.toString()));
                // The listener is left running, since the user may open the shown address by hand
                // and finish the sign-in that way.
                return;
            }
            self->m_signInStatus->setText(tr("Finish signing in in your browser."));
        });
    });
}

// Answers browsers that connect to the callback port. Only the request line is looked at: a GET
// carrying a token gets the confirmation page, anything else a 404, such as a browser asking for
// an icon, and the listener goes on waiting.
void ViewControllerCloudSettings::acceptCallbackConnection()
{
    // One signal may stand for several waiting connections. `m_callback` is tested on each round
    // because it becomes null as soon as listening stops.
    while (m_callback && m_callback->hasPendingConnections()) {
        QTcpSocket* socket = m_callback->nextPendingConnection();
        // The listener goes once the token is in; the answer to the browser must not go with it.
        socket->setParent(this);
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] {
            // A request may arrive in pieces; until the first line is complete, the next
            // `readyRead` is awaited.
            if (!socket->canReadLine())
                return;
            // The limit bounds how much of an overlong line is taken.
            const std::string requestLine = socket->readLine(8192).toStdString();
            std::optional<std::string> token;
            if (requestLine.rfind("GET ", 0) == 0)
                token = cloud::webAuthTokenFrom(requestLine);
            // One sign-in is taken per Sign In…: a token that arrives after it (on a connection made
            // before the listener closed) is turned away.
            if (!token || !m_callback) {
                socket->write(token ? "HTTP/1.1 410 Gone\r\nContent-Length: 0\r\nConnection: close\r\n\r\n"
                                    : "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
                socket->disconnectFromHost();
                return;
            }
            const QByteArray page = signedInPage();
            // The length counts the bytes of the UTF-8 page, not its characters; a translation
            // with accented letters has more bytes than letters.
            socket->write("HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=utf-8\r\nConnection: close\r\n"
                          "Content-Length: " +
                          QByteArray::number(page.size()) + "\r\n\r\n" + page);
            // Closes only after the pending bytes are written, so the page still reaches the
            // browser.
            socket->disconnectFromHost();
            // Comes before the confirmation, so that a second token finds `m_callback` null and
            // gets the 410 above instead of a second question.
            stopListening();
            confirmArrivedToken(*token);
        });
    }
}

void ViewControllerCloudSettings::confirmArrivedToken(const std::string& token)
{
    // The service hands the token to a fixed callback address and carries back nothing of the
    // request that started the sign-in, so any program on this machine (or a web page) could send
    // one. The user is shown whose account it signs in to, and it is kept only when they say so.
    m_signInStatus->setText(tr("A sign-in came back; asking CloudKit whose it is…"));
    const cloud::CloudKitSettings ck = cloud::cloudKitSettings();
    auto db = std::make_shared<cloud::CloudKitDatabase>(ck);
    QPointer<ViewControllerCloudSettings> self(this);
    platform::MainThread& mainThread = m_services.mainThread;
    db->userOfToken(token, [self, &mainThread,
                            container = ck.container](std::optional<cloud::CloudKitDatabase::TokenUser> user,
                                                      std::optional<cloud::CloudError> error) {
        mainThread.post([self, user, error, container] {
            if (!self)
                return;
            if (!user) {
                self->m_signInStatus->setText(
                    tr("The sign-in that came back was not kept: CloudKit did not say whose it is (%1). Sign in again.")
                        .arg(error ? qs(error->code + ": " + error->message) : QString()));
                return;
            }
            QStringList who;
            // Trimming removes the joining blank when a name is missing: "Ada" and "" give "Ada",
            // and two empty names give an empty text, which is left out.
            const QString name = qs(user->firstName + " " + user->lastName).trimmed();
            if (!name.isEmpty())
                who << name;
            if (!user->emailAddress.empty())
                who << qs(user->emailAddress);
            // The record name is added in every case, so the question names an account even when
            // CloudKit tells neither name nor e-mail address.
            who << tr("user record %1").arg(qs(user->recordName));
            if (!self->m_services.alerts.confirmYesNo(
                    tr("Sign in to CloudKit as %1?").arg(who.join(QStringLiteral(", "))),
                    tr("A sign-in to the container %1 came back to this machine. Keep it only if this is your own "
                       "account and you have just signed in: any program on this machine can send one.")
                        .arg(qs(container)))) {
                self->m_signInStatus->setText(tr("The sign-in that came back was not kept."));
                return;
            }
            // What is kept is the token in CloudKit's answer, not the one that arrived at the
            // port.
            self->keepToken(user->token);
        });
    });
}

// Can be called at any time, also when nothing listens. The server is deleted later because this
// may run inside handlers it set off; the pointer is cleared at once, since null is what the other
// methods take for "not listening".
void ViewControllerCloudSettings::stopListening()
{
    if (!m_callback)
        return;
    m_callback->close();
    m_callback->deleteLater();
    m_callback = nullptr;
}

// Last step of both ways to sign in, by browser and by pasting. The token is stored under the
// container in the field; if that fails, a notice says why and the shown state stays as it was.
void ViewControllerCloudSettings::keepToken(const std::string& token)
{
    const std::string container = str(m_container->text());
    if (container.empty() || !m_services.credentials.store(cloud::kWebAuthTokenKind, container, token)) {
        m_services.alerts.notice(container.empty() ? tr("Enter the container before signing in.")
                                                   : tr("The sign-in could not be kept in the keyring."));
        return;
    }
    showSignInState();
}

// Takes either the bare token or the whole address the browser was sent to. A token pasted by the
// user's own hand is kept without the question asked for one that arrives at the port.
void ViewControllerCloudSettings::useToken()
{
    auto token = cloud::webAuthTokenFrom(m_pastedToken->text().toStdString());
    if (!token) {
        m_signInStatus->setText(tr("That is no web auth token."));
        return;
    }
    if (!saveCloudKitValues())
        return;
    // Cleared only after the settings were saved, so a failed save leaves the pasted text for
    // another try.
    m_pastedToken->clear();
    keepToken(*token);
}

// Gives up any sign-in still awaited and removes the container's token from the credential store.
// The API token stays, so signing in again needs no new one.
void ViewControllerCloudSettings::signOut()
{
    stopListening();
    const std::string container = str(m_container->text());
    if (!container.empty())
        m_services.credentials.clear(cloud::kWebAuthTokenKind, container);
    showSignInState();
}

} // namespace tamsel::ui
