#pragma once

#include "ui/editor/task_form.h"

namespace tamsel::ui {

/// The form in which the user enters a new task. The add button hands the values to the store
/// with an empty key (the store gives the task its key), posts "reload" and closes the form.
class ViewControllerAdd : public TaskForm
{
    Q_OBJECT
public:
    explicit ViewControllerAdd(AppServices& services, QWidget* parent = nullptr);

public slots:
    void btnAddTask_Click();
    /// Empties the name and description, dates to now, first status and priority, the
    /// appearance's colours; leaves times, client and team member.
    void ResetToOriginal() override;
    /// Puts the appearance's default colour in the well.
    void interfaceModeChanged() override;

private:
    void applyAppearanceColors();
    QPushButton* m_addButton;
};

} // namespace tamsel::ui
