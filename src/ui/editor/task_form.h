#pragma once

#include "model/task.h"
#include "platform/notification_center.h"
#include "ui/editor/form_rules.h"

#include <QDialog>

#include <cstdint>
#include <optional>
#include <string>

class QComboBox;
class QDateTimeEdit;
class QGridLayout;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTimeEdit;

namespace tamsel::ui {

class TaskColorWell;
struct AppServices;

/// What the add and the edit form share: one control per task field (outlets `txtTaskName`,
/// `dtTaskDate`, `dtTaskDueDate`, `txtTaskDescription`, `color`, `inTaskStatus`, `inTaskPriority`,
/// `startTime`, `endTime`, `client`, `teamMember`), reading them into task values, the colour-well
/// rule, the description's appearance colours and the date checks.
class TaskForm : public QDialog
{
    Q_OBJECT
public:
    ~TaskForm() override;

    /// The items of the status and priority lists; a task keeps the position and the text.
    static const QStringList& statusItems();
    static const QStringList& priorityItems();

    /// The task values the controls hold (everything but `key` and `hidden`, left empty).
    task readForm() const;
    /// The rule the Repeat control holds as an RRULE ("" for none); nothing, after telling the
    /// user, when its text is no rule.
    std::optional<std::string> readRepeat();

    /// The last accepted colour and dates.
    const Color& acceptedColor() const { return m_colorWell; }
    TimePoint previousDate() const { return m_previousDate; }
    TimePoint previousDueDate() const { return m_previousDueDate; }
    /// The colour the description is written in.
    const Color& descriptionColor() const { return m_descriptionColor; }

public slots:
    /// The colour-well rule: a picked colour equal to the description's text colour goes back to
    /// the last accepted one; any other is accepted.
    void selectColorWell();
    /// The start date changed: refused when after the due date. False when refused.
    bool SelectDate();
    /// The due date changed: refused when before the start date. False when refused.
    bool SelectDueDate();
    /// Back to the stored (edit) or empty (add) main fields.
    virtual void ResetToOriginal() = 0;
    /// The system appearance changed while the form is open.
    virtual void interfaceModeChanged() = 0;

protected:
    TaskForm(AppServices& services, DateCheck check, QWidget* parent);

    /// Fills the client and team member lists with the names of the contact store.
    void loadContactLists();

    /// Sets the description's text colour (white in dark, black in light).
    void applyDescriptionColor(bool dark);
    /// Sets a picker without running the date checks.
    void setPickerQuietly(QDateTimeEdit* picker, TimePoint t);
    /// Runs the date rules on dates not yet checked (typed and not left); false when one was refused,
    /// and the form is then not submitted.
    bool datesAccepted();
    /// Shows a stored status or priority: the list item at its number (none outside the list) with
    /// its name as the box's text.
    static void showChoice(QComboBox* box, std::int64_t number, const QString& name);
    /// Shows a text in an editable combo box, choosing the list item that equals it when there is one.
    static void showComboText(QComboBox* box, const QString& text);

    AppServices& m_services;
    QLineEdit* m_txtTaskName;
    QDateTimeEdit* m_dtTaskDate;
    QDateTimeEdit* m_dtTaskDueDate;
    QPlainTextEdit* m_txtTaskDescription;
    TaskColorWell* m_color;
    QComboBox* m_inTaskStatus;
    QComboBox* m_inTaskPriority;
    QTimeEdit* m_startTime;
    QTimeEdit* m_endTime;
    QComboBox* m_client;
    QComboBox* m_teamMember;
    QPushButton* m_resetButton;
    /// The Repeat control (`repeatRule`) and its plain-language summary (`repeatSummary`).
    QComboBox* m_repeat;
    QLabel* m_repeatSummary;
    /// Where a form puts its own rows (under the shared ones) and its buttons.
    QGridLayout* m_grid;
    QHBoxLayout* m_buttons;

    Color m_colorWell;
    TimePoint m_previousDate = 0;
    TimePoint m_previousDueDate = 0;
    Color m_descriptionColor;
    platform::NotificationCenter::Token m_appearanceObserver = 0;

    /// Shows the rule in the Repeat control and its summary.
    void showRepeat(const std::string& rule);

private:
    void updateRepeatSummary();

    DateCheck m_check;
    bool m_quiet = false;
};

} // namespace tamsel::ui
