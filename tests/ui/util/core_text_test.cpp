// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/util/core_text.h"

#include "model/change.h"
#include "model/task_columns.h"
#include "ui/ui_test.h"

#include <QTest>

using namespace tamsel;

// Holds the window layer's wording against the core's own strings. With no translation loaded the
// two must be equal, so a difference means the lookup altered a text. Fixed texts are walked
// through the core's column table and change kinds, while composed texts and change descriptions
// are checked by example.
class CoreTextTest : public QObject
{
    Q_OBJECT

private slots:
    void everyColumnTitleAndChangeKindIsAmongTheTranslatedTexts()
    {
        // A title or kind added to the core but not to the list would stay English in a German window.
        for (std::size_t c = 0; c < kTaskColumns.size(); ++c) {
            QVERIFY2(ui::isFixedCoreText(kTaskColumns[c].title), kTaskColumns[c].title);
            QCOMPARE(ui::columnTitle(c), QString::fromLatin1(kTaskColumns[c].title));
        }
        // Relies on Add and Import being the first and last kinds with no gaps between; a kind
        // placed outside them needs new bounds here.
        for (int k = static_cast<int>(ChangeKind::Add); k <= static_cast<int>(ChangeKind::Import); ++k) {
            const char* name = changeKindName(static_cast<ChangeKind>(k));
            QVERIFY2(ui::isFixedCoreText(name), name);
        }
        // An index one past the last column gives an empty title instead of reading beyond the
        // table.
        QVERIFY(ui::columnTitle(kTaskColumns.size()).isEmpty());
    }

    void composedTextsPassUnchanged()
    {
        // The status code and counts vary, so such a text cannot be in a fixed list and must come
        // back as it is.
        const std::string composed = "----iCloud:Push stopped (HTTP 500), 3 of 9 task(s) not saved----";
        QVERIFY(!ui::isFixedCoreText(composed));
        QCOMPARE(ui::coreText(composed), QString::fromStdString(composed));
        // The bytes must be decoded as UTF-8; read as Latin-1, the "Ö" would become two
        // characters.
        QCOMPARE(ui::coreText("Öl “wechseln”"), QStringLiteral("Öl “wechseln”"));
    }

    void aChangeIsNamedAsTheCoreDescribesIt_data()
    {
        // The kind travels as an int, a type QTest can store in a column without further
        // registration, and is cast back in the test.
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("title");
        QTest::addColumn<bool>("reverted");
        QTest::newRow("close") << int(ChangeKind::Close) << "Call back" << false;
        QTest::newRow("undone delete") << int(ChangeKind::Delete) << "Öl & Filter" << true;
        QTest::newRow("pull, no title") << int(ChangeKind::Pull) << "" << false;
        QTest::newRow("undone pull") << int(ChangeKind::Pull) << "" << true;
    }
    void aChangeIsNamedAsTheCoreDescribesIt()
    {
        QFETCH(int, kind);
        QFETCH(QString, title);
        QFETCH(bool, reverted);
        Change change;
        change.kind = static_cast<ChangeKind>(kind);
        change.title = title.toStdString();
        change.reverted = reverted;
        // Without a translation the window's words are the core's, character for character.
        QCOMPARE(ui::changeText(change), QString::fromStdString(change.describe()));
    }
};

TAMSEL_UI_TEST(CoreTextTest)
#include "core_text_test.moc"
