// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/launch_options.h"

#include "ui/ui_test.h"

#include <QTest>

#include <sstream>
#include <string>
#include <vector>

using namespace tamsel;

namespace {

// Gives argument lists to parseLaunchOptions and checks the returned options together with the
// text written to the two streams. parse builds the argv and catches both streams in strings, so
// the checks can tell normal output from errors. An exit status that is set means the program ends
// without a window; an unset one means it goes on to open it.
struct Outcome
{
    LaunchOptions options;
    std::string out;
    std::string err;
};

Outcome parse(std::vector<std::string> args)
{
    // The program's name takes the place of argv[0]. It is inserted before the pointers are taken,
    // because an insertion can move the strings they lead to.
    args.insert(args.begin(), "/usr/bin/tamsel");
    std::vector<char*> argv;
    for (auto& a : args)
        argv.push_back(a.data());
    std::ostringstream out, err;
    Outcome o;
    o.options = parseLaunchOptions(static_cast<int>(argv.size()), argv.data(), out, err);
    o.out = out.str();
    o.err = err.str();
    return o;
}

} // namespace

class LaunchOptionsTest : public QObject
{
    Q_OBJECT

private slots:
    void answersWithoutAWindow_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("outContains");
        QTest::addColumn<QString>("errContains");
        QTest::newRow("help") << QStringList{"--help"} << 0 << "--file <PATH>"
                              << "";
        QTest::newRow("short help") << QStringList{"-h"} << 0 << "Usage: tamsel"
                                    << "";
        QTest::newRow("version") << QStringList{"--version"} << 0 << "tamsel "
                                 << "";
        QTest::newRow("unknown option") << QStringList{"--frobnicate"} << 2 << ""
                                        << "frobnicate";
        QTest::newRow("stray argument") << QStringList{"notes.txt"} << 2 << ""
                                        << "unexpected argument 'notes.txt'";
        QTest::newRow("file without path") << QStringList{"--file"} << 2 << ""
                                           << "file";
    }
    void answersWithoutAWindow()
    {
        QFETCH(QStringList, args);
        QFETCH(int, status);
        QFETCH(QString, outContains);
        QFETCH(QString, errContains);
        std::vector<std::string> a;
        for (const QString& s : args)
            a.push_back(s.toStdString());
        const Outcome o = parse(a);
        QVERIFY(o.options.exitStatus.has_value());
        QCOMPARE(*o.options.exitStatus, status);
        // An empty expectation is found at position 0 and so passes; the check of the other
        // stream's emptiness below is what covers that case. For "help", errContains is empty and
        // err must be empty too.
        QVERIFY2(o.out.find(outContains.toStdString()) != std::string::npos, o.out.c_str());
        QVERIFY2(o.err.find(errContains.toStdString()) != std::string::npos, o.err.c_str());
        if (status == 0)
            QVERIFY(o.err.empty());
        else
            QVERIFY(o.out.empty());
    }

    void fileAndQtsOwnOptionsOpenTheWindow()
    {
        // Qt's own options and their values pass through to the application object.
        const Outcome o = parse({"-platform", "offscreen", "--file", "/tmp/other list.txt", "-reverse"});
        // "offscreen" is accepted as the value of -platform, while a lone "notes.txt" in the table
        // above is refused as a stray argument.
        QVERIFY2(!o.options.exitStatus.has_value(), o.err.c_str());
        QVERIFY(o.options.taskFile.has_value());
        QCOMPARE(QString::fromStdString(o.options.taskFile->string()), QStringLiteral("/tmp/other list.txt"));
        // With no arguments the path stays unset, rather than becoming an empty path.
        QVERIFY(!parse({}).options.taskFile.has_value());
    }

    void newTaskAsksForTheForm()
    {
        const Outcome o = parse({"--new-task", "--file", "/tmp/list.txt"});
        QVERIFY2(!o.options.exitStatus.has_value(), o.err.c_str());
        QVERIFY(o.options.newTask);
        QVERIFY(!parse({}).options.newTask);
        QVERIFY(parse({"--help"}).out.find("--new-task") != std::string::npos);
    }
};

TAMSEL_UI_TEST(LaunchOptionsTest)
#include "launch_options_test.moc"
