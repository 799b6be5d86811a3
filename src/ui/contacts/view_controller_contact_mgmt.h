// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "contacts/contact_store.h"

#include <QTableView>
#include <QWidget>

#include <memory>

class QLabel;
class QPushButton;
class QSortFilterProxyModel;
class QVBoxLayout;

namespace tamsel::ui {

struct AppServices;

class ContactTableModel;

/// A table whose open cell editor can be committed on demand, so that text still being typed when
/// the window closes is saved with the rest.
class ContactTableView : public QTableView
{
    Q_OBJECT
public:
    using QTableView::QTableView;
    void commitOpenEditor();
};

/// What the client and team member windows share: a table of one entity's records edited in place,
/// Add, Remove and OK, and a save of the window's own context whenever the window goes away,
/// however it was closed. A store that cannot be opened is reported once, nothing can be added
/// while it is not open, and showing the window again tries to open it. A save that fails on
/// closing asks whether to close anyway; its changes stay in the context, so closing again retries.
class ContactMgmtScreen : public QWidget
{
    Q_OBJECT
public:
    ~ContactMgmtScreen() override;

    contacts::Entity entity() const { return m_entity; }

    /// The window's own container, created on first read (creating it does not open the store).
    const std::shared_ptr<contacts::PersistentContainer>& persistentContainer();
    /// The window's context; null until the store has been opened.
    contacts::ManagedObjectContext* managedObjectContext() const { return m_context.get(); }

    ContactTableView* tableView() const { return m_table; }
    ContactTableModel* tableModel() const { return m_model; }

    /// Saves the context's pending changes (the step taken just before the window disappears).
    /// True when everything is stored; on failure the user is told why.
    bool viewWillDisappear();

protected:
    ContactMgmtScreen(AppServices& services, contacts::Entity entity, QWidget* parent);

    /// Opens the store: reads the container (creating it), loads it, and sets the context whether
    /// or not loading worked.
    void openStore();

    /// Inserts a new record and starts editing its name.
    void addContact();
    /// Removes the selected records; nothing when no row is selected.
    void removeSelectedContacts();
    /// Closes the window showing the screen.
    void closeScreen();

    AppServices& m_services;
    QVBoxLayout* m_layout = nullptr;
    QWidget* m_tableFrame = nullptr;
    ContactTableView* m_table = nullptr;
    ContactTableModel* m_model = nullptr;
    QSortFilterProxyModel* m_sorted = nullptr;
    QPushButton* m_addButton = nullptr;
    QPushButton* m_removeButton = nullptr;
    QPushButton* m_okButton = nullptr;
    QLabel* m_emptyHint = nullptr;

    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    /// Saves first; when that fails, asks whether to close anyway (the window stays open if not).
    void closeEvent(QCloseEvent* event) override;

private:
    bool clients() const { return m_entity == contacts::Entity::Clients; }
    /// The store is loaded: records can be added and saved.
    bool storeOpen() const;
    void reportLoadFailure();
    void updateButtons();

    contacts::Entity m_entity;
    std::shared_ptr<contacts::PersistentContainer> m_container;
    std::unique_ptr<contacts::ManagedObjectContext> m_context;
    bool m_shownBefore = false;
    bool m_loadFailureReported = false;
    bool m_closeAskedAboutFailure = false;
};

} // namespace tamsel::ui
