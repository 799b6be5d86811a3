#include "ui/contacts/view_controller_team_mgmt.h"

#include "ui/contacts/contact_table_model.h"

#include <QPushButton>

namespace tamsel::contacts {

ViewControllerTeamMgmt::ViewControllerTeamMgmt(QWidget* parent) : ContactMgmtScreen(Entity::TeamMembers, parent)
{
    setObjectName("ViewControllerTeamMgmt");
    setWindowTitle(tr("Team Members"));
    m_table->setObjectName("teamTable");
    m_table->setAccessibleName(tr("Team members"));
    m_model->setObjectName("teamTableArray");

    connect(m_addButton, &QPushButton::clicked, this, &ViewControllerTeamMgmt::AddTeamMember);
    connect(m_removeButton, &QPushButton::clicked, this, &ViewControllerTeamMgmt::RemoveTeamMember);
    connect(m_okButton, &QPushButton::clicked, this, &ViewControllerTeamMgmt::OkPressed);

    viewDidLoad();
}

void ViewControllerTeamMgmt::open(QWidget* parent)
{
    ViewControllerTeamMgmt* screen =
        parent ? parent->findChild<ViewControllerTeamMgmt*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
    if (!screen)
        screen = new ViewControllerTeamMgmt(parent);
    screen->show();
    screen->raise();
    screen->activateWindow();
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

} // namespace tamsel::contacts
