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
    void save();
    QLineEdit* m_key;
    QPushButton* m_editButton;
    QPushButton* m_shareButton;
};

} // namespace tamsel::ui
