// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/week/view_controller_week.h"

#include "messaging/schedule_pages.h"
#include "model/change.h"
#include "model/task_manager.h"
#include "ui/app_services.h"
#include "ui/util/alerts.h"
#include "ui/util/ui_util_qt.h"
#include "ui/week/schedule_print.h"
#include "ui/week/week_grid.h"

#include <QComboBox>
#include <QDate>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QScrollArea>
#include <QShortcut>
#include <QVBoxLayout>

#include <algorithm>

namespace tamsel::ui {

// Shows one week of tasks as a grid, with a row per team member or client, and lets the user move
// between weeks, drag tasks, print and export. The week's start and the grouping box decide what
// is shown, and a change to either ends in `refresh`, which builds a new layout and hands it to
// the grid. Drops and printing read the layout back from the grid, so they work on the week on
// screen. A drop goes out as a change through the commit command instead of being written to the
// store here.
ViewControllerWeek::ViewControllerWeek(AppServices& services, WeekCommands commands, QWidget* parent)
    : QWidget(parent, Qt::Window), m_services(services), m_commands(std::move(commands))
{
    setObjectName(QStringLiteral("weekWindow"));
    setWindowTitle(tr("Week"));
    m_weekStart = weekStartOf(m_services.clock.now(), m_services.calendar);
    buildWindow();
    resize(1100, 640);
    // Needs the week's start, the grid and the label, so it comes after all of them are set up.
    refresh();
}

void ViewControllerWeek::buildWindow()
{
    auto* bar = new QHBoxLayout;
    auto button = [&](const char* name, const QString& text, const QString& tip, void (ViewControllerWeek::*slot)()) {
        auto* b = new QPushButton(text);
        b->setObjectName(QLatin1String(name));
        b->setToolTip(tip);
        connect(b, &QPushButton::clicked, this, slot);
        bar->addWidget(b);
        return b;
    };
    button("previousWeekButton", tr("< Previous"), tr("The week before (Alt+Left)"), &ViewControllerWeek::previousWeek)
        ->setShortcut(QKeySequence(Qt::ALT | Qt::Key_Left));
    button("todayButton", tr("Today"), tr("The week of today (Alt+Home)"), &ViewControllerWeek::showToday)
        ->setShortcut(QKeySequence(Qt::ALT | Qt::Key_Home));
    button("nextWeekButton", tr("Next >"), tr("The week after (Alt+Right)"), &ViewControllerWeek::nextWeek)
        ->setShortcut(QKeySequence(Qt::ALT | Qt::Key_Right));
    m_weekLabel = new QLabel;
    m_weekLabel->setObjectName(QStringLiteral("weekLabel"));
    bar->addWidget(m_weekLabel, 1);
    auto* groupLabel = new QLabel(tr("&Rows:"));
    m_groupingSelection = new QComboBox;
    m_groupingSelection->setObjectName(QStringLiteral("groupingSelection"));
    m_groupingSelection->addItems({tr("Team Members"), tr("Clients")});
    groupLabel->setBuddy(m_groupingSelection);
    // Connected after the items are added: filling the empty box changes its index, and `refresh`
    // would then run before the grid exists.
    connect(m_groupingSelection, qOverload<int>(&QComboBox::currentIndexChanged), this, [this] { refresh(); });
    bar->addWidget(groupLabel);
    bar->addWidget(m_groupingSelection);
    button("printWeekButton", tr("&Print..."), tr("Print the week, a page per row (Ctrl+P)"),
           &ViewControllerWeek::printWeek)
        ->setShortcut(QKeySequence::Print);
    button("exportPdfButton", tr("Export P&DF..."), tr("Save the week as a PDF, a page per row"),
           &ViewControllerWeek::exportPdf);

    m_grid = new WeekGrid(m_services.tasks);
    connect(m_grid, &WeekGrid::taskActivated, this, [this](std::uint32_t slot) {
        if (m_commands.edit)
            m_commands.edit(slot);
    });
    connect(m_grid, &WeekGrid::taskDropped, this, &ViewControllerWeek::moveTask);
    auto* scroll = new QScrollArea;
    scroll->setWidget(m_grid);
    scroll->setWidgetResizable(true);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(bar);
    layout->addWidget(scroll, 1);
    // Focus given to the window goes on to the grid, so the keyboard acts on the cells.
    setFocusProxy(m_grid);
}

WeekGrouping ViewControllerWeek::grouping() const
{
    return m_groupingSelection->currentIndex() == 1 ? WeekGrouping::Client : WeekGrouping::TeamMember;
}

void ViewControllerWeek::setGrouping(WeekGrouping grouping)
{
    // A different index triggers `refresh` through the box's signal; setting the current one again
    // does nothing.
    m_groupingSelection->setCurrentIndex(grouping == WeekGrouping::Client ? 1 : 0);
}

QStringList ViewControllerWeek::dayTitles(const WeekLayout& week) const
{
    QStringList titles;
    const QLocale locale;
    for (int d = 0; d < 7; ++d) {
        const TimePoint day = week.dayStarts[std::size_t(d)];
        // The date is rebuilt from the calendar service's parts, so the weekday name and the short
        // date beside it follow the same calendar.
        const platform::DateParts p = m_services.calendar.parts(day);
        const QDate date(p.year, p.month, p.day);
        titles << locale.dayName(date.dayOfWeek(), QLocale::ShortFormat) + QLatin1Char(' ') +
                      qs(m_services.calendar.shortDate(day));
    }
    return titles;
}

void ViewControllerWeek::refresh()
{
    const WeekGrouping g = grouping();
    // The `contactNames` command is optional; without it the list is empty.
    std::vector<std::string> always = m_commands.contactNames ? m_commands.contactNames(g) : std::vector<std::string>{};
    WeekLayout week = layoutWeek(m_services.tasks, m_weekStart, g, m_services.calendar, always);
    // Has to be built before the next line moves `week` into the grid. From there on the layout is
    // read back from the grid.
    QStringList titles = dayTitles(week);
    m_grid->setLayout(std::move(week), std::move(titles));
    const auto& days = m_grid->weekLayout().dayStarts;
    const TimePoint now = m_services.clock.now();
    // The last day start not later than now marks today. Around noon on the third day,
    // `upper_bound` lands on index 3 and the result is 2. A now before the first start gives -1,
    // which marks no day.
    const auto today = std::upper_bound(days.begin(), days.end(), now) - days.begin() - 1;
    m_grid->setToday(today >= 0 && today < 7 ? static_cast<int>(today) : -1);
    m_weekLabel->setText(
        tr("Week of %1 to %2")
            .arg(qs(m_services.calendar.shortDate(days[0])), qs(m_services.calendar.shortDate(days[6]))));
}

void ViewControllerWeek::previousWeek()
{
    const platform::DateParts p = m_services.calendar.parts(m_weekStart);
    // Steps by calendar days rather than by seconds, since a week with a clock change is not 168
    // hours long. The day may leave the month, as in 3 - 7 = -4, and `make` has to carry it into
    // the month before.
    m_weekStart = m_services.calendar.make(p.year, p.month, p.day - 7);
    refresh();
}

void ViewControllerWeek::nextWeek()
{
    const platform::DateParts p = m_services.calendar.parts(m_weekStart);
    // Here the day can run past the month's end: 28 + 7 = 35 has to be carried into the next
    // month.
    m_weekStart = m_services.calendar.make(p.year, p.month, p.day + 7);
    refresh();
}

void ViewControllerWeek::showToday()
{
    m_weekStart = weekStartOf(m_services.clock.now(), m_services.calendar);
    refresh();
}

void ViewControllerWeek::moveTask(std::uint32_t slot, int day, int row)
{
    const TaskManager& store = m_services.tasks;
    const task* t = store.taskInSlot(slot);
    const WeekLayout& week = m_grid->weekLayout();
    // The slot may no longer hold a task, and the row must exist in the layout on screen. Without
    // a commit command a drop has no effect.
    if (!t || row < 0 || static_cast<std::size_t>(row) >= week.rows.size() || !m_commands.commit)
        return;
    // The edit wants a position in the list, not a slot number. With a slot order of 4, 0, 7, slot
    // 7 is at position 2.
    const auto& order = store.fullList().slotOrder();
    const auto at = std::find(order.begin(), order.end(), slot);
    if (at == order.end())
        return;
    const task moved = movedInWeek(*t, week, day, week.rows[std::size_t(row)], grouping(), m_services.calendar);
    // A drop that leaves the task as it was, such as one onto its own cell, commits nothing.
    if (moved == *t)
        return;
    const Change change =
        changes::edit(store, m_commands.taskFile(), static_cast<std::size_t>(at - order.begin()), moved);
    // Copied by value because `refresh` replaces the layout that `week` refers to.
    const std::string toRow = week.rows[std::size_t(row)];
    m_commands.commit(change);
    // Must run before the row is looked up by name, since row numbers belong to one layout. A
    // negative result from the lookup is raised to 0, the first row.
    refresh();
    // The current cell follows the task; its row may have moved when the one it left emptied.
    m_grid->setCurrent(static_cast<int>(std::max<std::int64_t>(0, m_grid->weekLayout().rowOf(toRow))), day);
}

// Builds the pages from the first day the grid shows and seven days on, with its grouping, so the
// output matches the week on screen. The empty name list asks for everyone.
std::vector<messaging::SchedulePage> weekPages(const ViewControllerWeek& window, const AppServices& services)
{
    const WeekLayout& week = window.grid()->weekLayout();
    return messaging::schedulePages(services.tasks.fullList().toVector(), window.grouping(), {}, week.dayStarts[0], 7,
                                    services.calendar);
}

void ViewControllerWeek::printWeek()
{
    QPrinter printer(QPrinter::HighResolution);
    QPrintDialog dialog(&printer, this);
    // Cancelling the dialog ends here, before any pages are built.
    if (dialog.exec() != QDialog::Accepted)
        return;
    printSchedule(printer, weekPages(*this, m_services), grouping());
}

void ViewControllerWeek::exportPdf()
{
    const QString path = m_services.alerts.saveFileName(tr("Export PDF"), tr("week.pdf"), tr("PDF (*.pdf)"));
    // No chosen file is a silent return; only a failed write brings up the notice below.
    if (path.isEmpty())
        return;
    if (!writeSchedulePdf(path, weekPages(*this, m_services), grouping()))
        m_services.alerts.notice(tr("The PDF could not be written to %1.").arg(path));
}

} // namespace tamsel::ui
