// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/main/first_paint.h"

#include "support/log_capture.h"
#include "support/test_environment.h"
#include "ui/ui_test.h"

#include <QStandardItemModel>
#include <QTableView>
#include <QTest>

#include <algorithm>
#include <regex>

using namespace tamsel;

// The start-up timing line: written once, when the table is first painted with rows, with the row
// count and the process's age in milliseconds.
class FirstPaintTest : public QObject
{
    Q_OBJECT

    static std::vector<std::string> firstPaintLines(const tamsel::testing::LogCapture& log)
    {
        std::vector<std::string> found;
        for (const std::string& line : log.lines())
            if (line.rfind("First paint:", 0) == 0)
                found.push_back(line);
        return found;
    }

private slots:
    void init() { tamsel::testing::resetEnvironment(); }

    // Work put off until the window is first painted (the close sound's player) runs once that
    // has happened, with rows or without, and only once.
    void workAfterTheFirstPaintRunsOnceEvenForAnEmptyTable()
    {
        QStandardItemModel model(0, 2);
        QTableView table;
        table.setModel(&model);
        int runs = 0;
        ui::whenFirstPainted(table.viewport(), {}, [&] { ++runs; });
        QTest::qWait(20);
        QCOMPARE(runs, 0); // not before the window is shown
        table.resize(300, 200);
        table.show();
        QVERIFY(QTest::qWaitForWindowExposed(&table));
        QTRY_COMPARE(runs, 1);
        table.viewport()->repaint();
        QTest::qWait(50);
        QCOMPARE(runs, 1);
    }

    // An empty table's paint is not the list's first paint; the first one with rows is, and later
    // paints write nothing more.
    void writesOneLineAtTheFirstPaintWithRows()
    {
        tamsel::testing::LogCapture log; // a log reader turns the trace on
        QStandardItemModel model(0, 2);
        QTableView table;
        table.setModel(&model);
        ui::traceFirstPaint(&table);
        table.resize(300, 200);
        table.show();
        QVERIFY(QTest::qWaitForWindowExposed(&table));
        QTest::qWait(50);
        QVERIFY(firstPaintLines(log).empty());

        for (int r = 0; r < 3; ++r)
            model.appendRow({new QStandardItem("a"), new QStandardItem("b")});
        QTRY_COMPARE(firstPaintLines(log).size(), std::size_t(1));
        const std::string line = firstPaintLines(log).front();
        std::smatch m;
        QVERIFY2(std::regex_match(line, m, std::regex(R"(First paint: 3 rows, (\d+) ms after process start)")),
                 line.c_str());
        QVERIFY(std::stol(m[1].str()) > 0);

        model.appendRow({new QStandardItem("c"), new QStandardItem("d")});
        table.viewport()->repaint();
        QTest::qWait(50);
        QCOMPARE(firstPaintLines(log).size(), std::size_t(1));
    }
};

#include "first_paint_test.moc"
TAMSEL_UI_TEST(FirstPaintTest)
