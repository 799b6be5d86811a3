// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ui/contacts/view_controller_contact_mgmt.h"

class QLineEdit;

namespace tamsel::ui {

struct AppServices;

/// The Clients window: every client with name and phone number, edited in place.
class ViewControllerClientMgmt : public ContactMgmtScreen
{
    Q_OBJECT
public:
    explicit ViewControllerClientMgmt(AppServices& services, QWidget* parent = nullptr);

    /// Shows the parent's Clients window, creating it the first time (one per parent window).
    static void open(AppServices& services, QWidget* parent);

    QLineEdit* nameField() const { return m_nameField; }

public slots:
    void AddCient();
    void RemoveClient();
    void resetData();
    /// Writes the trace line "Name Change"; changes nothing.
    void nameChange();
    void okpressed();

private:
    void loadView();
    void showSelectedName();
    void applyNameField();

    QLineEdit* m_nameField = nullptr;
};

} // namespace tamsel::ui
