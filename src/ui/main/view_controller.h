#pragma once

#include "model/change.h"
#include "model/change_writer.h"
#include "model/task_file.h"
#include "platform/notification_center.h"

#include <QMainWindow>
#include <QPointer>

#include <array>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QAbstractButton;
class QAction;
class QActionGroup;
class QComboBox;
class QDialog;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QMenu;
class QProgressBar;
class QPushButton;
class QTableView;
class QToolButton;

namespace tamsel {
class TaskManager;
} // namespace tamsel

namespace tamsel::ui {

struct AppServices;
class Alerts;
class TaskTableModel;
class TaskFileWatcher;

/// The main window: the task table over the store's current view, the task commands, the view
/// chooser, the search field, the menus, and the handlers of the "reload", "update" and
/// appearance-changed notifications. It is the only reader and writer of the task list file.
///
/// Every control has its outlet name as object name (`tblView`, `hideButton`, ...) and every
/// command is a QAction of its action name (`cloneTask`, `hideClicked`, ...).
class ViewController : public QMainWindow
{
    Q_OBJECT
public:
    /// Builds the window and runs the start-up sequence: reads the task list file into the store,
    /// chooses view 0, sorts by start date, reloads the table with the task buttons disabled and
    /// registers for the notifications.
    explicit ViewController(AppServices& services,
                            std::optional<std::filesystem::path> taskFilePath = TaskFile::defaultPath(),
                            QWidget* parent = nullptr);
    ~ViewController() override;

    TaskFile& taskFile() { return m_taskFile; }
    TaskTableModel* tableModel() const { return m_model; }
    /// The view chooser's current item.
    std::int64_t currentView() const;

public slots:
    // Commands of the task buttons and menus.
    void sharingTask();
    void cloneTask();
    void closeTask();
    void hideClicked();
    void btnDeleteTask_Click();
    void upper();
    void downer();
    void ChangeView();
    void search(const QString& term);
    void doubleClickTable(const QModelIndex& index);
    void UpdateToCloud();
    void UpdateFromCoud();
    /// Two-way sync with the CalDAV server: what other clients changed comes in, what changed here
    /// goes out, and one notice names every conflict.
    void syncWithCloud();
    void addEnhancement();
    /// Opens the add form.
    void openAddForm();
    /// Opens the edit form for the selected task (nothing without a selection).
    void openEditForm();
    /// File > Import...: merges a chosen iCalendar, CSV, JSON or todo.txt file into the list by key
    /// and tells how many tasks were added and updated (interchange_actions.cpp).
    void importTasks();
    /// File > Export...: every task of the list to a chosen file, the format by its extension.
    void exportTasks();
    /// File > Export Current View...: the tasks the table shows.
    void exportCurrentView();

    // Notification handlers.
    void reloadTableData();
    void updateComplete();
    void interfaceModeChanged();

    // Table handlers.
    void tableViewSelectionDidChange();
    void sortDescriptorsDidChange(int column, Qt::SortOrder order);

    void disableTaskButtons();
    void enableTaskButtons();

    /// Re-reads the task list file after another program replaced it.
    void taskFileChangedOnDisk();

    /// Edit > Undo and Redo: take back the window's latest change, or make again the one last
    /// taken back.
    void undo();
    void redo();
    /// Window > Week: the week view, one window, following the window's changes (view_controller_week.cpp).
    void openWeekView();
    /// Opens the edit form on the task of this key (the last one with it); nothing when none has it.
    void editTaskByKey(const std::string& key);
    /// File > Print Schedule…: one person's schedule for a range of days, printed or as a PDF.
    void openPrintSchedule();

signals:
    /// The table was laid out again from the store: the week view follows.
    void tableReloaded();
    /// The user closed the main window, which ends the program.
    void windowClosed();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The widgets (view_controller_layout.cpp).
    void buildWindow();
    QHBoxLayout* buildCommandBar();
    void addViewSearchAndCloud(QHBoxLayout* bar);
    QTableView* buildTable();
    void buildStatusLine();
    void connectControls();
    static QPushButton* makeButton(const char* name, const char* text, const char* tip, const char* accessible,
                                   const char* icon);

    // The actions and menus (view_controller_actions.cpp).
    void buildMenus();
    void createActions();
    void connectCloudButtons();
    void buildViewMenu();
    void buildWindowMenu();
    void buildHelpMenu();
    void buildContextMenu();
    /// A menu of the menu bar with these actions (null for a separator), whose opening brings the
    /// screen and cloud actions up to date.
    QMenu* addMenu(const QString& title, std::initializer_list<QAction*> actions);
    QAction* makeAction(const QString& name, const QString& text, const QString& tip, void (ViewController::*slot)());
    /// An action that opens a secondary screen; enabled while the screen is registered.
    QAction* makeScreenAction(const char* name, const char* text, const char* tip, const char* screen);
    void updateScreenActions();
    void focusSearchField();
    /// Writes the tasks to a file the user chooses.
    void exportToChosenFile(const std::vector<task>& tasks, const QString& caption);

    /// Rebuilds the view and the rows, then shows the store's selection again: the keyboard's
    /// current row is the selected task's row, and while the user's pick stands, that row is
    /// highlighted and the task buttons are on exactly when the task is among the rows.
    void reloadTable();
    /// Puts the highlight, the current row and the task buttons in agreement with the selection.
    void showSelection();
    /// The store's selected task is among the rows shown; only then may a command act on it.
    bool selectionShown() const;
    void writeTaskFile();
    void clearSortIndicator();
    /// Empties the store and loads the file again, keeping an active search applied.
    void reloadFromFile();
    /// The same without telling the user anything; false when the file could not be read.
    bool reloadStoreFromFile();
    void setHideButtonState(bool hidden);
    int selectedRow() const;
    void selectRowByCode(int row);
    void setTaskButtonsEnabled(bool on);
    void refreshTaskCount();
    /// Picks the task of this key after an add or a clone: highlighted, scrolled to, focused.
    void showNewTask(const std::string& key);
    void showKeptAsideNotice();
    void move(bool up);

    /// The status bar's part of a push or pull: its text, its progress (a busy bar while the
    /// amount is not known) and its Cancel button, shown while the run goes on.
    void beginCloudRun(const QString& what);
    void showCloudProgress(std::size_t done, std::size_t total);
    void cancelCloudRun();
    void endCloudRun();
    /// The status bar's widgets of a push or pull, in their order there.
    std::array<QWidget*, 4> cloudRunWidgets() const;
    /// Runs a push, pull or sync against a CalDAV server as one undoable change of the list, and
    /// ends with one notice saying what it did, naming each conflict.
    void runOnCalDav(const QString& busy, const QString& done,
                     const std::function<void(std::function<void(bool)>)>& start);

    /// Deletes the task's records in the cloud, if it has any; the local delete does not wait.
    void deleteTaskFromCloud(const std::string& key);

    void restoreLayout();
    void saveLayout() const;

    // Changes, undo and redo (view_controller_undo.cpp). Every change to the tasks is a command
    // object applied through `commitChange`: under the file's lock, reloaded first when another
    // program replaced the file, applied by key, written and journaled.
    void buildUndoActions();
    /// True when the change was made and saved; otherwise the user is told why.
    bool commitChange(const Change& change);
    /// The forms and the pull change the store themselves; their changes are found against the
    /// list as it was when they began (`beginOutsideChange`) and committed as commands.
    void beginOutsideChange();
    void endOutsideChange();
    /// `beginOutsideChange` for a form, ended once the form has closed and posted its change.
    void watchOutsideChange(QDialog* form);
    void updateUndoActions();
    void afterWrite(bool reloaded);
    /// Undo (true) or redo (false) of the change on top of its stack.
    void replay(bool undoing);

    // Changes the file could not take (view_controller_unsaved.cpp). They stay in the store, and
    // so in the table, the notice above the table names the file and the reason, the title bears
    // the modified mark, Retry writes them, and quitting asks first. Every later write tries them
    // first, so that the file and the journal take the changes in the order they were made.
    void buildUnsavedNotice();
    /// Keeps a change that was not written (applying it to the store when the writer had not).
    void keepUnsaved(const Change& change, const ChangeWriter::Outcome& outcome);
    /// Writes the kept changes; true when none is left.
    bool retryUnsaved();
    /// The kept changes applied again to a list just read from the file.
    void reapplyUnsaved();
    void showUnsavedState(const QString& why);
    /// True when the window may close: nothing waits to be saved, or the user lets it go.
    bool mayClose();
    /// The edited task, when `change` is a form's edit of a task that is no longer in the list.
    std::optional<task> editOfDeletedTask(const Change& change);
    /// Asks whether to add the edited task (`name` before the edit) again; true when it was added and saved.
    bool offerToAddAgain(const task& edited, const std::string& name);
    /// Pushes a written change onto the undo stack.
    void recordDone(const Change& change, const ChangeWriter::Outcome& outcome);
    std::vector<Change> m_unsaved;
    QWidget* m_unsavedNotice = nullptr;
    QLabel* m_unsavedText = nullptr;
    /// Why the last write failed, for the user (core words).
    std::string m_unsavedWhy;
    platform::Message m_unsavedReason;

    struct DoneChange
    {
        Change change;
        std::string journalId;
    };
    std::unique_ptr<ChangeWriter> m_writer;
    std::vector<DoneChange> m_undoStack;
    std::vector<DoneChange> m_redoStack;
    std::vector<task> m_outsideBaseline;
    /// Repeat rules a form chose, by key, saved with the form's change of the list.
    std::map<std::string, std::string> m_pendingRules;
    void deleteFromSeries(const task& doomed, const std::string& rule);
    int m_outsideChanges = 0;
    bool m_pullRunning = false;
    QAction* m_undoAction = nullptr;
    QAction* m_redoAction = nullptr;

    /// The questions and notices of the window go to the services' alerts.
    Alerts& alerts() const;
    bool confirmYesNo(const QString& message, const QString& detail) const;

    AppServices& m_services;
    TaskManager& m_store;
    TaskFile m_taskFile;
    TaskTableModel* m_model = nullptr;
    TaskFileWatcher* m_watcher = nullptr;
    std::vector<platform::NotificationCenter::Token> m_observers;
    bool m_keptAsideNoticeShown = false;
    /// The user picked the selected task and no command has finished since: its row is highlighted
    /// whenever it is shown (a search that hides it and ends gives the highlight back).
    bool m_selectionArmed = false;

    // Outlets.
    QTableView* m_tblView = nullptr;
    QComboBox* m_viewSelection = nullptr;
    QPushButton* m_addButton = nullptr;
    QPushButton* m_editButton = nullptr;
    QPushButton* m_cloneButton = nullptr;
    QPushButton* m_closeButton = nullptr;
    QPushButton* m_hideButton = nullptr;
    QPushButton* m_deleteButton = nullptr;
    QPushButton* m_upperButton = nullptr;
    QPushButton* m_downerButton = nullptr;
    QPushButton* m_shareButton = nullptr;
    QToolButton* m_pushButton = nullptr;
    QToolButton* m_pullButton = nullptr;
    QLineEdit* m_searchField = nullptr;
    QLabel* m_statusMessageLabel = nullptr;
    QLabel* m_statusMessage = nullptr;
    QLabel* m_emptyHint = nullptr;
    QLabel* m_cloudProgressText = nullptr;
    QProgressBar* m_cloudProgress = nullptr;
    QLabel* m_cloudProgressCount = nullptr;
    QToolButton* m_cancelCloudButton = nullptr;

    // Actions reachable by name.
    QAction* m_addAction = nullptr;
    QAction* m_editAction = nullptr;
    QAction* m_shareAction = nullptr;
    QAction* m_cloneAction = nullptr;
    QAction* m_closeAction = nullptr;
    QAction* m_hideAction = nullptr;
    QAction* m_deleteAction = nullptr;
    QAction* m_upperAction = nullptr;
    QAction* m_downerAction = nullptr;
    QAction* m_findAction = nullptr;
    QAction* m_pushAction = nullptr;
    QAction* m_pullAction = nullptr;
    QAction* m_syncAction = nullptr;
    /// A push or pull is under way: the two stay disabled until its outcome is shown.
    bool m_cloudRunning = false;
    QAction* m_enhancementAction = nullptr;
    QAction* m_importAction = nullptr;
    QAction* m_exportAction = nullptr;
    QAction* m_exportViewAction = nullptr;
    QActionGroup* m_viewActions = nullptr;
    QActionGroup* m_appearanceActions = nullptr;
    std::vector<std::pair<QAction*, std::string>> m_screenActions;
};

} // namespace tamsel::ui
