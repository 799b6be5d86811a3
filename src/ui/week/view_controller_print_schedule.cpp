// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/week/view_controller_print_schedule.h"

#include "contacts/contact_store.h"
#include "messaging/schedule_pages.h"
#include "model/task_manager.h"
#include "ui/app_services.h"
#include "ui/util/alerts.h"
#include "ui/util/ui_util_qt.h"
#include "ui/week/schedule_print.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QSpinBox>

#include <set>

namespace tamsel::ui {

// Lets the user choose a grouping, a name, a first day and a number of days, then prints or
// exports the schedule they describe. Both buttons read the widgets afresh through `pages`, so no
// second copy of the choices has to be kept in step. Changing the grouping refills the name list
// from the contacts and the tasks. The layout of pages and the writing of the PDF are left to free
// functions shared with other callers.
ViewControllerPrintSchedule::ViewControllerPrintSchedule(AppServices& services, QWidget* parent)
    : QDialog(parent), m_services(services)
{
    setObjectName(QStringLiteral("ViewControllerPrintSchedule"));
    setWindowTitle(tr("Print Schedule"));
    m_groupingSelection = new QComboBox;
    m_groupingSelection->setObjectName(QStringLiteral("groupingSelection"));
    // `grouping` reads the choice by position, so Client must stay at index 1.
    m_groupingSelection->addItems({tr("Team member"), tr("Client")});
    m_person = new QComboBox;
    m_person->setObjectName(QStringLiteral("person"));
    m_person->setEditable(true);
    m_person->setToolTip(tr("Empty: everyone with tasks in the range"));
    m_fromDate = new QDateEdit;
    m_fromDate->setObjectName(QStringLiteral("fromDate"));
    m_fromDate->setCalendarPopup(true);
    // Today comes from the same clock and calendar services that the pages use, not from Qt's own
    // current date.
    const platform::DateParts today = m_services.calendar.parts(m_services.clock.now());
    m_fromDate->setDate(QDate(today.year, today.month, today.day));
    m_days = new QSpinBox;
    m_days->setObjectName(QStringLiteral("days"));
    m_days->setRange(1, 366);
    m_days->setValue(7);

    auto* form = new QFormLayout(this);
    form->addRow(tr("&Schedule of:"), m_groupingSelection);
    form->addRow(tr("&Name:"), m_person);
    form->addRow(tr("&From:"), m_fromDate);
    form->addRow(tr("&Days:"), m_days);
    auto* buttons = new QDialogButtonBox;
    auto* print = buttons->addButton(tr("&Print..."), QDialogButtonBox::AcceptRole);
    print->setObjectName(QStringLiteral("printButton"));
    auto* pdf = buttons->addButton(tr("&Export PDF..."), QDialogButtonBox::ActionRole);
    pdf->setObjectName(QStringLiteral("exportPdfButton"));
    buttons->addButton(QDialogButtonBox::Close);
    form->addRow(buttons);
    connect(print, &QPushButton::clicked, this, &ViewControllerPrintSchedule::printSchedule);
    connect(pdf, &QPushButton::clicked, this, &ViewControllerPrintSchedule::exportPdf);
    // Only the Close button has the reject role. The accept role of Print is not connected to
    // closing, so the dialog stays open for another schedule.
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_groupingSelection, qOverload<int>(&QComboBox::currentIndexChanged), this, [this] { fillNames(); });
    // The first index was set before the signal was connected, so the first fill has to be called
    // here.
    fillNames();
}

WeekGrouping ViewControllerPrintSchedule::grouping() const
{
    return m_groupingSelection->currentIndex() == 1 ? WeekGrouping::Client : WeekGrouping::TeamMember;
}

void ViewControllerPrintSchedule::fillNames()
{
    // The contacts first, then the other names the tasks carry.
    const bool clients = grouping() == WeekGrouping::Client;
    contacts::ManagedObjectContext ctx(std::make_shared<contacts::PersistentContainer>(),
                                       clients ? contacts::Entity::Clients : contacts::Entity::TeamMembers);
    std::vector<std::string> names = ctx.names();
    // Seeded with the contacts so that a task's name is added only if it is new. Contacts A and B
    // with tasks for B, C and C give A, B, C.
    std::set<std::string> seen(names.begin(), names.end());
    for (const task& t : m_services.tasks.fullList()) {
        const std::string& n = clients ? t.client : t.teamMember;
        if (!n.empty() && n != kUnassigned && seen.insert(n).second)
            names.push_back(n);
    }
    // This drops typed text as well. The first name added to the empty box becomes current, so
    // after a refill the dialog stands on one person unless there are no names.
    m_person->clear();
    for (const std::string& n : names)
        m_person->addItem(qs(n));
}

std::vector<messaging::SchedulePage> ViewControllerPrintSchedule::pages() const
{
    const QDate from = m_fromDate->date();
    std::vector<std::string> names;
    // The box is editable, so a typed name counts even if it is not in the list. Blank text leaves
    // `names` empty, which stands for everyone.
    if (const QString name = m_person->currentText().trimmed(); !name.isEmpty())
        names.push_back(ss(name));
    return messaging::schedulePages(m_services.tasks.fullList().toVector(), grouping(), names,
                                    m_services.calendar.make(from.year(), from.month(), from.day()), m_days->value(),
                                    m_services.calendar);
}

void ViewControllerPrintSchedule::printSchedule()
{
    QPrinter printer(QPrinter::HighResolution);
    QPrintDialog dialog(&printer, this);
    // The dialog has put the user's settings into `printer` by now. The `ui::` is needed because
    // the member of the same name hides the free function.
    if (dialog.exec() == QDialog::Accepted)
        ui::printSchedule(printer, pages(), grouping());
}

void ViewControllerPrintSchedule::exportPdf()
{
    const QString name = m_person->currentText().trimmed();
    const QString path = m_services.alerts.saveFileName(
        tr("Export PDF"), (name.isEmpty() ? tr("schedule") : name) + QStringLiteral(".pdf"), tr("PDF (*.pdf)"));
    // An empty path means that no file was chosen, so nothing is written and no notice appears.
    if (path.isEmpty())
        return;
    if (!writeSchedulePdf(path, pages(), grouping()))
        m_services.alerts.notice(tr("The PDF could not be written to %1.").arg(path));
}

} // namespace tamsel::ui
