/*
 * Turns selected contacts and a range of days into a messaging run or a preview, and mirrors the
 * outcome in a progress bar, a status line and a report table. Table rows and date fields become a
 * RunInput in runInput(), which feeds both startRun() and preview(); each of them then replaces
 * m_report, the source refreshReport() draws from. Callbacks of the run are posted through
 * onUiThread(), so the widgets are touched on the UI thread and while the window still exists. The
 * contact tables are read at construction, again on showing or activation, and by a timer while
 * another program holds the store. Selections become contacts by row number, so table rows must
 * keep the order of the contexts' objects.
 */
#include "ui/messaging/view_controller_sending.h"

#include "messaging/messaging_settings.h"
#include "model/rule_file.h"
#include "model/task_manager.h"
#include "platform/file_io.h"
#include "platform/log.h"
#include "ui/app_services.h"
#include "ui/util/alerts.h"
#include "ui/util/core_text.h"
#include "ui/util/screens.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QResizeEvent>
#include <QShowEvent>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <set>

namespace tamsel::ui {

namespace {

// Goes through the application's calendar rather than Qt's own time conversion, so the day shown
// is the one the calendar assigns to that instant. The time of day is dropped.
QDate toQDate(const platform::Calendar& calendar, TimePoint t)
{
    const platform::DateParts p = calendar.parts(t);
    return QDate(p.year, p.month, p.day);
}

TimePoint fromQDate(const platform::Calendar& calendar, const QDate& d)
{
    return calendar.make(d.year(), d.month(), d.day());
}

/// Runs `work` on the UI thread while `target` lives.
template <typename Work> void onUiThread(QPointer<ViewControllerSending> target, Work work)
{
    // The call is posted to the application object, not to the window, because the window may be
    // gone by the time it runs. The pointer is tested inside the queued call: widgets are
    // destroyed on the UI thread, so the window cannot vanish between the test and the use, as it
    // could if the posting thread did the test.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [target, work = std::move(work)]() mutable {
            if (target)
                work(target.data());
        },
        Qt::QueuedConnection);
}

QTableWidget* recipientTable(QWidget* parent, const char* name)
{
    auto* t = new QTableWidget(0, 2, parent);
    t->setObjectName(name);
    t->setHorizontalHeaderLabels({QCoreApplication::translate("tamsel::ui::ViewControllerSending", "Name"),
                                  QCoreApplication::translate("tamsel::ui::ViewControllerSending", "Phone")});
    t->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    t->horizontalHeader()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    t->verticalHeader()->hide();
    t->setSelectionBehavior(QAbstractItemView::SelectRows);
    // With MultiSelection a plain click toggles one row and leaves the others alone, so recipients
    // can be gathered without holding a modifier key.
    t->setSelectionMode(QAbstractItemView::MultiSelection);
    t->setEditTriggers(QAbstractItemView::NoEditTriggers);
    return t;
}

// Kept outside the window class so that opening the window again in the same process does not
// connect a second quit handler.
bool connectedQuit = false;

// How long reading the contact lists waits for another program that holds them locked, and how
// soon it is tried again.
constexpr int kContactsWaitMs = 100;
constexpr int kContactsRetryMs = 1000;

} // namespace

// The order of the steps matters: the tables, hints and retry timer must exist before
// viewDidLoad() at the end fills and updates them. The lists are therefore already read when the
// window first appears.
ViewControllerSending::ViewControllerSending(AppServices& services, QWidget* parent)
    : QWidget(parent, Qt::Window), m_services(services)
{
    setObjectName("ViewControllerSending");
    setWindowTitle(tr("Send Schedule"));

    // A run in progress ends with the application rather than holding up its exit.
    if (!connectedQuit && QCoreApplication::instance()) {
        connectedQuit = true;
        // The handler captures nothing from the window, so it stays valid after the window that
        // connected it has been destroyed.
        QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit,
                         [] { messaging::shutdownMessaging(); });
    }

    m_clientsTable = recipientTable(this, "clientsTable");
    m_teamMembersTable = recipientTable(this, "teamMembers");
    m_allClients = new QCheckBox(tr("All c&lients"), this);
    m_allClients->setObjectName("allClients");
    m_allTeamMembers = new QCheckBox(tr("All t&eam members"), this);
    m_allTeamMembers->setObjectName("allTeamMembers");
    m_sendMsgClients = new QPushButton(tr("&Send to Clients"), this);
    m_sendMsgClients->setObjectName("sendMsgClients");
    m_sendMsgTeamMembers = new QPushButton(tr("Send to Team &Members"), this);
    m_sendMsgTeamMembers->setObjectName("sendMsgTeamMembers");
    m_previewClients = new QPushButton(tr("&Preview"), this);
    m_previewClients->setObjectName("previewClients");
    m_previewClients->setToolTip(tr("List the messages the selected clients would get, without sending"));
    m_previewTeamMembers = new QPushButton(tr("Pre&view"), this);
    m_previewTeamMembers->setObjectName("previewTeamMembers");
    m_previewTeamMembers->setToolTip(tr("List the messages the selected team members would get, without sending"));

    // Both ends of the range start at today as the application's clock and calendar see it, so an
    // untouched window covers a single day.
    const QDate today = toQDate(m_services.calendar, m_services.clock.now());
    m_startSendDate = new QDateEdit(today, this);
    m_startSendDate->setObjectName("startSendDate");
    m_startSendDate->setCalendarPopup(true);
    m_endSendDate = new QDateEdit(today, this);
    m_endSendDate->setObjectName("endSendDate");
    m_endSendDate->setCalendarPopup(true);

    m_progressBar = new QProgressBar(this);
    m_progressBar->setObjectName("progressBar");
    // A range of 0 to 1 at value 0 is the idle look, an empty bar. A range of 0 to 0 would make Qt
    // show its busy animation instead.
    m_progressBar->setRange(0, 1);
    m_progressBar->setValue(0);
    m_progressBar->setTextVisible(false);
    m_sendingInfo = new QLabel(this);
    m_sendingInfo->setObjectName("sendingInfo");
    m_sendingInfo->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_sendingHint = new QLabel(this);
    m_sendingHint->setObjectName("sendingHint");
    m_sendingHint->setWordWrap(true);
    m_contactsHint = new QLabel(this);
    m_contactsHint->setObjectName("contactsHint");
    m_contactsHint->setWordWrap(true);
    m_contactsHint->hide();
    m_contactsRetry = new QTimer(this);
    // Single shot, because showContactsState() arms it again after each reading that finds the
    // store busy; the retries stop by themselves once a reading gets through.
    m_contactsRetry->setSingleShot(true);
    m_contactsRetry->setInterval(kContactsRetryMs);
    connect(m_contactsRetry, &QTimer::timeout, this, [this] { readContacts(); });

    m_runReport = new QTableWidget(0, 4, this);
    m_runReport->setObjectName("runReport");
    m_runReport->setHorizontalHeaderLabels({tr("Recipient"), tr("Number"), tr("Message"), tr("Answer")});
    // The message takes the room the other columns leave; those fit their text up to a share of
    // the width (fitReportColumns), so a long gateway answer cannot squeeze the message away.
    for (int column : {0, 1, 3})
        m_runReport->horizontalHeader()->setSectionResizeMode(column, QHeaderView::Interactive);
    m_runReport->horizontalHeader()->setSectionResizeMode(2, QHeaderView::Stretch);
    m_runReport->verticalHeader()->hide();
    m_runReport->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_runReport->setWordWrap(true);
    m_saveReport = new QPushButton(tr("Save &Report…"), this);
    m_saveReport->setObjectName("saveReport");
    m_saveReport->setEnabled(false);
    auto* close = new QPushButton(tr("&Close"), this);
    close->setObjectName("closeSending");

    // Builds one recipient group, with the table above its row of controls, so that clients and
    // team members are laid out alike. The stretch keeps the check box at the left and the two
    // buttons at the right.
    auto column = [this](const QString& title, QTableWidget* table, QCheckBox* all, QPushButton* preview,
                         QPushButton* send) {
        auto* box = new QGroupBox(title, this);
        auto* v = new QVBoxLayout(box);
        v->addWidget(table);
        auto* row = new QHBoxLayout;
        row->addWidget(all);
        row->addStretch();
        row->addWidget(preview);
        row->addWidget(send);
        v->addLayout(row);
        return box;
    };
    auto* lists = new QHBoxLayout;
    lists->addWidget(column(tr("Clients"), m_clientsTable, m_allClients, m_previewClients, m_sendMsgClients));
    lists->addWidget(
        column(tr("Team Members"), m_teamMembersTable, m_allTeamMembers, m_previewTeamMembers, m_sendMsgTeamMembers));

    auto* days = new QHBoxLayout;
    auto* fromLabel = new QLabel(tr("&From:"), this);
    fromLabel->setBuddy(m_startSendDate);
    auto* toLabel = new QLabel(tr("T&o:"), this);
    toLabel->setBuddy(m_endSendDate);
    days->addWidget(fromLabel);
    days->addWidget(m_startSendDate);
    days->addWidget(toLabel);
    days->addWidget(m_endSendDate);
    days->addStretch();

    auto* bottom = new QHBoxLayout;
    bottom->addWidget(m_saveReport);
    bottom->addStretch();
    bottom->addWidget(close);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(days);
    // Spare height is shared between the recipient lists and the report by their factors 2 and 3;
    // the other rows have no factor and keep their natural height.
    layout->addLayout(lists, 2);
    layout->addWidget(m_contactsHint);
    layout->addWidget(m_sendingHint);
    layout->addWidget(m_progressBar);
    layout->addWidget(m_sendingInfo);
    layout->addWidget(new QLabel(tr("Run report:"), this));
    layout->addWidget(m_runReport, 3);
    layout->addLayout(bottom);

    // Tab goes through the window as it is laid out: the days, each list with its controls, the
    // report and its buttons.
    QWidget* const order[] = {m_startSendDate,
                              m_endSendDate,
                              m_clientsTable,
                              m_allClients,
                              m_previewClients,
                              m_sendMsgClients,
                              m_teamMembersTable,
                              m_allTeamMembers,
                              m_previewTeamMembers,
                              m_sendMsgTeamMembers,
                              m_runReport,
                              m_saveReport,
                              close};
    // setTabOrder() links two widgets at a time, so the 13 entries are chained as 12 overlapping
    // pairs. Testing i + 1 keeps the second index inside the array.
    for (std::size_t i = 0; i + 1 < std::size(order); ++i)
        QWidget::setTabOrder(order[i], order[i + 1]);

    connect(m_allClients, &QCheckBox::toggled, this, &ViewControllerSending::selectClients);
    connect(m_allTeamMembers, &QCheckBox::toggled, this, &ViewControllerSending::selectTeamMembers);
    connect(m_sendMsgClients, &QPushButton::clicked, this, &ViewControllerSending::SendScheduleToClients);
    connect(m_sendMsgTeamMembers, &QPushButton::clicked, this, &ViewControllerSending::SendScheduleToTeamMembers);
    connect(m_previewClients, &QPushButton::clicked, this, &ViewControllerSending::PreviewClients);
    connect(m_previewTeamMembers, &QPushButton::clicked, this, &ViewControllerSending::PreviewTeamMembers);
    connect(m_saveReport, &QPushButton::clicked, this, &ViewControllerSending::saveReport);
    connect(close, &QPushButton::clicked, this, &ViewControllerSending::closeSending);

    resize(900, 640);
    viewDidLoad();
}

// The run can go on holding the report after the window is gone, so the window takes its callback
// off it. Calls that are already queued are harmless to the widgets because onUiThread() finds its
// pointer null.
ViewControllerSending::~ViewControllerSending()
{
    if (m_report)
        m_report->setOnChange({});
}

ViewControllerSending* ViewControllerSending::open(AppServices& services, QWidget* parent)
{
    return services.screens.showWindow<ViewControllerSending>(
        screen::kSendSchedule, [&] { return new ViewControllerSending(services, parent); });
}

// Made on the first call and then kept. Both contexts are built on this one container, so the load
// state that showContactsState() asks for applies to both lists.
const std::shared_ptr<contacts::PersistentContainer>& ViewControllerSending::persistentContainer()
{
    // The lists are only read here. Another program holding the store locked must not freeze the
    // window for the store's usual wait: reading gives up quickly and tries again a moment later.
    if (!m_container)
        m_container = std::make_shared<contacts::PersistentContainer>(contacts::PersistentContainer::defaultFile(),
                                                                      std::chrono::milliseconds(kContactsWaitMs));
    return m_container;
}

// No refetch has been tried at this point, so the state is reported as read; a store that was
// locked or could not be opened still shows up through the container's own flags.
void ViewControllerSending::viewDidLoad()
{
    auto container = persistentContainer();
    m_clients = std::make_unique<contacts::ManagedObjectContext>(container, contacts::Entity::Clients);
    m_teamMembers = std::make_unique<contacts::ManagedObjectContext>(container, contacts::Entity::TeamMembers);
    fillTable(m_clientsTable, m_clients.get());
    fillTable(m_teamMembersTable, m_teamMembers.get());
    showContactsState(true);
}

// Selection is carried over by contact id, not by row number, since rows can move. If the rows
// held ids 4, 7 and 9 with row 1 selected, and the new list is 7 and 9, id 7 is remembered and row
// 0 ends up selected. A selected contact that has disappeared is dropped.
void ViewControllerSending::fillTable(QTableWidget* table, const contacts::ManagedObjectContext* ctx)
{
    // Rows stay selected across a new reading when their record is still there.
    std::set<std::int64_t> selected;
    // The old ids must be collected before the list is cleared below, as they are the sole link
    // from a row to its contact. On the first filling the map entry is created empty and nothing
    // is selected.
    for (const QModelIndex& index : table->selectionModel()->selectedRows())
        if (index.row() < int(m_shownIds[table].size()))
            selected.insert(m_shownIds[table][std::size_t(index.row())]);
    const auto& objects = ctx->objects();
    std::vector<std::int64_t>& ids = m_shownIds[table];
    ids.clear();
    table->clearSelection();
    table->setRowCount(int(objects.size()));
    for (int row = 0; row < int(objects.size()); ++row) {
        // Ids are appended in row order, which is what lets the next filling look up a contact by
        // its row.
        ids.push_back(objects[row].id);
        table->setItem(row, 0, new QTableWidgetItem(QString::fromStdString(objects[row].name.value_or(""))));
        table->setItem(row, 1, new QTableWidgetItem(QString::fromStdString(objects[row].phoneNo.value_or(""))));
        if (selected.count(objects[row].id))
            table->selectionModel()->select(table->model()->index(row, 0),
                                            QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
}

// Runs from the retry timer, on a later appearance and when the window is activated. One list
// failing does not stop the other from being tried, but it does make the whole reading count as
// failed, so both are read again.
void ViewControllerSending::readContacts()
{
    bool read = true;
    for (auto [ctx, table] :
         {std::pair{m_clients.get(), m_clientsTable}, std::pair{m_teamMembers.get(), m_teamMembersTable}}) {
        if (!ctx)
            continue;
        // A copy, not a reference: refetch() works on the same context, and the comparison needs
        // the contents from before it. An unchanged list leaves its table untouched, and a failed
        // one keeps the rows it had.
        const std::vector<contacts::Contact> before = ctx->objects();
        if (!ctx->refetch())
            read = false;
        else if (ctx->objects() != before)
            fillTable(table, ctx);
    }
    showContactsState(read);
}

// Distinguishes three cases: busy, which announces and arms a retry; not loaded for another
// reason, which shows the error without retrying; and loaded, which hides the hint. Busy is tested
// first, so a locked store is not reported as a lasting failure. It uses m_container directly, so
// persistentContainer() must have been called before.
void ViewControllerSending::showContactsState(bool read)
{
    const bool busy = !read || m_container->loadBusy();
    if (busy) {
        m_contactsHint->setText(tr("The contact lists are in use by another program; they are read again in a "
                                   "moment."));
        // Starting a timer that is already running restarts it, so several busy readings in a row
        // leave one retry pending, not several.
        m_contactsRetry->start();
    } else if (!m_container->isLoaded()) {
        m_contactsHint->setText(
            tr("The contact lists could not be opened: %1").arg(QString::fromStdString(m_container->loadError())));
    }
    m_contactsHint->setVisible(busy || !m_container->isLoaded());
}

// Spontaneous show events come from the window system, for example when a minimized window is
// restored. They are passed over here, so viewDidAppear() follows a show made by the program.
void ViewControllerSending::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!event->spontaneous())
        viewDidAppear();
}

void ViewControllerSending::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    viewWillDisappear();
}

// The first appearance skips the reading because the constructor has just done it. The buttons are
// set each time, since settings or a run may have changed while the window was hidden.
void ViewControllerSending::viewDidAppear()
{
    if (m_appearedBefore)
        readContacts();
    m_appearedBefore = true;
    setSendButtons();
}

// An activation change is sent on losing the front as well as on gaining it; the isActiveWindow()
// test picks the gain. Before the first appearance the lists are still fresh from the constructor.
void ViewControllerSending::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // Coming to the front after another window saved contacts shows them without reopening.
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && m_appearedBefore)
        readContacts();
}

// An empty problem text means that sending is possible. The run is asked for through the class,
// not through m_run, because a run outlives its window and a newly opened window has no pointer to
// it. A run in progress disables the buttons without showing the hint, which is kept for account
// problems.
void ViewControllerSending::setSendButtons()
{
    const std::string problem = messaging::sendingProblem();
    const bool account = problem.empty();
    const bool enabled = account && !messaging::ScheduleRun::active();
    m_sendMsgClients->setEnabled(enabled);
    m_sendMsgTeamMembers->setEnabled(enabled);
    if (!account)
        m_sendingHint->setText(tr("Sending is off: %1. Correct it in Edit > Messaging Settings…, then open this "
                                  "window again.")
                                   .arg(reasonText(problem, messaging::accountProblemMessage())));
    else
        m_sendingHint->clear();
    m_sendingHint->setVisible(!account);
}

void ViewControllerSending::viewWillDisappear()
{
    // The lists are read-only here; saving keeps the store's rule that a screen saves as it goes away.
    if (m_clients)
        m_clients->save();
    if (m_teamMembers)
        m_teamMembers->save();
}

// Follows the check box in both directions: ticking selects all rows, and unticking clears the
// whole selection, including rows picked by hand.
void ViewControllerSending::selectClients()
{
    TAMSEL_TRACE("Select all clients: " << m_allClients->isChecked());
    if (m_allClients->isChecked())
        m_clientsTable->selectAll();
    else
        m_clientsTable->clearSelection();
}

void ViewControllerSending::selectTeamMembers()
{
    TAMSEL_TRACE("Select all team members: " << m_allTeamMembers->isChecked());
    if (m_allTeamMembers->isChecked())
        m_teamMembersTable->selectAll();
    else
        m_teamMembersTable->clearSelection();
}

// A row number serves directly as an index into the context's objects, which holds because
// fillTable() lays the rows out in that order. The set sorts the rows, so recipients come in table
// order whatever order they were clicked in. A contact without a phone number is kept with an
// empty one, so that it can be named to the user later.
std::vector<messaging::Recipient> ViewControllerSending::selectedRecipients(messaging::RunKind kind) const
{
    const bool clients = kind == messaging::RunKind::Clients;
    QTableWidget* table = clients ? m_clientsTable : m_teamMembersTable;
    const auto& objects = (clients ? m_clients : m_teamMembers)->objects();
    std::set<int> rows;
    for (const QModelIndex& index : table->selectionModel()->selectedRows())
        rows.insert(index.row());
    std::vector<messaging::Recipient> out;
    for (int row : rows)
        if (row >= 0 && row < int(objects.size()))
            out.push_back({objects[row].name, objects[row].phoneNo.value_or("")});
    return out;
}

// Shared by the run and the preview, so that both start from the same selection, days, tasks and
// rules. It reads widgets and must be called on the UI thread.
messaging::RunInput ViewControllerSending::runInput(messaging::RunKind kind) const
{
    // Every occurrence of a series in the range is texted; the rules are read as they are now.
    RuleFile rules;
    rules.load();
    return makeRunInput(kind, selectedRecipients(kind), m_services.tasks.tasks,
                        fromQDate(m_services.calendar, m_startSendDate->date()),
                        fromQDate(m_services.calendar, m_endSendDate->date()), rules.rules());
}

// Yields an empty recipient when there is no run or when the latest run is of the other kind, so
// at most one of this and sendingTeamMemberTask() has something to tell.
messaging::Recipient ViewControllerSending::sendingClientTask() const
{
    return m_run && m_run->input().kind == messaging::RunKind::Clients ? m_run->processing() : messaging::Recipient{};
}

messaging::Recipient ViewControllerSending::sendingTeamMemberTask() const
{
    return m_run && m_run->input().kind == messaging::RunKind::TeamMembers ? m_run->processing()
                                                                           : messaging::Recipient{};
}

void ViewControllerSending::SendScheduleToClients()
{
    startRun(messaging::RunKind::Clients);
}

void ViewControllerSending::SendScheduleToTeamMembers()
{
    startRun(messaging::RunKind::TeamMembers);
}

void ViewControllerSending::PreviewClients()
{
    preview(messaging::RunKind::Clients);
}

void ViewControllerSending::PreviewTeamMembers()
{
    preview(messaging::RunKind::TeamMembers);
}

// Asks its questions first, then puts the window into its sending state, and starts the run last.
// Both early returns therefore leave the previous report, the bar and the buttons as they were; a
// refusal by start() comes later and has to undo the sending state.
void ViewControllerSending::startRun(messaging::RunKind kind)
{
    messaging::RunInput input = runInput(kind);
    if (!input.withoutNumber.empty()) {
        // Every message to such a contact would be refused; the user hears of it before anything goes.
        QStringList names;
        for (const std::string& name : input.withoutNumber)
            names << QString::fromStdString(name);
        const QString which =
            tr("%n selected contact(s) have no phone number and will not be texted: %1.", nullptr, int(names.size()))
                .arg(names.join(QStringLiteral(", ")));
        if (input.recipients.empty()) {
            m_services.alerts.notice(which + QStringLiteral("\n\n") +
                                     tr("Nothing was sent. Add their numbers in Clients or Team Members."));
            return;
        }
        if (!m_services.alerts.confirmYesNo(which, tr("Send the schedule to the others?")))
            return;
    }
    // Taken now because the input is moved into the run further down and must not be read after
    // that.
    const std::int64_t maximum = input.maximum();
    // Busy while nothing can be counted; otherwise the bar follows progressIndex up to the maximum.
    if (maximum > 0)
        m_progressBar->setRange(1, int(std::min<std::int64_t>(maximum, INT32_MAX)));
    else
        m_progressBar->setRange(0, 0);
    m_sendMsgClients->setEnabled(false);
    m_sendMsgTeamMembers->setEnabled(false);
    // Repainted at once, because start() is called before control returns to the event loop, and
    // an ordinary update would wait until then.
    m_sendMsgClients->repaint();
    m_sendMsgTeamMembers->repaint();
    m_progressBar->setValue(1);
    m_sendingInfo->setText(tr("Sending..."));
    // Without this, the next refreshReport() would write the previous run's summary over the
    // sending text.
    m_runSummary.clear();

    QPointer<ViewControllerSending> self(this);
    std::string refusal;
    // Both callbacks hold the window by guarded pointer and copy their argument into the queued
    // work. The summary arrives as a reference, which need not be valid any more when the UI
    // thread gets to it.
    auto run = messaging::ScheduleRun::start(
        std::move(input),
        {[self](std::int64_t p) { onUiThread(self, [p](ViewControllerSending* w) { w->showProgress(p); }); },
         [self](const messaging::RunSummary& s) {
             onUiThread(self, [s](ViewControllerSending* w) { w->runFinished(s); });
         }},
        &refusal);
    // The bar goes back to idle and the buttons are worked out afresh. The report of the previous
    // run or preview stays in place, as m_report has not been replaced yet.
    if (!run) {
        m_progressBar->setRange(0, 1);
        m_progressBar->setValue(0);
        m_sendingInfo->setText(tr("Nothing was sent: %1.").arg(QString::fromStdString(refusal)));
        setSendButtons();
        return;
    }
    // The old report is silenced before it is let go; otherwise late answers to an earlier run
    // would keep asking for refreshes of a table that no longer shows them.
    if (m_report)
        m_report->setOnChange({});
    m_run = run;
    m_report = run->report();
    auto shared = m_shared;
    // If five answers arrive before the UI thread gets round to it, the first finds the flag false
    // and queues a refresh, and the other four find it true and return. The flag is captured
    // through its own shared pointer, so it exists even when the window does not.
    m_report->setOnChange([self, shared] {
        // Answers come in bursts on the gateway's thread: one refresh per burst is enough.
        if (shared->refreshQueued.exchange(true))
            return;
        onUiThread(self, [shared](ViewControllerSending* w) {
            // Cleared before the entries are read: an answer arriving during the refresh then
            // queues another one. Clearing it afterwards could leave that answer unshown.
            shared->refreshQueued.store(false);
            w->refreshReport();
        });
    });
    // Catches entries added between the start of the run and the setting of the callback, which
    // nobody was told about.
    refreshReport();
}

// Fills a report of its own and shows it in the place of the last one. It needs no change
// callback, as its entries are complete before it is shown. No run is started and m_run is left
// alone.
void ViewControllerSending::preview(messaging::RunKind kind)
{
    auto report = std::make_shared<messaging::RunReport>();
    for (auto& e : previewRun(runInput(kind)))
        report->add(std::move(e));
    if (m_report)
        m_report->setOnChange({});
    m_report = report;
    m_runSummary.clear();
    m_sendingInfo->setText(tr("Preview: %n message(s) would be sent.", nullptr, int(report->size())));
    refreshReport();
}

// A maximum of 0 marks the busy bar, which has no position to move. The clamp matters because
// QProgressBar ignores a value outside its range: with a maximum of 12, a progress of 15 shows as
// 12 instead of leaving the bar where it was.
void ViewControllerSending::showProgress(std::int64_t progress)
{
    if (m_progressBar->maximum() > 0)
        m_progressBar->setValue(int(std::min<std::int64_t>(progress, m_progressBar->maximum())));
}

// The range 0 to 1 at value 1 gives a full bar, whether the run was counted or shown as busy. The
// summary is stored before refreshReport() is called, as that appends the tally of answers to it.
void ViewControllerSending::runFinished(const messaging::RunSummary& summary)
{
    m_progressBar->setRange(0, 1);
    m_progressBar->setValue(1);
    setSendButtons();
    m_runSummary = QString::fromStdString(summary.text());
    m_sendingInfo->setText(m_runSummary);
    refreshReport();
}

// Redraws the whole table from the list of entries fetched here, so it can be called at any time,
// also without a report, which gives an empty table.
void ViewControllerSending::refreshReport()
{
    const auto entries = m_report ? m_report->entries() : std::vector<messaging::ReportEntry>{};
    m_runReport->setRowCount(int(entries.size()));
    for (int row = 0; row < int(entries.size()); ++row) {
        const messaging::ReportEntry& e = entries[row];
        QString text = QString::fromStdString(e.text);
        text.remove(QLatin1Char('\r'));
        const QString shown = text.trimmed();
        // Reuses the cell's item if there is one and creates it just for new rows, so refreshing
        // during a run does not rebuild the table. The tooltip holds the full text for cells whose
        // column is capped.
        auto set = [&](int col, const QString& value) {
            auto* item = m_runReport->item(row, col);
            if (!item) {
                item = new QTableWidgetItem;
                m_runReport->setItem(row, col, item);
            }
            item->setText(value);
            item->setToolTip(value);
        };
        set(0, QString::fromStdString(e.recipient));
        set(1, QString::fromStdString(e.number));
        set(2, shown);
        set(3, messageText(messaging::entryOutcomeMessage(e)));
    }
    // Columns come before rows, because the height of a wrapped message depends on the width its
    // column ends up with.
    fitReportColumns();
    m_runReport->resizeRowsToContents();
    m_saveReport->setEnabled(!entries.empty());
    // After the run's summary, how many messages did not get through; answers still arriving
    // update it.
    if (!m_runSummary.isEmpty() && m_report)
        m_sendingInfo->setText(m_runSummary + QLatin1Char('\n') + QString::fromStdString(m_report->tally().text()));
}

// Fits each column to its text and then cuts it down to its cap. With a viewport 900 wide,
// recipient and number get at most 180 each and the answer at most 300, which leaves the message
// 240 or more, provided no title needs more than its cap. Column 2 is missing from the table
// because it stretches by itself.
void ViewControllerSending::fitReportColumns()
{
    const int width = m_runReport->viewport()->width();
    const struct
    {
        int column;
        int share; // at most 1/share of the width
    } fits[] = {{0, 5}, {1, 5}, {3, 3}};
    QHeaderView* header = m_runReport->horizontalHeader();
    for (const auto& fit : fits) {
        m_runReport->resizeColumnToContents(fit.column);
        // Never narrower than the column's title: before the window's first layout the viewport is
        // still small, and a title longer than the fixed floor would be cut until the first run.
        const int cap = std::max({width / fit.share, 60, header->sectionSizeHint(fit.column)});
        if (m_runReport->columnWidth(fit.column) > cap)
            m_runReport->setColumnWidth(fit.column, cap);
    }
}

// The caps are shares of the width, so they are worked out again for each new size. This also
// replaces widths the user has dragged by hand.
void ViewControllerSending::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    fitReportColumns();
}

// Works for a preview as well as for a run, since both leave their report in m_report. An empty
// path means that no file was chosen.
void ViewControllerSending::saveReport()
{
    if (!m_report)
        return;
    const QString path = m_services.alerts.saveFileName(tr("Save Run Report"), QStringLiteral("schedule-report.txt"),
                                                        tr("Text (*.txt)"));
    if (path.isEmpty())
        return;
    // The status line is added as the last line, so the file ends with what the window says at
    // that moment: the summary with its tally, the preview's count, or the sending text while a
    // run is in progress.
    std::string text = m_report->text();
    text += m_sendingInfo->text().toStdString() + "\n";
    const auto written = platform::writeFileAtomically(path.toStdString(), text);
    if (!written.ok)
        m_services.alerts.notice(tr("The report could not be saved: %1").arg(QString::fromStdString(written.error)));
}

// The widget is created as a window of its own, so window() is the widget itself. Closing it hides
// it, which leads through hideEvent() to the saving in viewWillDisappear().
void ViewControllerSending::closeSending()
{
    if (QWidget* w = window())
        w->close();
}

} // namespace tamsel::ui
