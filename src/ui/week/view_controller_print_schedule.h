// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "model/week_layout.h"

#include <QDialog>

#include <vector>

class QComboBox;
class QDateEdit;
class QSpinBox;

namespace tamsel::messaging {
struct SchedulePage;
}

namespace tamsel::ui {

struct AppServices;

/// File > Print Schedule…: one team member's or client's schedule for a range of days, printed
/// or saved as a PDF (a page per person; the name left empty gives everyone with tasks).
class ViewControllerPrintSchedule : public QDialog
{
    Q_OBJECT
public:
    explicit ViewControllerPrintSchedule(AppServices& services, QWidget* parent = nullptr);

    /// The pages the choices give, as printing would lay them out.
    std::vector<messaging::SchedulePage> pages() const;
    WeekGrouping grouping() const;

public slots:
    void printSchedule();
    void exportPdf();

private:
    void fillNames();

    AppServices& m_services;
    QComboBox* m_groupingSelection = nullptr;
    QComboBox* m_person = nullptr;
    QDateEdit* m_fromDate = nullptr;
    QSpinBox* m_days = nullptr;
};

} // namespace tamsel::ui
