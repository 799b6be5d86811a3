// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's actions and menus. Every command is a QAction named after its command, so the
// menus, the shortcuts, the buttons and the table's context menu run the same thing.

#include "ui/main/view_controller.h"

#include "ui/app_services.h"
#include "ui/main/main_window_views.h"
#include "ui/util/appearance.h"
#include "ui/util/screens.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QComboBox>
#include <QIcon>
#include <QLineEdit>
#include <QMenuBar>
#include <QMessageBox>
#include <QTableView>
#include <QToolButton>

#include <array>

namespace tamsel::ui {

namespace {

/// One command of the window: where the window keeps its action, the action's name, menu text,
/// tip, shortcut, icon (":/icons/<icon>.svg"; none when empty) and the command it runs.
struct ActionSpec
{
    // A pointer to the window's member, not to an action: `createActions` makes the action first
    // and then stores it through this, so one loop can fill fields of different names.
    QAction* ViewController::*outlet;
    const char* name;
    const char* text;
    const char* tip;
    // May be empty; `createActions` then sets no shortcut. A standard key such as
    // `QKeySequence::New` takes the platform's own binding, while a written combination is the
    // same key values everywhere.
    QKeySequence shortcut;
    const char* icon;
    void (ViewController::*command)();
};

/// A menu item that opens a secondary screen: the action's name, menu text, tip and screen.
struct ScreenActionSpec
{
    const char* name;
    const char* text;
    // May be an empty string but not null, because `makeScreenAction` reads its first character.
    const char* tip;
    const char* screen;
};

} // namespace

// Common path for the window's named actions. The window owns the result. `slot` may be null, for
// a caller that connects `triggered` itself because its command needs an argument or is not a
// ViewController method, as the screen actions and Quit do.
QAction* ViewController::makeAction(const QString& name, const QString& text, const QString& tip,
                                    void (ViewController::*slot)())
{
    auto* action = new QAction(text, this);
    action->setObjectName(name);
    action->setStatusTip(tip);
    action->setToolTip(tip);
    if (slot)
        connect(action, &QAction::triggered, this, slot);
    // Attaching the action to the window as well keeps its shortcut working there whichever menus
    // hold it.
    addAction(action);
    return action;
}

// Builds on `makeAction` with a null slot, since opening a screen needs its name, which a plain
// member pointer cannot carry. `text` and `tip` come in untranslated, marked with QT_TR_NOOP by
// the caller, and are translated here. With an empty tip Qt falls back on the action's text for
// the tooltip.
QAction* ViewController::makeScreenAction(const char* name, const char* text, const char* tip, const char* screen)
{
    QAction* action = makeAction(QString::fromLatin1(name), tr(text), *tip ? tr(tip) : QString(), nullptr);
    // The lambda and the list entry each hold their own copy of the name, so neither depends on
    // how long the caller's pointer stays valid.
    const std::string target = screen;
    connect(action, &QAction::triggered, this, [this, target] { m_services.screens.open(target, this); });
    // Being in this list is what lets `updateScreenActions` enable and disable the action; one
    // left out would stay enabled without its screen.
    m_screenActions.emplace_back(action, target);
    return action;
}

// Reads the state afresh rather than tracking it. It uses the enhancement and cloud actions
// without a null check, so it may run only after `createActions`.
void ViewController::updateScreenActions()
{
    for (auto& [action, screen] : m_screenActions)
        action->setEnabled(m_services.screens.has(screen));
    // Handled apart from the loop because this action comes from the command table and runs a
    // method of the window, so it has no entry in `m_screenActions`.
    m_enhancementAction->setEnabled(m_services.screens.has(screen::kWebPage));
    // Without a cloud service this is false whatever the flag says; with one, it is false while a
    // run is under way. The command bar's push and pull buttons follow, as they show these same
    // actions.
    const bool cloudIdle = m_services.cloud != nullptr && !m_cloudRunning;
    m_pushAction->setEnabled(cloudIdle);
    m_pullAction->setEnabled(cloudIdle);
    m_syncAction->setEnabled(cloudIdle);
}

void ViewController::focusSearchField()
{
    m_searchField->setFocus(Qt::ShortcutFocusReason);
    // With the old term selected, typing replaces it at once.
    m_searchField->selectAll();
}

// Makes the actions from one table, then hands two of them to the command bar. The tool buttons
// must exist already, which holds because the constructor calls `buildWindow` before `buildMenus`.
void ViewController::createActions()
{
    // One row per command. The order of the rows does not matter, since `buildMenus` lays out the
    // menus itself. QT_TR_NOOP only marks the texts for the translators; the loop below translates
    // them. A new command needs a row here, a member to hold it and a place in a menu.
    const ActionSpec commands[] = {
        {&ViewController::m_addAction, "addTask", QT_TR_NOOP("&New Task..."), QT_TR_NOOP("Add a new task"),
         QKeySequence::New, "new", &ViewController::openAddForm},
        {&ViewController::m_editAction, "editTask", QT_TR_NOOP("&Edit Task..."), QT_TR_NOOP("Edit the selected task"),
         Qt::CTRL | Qt::Key_E, "edit", &ViewController::openEditForm},
        {&ViewController::m_shareAction, "sharingTask", QT_TR_NOOP("&Share Task..."),
         QT_TR_NOOP("Share the selected task"), Qt::CTRL | Qt::SHIFT | Qt::Key_S, "share",
         &ViewController::sharingTask},
        {&ViewController::m_cloneAction, "cloneTask", QT_TR_NOOP("Clo&ne Task"),
         QT_TR_NOOP("Add a copy of the selected task"), Qt::CTRL | Qt::Key_D, "clone", &ViewController::cloneTask},
        {&ViewController::m_closeAction, "closeTask", QT_TR_NOOP("&Close Task"),
         QT_TR_NOOP("Mark the selected task closed"), Qt::CTRL | Qt::Key_K, "close-task", &ViewController::closeTask},
        {&ViewController::m_hideAction, "hideClicked", QT_TR_NOOP("&Hide or Show Task"),
         QT_TR_NOOP("Hide the selected task, or show it again"), Qt::CTRL | Qt::Key_H, "",
         &ViewController::hideClicked},
        {&ViewController::m_deleteAction, "btnDeleteTask_ClickWithSender", QT_TR_NOOP("&Delete Task..."),
         QT_TR_NOOP("Delete the selected task"), QKeySequence::Delete, "delete", &ViewController::btnDeleteTask_Click},
        {&ViewController::m_upperAction, "upper", QT_TR_NOOP("Move U&p"),
         QT_TR_NOOP("Move the selected task one place up"), Qt::ALT | Qt::Key_Up, "move-up", &ViewController::upper},
        {&ViewController::m_downerAction, "downer", QT_TR_NOOP("Move Do&wn"),
         QT_TR_NOOP("Move the selected task one place down"), Qt::ALT | Qt::Key_Down, "move-down",
         &ViewController::downer},
        {&ViewController::m_findAction, "search", QT_TR_NOOP("&Find..."), QT_TR_NOOP("Search the tasks"),
         QKeySequence::Find, "", &ViewController::focusSearchField},
        {&ViewController::m_pushAction, "UpdateToCloud", QT_TR_NOOP("&Push to Cloud"),
         QT_TR_NOOP("Save every task to the cloud"), Qt::CTRL | Qt::SHIFT | Qt::Key_P, "cloud-up",
         &ViewController::UpdateToCloud},
        {&ViewController::m_pullAction, "UpdateFromCoud", QT_TR_NOOP("P&ull from Cloud..."),
         QT_TR_NOOP("Bring the tasks saved in the cloud into this list"), Qt::CTRL | Qt::SHIFT | Qt::Key_L,
         "cloud-down", &ViewController::UpdateFromCoud},
        {&ViewController::m_syncAction, "syncWithCloud", QT_TR_NOOP("S&ync with CalDAV Server"),
         QT_TR_NOOP("Bring in what other clients changed on the CalDAV server and send what changed here"),
         Qt::CTRL | Qt::SHIFT | Qt::Key_Y, "", &ViewController::syncWithCloud},
        {&ViewController::m_importAction,
         "importTasks",
         QT_TR_NOOP("&Import..."),
         QT_TR_NOOP("Add and update tasks from an iCalendar, CSV, JSON or todo.txt file"),
         {},
         "",
         &ViewController::importTasks},
        {&ViewController::m_exportAction,
         "exportTasks",
         QT_TR_NOOP("E&xport..."),
         QT_TR_NOOP("Save every task as iCalendar, CSV, JSON or todo.txt"),
         {},
         "",
         &ViewController::exportTasks},
        {&ViewController::m_exportViewAction,
         "exportCurrentView",
         QT_TR_NOOP("Export Current &View..."),
         QT_TR_NOOP("Save the tasks of the current view as iCalendar, CSV, JSON or todo.txt"),
         {},
         "",
         &ViewController::exportCurrentView},
        {&ViewController::m_enhancementAction,
         "addEnhancement",
         QT_TR_NOOP("Tamsel on the &Web"),
         QT_TR_NOOP("Open the Tamsel web page"),
         {},
         "",
         &ViewController::addEnhancement},
    };
    for (const ActionSpec& c : commands) {
        QAction* action = makeAction(QString::fromLatin1(c.name), tr(c.text), tr(c.tip), c.command);
        if (!c.shortcut.isEmpty())
            action->setShortcut(c.shortcut);
        // The table holds bare names: "new" becomes ":/icons/new.svg". An empty one, as for
        // "hideClicked", would name a file ":/icons/.svg", so it is skipped.
        if (*c.icon)
            action->setIcon(QIcon(QStringLiteral(":/icons/%1.svg").arg(QLatin1String(c.icon))));
        // From here on the member is set; the menus and `connectCloudButtons` read it and would
        // find null before this loop has run.
        this->*c.outlet = action;
    }
    connectCloudButtons();
}

void ViewController::connectCloudButtons()
{
    // The push and pull buttons of the command bar are these actions.
    m_pushButton->setDefaultAction(m_pushAction);
    m_pullButton->setDefaultAction(m_pullAction);
    for (QToolButton* b : {m_pushButton, m_pullButton}) {
        b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        b->setAutoRaise(false);
    }
    // A tool button shows its action's icon text, so the bar reads "Push" while the menus keep the
    // longer "Push to Cloud".
    m_pushAction->setIconText(tr("Push"));
    m_pullAction->setIconText(tr("Pull"));
    // The short label does not say where the tasks go, so screen readers get the full phrase.
    m_pushButton->setAccessibleName(tr("Push to cloud"));
    m_pullButton->setAccessibleName(tr("Pull from cloud"));
}

// The actions are taken by value when the menu is built, so each member must be set before the
// call: one that is still null silently becomes a separator. An empty list gives a menu for the
// caller to fill.
QMenu* ViewController::addMenu(const QString& title, std::initializer_list<QAction*> actions)
{
    QMenu* menu = menuBar()->addMenu(title);
    for (QAction* a : actions) {
        if (a)
            menu->addAction(a);
        else
            menu->addSeparator();
    }
    connect(menu, &QMenu::aboutToShow, this, &ViewController::updateScreenActions);
    return menu;
}

// The order matters: the actions come first, then the menus that list them, and last the first
// refresh of what is enabled.
void ViewController::buildMenus()
{
    createActions();
    auto* quit = makeAction(QStringLiteral("quit"), tr("&Quit"), tr("Quit Tamsel"), nullptr);
    quit->setShortcut(QKeySequence::Quit);
    quit->setMenuRole(QAction::QuitRole);
    // Quit goes through the window's close, so `closeEvent` can still refuse it when `mayClose`
    // says no, and the layout is saved as with the title bar's button.
    connect(quit, &QAction::triggered, this, &QWidget::close);
    auto* printSchedule =
        makeAction(QStringLiteral("printSchedule"), tr("Print Sc&hedule..."),
                   tr("Print or save as PDF a team member's or client's schedule for a range of days"),
                   &ViewController::openPrintSchedule);
    printSchedule->setShortcut(QKeySequence::Print);
    addMenu(tr("&File"), {m_addAction, m_shareAction, nullptr, m_importAction, m_exportAction, m_exportViewAction,
                          printSchedule, nullptr, m_pushAction, m_pullAction, nullptr, quit});

    // Kept in locals because no other method needs them; the cloud settings action appears in both
    // the Edit and the Cloud menu.
    QAction* messaging = makeScreenAction("openMessagingSettings", QT_TR_NOOP("&Messaging Settings..."),
                                          QT_TR_NOOP("The SMS account, sender and texts"), screen::kMessagingSettings);
    QAction* cloudSettings =
        makeScreenAction("openCloudSettings", QT_TR_NOOP("C&loud Settings..."),
                         QT_TR_NOOP("Where the cloud copy of the tasks is kept"), screen::kCloudSettings);
    // Must come before the Edit menu, which would otherwise get two separators in place of Undo
    // and Redo.
    buildUndoActions();
    addMenu(tr("&Edit"), {m_undoAction, m_redoAction, nullptr, m_editAction, m_cloneAction, m_closeAction, m_hideAction,
                          m_deleteAction, nullptr, m_upperAction, m_downerAction, nullptr, m_findAction, nullptr,
                          messaging, cloudSettings});

    addMenu(tr("&Cloud"), {m_syncAction, nullptr, m_pushAction, m_pullAction, nullptr, cloudSettings});

    buildViewMenu();
    buildWindowMenu();
    buildHelpMenu();
    buildContextMenu();
    // Sets the states once now, because shortcuts and tool buttons can be used before any menu has
    // been opened.
    updateScreenActions();
}

void ViewController::buildViewMenu()
{
    QMenu* view = addMenu(tr("&View"), {});
    m_viewActions = new QActionGroup(this);
    m_viewActions->setExclusive(true);
    // `v` is at once the index into the names, the chooser's index and the number in the object
    // name, so the chooser must list the views in the same order.
    for (int v = 0; v < static_cast<int>(kViewNames.size()); ++v) {
        auto* a = new QAction(tr(kViewNames[static_cast<std::size_t>(v)]), m_viewActions);
        a->setObjectName(QStringLiteral("view%1").arg(v));
        a->setCheckable(true);
        // Matches the view 0 that the constructor chooses. `setChecked` does not emit `triggered`,
        // so nothing is switched here.
        a->setChecked(v == 0);
        // The first ten views take Ctrl and a digit: v = 0 gives 1, v = 8 gives 9, and v = 9 gives
        // (9 + 1) % 10 = 0. Index 10 takes Ctrl+Shift+O, and so would any later one, so a twelfth
        // view needs a key of its own.
        a->setShortcut(v < 10 ? QKeySequence(Qt::CTRL | static_cast<Qt::Key>(Qt::Key_0 + (v + 1) % 10))
                              : QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_O));
        // Only moves the chooser, so a view picked in the menu takes the same path as one picked
        // in the combo box.
        connect(a, &QAction::triggered, this, [this, v] { m_viewSelection->setCurrentIndex(v); });
        view->addAction(a);
    }
    view->addSeparator();
    QMenu* appearance = view->addMenu(tr("&Appearance"));
    m_appearanceActions = new QActionGroup(this);
    const std::array<std::pair<AppearanceMode, const char*>, 3> modes = {
        std::pair{AppearanceMode::Light, QT_TR_NOOP("&Light")}, std::pair{AppearanceMode::Dark, QT_TR_NOOP("&Dark")},
        std::pair{AppearanceMode::System, QT_TR_NOOP("&Follow System")}};
    for (const auto& [mode, title] : modes) {
        auto* a = new QAction(tr(title), m_appearanceActions);
        // `interfaceModeChanged` finds the action to check by this exact name, so the two must be
        // built alike.
        a->setObjectName(QStringLiteral("appearance") + Appearance::modeName(mode));
        a->setCheckable(true);
        a->setChecked(m_services.appearance.mode() == mode);
        // The mode is copied into the lambda, as the loop's binding is gone by the time the user
        // picks an entry.
        connect(a, &QAction::triggered, this, [this, m = mode] { m_services.appearance.setMode(m); });
        appearance->addAction(a);
    }
}

void ViewController::buildWindowMenu()
{
    const ScreenActionSpec screens[] = {
        {"openClients", QT_TR_NOOP("&Clients"), "", screen::kClients},
        {"openTeamMembers", QT_TR_NOOP("&Team Members"), "", screen::kTeamMembers},
        {"openSendSchedule", QT_TR_NOOP("&Send Schedule..."), "", screen::kSendSchedule},
        {"openNotes", QT_TR_NOOP("&Notes"), "", screen::kNotes},
        {"openWhiteboard", QT_TR_NOOP("&Whiteboard"), "", screen::kWhiteboard},
    };
    QMenu* window = addMenu(tr("&Window"), {});
    for (const ScreenActionSpec& s : screens)
        window->addAction(makeScreenAction(s.name, s.text, s.tip, s.screen));
    // Opened by the window itself and not listed in `m_screenActions`, so it stays enabled
    // whichever screens are registered.
    auto* week = window->addAction(tr("W&eek"), this, &ViewController::openWeekView);
    week->setObjectName(QStringLiteral("openWeek"));
    week->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_W));
    window->addSeparator();
    auto* minimize = window->addAction(tr("&Minimize"), this, &QWidget::showMinimized);
    minimize->setObjectName(QStringLiteral("minimizeWindow"));
    minimize->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_M));
}

void ViewController::buildHelpMenu()
{
    QMenu* help = addMenu(tr("&Help"), {m_enhancementAction});
    // Both arguments go into one `arg` call, which fills the two places of %2 together and does
    // not search the inserted version text for further markers.
    auto* about = help->addAction(tr("&About Tamsel"), this, [this] {
        QMessageBox::about(this, tr("About Tamsel"),
                           tr("<h3>Tamsel</h3><p>Version %1</p><p>Your tasks, clients and schedules in "
                              "one place.</p><p><a href=\"%2\">%2</a></p>")
                               .arg(QApplication::applicationVersion(), QStringLiteral(TAMSEL_HOME_PAGE)));
    });
    about->setObjectName(QStringLiteral("about"));
    about->setMenuRole(QAction::AboutRole);
}

void ViewController::buildContextMenu()
{
    // The table's context menu offers the commands of the selected task.
    m_tblView->setContextMenuPolicy(Qt::ActionsContextMenu);
    // With this policy Qt builds the menu from the table's own actions in the order they were
    // added, so the order of these calls is the order the user sees.
    for (QAction* a : {m_editAction, m_cloneAction, m_closeAction, m_hideAction, m_shareAction})
        m_tblView->addAction(a);
    // A plain widget has no call for adding a separator, so an action marked as one stands in,
    // keeping Delete apart from the other commands.
    auto* sep = new QAction(this);
    sep->setSeparator(true);
    m_tblView->addAction(sep);
    m_tblView->addAction(m_deleteAction);
}

} // namespace tamsel::ui
