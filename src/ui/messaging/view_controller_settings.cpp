// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/messaging/view_controller_settings.h"

#include "messaging/messaging_settings.h"
#include "platform/shared_library.h"
#include "ui/app_services.h"
#include "ui/util/alerts.h"
#include "ui/util/core_text.h"
#include "ui/util/screens.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QShowEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace tamsel::ui {

namespace {
// The new field belongs to `parent`, so callers keep the returned pointer only for access and
// never delete it.
QLineEdit* field(QWidget* parent, const char* name, const QString& placeholder)
{
    auto* f = new QLineEdit(parent);
    f->setObjectName(name);
    f->setPlaceholderText(placeholder);
    f->setClearButtonEnabled(true);
    return f;
}
} // namespace

ViewControllerSettings::ViewControllerSettings(AppServices& services, QWidget* parent)
    : QWidget(parent, Qt::Window), m_services(services)
{
    setObjectName("ViewControllerSettings");
    setWindowTitle(tr("Messaging Settings"));

    // Made in the order of the form, which is the order Tab follows. The account SID and the sending
    // number show the form of their value, the same in every language.
    m_secureID = field(this, "secureID", QStringLiteral("AC…"));
    m_passPhrase = field(this, "passPhrase", tr("Auth token"));
    // Masks the display only: text() still returns the real token, which setSettings() relies on.
    m_passPhrase->setEchoMode(QLineEdit::Password);
    m_sendingPhoneNo = field(this, "sendingPhoneNo", QStringLiteral("+15005550006"));
    m_messageTitle = field(this, "messageTitle", tr("First line of each schedule"));
    m_messageFooter = field(this, "messageFooter", tr("Closing message (optional)"));
    m_oneMessage = new QCheckBox(tr("&One message per recipient: title, tasks and footer together"), this);
    m_oneMessage->setObjectName("oneMessage");
    m_oneMessage->setToolTip(tr("Split into as few messages of 160 characters as it takes"));
    m_sendSMS = new QCheckBox(tr("Se&nd text messages"), this);
    m_sendSMS->setObjectName("sendSMS");
    m_testPhoneNo = field(this, "testPhoneNo", tr("Receives every message in test mode"));
    m_overwritePhoneNo = new QCheckBox(tr("Test &mode: send every message to the test number"), this);
    m_overwritePhoneNo->setObjectName("overwritePhoneNo");
    m_delayMS = field(this, "delayMS", QString());
    // field() switches the clear button on for each field it makes; the delay is the one that goes
    // without.
    m_delayMS->setClearButtonEnabled(false);
    m_delayMS->setToolTip(tr("Pause after each message, in milliseconds"));
    m_keyringStatus = new QLabel(this);
    m_keyringStatus->setObjectName("keyringStatus");
    m_keyringStatus->setWordWrap(true);

    // In the source strings each mnemonic letter occurs once in the window: A, T, U, I, F, E and D
    // on labels, O, N and M on check boxes, S, L and C on buttons. A new row or button needs
    // another letter, because a shared one only moves the focus between its holders.
    auto* form = new QFormLayout;
    // A label's mnemonic gives the keyboard to its field.
    form->addRow(tr("&Account SID:"), m_secureID);
    form->addRow(tr("Auth &token:"), m_passPhrase);
    form->addRow(tr("Sending n&umber:"), m_sendingPhoneNo);
    form->addRow(tr("Message t&itle:"), m_messageTitle);
    form->addRow(tr("Message &footer:"), m_messageFooter);
    // A check box carries its own text, so the label is left empty and the box lines up with the
    // fields.
    form->addRow(QString(), m_oneMessage);
    form->addRow(QString(), m_sendSMS);
    form->addRow(tr("T&est number:"), m_testPhoneNo);
    form->addRow(QString(), m_overwritePhoneNo);
    form->addRow(tr("&Delay (ms):"), m_delayMS);

    // The roles only decide where the platform places each button; what a button does comes from
    // the clicked connections below.
    auto* buttons = new QDialogButtonBox(this);
    auto* save = buttons->addButton(tr("&Save"), QDialogButtonBox::AcceptRole);
    save->setObjectName("setSettings");
    save->setDefault(true);
    auto* reset = buttons->addButton(tr("C&lear Form"), QDialogButtonBox::ResetRole);
    reset->setObjectName("resetToOriginal");
    auto* cancel = buttons->addButton(tr("&Cancel"), QDialogButtonBox::RejectRole);
    cancel->setObjectName("cancelSettings");
    connect(save, &QPushButton::clicked, this, &ViewControllerSettings::setSettings);
    connect(reset, &QPushButton::clicked, this, &ViewControllerSettings::resetToOriginal);
    connect(cancel, &QPushButton::clicked, this, &QWidget::close);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(m_keyringStatus);
    layout->addWidget(buttons);
    // The keyring text is still empty here, so viewWillAppear() works out the height again once it
    // is set.
    resize(480, sizeHint().height());
}

ViewControllerSettings* ViewControllerSettings::open(AppServices& services, QWidget* parent)
{
    // The lambda refers to this call's own parameters, so it may run only while open() has not yet
    // returned.
    return services.screens.showWindow<ViewControllerSettings>(
        screen::kMessagingSettings, [&] { return new ViewControllerSettings(services, parent); });
}

void ViewControllerSettings::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // A spontaneous show comes from the window system, for example when a minimised window is
    // restored. Refilling the form then would throw away what the user has typed but not saved.
    if (!event->spontaneous())
        viewWillAppear();
}

void ViewControllerSettings::viewWillAppear()
{
    const messaging::MessagingSettings v = messaging::readMessagingSettings();
    m_secureID->setText(QString::fromStdString(v.sid));
    m_passPhrase->setText(QString::fromStdString(v.secret));
    m_sendingPhoneNo->setText(QString::fromStdString(v.sendingPhoneNo));
    m_messageTitle->setText(QString::fromStdString(v.messageTitle));
    m_testPhoneNo->setText(QString::fromStdString(v.testPhoneNo));
    m_messageFooter->setText(QString::fromStdString(v.messageFooter));
    m_sendSMS->setChecked(v.notifications);
    m_overwritePhoneNo->setChecked(v.overwrite);
    m_oneMessage->setChecked(v.oneMessage);
    m_delayMS->setText(QString::number(v.delay));
    // Chosen again on each show. The missing library is looked at only when no keyring is
    // available, so the last branch means that the library is there but no service answers.
    if (m_services.credentials.available())
        m_keyringStatus->setText(tr("The token is kept in the desktop keyring."));
    else if (!platform::libraryAvailable(platform::Library::Secret))
        m_keyringStatus->setText(coreText(platform::missingLibraryMessage(
            platform::Library::Secret, "Keeping the token beyond this session in the keyring")));
    else
        m_keyringStatus->setText(tr("No keyring (Secret Service) is running: the token is kept for this session "
                                    "only and is not written anywhere."));
    // The status text varies in length, so the height follows the new size hint. The width only
    // grows: 300 becomes 480, while a window widened to 700 stays at 700.
    resize(std::max(width(), 480), sizeHint().height());
}

void ViewControllerSettings::setSettings()
{
    // Starts from the struct's defaults, not from the stored settings. A setting added to the
    // struct must be filled in here too, or Save passes on its default.
    messaging::MessagingSettings v;
    v.secret = m_passPhrase->text().toStdString();
    v.sid = m_secureID->text().toStdString();
    v.sendingPhoneNo = m_sendingPhoneNo->text().toStdString();
    v.notifications = m_sendSMS->isChecked();
    v.messageTitle = m_messageTitle->text().toStdString();
    v.testPhoneNo = m_testPhoneNo->text().toStdString();
    v.overwrite = m_overwritePhoneNo->isChecked();
    v.oneMessage = m_oneMessage->isChecked();
    v.messageFooter = m_messageFooter->text().toStdString();
    // The field has no validator, so this conversion decides which number any text becomes, an
    // empty one included.
    v.delay = messaging::leadingInt32(m_delayMS->text().toStdString());
    const messaging::SaveOutcome outcome = saveMessagingSettings(v);
    // Returning before close() keeps the token in the form, so the user can unlock the keyring and
    // press Save again without retyping it.
    if (!outcome.secretSaved) {
        m_services.alerts.notice(tr("The other settings were saved, but the keyring did not take the auth token. "
                                    "Unlock the keyring and save again."));
        return;
    }
    close();
}

void ViewControllerSettings::resetToOriginal()
{
    // Only the widgets change. Cancel afterwards leaves the stored settings as they were, while
    // Save passes on the empty texts, the empty token among them.
    for (QLineEdit* f : {m_secureID, m_passPhrase, m_sendingPhoneNo, m_messageTitle, m_testPhoneNo, m_messageFooter})
        f->clear();
    m_sendSMS->setChecked(false);
    m_overwritePhoneNo->setChecked(false);
    m_oneMessage->setChecked(false);
    // Set to a number instead of cleared, matching the way viewWillAppear() shows a delay of zero.
    m_delayMS->setText("0");
}

} // namespace tamsel::ui
