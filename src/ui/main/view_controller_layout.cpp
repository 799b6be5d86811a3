// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's widgets: the command bar, the task table and the status line, and the
// connections from the controls to the commands.

#include "ui/main/view_controller.h"

#include "model/task_columns.h"
#include "ui/main/main_window_views.h"
#include "ui/main/task_table_model.h"
#include "ui/util/named_combo_accessible.h"

#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

#include <iterator>

namespace tamsel::ui {

namespace {

/// Draws the table's vertical grid lines only: a thin line at the right edge of every cell.
class VerticalGridDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QStyledItemDelegate::paint(painter, option, index);
        painter->save();
        QColor line = option.palette.color(QPalette::Mid);
        line.setAlpha(110);
        painter->setPen(line);
        painter->drawLine(option.rect.topRight(), option.rect.bottomRight());
        painter->restore();
    }
};

/// One task button of the command bar: where the window keeps it, its object name, text, tool tip,
/// accessible name, icon (":/icons/<icon>.svg"; none when empty) and the command a click runs.
struct ButtonSpec
{
    QPushButton* ViewController::*outlet;
    const char* name;
    const char* text;
    const char* tip;
    const char* accessible;
    const char* icon;
    void (ViewController::*command)();
};

QFrame* separator()
{
    auto* line = new QFrame;
    line->setFrameShape(QFrame::VLine);
    line->setFrameShadow(QFrame::Sunken);
    return line;
}

} // namespace

QPushButton* ViewController::makeButton(const char* name, const char* text, const char* tip, const char* accessible,
                                        const char* icon)
{
    auto* b = new QPushButton(*text ? tr(text) : QString());
    b->setObjectName(QString::fromLatin1(name));
    b->setToolTip(tr(tip));
    b->setAccessibleName(tr(accessible));
    b->setFocusPolicy(Qt::TabFocus);
    if (*icon)
        b->setIcon(QIcon(QStringLiteral(":/icons/%1.svg").arg(QLatin1String(icon))));
    return b;
}

void ViewController::buildWindow()
{
    auto* central = new QWidget;
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(10, 8, 10, 4);
    layout->setSpacing(8);
    layout->addLayout(buildCommandBar());
    buildUnsavedNotice();
    layout->addWidget(m_unsavedNotice);
    layout->addWidget(buildTable(), 1);
    setCentralWidget(central);
    buildStatusLine();
    connectControls();
}

QHBoxLayout* ViewController::buildCommandBar()
{
    // Task commands on the left, view, search, sharing and the cloud on the right.
    static const ButtonSpec kTaskButtons[] = {
        {&ViewController::m_addButton, "addButton", QT_TR_NOOP("New Task"), QT_TR_NOOP("Add a new task (Ctrl+N)"),
         QT_TR_NOOP("New task"), "new", &ViewController::openAddForm},
        {&ViewController::m_editButton, "editButton", QT_TR_NOOP("Edit"), QT_TR_NOOP("Edit the selected task (Ctrl+E)"),
         QT_TR_NOOP("Edit task"), "edit", &ViewController::openEditForm},
        {&ViewController::m_cloneButton, "cloneButton", QT_TR_NOOP("Clone"),
         QT_TR_NOOP("Add a copy of the selected task (Ctrl+D)"), QT_TR_NOOP("Clone task"), "clone",
         &ViewController::cloneTask},
        {&ViewController::m_closeButton, "closeButton", QT_TR_NOOP("Close Task"),
         QT_TR_NOOP("Mark the selected task closed (Ctrl+K)"), QT_TR_NOOP("Close task"), "close-task",
         &ViewController::closeTask},
        {&ViewController::m_hideButton, "hideButton", QT_TR_NOOP("Hide"), QT_TR_NOOP("Hide the selected task (Ctrl+H)"),
         QT_TR_NOOP("Hide or show task"), "", &ViewController::hideClicked},
        {&ViewController::m_deleteButton, "deleteButton", QT_TR_NOOP("Delete"),
         QT_TR_NOOP("Delete the selected task (Delete)"), QT_TR_NOOP("Delete task"), "delete",
         &ViewController::btnDeleteTask_Click},
    };
    auto* bar = new QHBoxLayout;
    // Tight enough that the bar fits a 1280-pixel screen in the longer languages too (German).
    bar->setSpacing(4);
    for (const ButtonSpec& b : kTaskButtons) {
        this->*b.outlet = makeButton(b.name, b.text, b.tip, b.accessible, b.icon);
        connect(this->*b.outlet, &QPushButton::clicked, this, b.command);
        bar->addWidget(this->*b.outlet);
    }
    m_hideButton->setIconSize(QSize(20, 20));
    m_addButton->setDefault(false);
    m_addButton->setAutoDefault(false);

    // The order buttons show their arrows only.
    m_upperButton = makeButton("upperButton", "", QT_TR_NOOP("Move the selected task up (Alt+Up)"),
                               QT_TR_NOOP("Move task up"), "move-up");
    m_downerButton = makeButton("downerButton", "", QT_TR_NOOP("Move the selected task down (Alt+Down)"),
                                QT_TR_NOOP("Move task down"), "move-down");
    m_upperButton->setFixedWidth(36);
    m_downerButton->setFixedWidth(36);
    connect(m_upperButton, &QPushButton::clicked, this, &ViewController::upper);
    connect(m_downerButton, &QPushButton::clicked, this, &ViewController::downer);
    bar->addWidget(separator());
    bar->addWidget(m_upperButton);
    bar->addWidget(m_downerButton);
    bar->addStretch(1);
    addViewSearchAndCloud(bar);
    return bar;
}

void ViewController::addViewSearchAndCloud(QHBoxLayout* bar)
{
    auto* viewLabel = new QLabel(tr("View:"));
    m_viewSelection = new QComboBox;
    m_viewSelection->setObjectName(QStringLiteral("viewSelection"));
    m_viewSelection->setAccessibleName(tr("View"));
    m_viewSelection->setToolTip(tr("Which tasks the table shows"));
    for (const char* name : kViewNames)
        m_viewSelection->addItem(tr(name));
    m_viewSelection->setMinimumContentsLength(12);
    viewLabel->setBuddy(m_viewSelection);
    installNamedComboAccessibility();
    bar->addWidget(viewLabel);
    bar->addWidget(m_viewSelection);

    m_searchField = new QLineEdit;
    m_searchField->setObjectName(QStringLiteral("searchField"));
    m_searchField->setPlaceholderText(tr("Search"));
    m_searchField->setToolTip(tr("Find tasks by name, description, client or team member (Ctrl+F)"));
    m_searchField->setAccessibleName(tr("Search tasks"));
    m_searchField->setClearButtonEnabled(true);
    // The clear button is an icon only: it is named for assistive technology and the tool tip.
    for (QToolButton* clear : m_searchField->findChildren<QToolButton*>()) {
        clear->setAccessibleName(tr("Clear search"));
        clear->setToolTip(tr("Clear search"));
    }
    m_searchField->setMinimumWidth(120);
    m_searchField->installEventFilter(this);
    bar->addWidget(m_searchField);

    m_shareButton = makeButton("shareButton", QT_TR_NOOP("Share"),
                               QT_TR_NOOP("Share the selected task: copy, e-mail or save it (Ctrl+Shift+S)"),
                               QT_TR_NOOP("Share task"), "share");
    bar->addWidget(m_shareButton);
    bar->addWidget(separator());

    m_pushButton = new QToolButton;
    m_pushButton->setObjectName(QStringLiteral("pushButton"));
    m_pullButton = new QToolButton;
    m_pullButton->setObjectName(QStringLiteral("pullButton"));
    bar->addWidget(m_pushButton);
    bar->addWidget(m_pullButton);
}

QTableView* ViewController::buildTable()
{
    m_tblView = new QTableView;
    m_tblView->setObjectName(QStringLiteral("tblView"));
    m_tblView->setAccessibleName(tr("Tasks"));
    m_model = new TaskTableModel(
        m_store, [this] { return currentView(); }, this);
    m_tblView->setModel(m_model);
    m_tblView->setItemDelegate(new VerticalGridDelegate(m_tblView));
    m_tblView->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_tblView->setSelectionMode(QAbstractItemView::SingleSelection);
    m_tblView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_tblView->setShowGrid(false);
    m_tblView->setWordWrap(false);
    m_tblView->setTextElideMode(Qt::ElideRight);
    m_tblView->setCornerButtonEnabled(false);
    m_tblView->verticalHeader()->setVisible(false);
    m_tblView->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_tblView->verticalHeader()->setDefaultSectionSize(kRowHeight);
    QHeaderView* header = m_tblView->horizontalHeader();
    header->setSectionsClickable(true);
    header->setSortIndicatorShown(true);
    header->setHighlightSections(false);
    header->setStretchLastSection(true);
    header->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    header->setMinimumSectionSize(40);
    for (std::size_t c = 0; c < kTaskColumns.size(); ++c)
        header->resizeSection(static_cast<int>(c), kTaskColumns[c].defaultWidth);
    m_tblView->installEventFilter(this);

    // What an empty table says, over its viewport.
    m_emptyHint = new QLabel(m_tblView->viewport());
    m_emptyHint->setObjectName(QStringLiteral("emptyHint"));
    m_emptyHint->setAlignment(Qt::AlignCenter);
    m_emptyHint->setWordWrap(true);
    m_emptyHint->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_emptyHint->setForegroundRole(QPalette::PlaceholderText);
    QFont hintFont = m_emptyHint->font();
    hintFont.setPointSizeF(hintFont.pointSizeF() * 1.15);
    m_emptyHint->setFont(hintFont);
    m_tblView->viewport()->installEventFilter(this);
    return m_tblView;
}

void ViewController::buildStatusLine()
{
    // The status line and the count of rows.
    m_statusMessageLabel = new QLabel;
    m_statusMessageLabel->setObjectName(QStringLiteral("statusMessageLabel"));
    m_statusMessageLabel->setAccessibleName(tr("Status"));
    m_statusMessageLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_statusMessage = new QLabel;
    m_statusMessage->setObjectName(QStringLiteral("statusMessage"));
    m_statusMessage->setAccessibleName(tr("Task count"));
    statusBar()->addWidget(m_statusMessageLabel, 1);

    // A push or pull under way: what it does, how far it has got, and a way to stop it. The count
    // is a label beside the bar: drawn on the bar, it would lie half on the filled part, where some
    // styles leave it too little contrast to read.
    m_cloudProgressText = new QLabel;
    m_cloudProgressText->setObjectName(QStringLiteral("cloudProgressText"));
    m_cloudProgress = new QProgressBar;
    m_cloudProgress->setObjectName(QStringLiteral("cloudProgress"));
    m_cloudProgress->setAccessibleName(tr("Cloud progress"));
    m_cloudProgress->setMaximumWidth(220);
    m_cloudProgress->setTextVisible(false);
    m_cloudProgressCount = new QLabel;
    m_cloudProgressCount->setObjectName(QStringLiteral("cloudProgressCount"));
    m_cancelCloudButton = new QToolButton;
    m_cancelCloudButton->setObjectName(QStringLiteral("cancelCloudButton"));
    m_cancelCloudButton->setText(tr("Cancel"));
    m_cancelCloudButton->setToolTip(tr("Stop the push or pull; what was already sent stays saved (Esc)"));
    // Escape stops the run from anywhere in the window; the button's shortcut lives only while the
    // button is shown, that is while a push or pull runs.
    m_cancelCloudButton->setShortcut(QKeySequence(Qt::Key_Escape));
    m_cancelCloudButton->setAccessibleName(tr("Cancel cloud run"));
    connect(m_cancelCloudButton, &QToolButton::clicked, this, &ViewController::cancelCloudRun);
    for (QWidget* w : cloudRunWidgets()) {
        statusBar()->addPermanentWidget(w);
        w->hide();
    }
    statusBar()->addPermanentWidget(m_statusMessage);
}

void ViewController::connectControls()
{
    connect(m_viewSelection, qOverload<int>(&QComboBox::currentIndexChanged), this, [this] { ChangeView(); });
    connect(m_searchField, &QLineEdit::textChanged, this, &ViewController::search);
    connect(m_tblView, &QTableView::doubleClicked, this, &ViewController::doubleClickTable);
    connect(m_tblView->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &ViewController::tableViewSelectionDidChange);
    // Pressing the highlighted row again picks its task again, so the commands come back after a
    // command disabled them while the highlight stayed on the row.
    connect(m_tblView, &QTableView::pressed, this, [this](const QModelIndex& index) {
        if (index.isValid() && !m_editButton->isEnabled())
            tableViewSelectionDidChange();
    });
    connect(m_tblView->horizontalHeader(), &QHeaderView::sortIndicatorChanged, this,
            &ViewController::sortDescriptorsDidChange);
    // The sharing menu opens as the mouse button goes down, like a menu button.
    connect(m_shareButton, &QPushButton::pressed, this, &ViewController::sharingTask);

    // Tab goes through the command bar left to right, then into the table.
    QWidget* const order[] = {m_addButton,    m_editButton,  m_cloneButton,  m_closeButton,   m_hideButton,
                              m_deleteButton, m_upperButton, m_downerButton, m_viewSelection, m_searchField,
                              m_shareButton,  m_pushButton,  m_pullButton,   m_tblView};
    for (std::size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);
}

} // namespace tamsel::ui
