// SPDX-License-Identifier: GPL-3.0-or-later
// Window > Week: the week view opened from the main window, which commits its changes (so that
// Edit > Undo takes them back) and opens its edit form.

#include "ui/main/view_controller.h"

#include "contacts/contact_store.h"
#include "model/task_manager.h"
#include "ui/app_services.h"
#include "ui/editor/view_controller_edit.h"
#include "ui/util/screens.h"
#include "ui/week/view_controller_print_schedule.h"
#include "ui/week/view_controller_week.h"

#include <QAction>

#include <functional>
#include <map>

namespace tamsel::ui {

namespace {
// The edit form over the window, on the store's selected task.
void editSelected(ViewController& window, AppServices& services, const std::function<void(QDialog*)>& watch)
{
    auto* form = new ViewControllerEdit(services, &window);
    watch(form);
    services.presentForm(form);
}
} // namespace

void ViewController::editTaskByKey(const std::string& key)
{
    if (m_store.findTask(key) >= 0)
        editSelected(*this, m_services, [this](QDialog* form) { watchOutsideChange(form); });
}

void ViewController::openPrintSchedule()
{
    auto* dialog = new ViewControllerPrintSchedule(m_services, this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->show();
}

void ViewController::openWeekView()
{
    auto make = [this]() -> ViewControllerWeek* {
        WeekCommands commands;
        commands.commit = [this](const Change& change) {
            const bool made = commitChange(change);
            m_store.refreshSearchResults();
            reloadTable();
            return made;
        };
        commands.edit = [this](std::uint32_t slot) {
            // By slot: two tasks may share a key.
            m_store.selectSlot(slot);
            if (m_store.hasSelection())
                editSelected(*this, m_services, [this](QDialog* form) { watchOutsideChange(form); });
        };
        commands.taskFile = [this]() -> const TaskFile& { return m_taskFile; };
        // The contacts are rows even without tasks; read once per window, as the forms do.
        auto names = std::make_shared<std::map<WeekGrouping, std::vector<std::string>>>();
        commands.contactNames = [names](WeekGrouping g) {
            auto it = names->find(g);
            if (it == names->end()) {
                contacts::ManagedObjectContext ctx(std::make_shared<contacts::PersistentContainer>(),
                                                   g == WeekGrouping::Client ? contacts::Entity::Clients
                                                                             : contacts::Entity::TeamMembers);
                it = names->emplace(g, ctx.names()).first;
            }
            return it->second;
        };
        auto* week = new ViewControllerWeek(m_services, std::move(commands), this);
        week->setAttribute(Qt::WA_DeleteOnClose);
        // Undo and Redo reach the window's changes from the week too.
        week->addAction(m_undoAction);
        week->addAction(m_redoAction);
        connect(this, &ViewController::tableReloaded, week, &ViewControllerWeek::refresh);
        return week;
    };
    m_services.screens.showWindow<ViewControllerWeek>(screen::kWeek, make);
}

} // namespace tamsel::ui
