#include "ui/editor/view_controller_edit.h"

#include "model/display_color.h"
#include "model/task_manager.h"
#include "platform/log.h"
#include "ui/app_services.h"
#include "ui/editor/task_color_well.h"
#include "ui/util/alerts.h"
#include "ui/util/share_menu.h"
#include "ui/util/ui_util_qt.h"

#include <QComboBox>
#include <QDateTimeEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimeEdit>
#include <QTimer>

namespace tamsel::ui {

ViewControllerEdit::ViewControllerEdit(AppServices& services, QWidget* parent)
    : TaskForm(services, DateCheck::ByInstant, parent)
{
    setObjectName(QStringLiteral("ViewControllerEdit"));
    setWindowTitle(tr("Edit Task"));

    m_key = new QLineEdit;
    m_key->setObjectName(QStringLiteral("key"));
    m_key->setAccessibleName(tr("Task key"));
    m_key->setToolTip(tr("The task's identity; it never changes"));
    m_key->setReadOnly(true);
    m_key->setFrame(false);
    QFont mono(QStringLiteral("monospace"));
    mono.setStyleHint(QFont::Monospace);
    m_key->setFont(mono);
    auto* keyLabel = new QLabel(tr("&Key:"));
    keyLabel->setBuddy(m_key);
    keyLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    const int row = m_grid->rowCount();
    m_grid->addWidget(keyLabel, row, 0);
    m_grid->addWidget(m_key, row, 1, 1, 3);

    m_shareButton = new QPushButton(tr("Share"));
    m_shareButton->setObjectName(QStringLiteral("shareButton"));
    m_shareButton->setAccessibleName(tr("Share task"));
    m_shareButton->setToolTip(tr("Save the changes and share the task: copy, e-mail or save it"));
    m_shareButton->setAutoDefault(false);
    auto* cancel = new QPushButton(tr("Cancel"));
    cancel->setObjectName(QStringLiteral("cancelButton"));
    cancel->setAutoDefault(false);
    m_editButton = new QPushButton(tr("Save"));
    m_editButton->setObjectName(QStringLiteral("btnEditTask"));
    m_editButton->setAccessibleName(tr("Save task"));
    m_editButton->setToolTip(tr("Save the changes (Ctrl+Return)"));
    m_editButton->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Return));
    m_editButton->setDefault(true);
    m_buttons->insertWidget(1, m_shareButton);
    m_buttons->addWidget(cancel);
    m_buttons->addWidget(m_editButton);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_editButton, &QPushButton::clicked, this, &ViewControllerEdit::btnEditTask_Click);
    connect(m_shareButton, &QPushButton::clicked, this, &ViewControllerEdit::shareTask);

    // Every value comes from the selected task.
    TAMSEL_TRACE("Edit");
    const task t = m_services.tasks.selectedTask();
    m_original = t;
    m_colorWell = t.color;
    m_previousDate = t.date;
    m_previousDueDate = t.due;
    setPickerQuietly(m_dtTaskDate, t.date);
    m_txtTaskName->setText(qs(t.name));
    m_txtTaskDescription->setPlainText(qs(t.desc));
    m_color->setColor(t.color);
    setPickerQuietly(m_dtTaskDueDate, t.due);
    showChoice(m_inTaskStatus, t.status, qs(t.statusName));
    showChoice(m_inTaskPriority, t.priority, qs(t.priorityName));
    m_key->setText(qs(t.key));
    m_key->setCursorPosition(0);
    setPickerTime(*m_startTime, t.startHour, t.startMin);
    setPickerTime(*m_endTime, t.endHour, t.endMin);
    TAMSEL_TRACE("client: " << t.client);
    showComboText(m_client, qs(t.client));
    showComboText(m_teamMember, qs(t.teamMember));
    applyDescriptionColor(m_services.tasks.isDarkMode());
    if (m_services.repeatRule)
        m_shownRule = m_services.repeatRule(t.key);
    showRepeat(m_shownRule);
    rememberShown();

    setMinimumSize(565, 613);
    resize(565, 613);
    m_txtTaskName->setFocus();
}

void ViewControllerEdit::rememberShown()
{
    m_shown = readForm();
}

task ViewControllerEdit::editedTask() const
{
    // Only what the user changed changes: a control that still shows what it showed when the task
    // was loaded gives the stored value back, even where the control cannot hold it exactly (a
    // priority number outside the list, a name the list lacks, seconds the pickers do not show).
    // The base is the task as the store holds it now, which a reload may have brought up to date.
    const task now = readForm();
    task out = m_services.tasks.hasSelection() ? m_services.tasks.selectedTask() : m_original;
    const auto take = [&](auto task::*field) {
        if (now.*field != m_shown.*field)
            out.*field = now.*field;
    };
    take(&task::date);
    take(&task::name);
    take(&task::desc);
    take(&task::color);
    take(&task::due);
    take(&task::client);
    take(&task::teamMember);
    // A status or priority is one choice: its number and name change together.
    if (now.status != m_shown.status || now.statusName != m_shown.statusName) {
        out.status = now.status;
        out.statusName = now.statusName;
    }
    if (now.priority != m_shown.priority || now.priorityName != m_shown.priorityName) {
        out.priority = now.priority;
        out.priorityName = now.priorityName;
    }
    if (now.startHour != m_shown.startHour || now.startMin != m_shown.startMin) {
        out.startHour = now.startHour;
        out.startMin = now.startMin;
    }
    if (now.endHour != m_shown.endHour || now.endMin != m_shown.endMin) {
        out.endHour = now.endHour;
        out.endMin = now.endMin;
    }
    return out;
}

bool ViewControllerEdit::save()
{
    if (!datesAccepted())
        return false;
    const std::optional<std::string> rule = readRepeat();
    if (!rule)
        return false;
    TaskManager& store = m_services.tasks;
    if (store.findTask(m_original.key) < 0) {
        // Nothing to save onto: the task went while the form was open.
        const bool again =
            ui::confirmYesNo(m_services.alerts, tr("This task was deleted by another program while you edited it."),
                             tr("Add “%1” again with your changes? No discards them.").arg(qs(m_original.name)));
        if (again) {
            task t = editedTask();
            t.key = m_original.key;
            store.appendTask(std::move(t));
            store.findTask(m_original.key);
        }
        return true;
    }
    store.editTask(editedTask());
    if (*rule != m_shownRule && m_services.setRepeatRule)
        m_services.setRepeatRule(store.selectedTask().key, *rule);
    return true;
}

void ViewControllerEdit::btnEditTask_Click()
{
    TAMSEL_TRACE("Button Pressed");
    if (!save())
        return;
    accept();
    m_services.notifications.post(platform::kReloadNotification);
}

void ViewControllerEdit::shareTask()
{
    if (!save())
        return;
    m_services.notifications.post(platform::kReloadNotification);
    TaskManager& store = m_services.tasks;
    const QString text = qs(store.taskMessage(readRepeat().value_or(std::string())));
    if (text.isEmpty())
        return;
    // The subject repeats the message's own first line, "ToDo", which the message text keeps in
    // every language; it is part of what the recipient reads, not of the window.
    ShareMenu* menu =
        ShareMenu::forText(m_services, text, QStringLiteral("ToDo: ") + qs(store.selectedTask().name), this);
    menu->popupAt(m_shareButton);
}

void ViewControllerEdit::ResetToOriginal()
{
    TAMSEL_TRACE("Reset");
    const task t = m_services.tasks.selectedTask();
    setPickerQuietly(m_dtTaskDate, t.date);
    m_txtTaskName->setText(qs(t.name));
    m_txtTaskDescription->setPlainText(qs(t.desc));
    m_color->setColor(t.color);
    setPickerQuietly(m_dtTaskDueDate, t.due);
    showChoice(m_inTaskStatus, t.status, qs(t.statusName));
    showChoice(m_inTaskPriority, t.priority, qs(t.priorityName));
    // What the reset put back counts as unchanged again; the times, client and team member keep
    // whatever the user did to them.
    const task shown = readForm();
    for (auto field : {&task::date, &task::due})
        m_shown.*field = shown.*field;
    for (auto field : {&task::name, &task::desc, &task::statusName, &task::priorityName})
        m_shown.*field = shown.*field;
    m_shown.color = shown.color;
    m_shown.status = shown.status;
    m_shown.priority = shown.priority;
}

void ViewControllerEdit::interfaceModeChanged()
{
    TAMSEL_TRACE("Dark mode change");
    // The look has just changed: the well shows a colour of the other appearance. It goes through
    // the stored colour, so switching back and forth never drifts.
    const bool dark = m_services.tasks.isDarkMode();
    const auto shownNow = [dark](const Color& shownBefore) {
        return displayedColor(storedColor(shownBefore, !dark), dark);
    };
    const Color current = m_color->color();
    const Color next = shownNow(current);
    // The last accepted colour follows, so that a refused choice goes back to a colour of the
    // appearance now shown.
    m_colorWell = m_colorWell == current ? next : shownNow(m_colorWell);
    m_color->setColor(next);
    applyDescriptionColor(m_services.tasks.isDarkMode());
}

} // namespace tamsel::ui
