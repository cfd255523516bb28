#include "FormsFixture.h"

#include "TableModel.h"

#include <QAbstractItemModelTester>

// The grid as the user types into it.
class TestStringGrid : public QObject
{
    Q_OBJECT

private slots:
    void init() { f = std::make_unique<FormsFixture>(); }
    void cleanup() { f.reset(); }

    void modelIsConsistent()
    {
        QAbstractItemModelTester tester(f->grid().model(),
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        f->setCell(0x41, "A");
    }

    void typingGoesStraightIntoTheCell()
    {
        f->select(0x4A);
        QVERIFY(f->editor());
        FormsFixture::type(f->editor(), QStringLiteral("ząb"));
        QCOMPARE(f->cell(0x4A), std::string("z\xB9" "b"));
    }

    void commandChangesTheCellUnderTheEditor()
    {
        f->select(0x00);
        QTest::keyClicks(f->editor(), QStringLiteral("old"));
        f->trigger("Wstawcyfry1");
        QCOMPARE(f->editor()->text(), QStringLiteral("0"));
        QTest::keyClick(f->editor(), Qt::Key_Tab);
        QCOMPARE(f->cell(0x00), std::string("0"));
    }

    void shortcutReachesTheMenuWhileEditing()
    {
        f->select(0x10);
        QTest::keyClicks(f->editor(), QStringLiteral("x"));
        QTest::keyClick(f->editor(), Qt::Key_A, Qt::ControlModifier);   // all codes, not select all
        QCOMPARE(f->cell(0x10), std::string(1, '\0'));
        QCOMPARE(f->cell(0xFF), std::string(1, char(0xEF)));
    }

private:
    std::unique_ptr<FormsFixture> f;
};

QTEST_MAIN(TestStringGrid)
#include "test_StringGrid.moc"
