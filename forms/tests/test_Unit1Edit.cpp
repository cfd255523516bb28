/*
 * Checks the commands that rewrite cells of the table: fills that write a run of characters, Alt+Q
 * that turns a typed number into one byte, clear all, and undo. The earlier tests select a cell,
 * type into its editor, start a command by menu or key, and then compare the cell's bytes and the
 * text the editor shows. The later ones follow one shared state, the undo snapshot with the menu
 * items Cofnij1 and Wyczysc1, through clearing, opening, dropping and New.
 */
#include "text/TextCodec.h"
#include "FormsFixture.h"

#include "models/BookmarkModel.h"
#include "model/Editing.h"
#include "windows/Unit3.h"

#include <QApplication>

// Fill, number to character, clear all and undo, from the menu and the keyboard.
class TestUnit1Edit : public FormsTest
{
    Q_OBJECT

private slots:
    void fillRunsFromTheCurrentCell_data()
    {
        QTest::addColumn<QByteArray>("action");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("firstCode");
        // Byte of the last cell written, inclusive: ten digits from 00 end at 09, and 26 capitals
        // from 3A end at 3A + 19 = 53 (hex).
        QTest::addColumn<int>("last");

        struct Fill
        {
            const char *name, *action;
            int key, start, firstCode, last;
        };
        const Fill fills[] = {
            {"digits at 00", "Wstawcyfry1", Qt::Key_L, 0x00, '0', 0x09},
            {"capitals at 3A, onto the next rows", "WstawALFABET1", Qt::Key_D, 0x3A, 'A', 0x53},
            {"small letters at 1F", "WstawalfabetM1", Qt::Key_M, 0x1F, 'a', 0x38},
            {"digits at FB stop at FF", "Wstawcyfry1", Qt::Key_L, 0xFB, '0', 0xFF},
            {"all codes from 00", "WstawASCI02551", Qt::Key_A, 0x00, 0, 0xFF},
            {"all codes from 41", "WstawASCI02551", Qt::Key_A, 0x41, 0, 0xFF},
        };
        // Each fill runs twice: key 0 makes the test use the menu item, another key is pressed
        // with Ctrl.
        for (const Fill &fill : fills) {
            QTest::addRow("%s, menu", fill.name) << QByteArray(fill.action) << 0 << fill.start
                                                 << fill.firstCode << fill.last;
            QTest::addRow("%s, Ctrl key", fill.name) << QByteArray(fill.action) << fill.key
                                                     << fill.start << fill.firstCode << fill.last;
        }
    }

    void fillRunsFromTheCurrentCell()
    {
        QFETCH(QByteArray, action);
        QFETCH(int, key);
        QFETCH(int, start);
        QFETCH(int, firstCode);
        QFETCH(int, last);
        // The whole table starts with "x", so a write before the start or past the end shows up as
        // well as a missing one.
        for (int byte = 0; byte < 256; ++byte)
            f->setCell(byte, "x");
        f->select(start);
        FormsFixture::type(f->editor(), QStringLiteral("typed"));

        if (key) {
            // keyClick() hands the key to the editor whether or not it has the focus, so the focus
            // is checked on its own.
            QCOMPARE(QApplication::focusWidget(), f->editor());
            QTest::keyClick(f->editor(), Qt::Key(key), Qt::ControlModifier);
        } else {
            f->trigger(action.constData());
        }

        for (int byte = 0; byte < 256; ++byte) {
            // Codes count from the current cell, not from the byte's own value: digits at FB put
            // "4" in FF, and all codes from 41 put 00 in 41 and BE in FF. Code 0 gives a string of
            // one NUL, not an empty one.
            const std::string expected = byte >= start && byte <= last
                                             ? std::string(1, char(firstCode + byte - start))
                                             : "x";
            QCOMPARE(f->cell(byte), expected);
        }
        // The current cell stays where the fill began, and its editor shows
        // the new text.
        QCOMPARE(f->form().CurCol, start % 16 + 1);
        // Column 0 and row 0 hold labels, so data cells count from 1: byte 3A is column 11, row 4.
        QCOMPARE(f->form().CurRow, start / 16 + 1);
        QCOMPARE(f->grid().currentIndex(), f->grid().model()->index(start / 16 + 1, start % 16 + 1));
        QCOMPARE(f->editor()->text(), TextCodec::toDisplay(f->cell(start), table::Encoding::Windows1250));
        QCOMPARE(f->messages.size(), std::size_t(0));
    }

    void numberBecomesItsCharacter_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QByteArray>("result");
        QTest::newRow("65") << "65" << QByteArray("A");
        // Only the low byte is kept: 260 - 256 = 4, and -1 becomes FF.
        QTest::newRow("260") << "260" << QByteArray("\x04");
        QTest::newRow("-1") << "-1" << QByteArray("\xFF");
        QTest::newRow("$41") << "$41" << QByteArray("A");
        QTest::newRow("x41") << "x41" << QByteArray("A");
        QTest::newRow("leading space") << " 12" << QByteArray("\x0C");
        QTest::newRow("7") << "7" << QByteArray("\x07");
        // The length is given because the constructor would stop at the NUL and make an empty
        // array.
        QTest::newRow("0") << "0" << QByteArray("\0", 1);
        // Four characters are past the limit: the cell keeps the text and no message comes,
        // although the text is a number.
        QTest::newRow("1234 is too long") << "1234" << QByteArray("1234");
        QTest::newRow("0x41 is too long") << "0x41" << QByteArray("0x41");
    }

    void numberBecomesItsCharacter()
    {
        QFETCH(QString, typed);
        QFETCH(QByteArray, result);
        f->select(0x20);
        FormsFixture::type(f->editor(), typed);
        QTest::keyClick(f->editor(), Qt::Key_Q, Qt::AltModifier);
        QCOMPARE(f->cell(0x20), result.toStdString());
        QCOMPARE(f->editor()->text(), TextCodec::toDisplay(result.toStdString(), table::Encoding::Windows1250));
        QCOMPARE(f->form().ConvertMode, 0);
        QCOMPARE(f->messages.size(), std::size_t(0));
    }

    void textThatIsNoNumberIsReported_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("byMenu");
        QTest::newRow("empty cell, Alt+Q") << QString() << false;
        QTest::newRow("letters, Alt+Q") << "abc" << false;
        QTest::newRow("Polish letter, menu") << "ż" << true;
        // Length does not excuse text that is no number: 1234 passes without a message, this does
        // not.
        QTest::newRow("long, menu") << "12345x" << true;
    }

    void textThatIsNoNumberIsReported()
    {
        QFETCH(QString, typed);
        QFETCH(bool, byMenu);
        f->select(0x31);
        FormsFixture::type(f->editor(), typed);
        // Read back from the cell rather than taken from typed: the cell holds bytes in the
        // table's encoding, not the Unicode text.
        const std::string before = f->cell(0x31);
        if (byMenu)
            f->trigger("Zamieliczbnaznak1");
        else
            QTest::keyClick(f->editor(), Qt::Key_Q, Qt::AltModifier);

        QCOMPARE(f->messages.size(), std::size_t(1));
        QCOMPARE(f->messages[0].icon, QMessageBox::Critical);
        QCOMPARE(f->messages[0].text, "'" + typed + "' is not a valid integer value");
        QCOMPARE(f->cell(0x31), before);
        QCOMPARE(f->editor()->text(), typed);
        QCOMPARE(f->form().ConvertMode, 0);
    }

    void realKeysNeverConvert()
    {
        f->select(0x41);
        FormsFixture::type(f->editor(), QStringLiteral("65"));
        // 65 is itself a number, so a key that wrongly converted would turn the cell into "A".
        QCOMPARE(f->cell(0x41), std::string("65"));
        // Keys that reach the grid itself, not its editor.
        QTest::keyClick(&f->grid(), Qt::Key_F5);
        QTest::keyClick(&f->grid(), Qt::Key_Control);
        QCOMPARE(f->cell(0x41), std::string("65"));

        // Also after a failed conversion.
        f->select(0x42);
        // The cell is empty, so Alt+Q fails here. Were the conversion left pending, the next key
        // after typing 66 could make it "B".
        QTest::keyClick(f->editor(), Qt::Key_Q, Qt::AltModifier);
        QCOMPARE(f->messages.size(), std::size_t(1));
        FormsFixture::type(f->editor(), QStringLiteral("66"));
        QTest::keyClick(&f->grid(), Qt::Key_F5);
        QCOMPARE(f->cell(0x42), std::string("66"));
    }

    void commandsActWhereAWrappedFillBegan()
    {
        f->select(0x3E);
        f->trigger("Wstawcyfry1");   // 3E to 47
        QCOMPARE(f->cell(0x47), std::string("9"));
        // 3E holds "0" and becomes byte 00. Had the current cell moved along with the fill, the
        // "9" in 47 would have become byte 09 instead.
        QTest::keyClick(f->editor(), Qt::Key_Q, Qt::AltModifier);
        QCOMPARE(f->cell(0x3E), std::string(1, '\0'));
        QCOMPARE(f->cell(0x47), std::string("9"));
    }

    void clearAllAndUndoSwitchEachOther()
    {
        QAction *Cofnij1 = f->action("Cofnij1");
        QAction *Wyczysc1 = f->action("Wyczysc1");
        QVERIFY(!Cofnij1->isEnabled());
        QVERIFY(Wyczysc1->isEnabled());

        f->setCell(0x00, "a");
        f->setCell(0x7F, std::string("\0b", 2));
        f->setCell(0xFF, "{/}");
        table::Snapshot cells;
        table::TakeSnapshot(f->form().grid(), cells);
        f->select(0x7F);

        QTest::keyClick(f->editor(), Qt::Key_Q, Qt::ControlModifier);
        QCOMPARE(table::CountEntries(f->form().grid()), 0);
        QCOMPARE(f->editor()->text(), QString());
        QVERIFY(Cofnij1->isEnabled());
        QVERIFY(!Wyczysc1->isEnabled());

        // Fills take no snapshot and leave the two items alone.
        f->trigger("WstawALFABET1");
        QVERIFY(Cofnij1->isEnabled());
        QVERIFY(!Wyczysc1->isEnabled());

        QTest::keyClick(f->editor(), Qt::Key_Z, Qt::ControlModifier);
        table::Snapshot restored;
        table::TakeSnapshot(f->form().grid(), restored);
        // Undo goes back to the grid before the clear, so the letters filled in since are gone as
        // well.
        QCOMPARE(restored, cells);
        QCOMPARE(f->editor()->text(), TextCodec::toDisplay(std::string("\0b", 2), table::Encoding::Windows1250));
        QCOMPARE(f->form().grid().Cells(16, 0), std::string("F"));
        QCOMPARE(f->form().grid().Cells(0, 16), std::string("F"));
        QVERIFY(!Cofnij1->isEnabled());
        QVERIFY(Wyczysc1->isEnabled());
    }

    void undoWithNothingToUndoLeavesTheCellAlone()
    {
        f->select(0x12);
        FormsFixture::type(f->editor(), QStringLiteral("abc"));
        // A text field has an undo of its own on Ctrl+Z, which would take back the typing; here
        // the text must stay.
        QTest::keyClick(f->editor(), Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(f->cell(0x12), std::string("abc"));
        QCOMPARE(f->editor()->text(), QStringLiteral("abc"));
    }

    void openAfterClearAllTakesTheSnapshot()
    {
        FormsFixture::writeFile(f->path("t.tbl"), "00=a\n41=B\nkept\n(12)mark\n");
        f->setCell(0x10, "before");
        f->trigger("Wyczysc1");
        f->openAnswers = {f->path("t.tbl")};
        f->trigger("Otw1");
        QCOMPARE(f->cell(0x41), std::string("B"));
        QVERIFY(f->action("Wyczysc1")->isEnabled());   // an open switches it on
        QVERIFY(f->action("Cofnij1")->isEnabled());    // and leaves undo as it was

        f->trigger("Cofnij1");   // back to the grid the open emptied: the cleared one
        QCOMPARE(table::CountEntries(f->form().grid()), 0);
        // Undo restores the grid alone: the other lines and the bookmarks remain those of the
        // opened file.
        QCOMPARE(f->form().OtherLines(), std::string("kept\r\n"));
        QCOMPARE(f->forms->Form3->bookmarks()->list(), (table::BookmarkList{{"12", "mark"}}));
    }

    void dropAfterClearAllLeavesClearAllOff()
    {
        FormsFixture::writeFile(f->path("t.tbl"), "00=a\n");
        f->setCell(0x10, "before");
        f->trigger("Wyczysc1");
        f->form().WMDropFiles({f->path("t.tbl")});
        QCOMPARE(f->cell(0x00), std::string("a"));
        // Unlike the open from the menu, a drop does not switch clear all back on.
        QVERIFY(!f->action("Wyczysc1")->isEnabled());
        QVERIFY(f->action("Cofnij1")->isEnabled());

        f->trigger("Cofnij1");
        QCOMPARE(table::CountEntries(f->form().grid()), 0);
    }

    void newTableOverwritesTheSnapshot()
    {
        f->setCell(0x10, "first");
        f->trigger("Wyczysc1");
        f->setCell(0x20, "second");
        f->trigger("Nowy1");
        QVERIFY(f->action("Cofnij1")->isEnabled());
        f->trigger("Cofnij1");
        // One snapshot is kept: New replaced the one from clear all, so "second" returns and
        // "first" is out of reach.
        QCOMPARE(f->cell(0x20), std::string("second"));
        QCOMPARE(f->cell(0x10), std::string());
    }
};

QTEST_MAIN(TestUnit1Edit)
#include "test_Unit1Edit.moc"
