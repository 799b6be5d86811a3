// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ui/contacts/view_controller_contact_mgmt.h"

namespace tamsel::ui {

struct AppServices;

/// The Team Members window: every team member with name and phone number, edited in place.
class ViewControllerTeamMgmt : public ContactMgmtScreen
{
    Q_OBJECT
public:
    explicit ViewControllerTeamMgmt(AppServices& services, QWidget* parent = nullptr);

    /// Shows the parent's Team Members window, creating it the first time (one per parent window).
    static void open(AppServices& services, QWidget* parent);

public slots:
    void AddTeamMember();
    void RemoveTeamMember();
    void OkPressed();

private:
    void viewDidLoad();
};

} // namespace tamsel::ui
