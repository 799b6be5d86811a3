// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/contacts/view_controller_client_mgmt.h"

#include "ui/contacts/contact_table_model.h"
#include "platform/log.h"
#include "ui/app_services.h"
#include "ui/util/screens.h"

#include <QFormLayout>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QPushButton>
#include <QSortFilterProxyModel>
#include <QVBoxLayout>

namespace tamsel::ui {

// Adds a name field to the shared contact screen and keeps it in step with the table's current row
// in both directions. A change of current row, a data change or a model reset leads to
// showSelectedName(), which fills the field. Finishing an edit in the field leads to
// applyNameField(), which writes through the sorted model into the context; the resulting
// dataChanged comes back to showSelectedName(). The buttons pass on to the base class, which also
// does the saving.
ViewControllerClientMgmt::ViewControllerClientMgmt(AppServices& services, QWidget* parent)
    : ContactMgmtScreen(services, contacts::Entity::Clients, parent)
{
    setObjectName("ViewControllerClientMgmt");
    setWindowTitle(tr("Clients"));
    m_tableFrame->setObjectName("clientTable");
    m_table->setObjectName("clientTableView");
    m_table->setAccessibleName(tr("Clients"));
    m_model->setObjectName("clientTableArray");

    // The selected client's name, editable here as well as in its cell.
    m_nameField = new QLineEdit(this);
    m_nameField->setObjectName("nameField");
    m_nameField->setPlaceholderText(tr("Select a client"));
    m_nameField->setAccessibleName(tr("Client name"));
    auto* form = new QFormLayout;
    form->addRow(tr("Name:"), m_nameField);
    // Position 1 lies between the table frame, which the base constructor added at 0, and the row
    // of buttons.
    m_layout->insertLayout(1, form);

    connect(m_addButton, &QPushButton::clicked, this, &ViewControllerClientMgmt::AddCient);
    connect(m_removeButton, &QPushButton::clicked, this, &ViewControllerClientMgmt::RemoveClient);
    connect(m_okButton, &QPushButton::clicked, this, &ViewControllerClientMgmt::okpressed);
    // Connected before nameChange, so the name is written before the trace line.
    connect(m_nameField, &QLineEdit::editingFinished, this, &ViewControllerClientMgmt::applyNameField);
    connect(m_nameField, &QLineEdit::editingFinished, this, &ViewControllerClientMgmt::nameChange);
    // The selection model exists because the base constructor has already given the table its
    // model; setting another model on the table would leave this connection on the old one.
    connect(m_table->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            &ViewControllerClientMgmt::showSelectedName);
    connect(m_model, &QAbstractItemModel::dataChanged, this, &ViewControllerClientMgmt::showSelectedName);
    connect(m_model, &QAbstractItemModel::modelReset, this, &ViewControllerClientMgmt::showSelectedName);

    // Comes last because opening the store resets the model, which calls showSelectedName() and so
    // needs the field.
    loadView();
}

void ViewControllerClientMgmt::open(AppServices& services, QWidget* parent)
{
    services.screens.showWindow<ViewControllerClientMgmt>(
        screen::kClients, [&] { return new ViewControllerClientMgmt(services, parent); });
}

void ViewControllerClientMgmt::loadView()
{
    openStore();
    showSelectedName();
}

void ViewControllerClientMgmt::AddCient()
{
    addContact();
}

void ViewControllerClientMgmt::RemoveClient()
{
    removeSelectedContacts();
}

void ViewControllerClientMgmt::resetData() {}

void ViewControllerClientMgmt::nameChange()
{
    platform::traceLine("Name Change");
}

void ViewControllerClientMgmt::okpressed()
{
    // Closing is what saves: the base class's closeEvent() commits an open cell editor and stores
    // pending changes.
    closeScreen();
}

void ViewControllerClientMgmt::showSelectedName()
{
    const QModelIndex current = m_table->currentIndex();
    m_nameField->setEnabled(current.isValid());
    if (!current.isValid()) {
        m_nameField->clear();
        return;
    }
    // The current index belongs to the sorted model, so its row is only valid there. With the
    // phone cell of sorted row 2 current, this picks row 2, column 0.
    const QModelIndex name = m_sorted->index(current.row(), ContactTableModel::NameColumn);
    const QString text = name.data(Qt::EditRole).toString();
    // Setting equal text again would still move the cursor to the end and drop the undo history.
    if (m_nameField->text() != text)
        m_nameField->setText(text);
}

void ViewControllerClientMgmt::applyNameField()
{
    const QModelIndex current = m_table->currentIndex();
    if (!current.isValid())
        return;
    const QModelIndex name = m_sorted->index(current.row(), ContactTableModel::NameColumn);
    // editingFinished also comes when the field merely loses focus, so unchanged text is not
    // written. An emptied field makes the name absent, as clearing the cell does.
    if (name.data(Qt::EditRole).toString() != m_nameField->text())
        m_sorted->setData(name, m_nameField->text(), Qt::EditRole);
}

} // namespace tamsel::ui
