/*
 * Drives the 256-cell grid through the real window with keys, menu actions, a file drop and a
 * dialog button, then reads back the cells, the editor's text, drawn pixels or the model's
 * signals. The tests share the fixture f and name a cell by its byte. In the model the high half
 * of the byte gives the row and the low half the column, both plus one: 0x4A is row 5, column 11.
 * The last test runs once per command name supplied by its data function.
 */
#include "FormsFixture.h"

#include "models/TableModel.h"
#include "windows/Unit2.h"

#include <QAbstractItemModelTester>
#include <QDropEvent>
#include <QMimeData>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>

#include <array>

// The grid as the user types into it.
class TestStringGrid : public FormsTest
{
    Q_OBJECT

private slots:
    void currentCellIsFramedWhileAnotherWindowHasTheKeyboard()
    {
        f->select(0x4A);
        f->trigger("Usu1");   // the delete dialog, which acts at that cell
        // Activation arrives through the event loop, so this waits; grabbing earlier could catch
        // the grid while its own window is still active.
        QTRY_VERIFY(f->forms->Form2->isActiveWindow());
        QVERIFY(!f->form().isActiveWindow());

        const QImage shown = f->grid().viewport()->grab().toImage();
        // The Active group is asked for by name, since the grid's window is inactive here and its
        // default group could give another colour.
        const QColor frame = f->grid().palette().color(QPalette::Active, QPalette::Highlight);
        // Counts, from 0 to 4, how many sides of a cell have the frame's colour at their midpoint.
        const auto edges = [&](int byte) {
            const QRect cell = f->grid().visualRect(f->grid().model()->index(byte / 16 + 1, byte % 16 + 1));
            const QPoint points[] = {{cell.left(), cell.center().y()}, {cell.right(), cell.center().y()},
                                     {cell.center().x(), cell.top()}, {cell.center().x(), cell.bottom()}};
            int framed = 0;
            for (const QPoint &point : points)
                framed += shown.pixelColor(point) == frame;
            return framed;
        };
        QCOMPARE(edges(0x4A), 4);
        // The right-hand neighbour shows that the frame stays within its own cell.
        QCOMPARE(edges(0x4B), 0);
    }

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
        // The letter ą is the single byte B9 in Windows-1250. The literal is split because the b
        // after it would otherwise be read as a third hex digit.
        QCOMPARE(f->cell(0x4A), std::string("z\xB9" "b"));
    }

    // A character the cell editor refuses (a C1 control) goes nowhere: it
    // neither changes the cell nor moves to a cell that starts with it.
    void refusedCharacterMovesNothing()
    {
        f->setCell(0x40, "\x81x");   // in the column of the current cell
        f->select(0x00);
        FormsFixture::type(f->editor(), QString(QChar(0x81)));
        QCOMPARE(f->grid().currentIndex(), f->grid().model()->index(1, 1));
        QCOMPARE(f->cell(0x00), std::string());
    }

    void commandChangesTheCellUnderTheEditor()
    {
        f->select(0x00);
        QTest::keyClicks(f->editor(), QStringLiteral("old"));
        f->trigger("Wstawcyfry1");
        QCOMPARE(f->editor()->text(), QStringLiteral("0"));
        // Tab commits the editor's text, so an editor still holding "old" would overwrite the
        // command's 0 here.
        QTest::keyClick(f->editor(), Qt::Key_Tab);
        QCOMPARE(f->cell(0x00), std::string("0"));
    }

    void shortcutReachesTheMenuWhileEditing()
    {
        f->select(0x10);
        QTest::keyClicks(f->editor(), QStringLiteral("x"));
        QTest::keyClick(f->editor(), Qt::Key_A, Qt::ControlModifier);   // all codes, not select all
        QCOMPARE(f->cell(0x10), std::string(1, '\0'));
        // The codes run on from the current cell: 0x10 gets 0, so 0xFF gets 0xFF - 0x10 = 0xEF.
        QCOMPARE(f->cell(0xFF), std::string(1, char(0xEF)));
    }

    // However many cells a command writes, the view hears of it once, in
    // one notice that covers every cell written.
    void eachCommandNotifiesOnce_data()
    {
        QTest::addColumn<QByteArray>("command");
        for (const char *command : {"Nowy1", "Otw1", "drop", "Wyczysc1", "Cofnij1", "Wstawcyfry1",
                                    "WstawALFABET1", "WstawalfabetM1", "WstawASCI02551",
                                    "Zamieliczbnaznak1", "delete run"})
            QTest::newRow(command) << QByteArray(command);
    }

    void eachCommandNotifiesOnce()
    {
        QFETCH(QByteArray, command);
        // Each cell twice in the file, so that a notice per line would show.
        std::string text;
        for (int pass = 0; pass < 2; ++pass)
            for (int byte = 0; byte < 256; ++byte)
                text += QByteArray::number(byte, 16).rightJustified(2, '0').toStdString() + "=f"
                        + std::to_string(pass) + "\n";
        FormsFixture::writeFile(f->path("t.tbl"), text);
        for (int byte = 0; byte < 256; ++byte)
            f->setCell(byte, "65");
        // Undo needs a change to take back, made before the snapshot and the spies so that it is
        // not counted.
        if (command == "Cofnij1")
            f->trigger("Wyczysc1");
        std::array<std::string, 256> before;
        for (int byte = 0; byte < 256; ++byte)
            before[byte] = f->cell(byte);

        QAbstractItemModel *model = f->grid().model();
        QAbstractItemModelTester tester(model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QSignalSpy changed(model, &QAbstractItemModel::dataChanged);
        QSignalSpy reset(model, &QAbstractItemModel::modelReset);
        if (command == "Otw1") {
            f->openAnswers = {f->path("t.tbl")};
            f->trigger("Otw1");
        } else if (command == "drop") {
            // The events keep only a pointer to this data, so it must outlive both; sendEvent
            // delivers them before it returns.
            QMimeData mime;
            mime.setUrls({QUrl::fromLocalFile(f->path("t.tbl"))});
            const QPoint at = f->form().rect().center();
            QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
            QCoreApplication::sendEvent(&f->form(), &enter);
            QDropEvent drop(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
            QCoreApplication::sendEvent(&f->form(), &drop);
        } else if (command == "delete run") {
            f->forms->Form2->nr->setValue(16);
            f->forms->Form2->Button1->click();
        } else {
            f->trigger(command.constData());
        }
        QVERIFY(f->messages.empty());

        // Either signal will do, but only one in total.
        QCOMPARE(changed.size() + reset.size(), 1);
        // A reset covers the whole model and carries no range, and changed would be empty below.
        if (reset.size() == 1)
            return;
        const auto topLeft = changed[0][0].value<QModelIndex>();
        const auto bottomRight = changed[0][1].value<QModelIndex>();
        int written = 0;
        for (int byte = 0; byte < 256; ++byte) {
            // A cell rewritten with the text it already had cannot be told apart, so only visible
            // changes are held against the range.
            if (f->cell(byte) == before[byte])
                continue;
            ++written;
            const int row = byte / 16 + 1, col = byte % 16 + 1;
            QVERIFY2(row >= topLeft.row() && row <= bottomRight.row() && col >= topLeft.column()
                         && col <= bottomRight.column(),
                     qPrintable(QString::number(byte, 16)));
        }
        // Without a changed cell the range check above would pass having compared nothing.
        QVERIFY(written > 0);
    }

};

QTEST_MAIN(TestStringGrid)
#include "test_StringGrid.moc"
