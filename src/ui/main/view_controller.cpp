#include "ui/main/view_controller.h"

#include "model/task_columns.h"
#include "model/task_manager.h"
#include "platform/log.h"
#include "platform/services.h"
#include "ui/editor/view_controller_add.h"
#include "ui/editor/view_controller_edit.h"
#include "ui/main/cloud_commands.h"
#include "ui/main/task_file_watcher.h"
#include "ui/main/task_table_model.h"
#include "ui/util/alerts.h"
#include "ui/util/appearance.h"
#include "ui/util/screens.h"
#include "ui/util/share_menu.h"
#include "ui/util/sound.h"
#include "ui/util/ui_util_qt.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QStatusBar>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <array>

namespace tamsel::ui {

namespace {

/// The ten views of the view chooser, by view number.
const std::array<const char*, 10> kViewNames = {
    "All Tasks",           "Open Tasks", "Closed Tasks",      "Hidden Tasks",        "Hidden Open Tasks",
    "Hidden Closed Tasks", "Global-All", "Open, with Hidden", "Closed, with Hidden", "Due Today"};

constexpr std::int64_t kGlobalAllView = 6;
constexpr int kRowHeight = 30;
const std::array<int, 11> kDefaultColumnWidths = {88, 58, 58, 180, 115, 115, 230, 74, 74, 88, 140};

constexpr const char* kGeometryKey = "mainWindowGeometry";
constexpr const char* kColumnWidthsKey = "taskTableColumnWidths";

const QString kDeleteQuestion = QStringLiteral(
    "The task will be deleted locally as well as from the Cloud if present. Are you sure you want to delete ?");
const QString kPullQuestion = QStringLiteral("Do you want to update from the Cloud?");
const QString kPullDetail = QStringLiteral(
    "Your eventual changes on existing tasks will be overwritten. For security reasons, the extra tasks you may "
    "have saved locally vs what is saved in the Cloud will not be deleted. Please delete these manually as needed.");

ViewController::FormPresenter& formPresenter()
{
    static ViewController::FormPresenter presenter = [](QDialog* form) { form->open(); };
    return presenter;
}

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

QPushButton* makeButton(const QString& name, const QString& text, const QString& tip, const QString& accessible)
{
    auto* b = new QPushButton(text);
    b->setObjectName(name);
    b->setToolTip(tip);
    b->setAccessibleName(accessible);
    b->setFocusPolicy(Qt::TabFocus);
    return b;
}

QFrame* separator()
{
    auto* line = new QFrame;
    line->setFrameShape(QFrame::VLine);
    line->setFrameShadow(QFrame::Sunken);
    return line;
}

} // namespace

void ViewController::setFormPresenter(FormPresenter presenter)
{
    formPresenter() = presenter ? std::move(presenter) : [](QDialog* form) { form->open(); };
}

ViewController::ViewController(std::optional<std::filesystem::path> taskFilePath, QWidget* parent)
    : QMainWindow(parent), m_store(taskManager()), m_taskFile(std::move(taskFilePath))
{
    setObjectName(QStringLiteral("ViewController"));
    setWindowTitle(QStringLiteral("Tamsel"));
    setWindowIcon(QIcon(QStringLiteral(":/icons/tamsel.svg")));

    buildWindow();
    buildMenus();
    setHideButtonState(false);

    // Start-up: the close sound, the file into the empty store, view 0, the list in start-date
    // order, the table with nothing selected.
    prepareSound();
    m_taskFile.loadTaskFile(m_taskFile.readTaskFile(), m_store);
    m_viewSelection->setCurrentIndex(0);
    // Every column's first click sorts ascending; no header shows an order until one is clicked.
    clearSortIndicator();
    m_store.sortTasks(kColumnIds[0], true);
    reloadTable();
    disableTaskButtons();
    TAMSEL_TRACE("Dark mode: " << (m_store.isDarkMode() ? "true" : "false"));

    auto& center = platform::notifications();
    m_observers.push_back(center.addObserver(platform::kReloadNotification, [this] { reloadTableData(); }));
    m_observers.push_back(center.addObserver(platform::kUpdateNotification, [this] { updateComplete(); }));
    m_observers.push_back(
        center.addObserver(platform::kAppearanceChangedNotification, [this] { interfaceModeChanged(); }));

    if (const auto& path = m_taskFile.path()) {
        m_watcher = new TaskFileWatcher(*path, this);
        connect(m_watcher, &TaskFileWatcher::changedOnDisk, this, &ViewController::taskFileChangedOnDisk);
    }
    restoreLayout();
}

ViewController::~ViewController()
{
    for (auto token : m_observers)
        platform::notifications().removeObserver(token);
}

// ---------------------------------------------------------------------------------------------
// Window layout

void ViewController::buildWindow()
{
    auto* central = new QWidget;
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(10, 8, 10, 4);
    layout->setSpacing(8);

    // The command bar: task commands on the left, view, search, sharing and the cloud on the right.
    auto* bar = new QHBoxLayout;
    bar->setSpacing(6);
    m_addButton = makeButton(QStringLiteral("addButton"), QStringLiteral("New Task"),
                             QStringLiteral("Add a new task (Ctrl+N)"), QStringLiteral("New task"));
    m_editButton = makeButton(QStringLiteral("editButton"), QStringLiteral("Edit"),
                              QStringLiteral("Edit the selected task (Ctrl+E)"), QStringLiteral("Edit task"));
    m_cloneButton =
        makeButton(QStringLiteral("cloneButton"), QStringLiteral("Clone"),
                   QStringLiteral("Add a copy of the selected task (Ctrl+D)"), QStringLiteral("Clone task"));
    m_closeButton = makeButton(QStringLiteral("closeButton"), QStringLiteral("Close Task"),
                               QStringLiteral("Mark the selected task closed (Ctrl+K)"), QStringLiteral("Close task"));
    m_hideButton = makeButton(QStringLiteral("hideButton"), QString(), QStringLiteral("HIDE"),
                              QStringLiteral("Hide or show task"));
    m_hideButton->setIconSize(QSize(20, 20));
    m_hideButton->setMinimumWidth(40);
    m_deleteButton = makeButton(QStringLiteral("deleteButton"), QStringLiteral("Delete"),
                                QStringLiteral("Delete the selected task (Delete)"), QStringLiteral("Delete task"));
    m_upperButton = makeButton(QStringLiteral("upperButton"), QStringLiteral("\u25B2"),
                               QStringLiteral("Move the selected task up (Alt+Up)"), QStringLiteral("Move task up"));
    m_downerButton =
        makeButton(QStringLiteral("downerButton"), QStringLiteral("\u25BC"),
                   QStringLiteral("Move the selected task down (Alt+Down)"), QStringLiteral("Move task down"));
    m_upperButton->setText(QString());
    m_downerButton->setText(QString());
    m_upperButton->setFixedWidth(36);
    m_downerButton->setFixedWidth(36);
    const std::array<std::pair<QPushButton*, const char*>, 7> icons = {
        std::pair{m_addButton, "new"},         std::pair{m_editButton, "edit"},
        std::pair{m_cloneButton, "clone"},     std::pair{m_closeButton, "close-task"},
        std::pair{m_deleteButton, "delete"},   std::pair{m_upperButton, "move-up"},
        std::pair{m_downerButton, "move-down"}};
    for (const auto& [b, icon] : icons)
        b->setIcon(QIcon(QStringLiteral(":/icons/%1.svg").arg(QLatin1String(icon))));
    m_addButton->setDefault(false);
    m_addButton->setAutoDefault(false);

    for (QWidget* w : {static_cast<QWidget*>(m_addButton), static_cast<QWidget*>(m_editButton),
                       static_cast<QWidget*>(m_cloneButton), static_cast<QWidget*>(m_closeButton),
                       static_cast<QWidget*>(m_hideButton), static_cast<QWidget*>(m_deleteButton)})
        bar->addWidget(w);
    bar->addWidget(separator());
    bar->addWidget(m_upperButton);
    bar->addWidget(m_downerButton);
    bar->addStretch(1);

    auto* viewLabel = new QLabel(QStringLiteral("View:"));
    m_viewSelection = new QComboBox;
    m_viewSelection->setObjectName(QStringLiteral("viewSelection"));
    m_viewSelection->setAccessibleName(QStringLiteral("View"));
    m_viewSelection->setToolTip(QStringLiteral("Which tasks the table shows"));
    for (const char* name : kViewNames)
        m_viewSelection->addItem(QString::fromLatin1(name));
    m_viewSelection->setMinimumContentsLength(16);
    viewLabel->setBuddy(m_viewSelection);
    bar->addWidget(viewLabel);
    bar->addWidget(m_viewSelection);

    m_searchField = new QLineEdit;
    m_searchField->setObjectName(QStringLiteral("searchField"));
    m_searchField->setPlaceholderText(QStringLiteral("Search"));
    m_searchField->setToolTip(QStringLiteral("Find tasks by name, description, client or team member (Ctrl+F)"));
    m_searchField->setAccessibleName(QStringLiteral("Search tasks"));
    m_searchField->setClearButtonEnabled(true);
    m_searchField->setMinimumWidth(160);
    m_searchField->installEventFilter(this);
    bar->addWidget(m_searchField);

    m_shareButton =
        makeButton(QStringLiteral("shareButton"), QStringLiteral("Share"),
                   QStringLiteral("Share the selected task: copy, e-mail or save it"), QStringLiteral("Share task"));
    m_shareButton->setIcon(QIcon(QStringLiteral(":/icons/share.svg")));
    bar->addWidget(m_shareButton);
    bar->addWidget(separator());

    m_pushButton = new QToolButton;
    m_pushButton->setObjectName(QStringLiteral("pushButton"));
    m_pullButton = new QToolButton;
    m_pullButton->setObjectName(QStringLiteral("pullButton"));
    bar->addWidget(m_pushButton);
    bar->addWidget(m_pullButton);
    layout->addLayout(bar);

    // The task table.
    m_tblView = new QTableView;
    m_tblView->setObjectName(QStringLiteral("tblView"));
    m_tblView->setAccessibleName(QStringLiteral("Tasks"));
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
    for (int c = 0; c < static_cast<int>(kDefaultColumnWidths.size()); ++c)
        header->resizeSection(c, kDefaultColumnWidths[static_cast<std::size_t>(c)]);
    m_tblView->installEventFilter(this);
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
    layout->addWidget(m_tblView, 1);
    setCentralWidget(central);

    // The status line and the count of rows.
    m_statusMessageLabel = new QLabel;
    m_statusMessageLabel->setObjectName(QStringLiteral("statusMessageLabel"));
    m_statusMessageLabel->setAccessibleName(QStringLiteral("Status"));
    m_statusMessageLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_statusMessage = new QLabel;
    m_statusMessage->setObjectName(QStringLiteral("statusMessage"));
    m_statusMessage->setAccessibleName(QStringLiteral("Task count"));
    statusBar()->addWidget(m_statusMessageLabel, 1);
    statusBar()->addPermanentWidget(m_statusMessage);

    // Events of the controls.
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
    connect(header, &QHeaderView::sortIndicatorChanged, this, &ViewController::sortDescriptorsDidChange);

    connect(m_addButton, &QPushButton::clicked, this, &ViewController::openAddForm);
    connect(m_editButton, &QPushButton::clicked, this, &ViewController::openEditForm);
    connect(m_cloneButton, &QPushButton::clicked, this, &ViewController::cloneTask);
    connect(m_closeButton, &QPushButton::clicked, this, &ViewController::closeTask);
    connect(m_hideButton, &QPushButton::clicked, this, &ViewController::hideClicked);
    connect(m_deleteButton, &QPushButton::clicked, this, &ViewController::btnDeleteTask_Click);
    connect(m_upperButton, &QPushButton::clicked, this, &ViewController::upper);
    connect(m_downerButton, &QPushButton::clicked, this, &ViewController::downer);
    // The sharing menu opens as the mouse button goes down, like a menu button.
    connect(m_shareButton, &QPushButton::pressed, this, &ViewController::sharingTask);
}

QAction* ViewController::makeAction(const QString& name, const QString& text, const QString& tip,
                                    void (ViewController::*slot)())
{
    auto* action = new QAction(text, this);
    action->setObjectName(name);
    action->setStatusTip(tip);
    action->setToolTip(tip);
    if (slot)
        connect(action, &QAction::triggered, this, slot);
    addAction(action);
    return action;
}

void ViewController::connectScreenAction(QAction* action, const std::string& screen)
{
    connect(action, &QAction::triggered, this, [this, screen] { screens::open(screen, this); });
    m_screenActions.emplace_back(action, screen);
}

void ViewController::updateScreenActions()
{
    for (auto& [action, screen] : m_screenActions)
        action->setEnabled(screens::has(screen));
    m_enhancementAction->setEnabled(screens::has("webPage"));
    const CloudCommands& cloud = cloudCommands();
    m_pushAction->setEnabled(static_cast<bool>(cloud.push) && !m_cloudRunning);
    m_pullAction->setEnabled(static_cast<bool>(cloud.pull) && !m_cloudRunning);
}

void ViewController::buildMenus()
{
    m_addAction = makeAction(QStringLiteral("addTask"), QStringLiteral("&New Task..."),
                             QStringLiteral("Add a new task"), &ViewController::openAddForm);
    m_addAction->setShortcut(QKeySequence::New);
    m_editAction = makeAction(QStringLiteral("editTask"), QStringLiteral("&Edit Task..."),
                              QStringLiteral("Edit the selected task"), &ViewController::openEditForm);
    m_editAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_E));
    m_shareAction = makeAction(QStringLiteral("sharingTask"), QStringLiteral("&Share Task..."),
                               QStringLiteral("Share the selected task"), &ViewController::sharingTask);
    m_cloneAction = makeAction(QStringLiteral("cloneTask"), QStringLiteral("Clo&ne Task"),
                               QStringLiteral("Add a copy of the selected task"), &ViewController::cloneTask);
    m_cloneAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_D));
    m_closeAction = makeAction(QStringLiteral("closeTask"), QStringLiteral("&Close Task"),
                               QStringLiteral("Mark the selected task closed"), &ViewController::closeTask);
    m_closeAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_K));
    m_hideAction = makeAction(QStringLiteral("hideClicked"), QStringLiteral("&Hide or Show Task"),
                              QStringLiteral("Hide the selected task, or show it again"), &ViewController::hideClicked);
    m_hideAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_H));
    m_deleteAction = makeAction(QStringLiteral("btnDeleteTask_ClickWithSender"), QStringLiteral("&Delete Task..."),
                                QStringLiteral("Delete the selected task"), &ViewController::btnDeleteTask_Click);
    m_deleteAction->setShortcut(QKeySequence::Delete);
    m_upperAction = makeAction(QStringLiteral("upper"), QStringLiteral("Move &Up"),
                               QStringLiteral("Move the selected task one place up"), &ViewController::upper);
    m_upperAction->setShortcut(QKeySequence(Qt::ALT | Qt::Key_Up));
    m_downerAction = makeAction(QStringLiteral("downer"), QStringLiteral("Move Do&wn"),
                                QStringLiteral("Move the selected task one place down"), &ViewController::downer);
    m_downerAction->setShortcut(QKeySequence(Qt::ALT | Qt::Key_Down));
    m_findAction =
        makeAction(QStringLiteral("search"), QStringLiteral("&Find..."), QStringLiteral("Search the tasks"), nullptr);
    m_findAction->setShortcut(QKeySequence::Find);
    connect(m_findAction, &QAction::triggered, this, [this] {
        m_searchField->setFocus(Qt::ShortcutFocusReason);
        m_searchField->selectAll();
    });
    m_pushAction = makeAction(QStringLiteral("UpdateToCloud"), QStringLiteral("&Push to Cloud"),
                              QStringLiteral("Save every task to the cloud"), &ViewController::UpdateToCloud);
    m_pullAction = makeAction(QStringLiteral("UpdateFromCoud"), QStringLiteral("P&ull from Cloud..."),
                              QStringLiteral("Bring the tasks saved in the cloud into this list"),
                              &ViewController::UpdateFromCoud);
    m_enhancementAction = makeAction(QStringLiteral("addEnhancement"), QStringLiteral("Tamsel on the &Web"),
                                     QStringLiteral("Open the Tamsel web page"), &ViewController::addEnhancement);
    m_pushButton->setDefaultAction(m_pushAction);
    m_pullButton->setDefaultAction(m_pullAction);
    m_pushAction->setIcon(QIcon(QStringLiteral(":/icons/cloud-up.svg")));
    m_pullAction->setIcon(QIcon(QStringLiteral(":/icons/cloud-down.svg")));
    for (QToolButton* b : {m_pushButton, m_pullButton}) {
        b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        b->setAutoRaise(false);
    }
    m_pushAction->setIconText(QStringLiteral("Push"));
    m_pullAction->setIconText(QStringLiteral("Pull"));
    m_addAction->setIcon(QIcon(QStringLiteral(":/icons/new.svg")));
    m_editAction->setIcon(QIcon(QStringLiteral(":/icons/edit.svg")));
    m_cloneAction->setIcon(QIcon(QStringLiteral(":/icons/clone.svg")));
    m_closeAction->setIcon(QIcon(QStringLiteral(":/icons/close-task.svg")));
    m_deleteAction->setIcon(QIcon(QStringLiteral(":/icons/delete.svg")));
    m_shareAction->setIcon(QIcon(QStringLiteral(":/icons/share.svg")));
    m_upperAction->setIcon(QIcon(QStringLiteral(":/icons/move-up.svg")));
    m_downerAction->setIcon(QIcon(QStringLiteral(":/icons/move-down.svg")));
    m_pushButton->setAccessibleName(QStringLiteral("Push to cloud"));
    m_pullButton->setAccessibleName(QStringLiteral("Pull from cloud"));

    auto* quit = makeAction(QStringLiteral("quit"), QStringLiteral("&Quit"), QStringLiteral("Quit Tamsel"), nullptr);
    quit->setShortcut(QKeySequence::Quit);
    quit->setMenuRole(QAction::QuitRole);
    connect(quit, &QAction::triggered, this, &QWidget::close);

    QMenu* file = menuBar()->addMenu(QStringLiteral("&File"));
    file->addAction(m_addAction);
    file->addAction(m_shareAction);
    file->addSeparator();
    file->addAction(m_pushAction);
    file->addAction(m_pullAction);
    file->addSeparator();
    file->addAction(quit);

    QMenu* edit = menuBar()->addMenu(QStringLiteral("&Edit"));
    edit->addAction(m_editAction);
    edit->addAction(m_cloneAction);
    edit->addAction(m_closeAction);
    edit->addAction(m_hideAction);
    edit->addAction(m_deleteAction);
    edit->addSeparator();
    edit->addAction(m_upperAction);
    edit->addAction(m_downerAction);
    edit->addSeparator();
    edit->addAction(m_findAction);
    edit->addSeparator();
    auto* messaging = makeAction(QStringLiteral("openMessagingSettings"), QStringLiteral("&Messaging Settings..."),
                                 QStringLiteral("The SMS account, sender and texts"), nullptr);
    connectScreenAction(messaging, "messagingSettings");
    edit->addAction(messaging);
    auto* cloudSettings = makeAction(QStringLiteral("openCloudSettings"), QStringLiteral("C&loud Settings..."),
                                     QStringLiteral("Where the cloud copy of the tasks is kept"), nullptr);
    connectScreenAction(cloudSettings, "cloudSettings");
    edit->addAction(cloudSettings);

    QMenu* view = menuBar()->addMenu(QStringLiteral("&View"));
    m_viewActions = new QActionGroup(this);
    m_viewActions->setExclusive(true);
    for (int v = 0; v < static_cast<int>(kViewNames.size()); ++v) {
        auto* a = new QAction(QString::fromLatin1(kViewNames[static_cast<std::size_t>(v)]), m_viewActions);
        a->setObjectName(QStringLiteral("view%1").arg(v));
        a->setCheckable(true);
        a->setChecked(v == 0);
        a->setShortcut(QKeySequence(Qt::CTRL | static_cast<Qt::Key>(Qt::Key_0 + (v + 1) % 10)));
        connect(a, &QAction::triggered, this, [this, v] { m_viewSelection->setCurrentIndex(v); });
        view->addAction(a);
    }
    view->addSeparator();
    QMenu* appearance = view->addMenu(QStringLiteral("&Appearance"));
    m_appearanceActions = new QActionGroup(this);
    const std::array<std::pair<AppearanceMode, const char*>, 3> modes = {
        std::pair{AppearanceMode::Light, "&Light"}, std::pair{AppearanceMode::Dark, "&Dark"},
        std::pair{AppearanceMode::System, "&Follow System"}};
    for (const auto& [mode, title] : modes) {
        auto* a = new QAction(QString::fromLatin1(title), m_appearanceActions);
        a->setObjectName(QStringLiteral("appearance") + Appearance::modeName(mode));
        a->setCheckable(true);
        a->setChecked(Appearance::instance().mode() == mode);
        connect(a, &QAction::triggered, this, [m = mode] { Appearance::instance().setMode(m); });
        appearance->addAction(a);
    }

    QMenu* window = menuBar()->addMenu(QStringLiteral("&Window"));
    const std::array<std::tuple<const char*, const char*, const char*>, 5> windows = {
        std::tuple{"openClients", "&Clients", "clients"}, std::tuple{"openTeamMembers", "&Team Members", "teamMembers"},
        std::tuple{"openSendSchedule", "&Send Schedule...", "sendSchedule"}, std::tuple{"openNotes", "&Notes", "notes"},
        std::tuple{"openWhiteboard", "&Whiteboard", "whiteboard"}};
    for (const auto& [name, title, screen] : windows) {
        auto* a = makeAction(QString::fromLatin1(name), QString::fromLatin1(title), QString(), nullptr);
        connectScreenAction(a, screen);
        window->addAction(a);
    }
    window->addSeparator();
    auto* minimize = window->addAction(QStringLiteral("Mi&nimize"), this, &QWidget::showMinimized);
    minimize->setObjectName(QStringLiteral("minimizeWindow"));
    minimize->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_M));

    QMenu* help = menuBar()->addMenu(QStringLiteral("&Help"));
    help->addAction(m_enhancementAction);
    auto* about = help->addAction(QStringLiteral("&About Tamsel"), this, [this] {
        QMessageBox::about(this, QStringLiteral("About Tamsel"),
                           QStringLiteral("<h3>Tamsel</h3><p>Version %1</p><p>Your tasks, clients and schedules in "
                                          "one place.</p><p><a href=\"%2\">%2</a></p>")
                               .arg(QApplication::applicationVersion(), QStringLiteral(TAMSEL_HOME_PAGE)));
    });
    about->setObjectName(QStringLiteral("about"));
    about->setMenuRole(QAction::AboutRole);

    for (QMenu* m : {file, edit, view, window, help})
        connect(m, &QMenu::aboutToShow, this, &ViewController::updateScreenActions);

    // The table's context menu offers the commands of the selected task.
    m_tblView->setContextMenuPolicy(Qt::ActionsContextMenu);
    for (QAction* a : {m_editAction, m_cloneAction, m_closeAction, m_hideAction, m_shareAction})
        m_tblView->addAction(a);
    auto* sep = new QAction(this);
    sep->setSeparator(true);
    m_tblView->addAction(sep);
    m_tblView->addAction(m_deleteAction);
    updateScreenActions();
}

// ---------------------------------------------------------------------------------------------
// Table

std::int64_t ViewController::currentView() const
{
    return m_viewSelection ? m_viewSelection->currentIndex() : -1;
}

int ViewController::selectedRow() const
{
    const QModelIndexList rows = m_tblView->selectionModel()->selectedRows();
    return rows.isEmpty() ? -1 : rows.first().row();
}

void ViewController::reloadTable()
{
    // The platform table keeps its highlighted row across a reload; a model reset forgets it, so it
    // is put back quietly: a reload is not a selection change.
    const int row = selectedRow();
    m_model->reload();
    if (row >= 0 && row < m_model->rowCount()) {
        QSignalBlocker block(m_tblView->selectionModel());
        m_tblView->selectionModel()->select(m_model->index(row, 0),
                                            QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        m_tblView->viewport()->update();
    }
    refreshTaskCount();
}

void ViewController::reloadTableFollowingSelection()
{
    const int before = selectedRow();
    const task* shown = m_model->taskAt(before);
    const std::string key = shown ? shown->key : std::string();
    m_model->reload();
    const int row = key.empty() ? -1 : m_model->rowOfKey(key);
    if (row >= 0) {
        QSignalBlocker block(m_tblView->selectionModel());
        m_tblView->selectionModel()->select(m_model->index(row, 0),
                                            QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        m_tblView->scrollTo(m_model->index(row, 0));
        m_tblView->viewport()->update();
    }
    refreshTaskCount();
}

void ViewController::selectRowByCode(int row)
{
    m_tblView->selectionModel()->select(m_model->index(row, 0),
                                        QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    m_tblView->selectionModel()->setCurrentIndex(m_model->index(row, 0), QItemSelectionModel::NoUpdate);
    m_tblView->scrollTo(m_model->index(row, 0));
}

void ViewController::refreshTaskCount()
{
    const auto n = m_store.tasksInView.size();
    m_statusMessage->setText(n == 1 ? QStringLiteral("1 task") : QStringLiteral("%1 tasks").arg(n));
    if (n == 0) {
        m_emptyHint->setText(m_store.fullList().empty()
                                 ? QStringLiteral("No tasks yet.\nPress New Task (Ctrl+N) to add the first one.")
                             : m_store.isSearching ? QStringLiteral("No task matches the search.")
                                                   : QStringLiteral("No tasks in this view."));
        m_emptyHint->setGeometry(m_tblView->viewport()->rect());
        m_emptyHint->show();
    } else {
        m_emptyHint->hide();
    }
}

void ViewController::tableViewSelectionDidChange()
{
    const int row = selectedRow();
    if (row < 0)
        return;
    const task* t = m_model->taskAt(row);
    if (!t)
        return;
    const std::string key = t->key;
    const std::int64_t found = m_store.findTask(key);
    TAMSEL_TRACE("Selected row " << row << " index " << found);
    if (found >= 0) {
        setHideButtonState(m_store.isSelectedTaskHidden());
        enableTaskButtons();
    } else {
        disableTaskButtons();
    }
}

void ViewController::sortDescriptorsDidChange(int column, Qt::SortOrder order)
{
    if (column < 0 || column >= static_cast<int>(kColumnIds.size()))
        return;
    TAMSEL_TRACE("Sort by " << kColumnIds[static_cast<std::size_t>(column)]
                            << (order == Qt::AscendingOrder ? " ascending" : " descending"));
    m_store.sortTasks(kColumnIds[static_cast<std::size_t>(column)], order == Qt::AscendingOrder);
    reloadTable();
}

void ViewController::setHideButtonState(bool hidden)
{
    const QString image = hidden ? QStringLiteral("AppHideIcon") : QStringLiteral("AppShowIcon");
    m_hideButton->setIcon(QIcon(QStringLiteral(":/icons/%1.svg").arg(image)));
    m_hideButton->setProperty("imageName", image);
    m_hideButton->setToolTip(hidden ? QStringLiteral("UNHIDE") : QStringLiteral("HIDE"));
    m_hideAction->setText(hidden ? QStringLiteral("Show &Hidden Task") : QStringLiteral("&Hide Task"));
}

void ViewController::disableTaskButtons()
{
    for (QPushButton* b : {m_editButton, m_deleteButton, m_hideButton, m_shareButton, m_closeButton, m_cloneButton})
        b->setEnabled(false);
    for (QAction* a : {m_editAction, m_deleteAction, m_hideAction, m_shareAction, m_closeAction, m_cloneAction})
        a->setEnabled(false);
}

void ViewController::enableTaskButtons()
{
    for (QPushButton* b : {m_editButton, m_deleteButton, m_hideButton, m_upperButton, m_downerButton, m_shareButton,
                           m_closeButton, m_cloneButton})
        b->setEnabled(true);
    for (QAction* a : {m_editAction, m_deleteAction, m_hideAction, m_upperAction, m_downerAction, m_shareAction,
                       m_closeAction, m_cloneAction})
        a->setEnabled(true);
}

// ---------------------------------------------------------------------------------------------
// The task list file

void ViewController::clearSortIndicator()
{
    QSignalBlocker block(m_tblView->horizontalHeader());
    m_tblView->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
}

void ViewController::writeTaskFile()
{
    // The list stays on screen whatever happens; a failed save is said where the user looks,
    // and the next change tries again.
    if (!m_taskFile.writeTaskFile(m_store)) {
        const QString why = qs(m_taskFile.lastError());
        statusBar()->showMessage(QStringLiteral("The task list could not be saved") +
                                     (why.isEmpty() ? QStringLiteral(".") : QStringLiteral(": ") + why),
                                 15000);
    }
    if (m_watcher)
        m_watcher->acceptCurrent();
    showKeptAsideNotice();
}

void ViewController::reloadFromFile()
{
    // The file's rows replace the full list; an active search is applied again to them. A file
    // that cannot be read leaves the list as it is, so that the next write saves it.
    // The selection follows its task by key: another program's file may hold the tasks in other
    // places, and an open edit form must still save to the task it shows.
    const std::string selectedKey = m_store.hasSelection() ? m_store.selectedTask().key : std::string();
    m_taskFile.reloadTaskFile(m_store);
    if (!selectedKey.empty())
        m_store.findTask(selectedKey);
    clearSortIndicator();
    if (m_watcher)
        m_watcher->acceptCurrent();
    showKeptAsideNotice();
}

void ViewController::showKeptAsideNotice()
{
    if (!isVisible())
        return; // shown once the window is on screen
    if (auto kept = m_taskFile.takeKeptAside()) {
        alerts().notice(QStringLiteral("The task list file could not be read, so Tamsel kept it aside as \"%1\" "
                                       "and started with an empty list. Your tasks are still in that file.")
                            .arg(QString::fromStdString(kept->string())));
    }
}

void ViewController::taskFileChangedOnDisk()
{
    reloadFromFile();
    disableTaskButtons();
    reloadTable();
    statusBar()->showMessage(QStringLiteral("The task list was changed by another program and has been reloaded."),
                             6000);
}

// ---------------------------------------------------------------------------------------------
// Commands

void ViewController::sharingTask()
{
    if (!m_store.hasSelection())
        return;
    const QString text = qs(m_store.taskMessage());
    const QString subject = QStringLiteral("ToDo: ") + qs(m_store.selectedTask().name);
    ShareMenu* menu = ShareMenu::forText(text, subject, this);
    // Popping up from inside the button's press would leave the button pressed; open it once the
    // press has been handled.
    QPointer<ShareMenu> guard(menu);
    QTimer::singleShot(0, this, [this, guard] {
        if (guard)
            guard->popupAt(m_shareButton->isVisible() ? m_shareButton : nullptr);
    });
    m_shareButton->setDown(false);
}

void ViewController::cloneTask()
{
    if (!m_store.hasSelection())
        return;
    m_store.cloneSelectedTask();
    reloadTable();
    disableTaskButtons();
    writeTaskFile();
}

void ViewController::closeTask()
{
    if (!m_store.hasSelection())
        return;
    TAMSEL_TRACE("Close Task");
    if (m_store.selectedTask().status != 0) {
        alerts().notice(QStringLiteral("Task already closed"));
        return;
    }
    if (SoundPlayer* sound = soundPlayer())
        sound->play();
    m_store.closeSelectedTask();
    reloadTable();
    disableTaskButtons();
    writeTaskFile();
}

void ViewController::hideClicked()
{
    if (!m_store.hasSelection())
        return;
    TAMSEL_TRACE("Hide Pressed!");
    if (m_store.isSelectedTaskHidden()) {
        setHideButtonState(false);
        m_store.unhideSelectedTask();
    } else {
        setHideButtonState(true);
        m_store.hideSelectedTask();
    }
    m_store.refreshSearchResults();
    reloadTable();
    disableTaskButtons();
    writeTaskFile();
}

void ViewController::btnDeleteTask_Click()
{
    if (!m_store.hasSelection())
        return;
    const task doomed = m_store.selectedTask();
    if (confirmYesNo(kDeleteQuestion, qs(doomed.name))) {
        TAMSEL_TRACE("Ok Pressed!");
        deleteTaskFromCloud(doomed.key);
        m_store.deleteSelectedTask();
    }
    m_store.refreshSearchResults();
    reloadTable();
    disableTaskButtons();
    writeTaskFile();
}

void ViewController::upper()
{
    move(true);
}

void ViewController::downer()
{
    move(false);
}

void ViewController::move(bool up)
{
    const std::string key = m_store.selectedTask().key;
    if (m_store.hasSelection() && currentView() == kGlobalAllView) {
        m_store.moveTask(up);
        reloadTable();
        disableTaskButtons();
        const std::int64_t index = m_store.findTask(key);
        // Without a search the rows of this view follow the stored order; during one, find the row.
        const int row = m_store.isSearching ? m_model->rowOfKey(key) : static_cast<int>(index);
        if (row >= 0 && row < m_model->rowCount())
            selectRowByCode(row);
        writeTaskFile();
    } else if (currentView() != kGlobalAllView) {
        alerts().notice(up ? QStringLiteral("Change to Global-All View to order Tasks.")
                           : QStringLiteral("Change to the Global-All View to order Tasks."));
    } else {
        alerts().notice(QStringLiteral("Select a Task."));
    }
}

void ViewController::ChangeView()
{
    TAMSEL_TRACE("Change View " << currentView());
    const int v = static_cast<int>(currentView());
    if (v >= 0 && v < static_cast<int>(m_viewActions->actions().size()))
        m_viewActions->actions().at(v)->setChecked(true);
    disableTaskButtons();
    m_store.refreshSearchResults();
    reloadTable();
}

void ViewController::search(const QString& term)
{
    m_store.search(ss(term));
    reloadTableFollowingSelection();
}

void ViewController::doubleClickTable(const QModelIndex& index)
{
    TAMSEL_TRACE("Double Click");
    if (!index.isValid() || !m_model->taskAt(index.row()))
        return;
    openEditForm();
}

void ViewController::addEnhancement()
{
    screens::open("webPage", this);
}

void ViewController::openAddForm()
{
    auto* form = new ViewControllerAdd(this);
    formPresenter()(form);
}

void ViewController::openEditForm()
{
    if (!m_store.hasSelection())
        return;
    auto* form = new ViewControllerEdit(this);
    formPresenter()(form);
}

// ---------------------------------------------------------------------------------------------
// Cloud: push, pull and the cloud part of delete go through the cloud commands the application
// installs (cloud_commands.h). Until they are installed the controls are disabled and a delete
// deletes locally only.

void ViewController::UpdateToCloud()
{
    const CloudCommands& cloud = cloudCommands();
    if (!cloud.push || m_cloudRunning)
        return;
    // The window stays usable while the push runs; only a second push or pull waits for its end.
    m_cloudRunning = true;
    updateScreenActions();
    QPointer<ViewController> self(this);
    cloud.push([self](bool ok) {
        if (!self)
            return;
        self->m_cloudRunning = false;
        self->updateScreenActions();
        alerts().notice(ok ? QStringLiteral("Sync to iCloud succesfully!") : QStringLiteral("Error sync to iCloud!"));
    });
}

void ViewController::UpdateFromCoud()
{
    const CloudCommands& cloud = cloudCommands();
    if (!cloud.pull || m_cloudRunning)
        return;
    if (!confirmYesNo(kPullQuestion, kPullDetail))
        return;
    TAMSEL_TRACE("Ok Pressed!");
    m_cloudRunning = true;
    updateScreenActions();
    QPointer<ViewController> self(this);
    cloud.pull([self](bool ok) {
        if (!self)
            return;
        self->m_cloudRunning = false;
        self->updateScreenActions();
        alerts().notice(ok ? QStringLiteral("Sync from iCloud succesfully!")
                           : QStringLiteral("Error sync from iCloud!"));
    });
}

void ViewController::deleteTaskFromCloud(const std::string& key)
{
    const CloudCommands& cloud = cloudCommands();
    if (cloud.deleteTask)
        cloud.deleteTask(key);
}

// ---------------------------------------------------------------------------------------------
// Notifications

void ViewController::reloadTableData()
{
    m_store.refreshSearchResults();
    reloadTable();
    disableTaskButtons();
    writeTaskFile();
}

void ViewController::updateComplete()
{
    m_statusMessageLabel->setText(qs(m_store.lastMessage));
}

void ViewController::interfaceModeChanged()
{
    TAMSEL_TRACE("Dark mode change");
    reloadFromFile();
    disableTaskButtons();
    reloadTable();
    for (QAction* a : m_appearanceActions->actions())
        if (a->objectName() == QStringLiteral("appearance") + Appearance::modeName(Appearance::instance().mode()))
            a->setChecked(true);
}

// ---------------------------------------------------------------------------------------------
// Window events

void ViewController::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    m_tblView->verticalHeader()->setDefaultSectionSize(kRowHeight);
    reloadTable();
    disableTaskButtons();
    setMinimumSize(1040, 430);
    QTimer::singleShot(0, this, &ViewController::showKeptAsideNotice);
}

void ViewController::closeEvent(QCloseEvent* event)
{
    TAMSEL_TRACE("Close");
    saveLayout();
    event->accept();
    emit windowClosed();
}

bool ViewController::eventFilter(QObject* watched, QEvent* event)
{
    if (m_emptyHint && watched == m_tblView->viewport() && event->type() == QEvent::Resize)
        m_emptyHint->setGeometry(m_tblView->viewport()->rect());
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (watched == m_tblView && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
            key->modifiers() == Qt::NoModifier) {
            if (m_editButton->isEnabled())
                openEditForm();
            return true;
        }
        if (watched == m_searchField && key->key() == Qt::Key_Escape) {
            m_searchField->clear();
            m_tblView->setFocus();
            return true;
        }
        if (watched == m_searchField && key->key() == Qt::Key_Down) {
            m_tblView->setFocus();
            return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

void ViewController::restoreLayout()
{
    auto& settings = platform::settings();
    const std::string geometry = settings.getString(kGeometryKey);
    if (!geometry.empty())
        restoreGeometry(QByteArray::fromBase64(QByteArray::fromStdString(geometry)));
    else
        resize(1280, 720);
    const QStringList widths = qs(settings.getString(kColumnWidthsKey)).split(QLatin1Char(','), Qt::SkipEmptyParts);
    for (int c = 0; c < widths.size() && c < m_model->columnCount(); ++c) {
        bool ok = false;
        const int w = widths[c].toInt(&ok);
        if (ok && w >= 20 && w <= 4000)
            m_tblView->horizontalHeader()->resizeSection(c, w);
    }
}

void ViewController::saveLayout() const
{
    auto& settings = platform::settings();
    settings.setString(kGeometryKey, saveGeometry().toBase64().toStdString());
    QStringList widths;
    for (int c = 0; c < m_model->columnCount(); ++c)
        widths << QString::number(m_tblView->horizontalHeader()->sectionSize(c));
    settings.setString(kColumnWidthsKey, widths.join(QLatin1Char(',')).toStdString());
}

} // namespace tamsel::ui
