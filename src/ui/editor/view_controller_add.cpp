// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/editor/view_controller_add.h"

#include "model/natural_date.h"
#include "model/task_manager.h"
#include "platform/log.h"
#include "ui/app_services.h"
#include "ui/editor/task_color_well.h"
#include "ui/util/ui_util_qt.h"

#include <QComboBox>
#include <QDate>
#include <QLabel>
#include <QLocale>
#include <QDateTimeEdit>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimeEdit>

namespace tamsel::ui {

ViewControllerAdd::ViewControllerAdd(AppServices& services, QWidget* parent)
    : TaskForm(services, DateCheck::ByDay, parent)
{
    setObjectName(QStringLiteral("ViewControllerAdd"));
    setWindowTitle(tr("New Task"));

    auto* cancel = new QPushButton(tr("Cancel"));
    cancel->setObjectName(QStringLiteral("cancelButton"));
    cancel->setAutoDefault(false);
    m_addButton = new QPushButton(tr("Add Task"));
    m_addButton->setObjectName(QStringLiteral("btnAddTask"));
    m_addButton->setAccessibleName(tr("Add task"));
    m_addButton->setToolTip(tr("Add the task to the list (Ctrl+Return)"));
    m_addButton->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Return));
    m_addButton->setDefault(true);
    m_buttons->addWidget(cancel);
    m_buttons->addWidget(m_addButton);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_addButton, &QPushButton::clicked, this, &ViewControllerAdd::btnAddTask_Click);

    // A new form: both dates now, first items, empty texts, the appearance's colours and the
    // store's default times (those of the task added or edited last).
    const TimePoint now = m_services.clock.now();
    // The starting point for the date rules: a first date that is refused goes back to this
    // moment.
    m_previousDate = now;
    m_previousDueDate = now;
    setPickerQuietly(m_dtTaskDate, now);
    setPickerQuietly(m_dtTaskDueDate, now);
    m_inTaskStatus->setCurrentIndex(0);
    m_inTaskPriority->setCurrentIndex(0);
    m_txtTaskDescription->clear();
    applyAppearanceColors();
    TaskManager& store = m_services.tasks;
    setPickerTime(*m_startTime, store.defaultStartHour, store.defaultStartMin);
    setPickerTime(*m_endTime, store.defaultEndHour, store.defaultEndMin);
    m_client->setEditText(QString());
    m_teamMember->setEditText(QString());
    // applyAppearanceColors set the well without a signal, so selectColorWell never ran. The
    // accepted colour is recorded by hand, or a refused first pick would have no proper colour to
    // return to.
    m_colorWell = defaultWellColor(store.isDarkMode());
    TAMSEL_TRACE("Add form " << store.defaultStartHour << ":" << store.defaultStartMin << " to " << store.defaultEndHour
                             << ":" << store.defaultEndMin);

    buildQuickAdd();
    setMinimumSize(565, 452);
    resize(565, 640);
    m_txtQuickAdd->setFocus();
}

void ViewControllerAdd::buildQuickAdd()
{
    m_txtQuickAdd = new QLineEdit;
    m_txtQuickAdd->setObjectName(QStringLiteral("txtQuickAdd"));
    m_txtQuickAdd->setAccessibleName(tr("Quick add"));
    m_txtQuickAdd->setPlaceholderText(tr("Call Acme tomorrow 9:30 @Bob +Acme"));
    m_txtQuickAdd->setToolTip(tr("A task in one line: a day (today, tomorrow, fri, next mon, in 3 days, +2w, a "
                                 "date), a time (9, 9:30, 2pm, 14h), @team member, +client; the rest is the name"));
    m_quickAddUnderstood = new QLabel;
    m_quickAddUnderstood->setObjectName(QStringLiteral("lblQuickAddUnderstood"));
    m_quickAddUnderstood->setWordWrap(true);
    m_quickAddUnderstood->setEnabled(false);
    auto* label = new QLabel(tr("&Quick add:"));
    label->setBuddy(m_txtQuickAdd);
    auto* row = new QHBoxLayout;
    row->addWidget(label);
    row->addWidget(m_txtQuickAdd, 1);
    // layout() is the vertical box that the TaskForm constructor installed. Positions 0 and 1 put
    // the quick line and its reading above the shared grid.
    if (auto* outer = qobject_cast<QBoxLayout*>(layout())) {
        outer->insertLayout(0, row);
        outer->insertWidget(1, m_quickAddUnderstood);
    }
    // textEdited fires for the user's typing only. With textChanged, the clear() calls in
    // btnAddTask_Click and ResetToOriginal would run the parser and refill the fields.
    connect(m_txtQuickAdd, &QLineEdit::textEdited, this, &ViewControllerAdd::quickAddChanged);
    // Return in the quick line adds the task, as it does in the name field.
    connect(m_txtQuickAdd, &QLineEdit::returnPressed, this, &ViewControllerAdd::btnAddTask_Click);
}

void ViewControllerAdd::quickAddChanged(const QString& text)
{
    // The form as it stood before the first quick edit. Each keystroke is applied to a fresh copy
    // of it, so half-typed readings do not pile up: "+Ac" followed by "+Acme" leaves Acme as the
    // client, with no trace of Ac.
    if (!m_beforeQuickAdd)
        m_beforeQuickAdd = readForm();
    const platform::Calendar& cal = m_services.calendar;
    const QuickAdd q = parseQuickAdd(ss(text), m_services.clock.now(), cal);
    task t = *m_beforeQuickAdd;
    applyQuickAdd(q, t, cal);
    m_txtTaskName->setText(qs(t.name));
    setPickerQuietly(m_dtTaskDate, t.date);
    setPickerQuietly(m_dtTaskDueDate, t.due);
    // The parsed dates count as accepted at once. They were set quietly, so neither date rule has
    // judged them, and datesAccepted is not meant to find them changed.
    m_previousDate = t.date;
    m_previousDueDate = t.due;
    setPickerTime(*m_startTime, t.startHour, t.startMin);
    setPickerTime(*m_endTime, t.endHour, t.endMin);
    showComboText(m_client, qs(t.client));
    showComboText(m_teamMember, qs(t.teamMember));

    QStringList understood;
    if (!q.name.empty())
        understood << tr("“%1”").arg(qs(q.name));
    if (q.day) {
        // The weekday spelled out, the day in the form the rest of the program shows.
        const platform::DateParts p = cal.parts(*q.day);
        // QDate and QLocale both number the weekdays from 1 for Monday to 7 for Sunday, so the
        // value passes straight through.
        understood << QLocale().dayName(QDate(p.year, p.month, p.day).dayOfWeek()) + QLatin1Char(' ') +
                          qs(cal.shortDate(*q.day));
    }
    const auto clock = [](const PhraseTime& t) {
        // Only the minute is padded, to two digits: 9 and 5 become 9:05.
        return QStringLiteral("%1:%2").arg(t.hour).arg(t.minute, 2, 10, QLatin1Char('0'));
    };
    if (q.start && q.end)
        understood << tr("%1 to %2").arg(clock(*q.start), clock(*q.end));
    else if (q.start)
        understood << clock(*q.start);
    if (q.teamMember)
        understood << tr("team member %1").arg(qs(*q.teamMember));
    if (q.client)
        understood << tr("client %1").arg(qs(*q.client));
    // A blank line empties the label, so that "Understood:" does not stand there with nothing
    // after it.
    m_quickAddUnderstood->setText(
        text.trimmed().isEmpty() ? QString() : tr("Understood: %1").arg(understood.join(QStringLiteral(", "))));
}

void ViewControllerAdd::applyAppearanceColors()
{
    const bool dark = m_services.tasks.isDarkMode();
    m_color->setColor(defaultWellColor(dark));
    applyDescriptionColor(dark);
}

void ViewControllerAdd::btnAddTask_Click()
{
    TAMSEL_TRACE("Button Pressed");
    // Dates and repeat rule are both checked before anything is stored, so a refusal leaves the
    // form open and the task list unchanged.
    if (!datesAccepted())
        return;
    const std::optional<std::string> rule = readRepeat();
    if (!rule)
        return;
    task added = readForm();
    added.key.clear(); // a new task gets a key of its own
    added.hidden = false;
    // The task has to be added before its rule, because the rule is filed under the key that
    // addTask returns.
    const std::string key = m_services.tasks.addTask(added);
    // setRepeatRule may be unset, in which case the task is added without a rule.
    if (!rule->empty() && m_services.setRepeatRule)
        m_services.setRepeatRule(key, *rule);
    m_txtTaskName->clear();
    m_txtTaskDescription->clear();
    m_txtQuickAdd->clear();
    // Posted after both the task and its rule are handed over, so that a listener reloading now
    // finds them together.
    m_services.notifications.post(platform::kReloadNotification);
    // Comes last because accepting closes the form, and WA_DeleteOnClose then has it deleted.
    accept();
}

void ViewControllerAdd::ResetToOriginal()
{
    TAMSEL_TRACE("Reset");
    const TimePoint now = m_services.clock.now();
    // Set quietly, so no rule judges the moment in which one picker has moved and the other has
    // not.
    setPickerQuietly(m_dtTaskDueDate, now);
    setPickerQuietly(m_dtTaskDate, now);
    m_txtTaskName->clear();
    m_txtQuickAdd->clear();
    // Clearing the quick line in code emits no textEdited, so its reading has to be cleared
    // separately.
    m_quickAddUnderstood->clear();
    // Drops the snapshot, so the next quick line builds on the reset form and not on the values
    // from before.
    m_beforeQuickAdd.reset();
    m_inTaskStatus->setCurrentIndex(0);
    m_inTaskPriority->setCurrentIndex(0);
    m_txtTaskDescription->clear();
    applyAppearanceColors();
}

void ViewControllerAdd::interfaceModeChanged()
{
    TAMSEL_TRACE("Dark mode change");
    applyAppearanceColors();
}

} // namespace tamsel::ui
