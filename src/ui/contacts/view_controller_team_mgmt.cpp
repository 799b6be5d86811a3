// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/contacts/view_controller_team_mgmt.h"

#include "ui/contacts/contact_table_model.h"
#include "ui/app_services.h"
#include "ui/util/screens.h"

#include <QPushButton>

namespace tamsel::ui {

ViewControllerTeamMgmt::ViewControllerTeamMgmt(AppServices& services, QWidget* parent)
    : ContactMgmtScreen(services, contacts::Entity::TeamMembers, parent)
{
    setObjectName("ViewControllerTeamMgmt");
    setWindowTitle(tr("Team Members"));
    m_table->setObjectName("teamTable");
    m_table->setAccessibleName(tr("Team members"));
    m_model->setObjectName("teamTableArray");

    // The table, the model and the three buttons come from ContactMgmtScreen, whose constructor
    // has finished by this point, so they can be named and connected here.
    connect(m_addButton, &QPushButton::clicked, this, &ViewControllerTeamMgmt::AddTeamMember);
    connect(m_removeButton, &QPushButton::clicked, this, &ViewControllerTeamMgmt::RemoveTeamMember);
    connect(m_okButton, &QPushButton::clicked, this, &ViewControllerTeamMgmt::OkPressed);

    // Runs last, so the names and connections are in place before openStore(). It is not virtual,
    // which makes the call from a constructor reach exactly this class's version.
    viewDidLoad();
}

void ViewControllerTeamMgmt::open(AppServices& services, QWidget* parent)
{
    // The lambda builds a window only if showWindow calls it. It captures the parameter parent by
    // reference, so it must run before open() returns and must not be kept.
    services.screens.showWindow<ViewControllerTeamMgmt>(screen::kTeamMembers,
                                                        [&] { return new ViewControllerTeamMgmt(services, parent); });
}

void ViewControllerTeamMgmt::viewDidLoad()
{
    openStore();
}

void ViewControllerTeamMgmt::AddTeamMember()
{
    addContact();
}

void ViewControllerTeamMgmt::RemoveTeamMember()
{
    removeSelectedContacts();
}

void ViewControllerTeamMgmt::OkPressed()
{
    closeScreen();
}

} // namespace tamsel::ui
