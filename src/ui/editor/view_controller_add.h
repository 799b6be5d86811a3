// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ui/editor/task_form.h"

#include <optional>

class QLabel;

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

    /// The quick-add line changed: the fields show what it says, the label below it what was
    /// understood ("Call Acme tomorrow 9:30 @Bob +Acme").
    void quickAddChanged(const QString& text);

private:
    void applyAppearanceColors();
    void buildQuickAdd();
    QPushButton* m_addButton;
    QLineEdit* m_txtQuickAdd = nullptr;
    QLabel* m_quickAddUnderstood = nullptr;
    /// The fields as they were before the quick line was typed, which each change of it starts from.
    std::optional<task> m_beforeQuickAdd;
};

} // namespace tamsel::ui
