/*
 * Builds the controls that the task forms share, turns them into a task value and a repeat rule,
 * and turns back dates and colours that break the form's rules. A date change leads to SelectDate
 * or SelectDueDate, which compares both pickers and either records the new date as accepted or
 * restores the last accepted one; selectColorWell treats colours the same way. While m_quiet is
 * set, the pickers' change signals are ignored, so code can fill them without being judged. A
 * derived form calls datesAccepted and readRepeat before storing what readForm returns, since
 * either can refuse.
 */
#include "ui/editor/task_form.h"

#include "contacts/contact_store.h"
#include "model/recurrence.h"
#include "model/task_manager.h"
#include "platform/log.h"
#include "platform/shared_library.h"
#include "ui/app_services.h"
#include "ui/editor/task_color_well.h"
#include "ui/util/alerts.h"
#include "ui/util/core_text.h"
#include "ui/util/ui_util_qt.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDateTimeEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimeEdit>
#include <QVBoxLayout>

namespace tamsel::ui {

namespace {
QLabel* label(const QString& text, QWidget* buddy)
{
    auto* l = new QLabel(text);
    // The buddy is what makes the label's & shortcut move the focus to the control.
    l->setBuddy(buddy);
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return l;
}

// Returns the widget it was given, so that creating, naming and assigning a control fit in one
// expression with its own type kept.
template <typename W> W* named(W* w, const char* name, const QString& accessible, const QString& tip = QString())
{
    w->setObjectName(QString::fromLatin1(name));
    w->setAccessibleName(accessible);
    if (!tip.isEmpty())
        w->setToolTip(tip);
    return w;
}

QDateTimeEdit* datePicker()
{
    auto* p = new QDateTimeEdit;
    p->setCalendarPopup(true);
    //: The date fields' display format (QDateTime format letters); the names of days and months
    //: follow the system locale.
    p->setDisplayFormat(QCoreApplication::translate("tamsel::ui::TaskForm", "ddd, MMM d, yyyy"));
    p->setMinimumWidth(170);
    return p;
}

QTimeEdit* timePicker()
{
    auto* p = new QTimeEdit;
    p->setDisplayFormat(QStringLiteral("HH:mm"));
    p->setMinimumWidth(90);
    return p;
}
} // namespace

// The item texts become a task's status and priority names, stored in the task list file and the
// cloud copy beside the names the close command ("Closed") and other programs write: they are data,
// the same in every language, and stay untranslated.
const QStringList& TaskForm::statusItems()
{
    // Positions matter as well as texts: readForm stores the index as the status number, so
    // "Closed" is 1. Reordering the items would change what stored numbers select.
    static const QStringList items = {QStringLiteral("Open"), QStringLiteral("Closed")};
    return items;
}

const QStringList& TaskForm::priorityItems()
{
    // As with the status, the index is stored: Low is 0, Medium 1 and High 2. New items belong at
    // the end.
    static const QStringList items = {QStringLiteral("Low"), QStringLiteral("Medium"), QStringLiteral("High")};
    return items;
}

TaskForm::TaskForm(AppServices& services, DateCheck check, QWidget* parent)
    : QDialog(parent), m_services(services), m_check(check)
{
    // The form deletes itself once closed, so it has to be created with new and not be used after
    // closing.
    setAttribute(Qt::WA_DeleteOnClose);
    setSizeGripEnabled(true);

    m_txtTaskName = named(new QLineEdit, "txtTaskName", tr("Task name"));
    m_txtTaskName->setPlaceholderText(tr("What needs doing?"));
    m_dtTaskDate = named(datePicker(), "dtTaskDate", tr("Start date"));
    m_dtTaskDueDate = named(datePicker(), "dtTaskDueDate", tr("Due date"));
    m_startTime = named(timePicker(), "startTime", tr("Start time"));
    m_endTime = named(timePicker(), "endTime", tr("End time"));
    // Status and priority are chosen from their lists or typed: a task may carry a name (and a
    // number) that the lists do not hold, written by the command line or another program.
    m_inTaskStatus = named(new QComboBox, "inTaskStatus", tr("Status"), tr("Choose a status or type one"));
    m_inTaskStatus->addItems(statusItems());
    m_inTaskPriority = named(new QComboBox, "inTaskPriority", tr("Priority"), tr("Choose a priority or type one"));
    m_inTaskPriority->addItems(priorityItems());
    for (QComboBox* box : {m_inTaskStatus, m_inTaskPriority}) {
        box->setEditable(true);
        // Otherwise Return would add the typed text to the list, and readForm could store a
        // position that statusItems() or priorityItems() does not have.
        box->setInsertPolicy(QComboBox::NoInsert);
    }
    m_client = named(new QComboBox, "client", tr("Client"), tr("Choose a client or type a name"));
    m_client->setEditable(true);
    m_client->setInsertPolicy(QComboBox::NoInsert);
    m_teamMember = named(new QComboBox, "teamMember", tr("Team member"), tr("Choose a team member or type a name"));
    m_teamMember->setEditable(true);
    m_teamMember->setInsertPolicy(QComboBox::NoInsert);
    m_color = named(new TaskColorWell, "color", tr("Task colour"));
    m_txtTaskDescription = named(new QPlainTextEdit, "txtTaskDescription", tr("Description"));
    m_txtTaskDescription->setPlaceholderText(tr("Notes, steps, addresses..."));
    m_txtTaskDescription->setTabChangesFocus(true);
    m_repeat = named(new QComboBox, "repeatRule", tr("Repeat"),
                     tr("Choose how the task repeats, or type an RRULE such as FREQ=WEEKLY;BYDAY=MO,TH;COUNT=6 or "
                        "weekly:mon,thu"));
    m_repeat->setEditable(true);
    m_repeat->setInsertPolicy(QComboBox::NoInsert);
    // Each item shows a translated text and carries its rule as data, here an empty one for no
    // repetition. repeatText goes from text to rule and showRepeat from rule to item, so both
    // parts must be given.
    m_repeat->addItem(tr("Does not repeat"), QString());
    m_repeat->addItem(tr("Daily"), QStringLiteral("FREQ=DAILY"));
    m_repeat->addItem(tr("Weekly"), QStringLiteral("FREQ=WEEKLY"));
    m_repeat->addItem(tr("Every weekday"), QStringLiteral("FREQ=WEEKLY;BYDAY=MO,TU,WE,TH,FR"));
    m_repeat->addItem(tr("Every 2 weeks"), QStringLiteral("FREQ=WEEKLY;INTERVAL=2"));
    m_repeat->addItem(tr("Monthly"), QStringLiteral("FREQ=MONTHLY"));
    m_repeat->addItem(tr("Yearly"), QStringLiteral("FREQ=YEARLY"));
    m_repeatSummary = named(new QLabel, "repeatSummary", tr("Repeat summary"));
    m_repeatSummary->setWordWrap(true);
    // Connected after the items are added and the summary label exists. Adding the first item
    // already changes the current text, and updateRepeatSummary writes to that label.
    connect(m_repeat, &QComboBox::currentTextChanged, this, [this] { updateRepeatSummary(); });
    m_resetButton = named(new QPushButton(tr("Reset")), "resetButton", tr("Reset"));
    // Push buttons in a dialog are auto-default, so Return could otherwise trigger Reset instead
    // of the form's main button.
    m_resetButton->setAutoDefault(false);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(18, 16, 18, 14);
    outer->setSpacing(12);
    m_grid = new QGridLayout;
    m_grid->setHorizontalSpacing(10);
    m_grid->setVerticalSpacing(9);
    m_grid->setColumnStretch(1, 1);
    m_grid->setColumnStretch(3, 1);
    // Labels go in columns 0 and 2, fields in 1 and 3. The last widget of each line advances row,
    // so a new line must do the same.
    int row = 0;
    m_grid->addWidget(label(tr("&Task:"), m_txtTaskName), row, 0);
    m_grid->addWidget(m_txtTaskName, row++, 1, 1, 3);
    m_grid->addWidget(label(tr("&Start date:"), m_dtTaskDate), row, 0);
    m_grid->addWidget(m_dtTaskDate, row, 1);
    m_grid->addWidget(label(tr("D&ue date:"), m_dtTaskDueDate), row, 2);
    m_grid->addWidget(m_dtTaskDueDate, row++, 3);
    m_grid->addWidget(label(tr("Start t&ime:"), m_startTime), row, 0);
    m_grid->addWidget(m_startTime, row, 1);
    m_grid->addWidget(label(tr("E&nd time:"), m_endTime), row, 2);
    m_grid->addWidget(m_endTime, row++, 3);
    m_grid->addWidget(label(tr("St&atus:"), m_inTaskStatus), row, 0);
    m_grid->addWidget(m_inTaskStatus, row, 1);
    m_grid->addWidget(label(tr("&Priority:"), m_inTaskPriority), row, 2);
    m_grid->addWidget(m_inTaskPriority, row++, 3);
    m_grid->addWidget(label(tr("&Client:"), m_client), row, 0);
    m_grid->addWidget(m_client, row, 1);
    m_grid->addWidget(label(tr("Tea&m member:"), m_teamMember), row, 2);
    m_grid->addWidget(m_teamMember, row++, 3);
    m_grid->addWidget(label(tr("C&olour:"), m_color), row, 0);
    m_grid->addWidget(m_color, row++, 1, Qt::AlignLeft);
    m_grid->addWidget(label(tr("&Repeat:"), m_repeat), row, 0);
    m_grid->addWidget(m_repeat, row, 1);
    m_grid->addWidget(m_repeatSummary, row++, 2, 1, 2);
    // Without a place to keep rules (a form shown on its own) there is nothing to choose.
    m_repeat->setEnabled(bool(m_services.setRepeatRule));
    auto* descLabel = label(tr("&Description:"), m_txtTaskDescription);
    descLabel->setAlignment(Qt::AlignRight | Qt::AlignTop);
    m_grid->addWidget(descLabel, row, 0);
    m_grid->addWidget(m_txtTaskDescription, row++, 1, 1, 3);
    // row has already moved on to 8, so row - 1 is the description's row 7, which takes the spare
    // height when the window grows.
    m_grid->setRowStretch(row - 1, 1);
    outer->addLayout(m_grid, 1);

    m_buttons = new QHBoxLayout;
    m_buttons->addWidget(m_resetButton);
    m_buttons->addStretch(1);
    outer->addLayout(m_buttons);

    loadContactLists();

    connect(m_color, &TaskColorWell::colorPicked, this, &TaskForm::selectColorWell);
    // The date rules run once a date is complete: when it was picked from the calendar (the field
    // itself does not have the focus then), when the field is left or Return pressed, and before the
    // form is submitted. Typing "25" into a day field passes through "2" and must not be judged there.
    connect(m_dtTaskDate, &QDateTimeEdit::dateTimeChanged, this, [this] {
        if (!m_quiet && !m_dtTaskDate->hasFocus())
            SelectDate();
    });
    connect(m_dtTaskDueDate, &QDateTimeEdit::dateTimeChanged, this, [this] {
        if (!m_quiet && !m_dtTaskDueDate->hasFocus())
            SelectDueDate();
    });
    // Comparing with the last accepted date keeps a field that is merely left from being judged
    // again, including after the calendar path above has already handled the change.
    connect(m_dtTaskDate, &QDateTimeEdit::editingFinished, this, [this] {
        if (fromQDateTime(m_dtTaskDate->dateTime()) != m_previousDate)
            SelectDate();
    });
    connect(m_dtTaskDueDate, &QDateTimeEdit::editingFinished, this, [this] {
        if (fromQDateTime(m_dtTaskDueDate->dateTime()) != m_previousDueDate)
            SelectDueDate();
    });
    connect(m_resetButton, &QPushButton::clicked, this, [this] { ResetToOriginal(); });
    // The callback holds this, so the token is kept for the destructor to unregister it.
    m_appearanceObserver = m_services.notifications.addObserver(platform::kAppearanceChangedNotification,
                                                                [this] { interfaceModeChanged(); });
}

TaskForm::~TaskForm()
{
    // Without this, an appearance change after the form is gone would call into a destroyed
    // object.
    m_services.notifications.removeObserver(m_appearanceObserver);
}

void TaskForm::loadContactLists()
{
    // The form's own view of the contact store, as last saved when the form opens; it never saves.
    // A store that cannot be opened leaves the lists empty, and the boxes still take typed names.
    auto container = std::make_shared<contacts::PersistentContainer>();
    for (auto [box, entity] :
         {std::pair{m_client, contacts::Entity::Clients}, std::pair{m_teamMember, contacts::Entity::TeamMembers}}) {
        // Adding the first item to an empty box selects it and replaces its text. The text is
        // therefore saved here and put back after the loop, with no item selected.
        const QString shown = box->currentText();
        const contacts::ManagedObjectContext context(container, entity);
        for (const std::string& name : context.names())
            if (box->findText(qs(name), Qt::MatchExactly) < 0) // two contacts of one name: one choice
                box->addItem(qs(name));
        box->setCurrentIndex(-1);
        box->setEditText(shown);
    }
}

task TaskForm::readForm() const
{
    task v;
    v.date = fromQDateTime(m_dtTaskDate->dateTime());
    v.name = ss(m_txtTaskName->text());
    v.desc = ss(m_txtTaskDescription->toPlainText());
    v.color = m_color->color();
    v.due = fromQDateTime(m_dtTaskDueDate->dateTime());
    // Number and name are read independently: the index is -1 when no item is current, and
    // setEditText changes the text without moving the index.
    v.status = m_inTaskStatus->currentIndex();
    v.priority = m_inTaskPriority->currentIndex();
    v.statusName = ss(m_inTaskStatus->currentText());
    v.priorityName = ss(m_inTaskPriority->currentText());
    v.startHour = pickerHour(*m_startTime);
    v.startMin = pickerMinute(*m_startTime);
    v.endHour = pickerHour(*m_endTime);
    v.endMin = pickerMinute(*m_endTime);
    v.client = ss(m_client->currentText());
    v.teamMember = ss(m_teamMember->currentText());
    return v;
}

void TaskForm::selectColorWell()
{
    TAMSEL_TRACE("Select color well");
    if (colorChoiceRefused(m_color->color(), m_descriptionColor)) {
        // setColor emits no colorPicked, so restoring the old colour does not run this slot again.
        // In the dark appearance, for example, picking opaque white brings back m_colorWell.
        m_color->setColor(m_colorWell);
        return;
    }
    m_colorWell = m_color->color();
    applyDescriptionColor(m_services.tasks.isDarkMode());
}

// Catches a date that was typed but whose field was never left, as when the form is submitted by a
// keyboard shortcut.
bool TaskForm::datesAccepted()
{
    bool accepted = true;
    // The start is judged against the due picker as it stands, even if that date is still
    // unchecked. Moving both dates from the 5th to the 9th and the 12th therefore passes in one
    // go.
    if (fromQDateTime(m_dtTaskDate->dateTime()) != m_previousDate)
        accepted = SelectDate();
    // Skipped once the start was refused, so the user gets one notice at a time.
    if (accepted && fromQDateTime(m_dtTaskDueDate->dateTime()) != m_previousDueDate)
        accepted = SelectDueDate();
    return accepted;
}

bool TaskForm::SelectDate()
{
    const TimePoint start = fromQDateTime(m_dtTaskDate->dateTime());
    const TimePoint due = fromQDateTime(m_dtTaskDueDate->dateTime());
    TAMSEL_TRACE("Start Date: " << start);
    TAMSEL_TRACE("Due Date: " << due);
    const bool refused = startDateRefused(start, due, m_check);
    // With the due date on the 10th, moving the start from the 8th to the 12th shows the notice,
    // puts the picker back to the 8th and returns false.
    if (refused) {
        m_services.alerts.notice(tr("Select a Start Date prior to Due Date"));
        setPickerQuietly(m_dtTaskDate, m_previousDate);
    }
    // Read from the picker and not from start, because after a refusal the picker holds the
    // restored date. Either way m_previousDate ends up matching what is shown.
    m_previousDate = fromQDateTime(m_dtTaskDate->dateTime());
    return !refused;
}

bool TaskForm::SelectDueDate()
{
    const TimePoint start = fromQDateTime(m_dtTaskDate->dateTime());
    const TimePoint due = fromQDateTime(m_dtTaskDueDate->dateTime());
    TAMSEL_TRACE("Start Date: " << start);
    TAMSEL_TRACE("Due Date: " << due);
    const bool refused = dueDateRefused(start, due, m_check);
    // The mirror of SelectDate: with the start on the 8th, moving the due date from the 10th to
    // the 6th is refused and the 10th comes back.
    if (refused) {
        m_services.alerts.notice(tr("Select a Due Date after Start Date"));
        setPickerQuietly(m_dtTaskDueDate, m_previousDueDate);
    }
    m_previousDueDate = fromQDateTime(m_dtTaskDueDate->dateTime());
    return !refused;
}

void TaskForm::applyDescriptionColor(bool dark)
{
    // Remembered as well as painted, because selectColorWell compares picked colours with it.
    // Setting the palette alone would leave that rule working with the old text colour.
    m_descriptionColor = descriptionTextColor(dark);
    QPalette p = m_txtTaskDescription->palette();
    p.setColor(QPalette::Text, toQColor(m_descriptionColor));
    m_txtTaskDescription->setPalette(p);
}

void TaskForm::setPickerQuietly(QDateTimeEdit* picker, TimePoint t)
{
    // setDateTime emits dateTimeChanged before it returns, so the flag has to be up around the
    // call. The last accepted dates are not touched: until the caller updates them, datesAccepted
    // counts a differing date as unchecked.
    m_quiet = true;
    picker->setDateTime(toQDateTime(t));
    m_quiet = false;
}

void TaskForm::showChoice(QComboBox* box, std::int64_t number, const QString& name)
{
    // The item at the task's number when there is one, and the task's own name over it: a name
    // the list does not hold still shows, and an unchanged box reads back as it was.
    const bool listed = number >= 0 && number < box->count();
    // The range is checked on the 64-bit number before it is narrowed to int. In a list of three,
    // 2 selects the last item, while 3 or -1 selects none.
    box->setCurrentIndex(listed ? static_cast<int>(number) : -1);
    // Must follow setCurrentIndex, which replaces the text with the item's own.
    box->setEditText(name);
}

void TaskForm::showComboText(QComboBox* box, const QString& text)
{
    // Without an exact match the index stays where it was and just the text changes.
    const int index = box->findText(text, Qt::MatchExactly);
    if (index >= 0)
        box->setCurrentIndex(index);
    box->setEditText(text);
}

/// The rule a text of the Repeat control stands for: an item's rule, else the text as typed.
static std::string repeatText(const QComboBox* box)
{
    // Looks up the text instead of trusting currentIndex(), which stays on the last chosen item
    // while the user types. "Weekly" gives FREQ=WEEKLY, and a typed " weekly:mon " gives
    // "weekly:mon".
    const int item = box->findText(box->currentText());
    return item >= 0 ? ss(box->itemData(item).toString()) : ss(box->currentText().trimmed());
}

void TaskForm::showRepeat(const std::string& rule)
{
    // Only a rule spelled exactly like an item's data selects that item; any other shows as its
    // RRULE text, which repeatText reads back unchanged apart from trimming.
    const int item = m_repeat->findData(qs(rule));
    if (item >= 0)
        m_repeat->setCurrentIndex(item);
    else
        m_repeat->setEditText(qs(rule));
    // Called directly because currentTextChanged stays silent when the text is the same as before.
    updateRepeatSummary();
}

void TaskForm::updateRepeatSummary()
{
    const std::string text = repeatText(m_repeat);
    if (text.empty()) {
        m_repeatSummary->clear();
        return;
    }
    // This runs on each change of the text, half-typed rules included, so problems go to the label
    // and not into a notice. The exception is caught here because it must not escape through a Qt
    // signal.
    std::optional<std::string> rule;
    try {
        rule = recurrence::normalize(text);
    } catch (const platform::MissingLibrary& e) {
        m_repeatSummary->setText(qs(e.what()));
        return;
    }
    m_repeatSummary->setText(rule ? qs(recurrence::summary(*rule)) : tr("Not a repeat rule"));
}

// Three results are possible: an empty string for no repetition, the normalized rule, or nullopt
// once the user has been told. Callers must test the optional itself, since an empty string is a
// valid answer.
std::optional<std::string> TaskForm::readRepeat()
{
    const std::string text = repeatText(m_repeat);
    if (text.empty())
        return std::string();
    std::string why;
    std::optional<std::string> rule;
    try {
        rule = recurrence::normalize(text, &why);
    } catch (const platform::MissingLibrary& e) {
        // rule stays empty on this path, so a missing library ends in the same notice as an
        // invalid rule, with its own message as the reason.
        why = e.what();
    }
    if (!rule)
        m_services.alerts.notice(tr("The task does not repeat so: %1.").arg(coreText(why)));
    return rule;
}

} // namespace tamsel::ui
