// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/main/view_controller.h"

#include "cloud/cloud_sync.h"
#include "model/change_writer.h"
#include "model/task_columns.h"
#include "model/task_manager.h"
#include "platform/log.h"
#include "ui/app_services.h"
#include "ui/main/first_paint.h"
#include "ui/main/main_window_views.h"
#include "ui/main/task_file_watcher.h"
#include "ui/main/task_table_model.h"
#include "ui/util/alerts.h"
#include "ui/util/core_text.h"
#include "ui/util/appearance.h"
#include "ui/util/sound.h"
#include "ui/util/ui_util_qt.h"

#include <QAction>
#include <QActionGroup>
#include <QCloseEvent>
#include <QComboBox>
#include <QHeaderView>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTableView>
#include <QTimer>

// The window's other parts live beside this file: its widgets (view_controller_layout.cpp), its
// actions and menus (view_controller_actions.cpp), the table and the task list file
// (view_controller_table.cpp) and the commands (view_controller_commands.cpp).

namespace tamsel::ui {

namespace {
// Both keys are shared by `saveLayout` and `restoreLayout`; renaming one drops the layout users
// have already saved.
constexpr const char* kGeometryKey = "mainWindowGeometry";
constexpr const char* kColumnWidthsKey = "taskTableColumnWidths";
} // namespace

ViewController::ViewController(AppServices& services, std::optional<std::filesystem::path> taskFilePath,
                               QWidget* parent)
    : QMainWindow(parent), m_services(services), m_store(services.tasks), m_taskFile(std::move(taskFilePath))
{
    setObjectName(QStringLiteral("ViewController"));
    setWindowIcon(QIcon(QStringLiteral(":/icons/tamsel.svg")));

    buildWindow();
    buildMenus();
    setHideButtonState(false);

    // Start-up: the close sound, the file into the empty store, view 0, the list in start-date
    // order, the table with nothing selected. The sound's player (the media framework, which may
    // first look through its plugins) loads in the background in any case; it is started once the
    // window has first been painted, so that the list does not wait for it.
    whenFirstPainted(m_tblView->viewport(), {}, [this] { m_services.sound.prepare(); });
    m_taskFile.loadTaskFile(m_taskFile.readTaskFile(), m_store);
    m_writer->noteRead();
    m_viewSelection->setCurrentIndex(0);
    // Every column's first click sorts ascending; no header shows an order until one is clicked.
    clearSortIndicator();
    m_store.sortTasks(kTaskColumns[0].id, true);
    reloadTable();
    disableTaskButtons();
    TAMSEL_TRACE("Dark mode: " << (m_store.isDarkMode() ? "true" : "false"));

    auto& center = m_services.notifications;
    m_observers.push_back(center.addObserver(platform::kReloadNotification, [this] { reloadTableData(); }));
    m_observers.push_back(center.addObserver(platform::kUpdateNotification, [this] { updateComplete(); }));
    m_observers.push_back(
        center.addObserver(platform::kAppearanceChangedNotification, [this] { interfaceModeChanged(); }));

    if (const auto& path = m_taskFile.path()) {
        m_watcher = new TaskFileWatcher(*path, this);
        connect(m_watcher, &TaskFileWatcher::changedOnDisk, this, &ViewController::taskFileChangedOnDisk);
    }
    if (m_services.cloud) {
        QPointer<ViewController> self(this);
        m_services.cloud->setProgress([self](std::size_t done, std::size_t total) {
            if (self)
                self->showCloudProgress(done, total);
        });
    }
    restoreLayout();
    traceFirstPaint(m_tblView);
    // The keyboard starts in the table, where the arrow keys pick a task and Return edits it.
    m_tblView->setFocus(Qt::OtherFocusReason);
}

ViewController::~ViewController()
{
    for (auto token : m_observers)
        m_services.notifications.removeObserver(token);
}

Alerts& ViewController::alerts() const
{
    return m_services.alerts;
}

bool ViewController::confirmYesNo(const QString& message, const QString& detail) const
{
    // Without `ui::` the name would resolve to this member, which takes two arguments, and not to
    // the free function.
    return ui::confirmYesNo(m_services.alerts, message, detail);
}

// ---------------------------------------------------------------------------------------------
// Notifications

void ViewController::reloadTableData()
{
    // The search results are renewed before the table is rebuilt, so the rows match the changed
    // tasks. The buttons are switched off after the rebuild, and the list is then saved.
    m_store.refreshSearchResults();
    reloadTable();
    disableTaskButtons();
    writeTaskFile();
}

void ViewController::updateComplete()
{
    const platform::Message& parts = m_store.lastMessageParts;
    m_statusMessageLabel->setText(
        !parts.empty() && parts.text() == m_store.lastMessage ? messageText(parts) : coreText(m_store.lastMessage));
}

void ViewController::interfaceModeChanged()
{
    TAMSEL_TRACE("Dark mode change");
    // Here `reloadTable` runs after the buttons are switched off and so has the last word on them,
    // unlike in `reloadTableData`.
    reloadFromFile();
    disableTaskButtons();
    reloadTable();
    // The object names are those given in `buildViewMenu`. `setChecked` does not emit `triggered`,
    // so ticking the item does not set the mode again.
    for (QAction* a : m_appearanceActions->actions())
        if (a->objectName() == QStringLiteral("appearance") + Appearance::modeName(m_services.appearance.mode()))
            a->setChecked(true);
}

// ---------------------------------------------------------------------------------------------
// Window events

void ViewController::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    // This runs at every show, not just the first, so a window that was hidden comes back with
    // fresh rows.
    m_tblView->verticalHeader()->setDefaultSectionSize(kRowHeight);
    reloadTable();
    disableTaskButtons();
    setMinimumSize(1040, 430);
    // The zero timer puts the notice off until the event loop runs again, so it does not open in
    // the middle of the show event.
    QTimer::singleShot(0, this, &ViewController::showKeptAsideNotice);
}

void ViewController::closeEvent(QCloseEvent* event)
{
    TAMSEL_TRACE("Close");
    if (!mayClose()) {
        event->ignore();
        return;
    }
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
        if (watched == m_tblView && (key->key() == Qt::Key_Down || key->key() == Qt::Key_Up) &&
            key->modifiers() == Qt::NoModifier && !m_store.hasSelection() && m_model->rowCount() > 0) {
            // Nothing picked yet (at start-up, after a delete): the first arrow picks the first row
            // (Down) or the last (Up), rather than moving on from a current row nobody chose.
            selectRowByCode(key->key() == Qt::Key_Down ? 0 : m_model->rowCount() - 1);
            return true;
        }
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
    auto& settings = m_services.settings;
    const std::string geometry = settings.getString(kGeometryKey);
    if (!geometry.empty()) {
        restoreGeometry(QByteArray::fromBase64(QByteArray::fromStdString(geometry)));
    } else if (const QScreen* shown = screen()) {
        // The first start: as large as a 1280 by 720 window, but never past the screen with the
        // window manager's frame, centred on it.
        const QRect available = shown->availableGeometry();
        const QSize size = QSize(1280, 720).boundedTo(available.size() - QSize(40, 80)).expandedTo(minimumSizeHint());
        QRect place(QPoint(), size);
        place.moveCenter(available.center());
        setGeometry(place);
    } else {
        resize(1280, 720);
    }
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
    auto& settings = m_services.settings;
    settings.setString(kGeometryKey, saveGeometry().toBase64().toStdString());
    QStringList widths;
    for (int c = 0; c < m_model->columnCount(); ++c)
        widths << QString::number(m_tblView->horizontalHeader()->sectionSize(c));
    settings.setString(kColumnWidthsKey, widths.join(QLatin1Char(',')).toStdString());
}

} // namespace tamsel::ui
