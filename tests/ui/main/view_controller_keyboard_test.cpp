// SPDX-License-Identifier: GPL-3.0-or-later
// The main window from the keyboard and to assistive technology: where the focus starts and goes,
// which task is picked after an add or a clone, the names the controls report, and the alignment of
// the cells under their headers.
#include "ui/main/view_controller.h"

#include "cloud/cloud_settings.h"
#include "cloud/cloud_sync.h"
#include "model/task_manager.h"
#include "support/test_environment.h"
#include "ui/main/task_table_model.h"
#include "ui/menu_keys.h"
#include "ui/recording_alerts.h"
#include "ui/ui_test.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QSet>
#include <QProgressBar>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QToolButton>

#include <algorithm>
#include <functional>
#include <string>

using namespace tamsel;
using namespace tamsel::ui;

namespace {

// Forty open tasks, one a day from 1 January: more rows than the window shows at once, so a task
// added at the end is out of sight unless the table scrolls to it.
std::string manyTasks()
{
    std::string s;
    for (int i = 1; i <= 40; ++i) {
        const std::string day = std::to_string(1 + (i - 1) % 28);
        const std::string month = std::to_string(1 + (i - 1) / 28);
        s += month + "/" + day + "/24|Task " + std::to_string(i) + "||1.0|1.0|1.0|1.0|" + month + "/" + day +
             "/24|0|1|Open|Medium|KEY-" + std::to_string(i) + "|false|9|0|10|0|Acme|Dana^";
    }
    return s;
}

} // namespace

class ViewControllerKeyboardTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<tamsel::testing::TestServices> m_services;
    std::unique_ptr<cloud::CloudSync> m_cloud;
    std::unique_ptr<ViewController> m_window;

    /// A cloud sync over a local cloud database, as the program has; before `openWindow`.
    void attachCloud()
    {
        platform::settings().setString(cloud::kCloudLocalFileKey,
                                       (tamsel::testing::environment().home / "cloud.sqlite").string());
        m_cloud = std::make_unique<cloud::CloudSync>(m_services->tasks);
        m_services->app.cloud = m_cloud.get();
    }
    void drain() { tamsel::testing::environment().mainThread->drain(); }

    QTableView* table() const { return m_window->findChild<QTableView*>("tblView"); }
    QPushButton* button(const char* name) const { return m_window->findChild<QPushButton*>(name); }

    void openWindow()
    {
        m_window = std::make_unique<ViewController>(m_services->app);
        m_window->resize(1040, 430);
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        QCoreApplication::processEvents();
    }

    /// The task of the table's one highlighted row; empty when none or several are highlighted.
    std::string highlightedKey() const
    {
        const QModelIndexList rows = table()->selectionModel()->selectedRows();
        if (rows.size() != 1)
            return {};
        const task* t = m_window->tableModel()->taskAt(rows.first().row());
        return t ? t->key : std::string();
    }

    bool rowInSight(int row) const
    {
        const QRect cell = table()->visualRect(table()->model()->index(row, 0));
        return table()->viewport()->rect().contains(cell);
    }

    void pickRow(int row)
    {
        table()->scrollTo(table()->model()->index(row, 3));
        const QRect rect = table()->visualRect(table()->model()->index(row, 3));
        QTest::mouseClick(table()->viewport(), Qt::LeftButton, {}, rect.center());
    }

private slots:
    void init()
    {
        tamsel::testing::resetEnvironment();
        m_services = std::make_unique<tamsel::testing::TestServices>();
        tamsel::testing::writeBytes(tamsel::testing::environment().documents / "tamsellist.txt", manyTasks());
    }

    void cleanup()
    {
        m_window.reset();
        m_cloud.reset();
        m_services.reset();
    }

    void theKeyboardStartsInTheTableAndTabFollowsTheLayout()
    {
        openWindow();
        QCOMPARE(m_window->focusWidget(), static_cast<QWidget*>(table()));

        // From New Task, Tab visits the controls of the command bar from left to right and ends
        // in the table below them.
        const char* bar[] = {"addButton",    "editButton",  "cloneButton",  "closeButton",   "hideButton",
                             "deleteButton", "upperButton", "downerButton", "viewSelection", "searchField",
                             "shareButton",  "pushButton",  "pullButton",   "tblView"};
        QWidget* w = m_window->findChild<QWidget*>(bar[0]);
        int lastX = -1;
        for (const char* name : bar) {
            QCOMPARE(w->objectName(), QString::fromLatin1(name));
            if (w != table()) {
                const int x = w->mapTo(m_window.get(), QPoint(0, 0)).x();
                QVERIFY2(x > lastX, name);
                lastX = x;
            }
            // The next widget that takes Tab.
            do
                w = w->nextInFocusChain();
            while (!(w->focusPolicy() & Qt::TabFocus) || !w->isVisibleTo(m_window.get()));
        }
    }

    void theFirstArrowKeyPicksTheFirstOrTheLastRow_data()
    {
        QTest::addColumn<int>("tasks");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("row");
        QTest::newRow("down picks the first") << 40 << int(Qt::Key_Down) << 0;
        QTest::newRow("up picks the last") << 40 << int(Qt::Key_Up) << 39;
        QTest::newRow("a single task, down") << 1 << int(Qt::Key_Down) << 0;
        QTest::newRow("a single task, up") << 1 << int(Qt::Key_Up) << 0;
    }

    void theFirstArrowKeyPicksTheFirstOrTheLastRow()
    {
        QFETCH(int, tasks);
        QFETCH(int, key);
        QFETCH(int, row);
        if (tasks == 1) {
            const std::string all = manyTasks();
            tamsel::testing::writeBytes(tamsel::testing::environment().documents / "tamsellist.txt",
                                        all.substr(0, all.find('^') + 1));
        }
        openWindow();
        QCOMPARE(highlightedKey(), std::string());
        QTest::keyClick(table(), static_cast<Qt::Key>(key));
        const task* t = m_window->tableModel()->taskAt(row);
        QVERIFY(t);
        QCOMPARE(highlightedKey(), t->key);
        QCOMPARE(m_services->tasks.selectedTask().key, t->key);
        QVERIFY(button("editButton")->isEnabled());
        // From there the arrows move as usual.
        if (tasks > 1) {
            QTest::keyClick(table(), key == Qt::Key_Down ? Qt::Key_Down : Qt::Key_Up);
            QCOMPARE(highlightedKey(), m_window->tableModel()->taskAt(key == Qt::Key_Down ? 1 : 38)->key);
        }
    }

    void aClonedOrAddedTaskIsPickedAndScrolledTo()
    {
        openWindow();
        // Clone the last task: its copy goes right after it, below the rows in sight.
        const std::string sourceKey = m_services->tasks.fullList().back().key;
        pickRow(m_window->tableModel()->rowOfKey(sourceKey));
        table()->scrollToTop();
        QVERIFY(button("cloneButton")->isEnabled());
        QTest::mouseClick(button("cloneButton"), Qt::LeftButton);
        QCOMPARE(m_services->tasks.fullList().size(), 41u);
        const std::string copyKey = m_services->tasks.fullList().back().key;
        QVERIFY(copyKey != sourceKey);
        QCOMPARE(highlightedKey(), copyKey);
        const int copyRow = m_window->tableModel()->rowOfKey(copyKey);
        QVERIFY(copyRow > 20);
        QVERIFY(rowInSight(copyRow));
        QVERIFY(button("editButton")->isEnabled());
        QCOMPARE(m_window->focusWidget(), static_cast<QWidget*>(table()));

        // The add form's task, added from the keyboard's Ctrl+N.
        table()->scrollToTop();
        QTest::keyClick(table(), Qt::Key_N, Qt::ControlModifier);
        auto* add = m_window->findChild<QDialog*>("ViewControllerAdd");
        QVERIFY(add);
        add->findChild<QLineEdit*>("txtTaskName")->setText("Water the plants");
        QTest::mouseClick(add->findChild<QPushButton*>("btnAddTask"), Qt::LeftButton);
        QTRY_VERIFY(!m_window->findChild<QDialog*>("ViewControllerAdd") || !add->isVisible());
        QCoreApplication::processEvents();
        const task& added = m_services->tasks.fullList().back();
        QCOMPARE(QString::fromStdString(added.name), QStringLiteral("Water the plants"));
        QCOMPARE(highlightedKey(), added.key);
        QVERIFY(rowInSight(m_window->tableModel()->rowOfKey(added.key)));
        QVERIFY(button("editButton")->isEnabled());
    }

    void everyMenuCommandHasAKey()
    {
        openWindow();
        // A menu item is reached from the keyboard by its shortcut or by its menu's mnemonic and its
        // own; two items of one menu with the same mnemonic make the key cycle between them instead.
        int titles = 0;
        const QString problem = testing::menuKeyProblem(m_window->menuBar(), &titles);
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        QVERIFY(titles >= 5);
    }

    void shareAndTheCloudCommandsHaveKeysOfTheirOwn()
    {
        attachCloud();
        openWindow();
        // No two commands of the window answer the same key.
        QHash<QKeySequence, QString> owner;
        for (QAction* a : m_window->findChildren<QAction*>()) {
            for (const QKeySequence& key : a->shortcuts()) {
                QVERIFY2(!owner.contains(key), qPrintable(key.toString() + ": " + owner.value(key) + ", " + a->text()));
                owner.insert(key, a->text());
            }
        }

        pickRow(0);
        QTest::keyClick(table(), Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
        QTRY_VERIFY(QApplication::activePopupWidget() != nullptr);
        QApplication::activePopupWidget()->close();

        auto* cancel = m_window->findChild<QToolButton*>("cancelCloudButton");
        QTest::keyClick(table(), Qt::Key_P, Qt::ControlModifier | Qt::ShiftModifier);
        QVERIFY(cancel->isVisible());
        QTRY_VERIFY((drain(), !cancel->isVisible()));
        QCOMPARE(m_services->alerts.notices, QStringList{"Sync to iCloud succesfully!"});

        m_services->alerts.answers = {false};
        QTest::keyClick(table(), Qt::Key_L, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(m_services->alerts.confirmations.size(), 1);
        QVERIFY(m_services->alerts.confirmations.first().startsWith("Do you want to update from the Cloud?"));
    }

    void escapeCancelsARunningPushOrPull()
    {
        attachCloud();
        openWindow();
        auto* cancel = m_window->findChild<QToolButton*>("cancelCloudButton");
        auto* search = m_window->findChild<QLineEdit*>("searchField");
        // Without a run, Escape keeps its everyday meanings: in the search field it empties it.
        search->setFocus();
        QTest::keyClicks(search, "Task 1");
        QTest::keyClick(search, Qt::Key_Escape);
        QVERIFY(search->text().isEmpty());
        QVERIFY(m_services->alerts.notices.isEmpty());

        // The push's count stands beside its bar, not on it.
        m_window->findChild<QAction*>("UpdateToCloud")->trigger();
        auto* bar = m_window->findChild<QProgressBar*>("cloudProgress");
        QVERIFY(bar->isVisible() && !bar->isTextVisible());
        QCOMPARE(m_window->findChild<QLabel*>("cloudProgressCount")->text(), QStringLiteral("0 of 40 tasks"));
        QTest::keyClick(table(), Qt::Key_Escape);
        QTRY_VERIFY(!cancel->isEnabled());
        QTRY_VERIFY((drain(), !m_services->alerts.notices.isEmpty()));
        QVERIFY2(m_services->alerts.notices.first().startsWith("Push cancelled"),
                 qPrintable(m_services->alerts.notices.first()));
        QVERIFY(!cancel->isVisible());

        m_services->alerts.notices.clear();
        m_window->findChild<QAction*>("UpdateFromCoud")->trigger();
        QVERIFY(cancel->isVisible());
        QTest::keyClick(table(), Qt::Key_Escape);
        QTRY_VERIFY(!cancel->isEnabled());
        QTRY_VERIFY((drain(), !m_services->alerts.notices.isEmpty()));
        QCOMPARE(m_services->alerts.notices, QStringList{"Pull cancelled\n\nNo task was changed by the pull."});
    }

    void controlsReportTheirNames()
    {
        openWindow();
        // The view chooser is "View" whatever it shows; what it shows is its value.
        auto* view = m_window->findChild<QComboBox*>("viewSelection");
        QAccessibleInterface* chooser = QAccessible::queryAccessibleInterface(view);
        QVERIFY(chooser);
        QCOMPARE(chooser->role(), QAccessible::ComboBox);
        QCOMPARE(chooser->text(QAccessible::Name), QStringLiteral("View"));
        QCOMPARE(chooser->text(QAccessible::Value), view->currentText());
        view->setCurrentIndex(3);
        QCOMPARE(chooser->text(QAccessible::Name), QStringLiteral("View"));
        QCOMPARE(chooser->text(QAccessible::Value), view->currentText());

        // The search field's clear button appears once there is text, and has a name.
        auto* search = m_window->findChild<QLineEdit*>("searchField");
        search->setText("Task 1");
        const auto clears = search->findChildren<QToolButton*>();
        QVERIFY(!clears.isEmpty());
        for (QToolButton* clear : clears) {
            QAccessibleInterface* ai = QAccessible::queryAccessibleInterface(clear);
            QVERIFY(ai);
            QCOMPARE(ai->text(QAccessible::Name), QStringLiteral("Clear search"));
        }

        // Every button of the window has a name, whether or not it shows text.
        for (QAbstractButton* b : m_window->findChildren<QAbstractButton*>()) {
            if (search->isAncestorOf(b) || !b->isVisibleTo(m_window.get()))
                continue;
            QAccessibleInterface* ai = QAccessible::queryAccessibleInterface(b);
            QVERIFY2(ai && !ai->text(QAccessible::Name).trimmed().isEmpty(),
                     qPrintable(QStringLiteral("%1 %2").arg(b->metaObject()->className(), b->objectName())));
        }
    }

    void theHideButtonSaysWhatItDoes()
    {
        openWindow();
        QPushButton* hide = button("hideButton");
        pickRow(0);
        QCOMPARE(hide->text(), QStringLiteral("Hide"));
        QCOMPARE(hide->toolTip(), QStringLiteral("Hide the selected task (Ctrl+H)"));
        QVERIFY(!hide->icon().isNull());
        QTest::mouseClick(hide, Qt::LeftButton);
        // In the view of hidden tasks the button shows it again.
        m_window->findChild<QComboBox*>("viewSelection")->setCurrentIndex(3);
        pickRow(0);
        QCOMPARE(hide->text(), QStringLiteral("Show"));
        QCOMPARE(hide->toolTip(), QStringLiteral("Show the selected task again (Ctrl+H)"));
    }

    void cellsLineUpWithTheirHeaders()
    {
        openWindow();
        QHeaderView* header = table()->horizontalHeader();
        const Qt::Alignment headerSide = header->defaultAlignment() & Qt::AlignHorizontal_Mask;
        for (int c = 0; c < table()->model()->columnCount(); ++c) {
            const auto cell = Qt::Alignment(table()->model()->index(0, c).data(Qt::TextAlignmentRole).toInt()) &
                              Qt::AlignHorizontal_Mask;
            QVERIFY2(cell == headerSide, qPrintable(table()->model()->headerData(c, Qt::Horizontal).toString()));
        }
    }
};

TAMSEL_UI_TEST(ViewControllerKeyboardTest)
#include "view_controller_keyboard_test.moc"
