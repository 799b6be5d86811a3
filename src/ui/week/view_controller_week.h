// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "model/week_layout.h"
#include "platform/time_point.h"

#include <QWidget>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class QComboBox;
class QLabel;
class QPushButton;

namespace tamsel {
struct Change;
class TaskFile;
} // namespace tamsel

namespace tamsel::ui {

struct AppServices;
class WeekGrid;

/// What the week window asks of the main window, which owns the task list file and the undo
/// stack: commit a change, open the edit form on a task, and the contacts that are rows even
/// without tasks.
struct WeekCommands
{
    std::function<bool(const Change&)> commit;
    std::function<void(std::uint32_t slot)> edit;
    std::function<std::vector<std::string>(WeekGrouping)> contactNames;
    std::function<const TaskFile&()> taskFile;
};

/// The week view: the open tasks of one week by team member or by client, previous and next week
/// and Today, print and PDF of the week. Dragging a task to another cell moves it to that day and
/// person or client as one change the main window can undo.
class ViewControllerWeek : public QWidget
{
    Q_OBJECT
public:
    ViewControllerWeek(AppServices& services, WeekCommands commands, QWidget* parent = nullptr);

    WeekGrid* grid() const { return m_grid; }
    WeekGrouping grouping() const;
    void setGrouping(WeekGrouping grouping);
    /// Midnight of the first day of the week shown.
    TimePoint weekStart() const { return m_weekStart; }

public slots:
    /// Lays out the shown week again from the store (after any change to the tasks).
    void refresh();
    void previousWeek();
    void nextWeek();
    void showToday();
    void printWeek();
    void exportPdf();

private:
    void buildWindow();
    void moveTask(std::uint32_t slot, int day, int row);
    QStringList dayTitles(const WeekLayout& week) const;

    AppServices& m_services;
    WeekCommands m_commands;
    TimePoint m_weekStart = 0;
    WeekGrid* m_grid = nullptr;
    QComboBox* m_groupingSelection = nullptr;
    QLabel* m_weekLabel = nullptr;
};

} // namespace tamsel::ui
