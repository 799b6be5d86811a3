// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/contacts/view_controller_contact_mgmt.h"

#include "ui/contacts/contact_table_model.h"
#include "platform/log.h"
#include "ui/app_services.h"
#include "ui/util/alerts.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QCollator>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QHideEvent>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QSortFilterProxyModel>
#include <QTimer>
#include <QVBoxLayout>

namespace tamsel::ui {

namespace {
// Orders names as the user's language does ("alpha" before "Bravo", "Émile" beside "Emma"),
// through the collator of the user's locale rather than the C library's, which may not have it.
class CollatedSortModel : public QSortFilterProxyModel
{
public:
    using QSortFilterProxyModel::QSortFilterProxyModel;

protected:
    bool lessThan(const QModelIndex& left, const QModelIndex& right) const override
    {
        return m_collator.compare(left.data(Qt::DisplayRole).toString(), right.data(Qt::DisplayRole).toString()) < 0;
    }

private:
    QCollator m_collator = [] {
        QCollator c{QLocale()};
        c.setCaseSensitivity(Qt::CaseInsensitive);
        c.setNumericMode(true);
        return c;
    }();
};
} // namespace

void ContactTableView::commitOpenEditor()
{
    if (state() != QAbstractItemView::EditingState)
        return;
    if (QWidget* editor = indexWidget(currentIndex())) {
        commitData(editor);
        closeEditor(editor, QAbstractItemDelegate::NoHint);
    }
}

ContactMgmtScreen::ContactMgmtScreen(AppServices& services, contacts::Entity entity, QWidget* parent)
    : QWidget(parent, Qt::Window), m_services(services), m_entity(entity)
{
    m_layout = new QVBoxLayout(this);

    m_tableFrame = new QWidget(this);
    auto* frameLayout = new QVBoxLayout(m_tableFrame);
    frameLayout->setContentsMargins(0, 0, 0, 0);
    m_table = new ContactTableView(m_tableFrame);
    frameLayout->addWidget(m_table);
    m_layout->addWidget(m_tableFrame, 1);

    m_model = new ContactTableModel(this);
    m_sorted = new CollatedSortModel(this);
    m_sorted->setSourceModel(m_model);
    m_table->setModel(m_sorted);
    // Records show in the order they were added until the user picks a column to sort by.
    m_table->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    m_table->setSortingEnabled(true);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_table->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                             QAbstractItemView::AnyKeyPressed | QAbstractItemView::SelectedClicked);
    m_table->setAlternatingRowColors(true);
    m_table->verticalHeader()->hide();
    m_table->verticalHeader()->setDefaultSectionSize(m_table->fontMetrics().height() + 10);
    m_table->horizontalHeader()->setStretchLastSection(true);
    m_table->horizontalHeader()->resizeSection(ContactTableModel::NameColumn, 240);

    // An empty list says what to do instead of showing a blank table.
    m_emptyHint = new QLabel(m_table->viewport());
    m_emptyHint->setObjectName("emptyHint");
    m_emptyHint->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_emptyHint->setEnabled(false);
    auto* hintLayout = new QVBoxLayout(m_table->viewport());
    hintLayout->addWidget(m_emptyHint, 0, Qt::AlignCenter);

    auto* buttons = new QHBoxLayout;
    m_addButton = new QPushButton(tr("&Add"), this);
    m_addButton->setObjectName("addButton");
    m_addButton->setShortcut(QKeySequence::New);
    m_removeButton = new QPushButton(tr("&Remove"), this);
    m_removeButton->setObjectName("removeButton");
    m_okButton = new QPushButton(tr("&OK"), this);
    m_okButton->setObjectName("okButton");
    m_okButton->setDefault(true);
    buttons->addWidget(m_addButton);
    buttons->addWidget(m_removeButton);
    buttons->addStretch(1);
    buttons->addWidget(m_okButton);
    m_layout->addLayout(buttons);

    // Delete removes the selected rows while the table has the focus and no cell is being edited.
    auto* removeAction = new QAction(tr("Remove"), m_table);
    removeAction->setShortcuts({QKeySequence::Delete, QKeySequence(Qt::Key_Backspace)});
    removeAction->setShortcutContext(Qt::WidgetShortcut);
    m_table->addAction(removeAction);
    connect(removeAction, &QAction::triggered, this, [this] { removeSelectedContacts(); });

    connect(m_table->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] { updateButtons(); });
    connect(m_sorted, &QAbstractItemModel::modelReset, this, [this] { updateButtons(); });
    connect(m_sorted, &QAbstractItemModel::rowsRemoved, this, [this] { updateButtons(); });
    connect(m_sorted, &QAbstractItemModel::rowsInserted, this, [this] { updateButtons(); });

    // Quitting the application does not close this window first; save what it holds all the same.
    connect(qApp, &QCoreApplication::aboutToQuit, this, [this] {
        if (isVisible())
            viewWillDisappear();
    });

    resize(520, 380);
    updateButtons();
}

ContactMgmtScreen::~ContactMgmtScreen()
{
    // The window is going away for good (its owner closed): nothing may be lost silently.
    if (m_context && m_context->hasChanges() && !m_context->save())
        platform::logLine("Error: contact changes could not be saved: " + m_context->lastError());
}

const std::shared_ptr<contacts::PersistentContainer>& ContactMgmtScreen::persistentContainer()
{
    if (!m_container)
        m_container = std::make_shared<contacts::PersistentContainer>();
    return m_container;
}

void ContactMgmtScreen::openStore()
{
    auto container = persistentContainer();
    container->loadPersistentStores();
    m_context = std::make_unique<contacts::ManagedObjectContext>(container, m_entity);
    m_model->setContext(m_context.get());
}

void ContactMgmtScreen::reportLoadFailure()
{
    if (m_loadFailureReported || !m_container || !m_container->loadAttempted() || m_container->isLoaded())
        return;
    m_loadFailureReported = true;
    // Whole sentences for each list, so that a translation can word each as its language needs.
    const QString text =
        clients() ? tr("The client list could not be opened: %1.\n\nThe file %2 has been left as it is. Nothing is "
                       "loaded here and nothing can be added; close this window and open it again to try again.")
                  : tr("The team member list could not be opened: %1.\n\nThe file %2 has been left as it is. Nothing "
                       "is loaded here and nothing can be added; close this window and open it again to try again.");
    m_services.alerts.notice(text.arg(QString::fromStdString(m_container->loadError()),
                                      QString::fromStdString(m_container->file().string())));
}

bool ContactMgmtScreen::storeOpen() const
{
    return m_context && m_container && m_container->isLoaded();
}

void ContactMgmtScreen::updateButtons()
{
    const bool hasSelection = m_table->selectionModel() && m_table->selectionModel()->hasSelection();
    m_removeButton->setEnabled(hasSelection);
    // Rows added while nothing is loaded could never be stored, so nothing can be added then.
    const bool open = storeOpen();
    m_addButton->setEnabled(open);
    if (open) {
        m_addButton->setToolTip(QString());
        m_emptyHint->setText(clients() ? tr("No clients yet. Press Add to create one.")
                                       : tr("No team members yet. Press Add to create one."));
    } else {
        const QString why = m_container ? QString::fromStdString(m_container->loadError()) : QString();
        m_addButton->setToolTip(clients() ? tr("The client list is not open, so nothing can be added.")
                                          : tr("The team member list is not open, so nothing can be added."));
        QString hint;
        if (clients()) {
            //: %1 is ": " followed by the reason, or nothing when no reason is known.
            hint = tr("The client list could not be opened%1.\nNothing can be added until it opens: close this window "
                      "and open it again to retry.");
        } else {
            //: %1 is ": " followed by the reason, or nothing when no reason is known.
            hint = tr("The team member list could not be opened%1.\nNothing can be added until it opens: close this "
                      "window and open it again to retry.");
        }
        m_emptyHint->setText(hint.arg(why.isEmpty() ? QString() : QStringLiteral(": ") + why));
    }
    m_emptyHint->setVisible(m_sorted->rowCount() == 0);
}

void ContactMgmtScreen::addContact()
{
    if (!storeOpen())
        return;
    const int row = m_model->insertContact();
    if (row < 0)
        return;
    const QModelIndex index = m_sorted->mapFromSource(m_model->index(row, ContactTableModel::NameColumn));
    m_table->setFocus();
    m_table->scrollTo(index);
    m_table->setCurrentIndex(index);
    m_table->selectionModel()->select(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    m_table->edit(index);
}

void ContactMgmtScreen::removeSelectedContacts()
{
    m_table->commitOpenEditor();
    std::vector<int> rows;
    for (const QModelIndex& index : m_table->selectionModel()->selectedRows())
        rows.push_back(m_sorted->mapToSource(index).row());
    if (rows.empty())
        return;
    m_model->removeContacts(rows);
}

void ContactMgmtScreen::closeScreen()
{
    if (QWidget* w = window())
        w->close();
}

bool ContactMgmtScreen::viewWillDisappear()
{
    m_table->commitOpenEditor();
    if (!m_context || !m_context->hasChanges())
        return true;
    if (m_context->save())
        return true;
    if (m_closeAskedAboutFailure) {
        // The user was just asked about this very failure and chose to close.
        m_closeAskedAboutFailure = false;
        return false;
    }
    const QString text = clients() ? tr("The changes to the clients could not be saved: %1.\n\nThey are kept in "
                                        "this window; open it and close it again to retry.")
                                   : tr("The changes to the team members could not be saved: %1.\n\nThey are kept "
                                        "in this window; open it and close it again to retry.");
    m_services.alerts.notice(text.arg(QString::fromStdString(m_context->lastError())));
    return false;
}

void ContactMgmtScreen::closeEvent(QCloseEvent* event)
{
    // Closing is where the user's rows are saved. When that fails the user decides: keep the window
    // (and the rows) open to try again, or close it. When the program is quitting, closing is the
    // last moment the rows exist.
    m_table->commitOpenEditor();
    if (m_context && m_context->hasChanges() && !m_context->save()) {
        const QString question =
            (clients() ? tr("The changes to the clients could not be saved: %1.\n\nClose the window anyway? What "
                            "was typed here is lost when Tamsel quits, unless it can be saved before: opening and "
                            "closing the window tries again.")
                       : tr("The changes to the team members could not be saved: %1.\n\nClose the window anyway? "
                            "What was typed here is lost when Tamsel quits, unless it can be saved before: opening "
                            "and closing the window tries again."))
                .arg(QString::fromStdString(m_context->lastError()));
        if (!m_services.alerts.confirmYesNo(question, QString())) {
            event->ignore();
            return;
        }
        m_closeAskedAboutFailure = true;
    }
    QWidget::closeEvent(event);
}

void ContactMgmtScreen::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (event->spontaneous())
        return;
    // Shown again with nothing pending: show what other windows and programs saved meanwhile, and
    // open the store now when it could not be opened before.
    if (m_shownBefore && m_context && m_context->refetch())
        m_model->reload();
    m_shownBefore = true;
    updateButtons();
    // Told once, after the window is on screen, so the user sees which window it concerns.
    QTimer::singleShot(0, this, [this] { reportLoadFailure(); });
}

void ContactMgmtScreen::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    // A spontaneous hide is the window being minimised, not going away.
    if (!event->spontaneous())
        viewWillDisappear();
}

} // namespace tamsel::ui
