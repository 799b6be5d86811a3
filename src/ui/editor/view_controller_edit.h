#pragma once

#include "ui/editor/task_form.h"

#include <optional>

namespace tamsel::ui {

/// The form in which the user changes the selected task. Saving overwrites the task's fields
/// (not its key, not its hidden flag), closes the form and posts "reload"; sharing saves the same
/// way, posts "reload" and offers the task's text, with the form left open.
class ViewControllerEdit : public TaskForm
{
    Q_OBJECT
public:
    explicit ViewControllerEdit(AppServices& services, QWidget* parent = nullptr);

public slots:
    void btnEditTask_Click();
    void shareTask();
    /// Puts back the stored start and due dates, name, description, colour, status and priority;
    /// leaves the times, the client and the team member.
    void ResetToOriginal() override;
    /// Shows the well's colour in the appearance now in force.
    void interfaceModeChanged() override;

private:
    /// The rule the form showed when it opened.
    std::string m_shownRule;
    /// Saves the edited task into the store; false when a date rule refused the dates. A task that
    /// was deleted meanwhile (by another program) is added again with the changes, or the changes
    /// are discarded, as the user chooses.
    bool save();
    /// Remembers what the controls show for the stored task.
    void rememberShown();
    /// The stored task with the fields the user changed.
    task editedTask() const;
    /// What the controls showed for the task when it was loaded (or reset).
    task m_shown;
    /// The task as it was loaded, the base of the edit when the store no longer holds it.
    task m_original;
    QLineEdit* m_key;
    QPushButton* m_editButton;
    QPushButton* m_shareButton;
};

} // namespace tamsel::ui
