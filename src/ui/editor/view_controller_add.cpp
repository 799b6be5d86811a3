#include "ui/editor/view_controller_add.h"

#include "model/task_manager.h"
#include "platform/log.h"
#include "ui/app_services.h"
#include "ui/editor/task_color_well.h"
#include "ui/util/ui_util_qt.h"

#include <QComboBox>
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
    m_colorWell = defaultWellColor(store.isDarkMode());
    TAMSEL_TRACE("Add form " << store.defaultStartHour << ":" << store.defaultStartMin << " to " << store.defaultEndHour
                             << ":" << store.defaultEndMin);

    setMinimumSize(565, 452);
    resize(565, 613);
    m_txtTaskName->setFocus();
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
    if (!datesAccepted())
        return;
    const std::optional<std::string> rule = readRepeat();
    if (!rule)
        return;
    const task v = readForm();
    const std::string key = m_services.tasks.addTask("", v.date, v.name, v.desc, v.color, v.due, v.status, v.priority,
                                                     v.statusName, v.priorityName, false, v.startHour, v.startMin,
                                                     v.endHour, v.endMin, v.client, v.teamMember);
    if (!rule->empty() && m_services.setRepeatRule)
        m_services.setRepeatRule(key, *rule);
    m_txtTaskName->clear();
    m_txtTaskDescription->clear();
    m_services.notifications.post(platform::kReloadNotification);
    accept();
}

void ViewControllerAdd::ResetToOriginal()
{
    TAMSEL_TRACE("Reset");
    const TimePoint now = m_services.clock.now();
    setPickerQuietly(m_dtTaskDueDate, now);
    setPickerQuietly(m_dtTaskDate, now);
    m_txtTaskName->clear();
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
