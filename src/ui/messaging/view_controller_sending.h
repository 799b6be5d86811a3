// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "contacts/contact_store.h"
#include "messaging/schedule_run.h"

#include <QWidget>

#include <atomic>
#include <map>
#include <memory>
#include <vector>

class QCheckBox;
class QDateEdit;
class QLabel;
class QProgressBar;
class QPushButton;
class QTableWidget;
class QTimer;

namespace tamsel::ui {

struct AppServices;

/// The sending window (Window > Send Schedule…): pick clients or team members and a range of days,
/// then text each of them their schedule. The run itself goes on in the background (closing the
/// window does not stop it); the window mirrors its progress, shows the summary once the last
/// message is out and lists every message with the gateway's answer in the run report, which stays
/// until the next run and can be saved to a file. Preview lists the messages without sending.
class ViewControllerSending : public QWidget
{
    Q_OBJECT
public:
    explicit ViewControllerSending(AppServices& services, QWidget* parent = nullptr);
    ~ViewControllerSending() override;

    static ViewControllerSending* open(AppServices& services, QWidget* parent);

    const std::shared_ptr<contacts::PersistentContainer>& persistentContainer();
    /// The client list's and the team member list's contexts (null before the store was opened).
    contacts::ManagedObjectContext* clientsArray() const { return m_clients.get(); }
    contacts::ManagedObjectContext* teamMembersArray() const { return m_teamMembers.get(); }

    /// The recipient being processed by the worker, for each kind; empty before the first run.
    messaging::Recipient sendingClientTask() const;
    messaging::Recipient sendingTeamMemberTask() const;
    /// The report of the last run or preview (null before the first).
    std::shared_ptr<messaging::RunReport> report() const { return m_report; }

    void viewDidLoad();
    /// Reads the contact lists afresh (after the first appearance) and sets both send buttons:
    /// enabled when messaging is on, the account is complete, the gateway address usable and no
    /// run is sending; otherwise the window says what is missing.
    void viewDidAppear();
    void viewWillDisappear();

public slots:
    void selectClients();
    void selectTeamMembers();
    void SendScheduleToClients();
    void SendScheduleToTeamMembers();
    void PreviewClients();
    void PreviewTeamMembers();
    void saveReport();
    void closeSending();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    AppServices& m_services;
    messaging::RunInput runInput(messaging::RunKind kind) const;
    std::vector<messaging::Recipient> selectedRecipients(messaging::RunKind kind) const;
    void startRun(messaging::RunKind kind);
    void preview(messaging::RunKind kind);
    void fillTable(QTableWidget* table, const contacts::ManagedObjectContext* ctx);
    /// Reads both contact lists again as the store has them now, keeping the selection.
    void readContacts();
    /// Says when the lists could not be read and, when another program held them, tries again soon.
    void showContactsState(bool read);
    void fitReportColumns();
    void showProgress(std::int64_t progress);
    void runFinished(const messaging::RunSummary& summary);
    void refreshReport();
    void setSendButtons();

    std::shared_ptr<contacts::PersistentContainer> m_container;
    std::unique_ptr<contacts::ManagedObjectContext> m_clients;
    std::unique_ptr<contacts::ManagedObjectContext> m_teamMembers;
    std::shared_ptr<messaging::RunReport> m_report;
    std::shared_ptr<messaging::ScheduleRun> m_run;
    /// Shared with the run's callbacks, which may outlive the window.
    struct Shared
    {
        std::atomic<bool> refreshQueued{false};
    };
    std::shared_ptr<Shared> m_shared = std::make_shared<Shared>();

    QTableWidget* m_clientsTable = nullptr;
    QTableWidget* m_teamMembersTable = nullptr;
    QCheckBox* m_allClients = nullptr;
    QCheckBox* m_allTeamMembers = nullptr;
    QDateEdit* m_startSendDate = nullptr;
    QDateEdit* m_endSendDate = nullptr;
    QPushButton* m_sendMsgClients = nullptr;
    QPushButton* m_sendMsgTeamMembers = nullptr;
    QPushButton* m_previewClients = nullptr;
    QPushButton* m_previewTeamMembers = nullptr;
    QProgressBar* m_progressBar = nullptr;
    QLabel* m_sendingInfo = nullptr;
    QLabel* m_sendingHint = nullptr;
    QLabel* m_contactsHint = nullptr;
    QTimer* m_contactsRetry = nullptr;
    /// The contact ids behind each recipient table's rows.
    std::map<QTableWidget*, std::vector<std::int64_t>> m_shownIds;
    bool m_appearedBefore = false;
    /// The last run's summary once it has ended ("" during a run and after a preview).
    QString m_runSummary;
    QTableWidget* m_runReport = nullptr;
    QPushButton* m_saveReport = nullptr;
};

} // namespace tamsel::ui
