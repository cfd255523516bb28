/*
 * Drives the preview window in both directions: bytes typed are decoded into text, text typed is
 * encoded into bytes, and a file is decoded from a chosen offset. Before a test, prepare() fills
 * the main window's table, opens the window over it and keeps it in p. The tests then type into
 * the window and compare the opposite field and the message line. Several change the table or its
 * encoding while the window is open, because the preview must follow the main window's document
 * and not a copy taken at opening.
 */
#include "FormsFixture.h"

#include "widgets/FixedRowTableView.h"
#include "models/MultiByteModel.h"
#include "windows/Unit4.h"
#include "windows/Unit6.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSpinBox>

// The preview window, opened from the menu over the main window's table.
class TestUnit6 : public FormsTest
{
    Q_OBJECT

    void prepare() override
    {
        // The tests lean on these cells: 07, 43 and 00 are left empty so that bytes without an
        // entry occur. FE's {*} reads as a line break, while FF's {/} is shown as written.
        f->setCell(0x41, "A");
        f->setCell(0x42, "B");
        f->setCell(0x20, " ");
        f->setCell(0xB9, "\xB9");   // ą in Windows-1250
        f->setCell(0xFE, "{*}");
        f->setCell(0xFF, "{/}");
        // 81 and 40 have cells of their own and also form the key 8140 below, so the same two
        // bytes can be read as "X@" or "AB"; the longer key has to win.
        f->setCell(0x81, "X");
        f->setCell(0x40, "@");
        f->form().document()->setOtherLines("; a note\r\n8140=AB\r\n");
        f->trigger("Podglad1");
        p = f->form().findChild<TForm6 *>();
        QVERIFY(p);
        QTRY_VERIFY(p->isVisible());
    }

private slots:
    void bytesTypedShowTheirText()
    {
        // Digits may be in either case. 07 has no entry and becomes <$07>, FE breaks the line, 81
        // 40 is read as one key giving AB, and the last 41 gives A.
        QTest::keyClicks(p->Bajty, QStringLiteral("41 42 07 fe B9 20 81 40 FF 41"));
        QCOMPARE(p->Tekst->toPlainText(), QStringLiteral("AB<$07>\ną AB{/}A"));
        QCOMPARE(p->Uwagi->text(), QStringLiteral("Bajty bez wpisu w tablicy: 07."));

        p->Bajty->clear();
        QTest::keyClicks(p->Bajty, QStringLiteral("4"));
        QCOMPARE(p->Uwagi->text(), QStringLiteral("Ostatni bajt ma jedną cyfrę."));
        // The keys add to the "4" already there, making "41 G": the first byte is now whole, so
        // the complaint moves on to the G.
        QTest::keyClicks(p->Bajty, QStringLiteral("1 G"));
        QCOMPARE(p->Uwagi->text(), QStringLiteral("„G” nie jest cyfrą szesnastkową."));
    }

    void textTypedShowsItsBytes()
    {
        p->Tekst->setFocus();
        FormsFixture::type(p->Tekst, QStringLiteral("BA ą"));
        QTest::keyClick(p->Tekst, Qt::Key_Return);
        FormsFixture::type(p->Tekst, QStringLiteral("<$07>{/}"));
        // Return is encoded as {*}, so FE; <$07> gives the byte 07 although the table has no such
        // cell.
        QCOMPARE(p->Bajty->text(), QStringLiteral("42 41 20 B9 FE 07 FF"));
        QCOMPARE(p->Uwagi->text(), QString());

        // A character with no entry is named; nothing is guessed for it.
        FormsFixture::type(p->Tekst, QStringLiteral("Qż"));
        QCOMPARE(p->Bajty->text(), QStringLiteral("42 41 20 B9 FE 07 FF"));
        // Positions count typed characters from 1, the line break and each character of a token
        // included: "BA ą" is 4, the break 5, <$07> ends at 10 and {/} at 13, so Q is 14.
        QCOMPARE(p->Uwagi->text(), QStringLiteral("Znak 14 („Q”) nie ma wpisu w tablicy. "
                                                  "Znak 15 („ż”) nie ma wpisu w tablicy."));
    }

    void textThatDoesNotComeBackIsTold()
    {
        // "X" and "@" are 81 and 40, which read back as the key 8140.
        FormsFixture::type(p->Tekst, QStringLiteral("X@"));
        QCOMPARE(p->Bajty->text(), QStringLiteral("81 40"));
        QCOMPARE(p->Uwagi->text(), QStringLiteral("Te bajty czytane z powrotem dają inny tekst: „AB”."));
    }

    void followsTheTableAsItChanges()
    {
        QTest::keyClicks(p->Bajty, QStringLiteral("43"));
        QCOMPARE(p->Tekst->toPlainText(), QStringLiteral("<$43>"));
        f->select(0x43);
        FormsFixture::type(f->editor(), QStringLiteral("C"));
        QTest::keyClick(f->editor(), Qt::Key_Return);
        // The comparison is retried while events run, so the preview may refresh a little after
        // the cell is committed.
        QTRY_COMPARE(p->Tekst->toPlainText(), QStringLiteral("C"));
    }

    // Only an entry's text changes: how many entries each byte begins stays
    // the same, and still the preview reads the new text at once.
    void followsAnEntrysNewText()
    {
        QTest::keyClicks(p->Bajty, QStringLiteral("81 40"));
        QCOMPARE(p->Tekst->toPlainText(), QStringLiteral("AB"));

        f->trigger("Wpisywielobajtowe1");
        auto *entries = f->form().findChild<TForm4 *>(QStringLiteral("Form4"));
        QVERIFY(entries);
        QVERIFY(QTest::qWaitForWindowExposed(entries));
        FixedRowTableView *list = entries->Lista;
        // 8140 is the table's one multi-byte entry, so row 0 is its row.
        list->setCurrentIndex(list->model()->index(0, MultiByteModel::TextColumn));
        QTest::keyClick(list, Qt::Key_F2);
        QTRY_VERIFY(list->indexWidget(list->currentIndex()));
        QWidget *editor = list->indexWidget(list->currentIndex());
        // Selecting all first makes CD replace the old text instead of joining it.
        QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
        FormsFixture::type(editor, QStringLiteral("CD"));
        QTest::keyClick(editor, Qt::Key_Return);
        QTest::mouseClick(entries->findChild<QPushButton *>(QStringLiteral("BitBtn2")), Qt::LeftButton);
        QVERIFY(!entries->isVisible());

        QCOMPARE(p->Tekst->toPlainText(), QStringLiteral("CD"));
        // The bytes are what the user typed, so a changed entry alters the text and leaves them
        // alone.
        QCOMPARE(p->Bajty->text(), QStringLiteral("81 40"));
    }

    void showsTextInTheTablesEncoding()
    {
        // A cell and an entry alike: ą in UTF-8.
        f->setCell(0x43, "\xC4\x85");
        // This replaces the lines set in prepare(), so 8140 no longer gives AB.
        f->form().document()->setOtherLines("8140=\xC4\x85\r\n");
        QTest::keyClicks(p->Bajty, QStringLiteral("43 B9 81 40"));
        QCOMPARE(p->Tekst->toPlainText(), QStringLiteral("Ä…ąÄ…"));   // as Windows-1250 at first
        f->trigger("UTF81");
        // The table's bytes stay as they were and are read anew: C4 85 is one ą in UTF-8, while B9
        // alone is no valid sequence and shows as U+FFFD.
        QTRY_COMPARE(p->Tekst->toPlainText(), QStringLiteral("ą\uFFFDą"));
        p->Tekst->clear();
        FormsFixture::type(p->Tekst, QStringLiteral("ąA"));
        // Cell 43 and entry 8140 both hold ą now; the one-byte key is taken. B9, which was ą in
        // Windows-1250, no longer matches.
        QCOMPARE(p->Bajty->text(), QStringLiteral("43 41"));
    }

    void showsAFileFromAnOffsetByteByByte()
    {
        const QString name = f->path(QStringLiteral("game.bin"));
        // The length is given because the data begins with a zero byte, which would otherwise end
        // the string at once.
        FormsFixture::writeFile(name, std::string("\x00\x41\x42\xFF\x42\x41\xFE\x41", 8));
        p->askFileName = [name] { return name; };
        QTest::mouseClick(p->OtworzPlik, Qt::LeftButton);

        QCOMPARE(p->PlikHex->toPlainText(), QStringLiteral("00000000  00 41 42 FF 42 41 FE 41\n"));
        // Unlike the typed bytes above, the file's text breaks the line after {/} too, so each
        // string starts on its own line.
        QCOMPARE(p->PlikTekst->toPlainText(), QStringLiteral("<$00>AB{/}\nBA\nA"));
        QCOMPARE(p->NazwaPliku->text(), QStringLiteral("game.bin (8 bajtów)"));

        QTest::mouseClick(p->Naprzod, Qt::LeftButton);
        QTest::mouseClick(p->Naprzod, Qt::LeftButton);
        // Two steps of one byte: the view now begins at the 42, and the offset column follows.
        QCOMPARE(p->Przesuniecie->value(), 2);
        QCOMPARE(p->PlikHex->toPlainText(), QStringLiteral("00000002  42 FF 42 41 FE 41\n"));
        QCOMPARE(p->PlikTekst->toPlainText(), QStringLiteral("B{/}\nBA\nA"));
        QTest::mouseClick(p->Wstecz, Qt::LeftButton);
        QCOMPARE(p->PlikTekst->toPlainText(), QStringLiteral("AB{/}\nBA\nA"));

        // Past either end the offset goes no further.
        p->Przesuniecie->setValue(7);
        QTest::mouseClick(p->Naprzod, Qt::LeftButton);
        // Offset 7 is the last byte of the 8, so at least one byte stays in view.
        QCOMPARE(p->Przesuniecie->value(), 7);
        QCOMPARE(p->PlikTekst->toPlainText(), QStringLiteral("A"));

        // A file that cannot be read is said so, and nothing is shown.
        QVERIFY(!p->openFile(f->path(QStringLiteral("missing.bin"))));
        QVERIFY(p->Uwagi->text().startsWith(QStringLiteral("Nie można otworzyć pliku")));
        QCOMPARE(p->PlikTekst->toPlainText(), QString());
        QVERIFY(!p->Naprzod->isEnabled());
    }

    // Typing in the grid leaves the file's views where the user scrolled
    // them, while what they show stays the same.
    void typingInTheGridLeavesTheViewsWhereTheyAre()
    {
        std::string bytes;
        // 64 strings of ABA{/}, a line each, to give the text more lines than the view holds.
        for (int i = 0; i < 64; ++i)
            bytes += "\x41\x42\x41\xFF";
        const QString name = f->path(QStringLiteral("game.bin"));
        FormsFixture::writeFile(name, bytes);
        QVERIFY(p->openFile(name));
        QScrollBar *bar = p->PlikTekst->verticalScrollBar();
        // With nothing to scroll, the last comparison would hold whatever the window did.
        QVERIFY(bar->maximum() > 0);
        bar->setValue(bar->maximum());
        // 43 does not occur in the file, so the table changes while the text shown does not.
        f->select(0x43);
        FormsFixture::type(f->editor(), QStringLiteral("C"));
        // The cell has its text before Return is pressed, so the table has already changed when
        // the scroll bar is compared.
        QCOMPARE(f->cell(0x43), std::string("C"));
        QCOMPARE(bar->value(), bar->maximum());
    }

    void everyControlHasItsName()
    {
        for (const char *name : {"Bajty", "Tekst", "Uwagi", "OtworzPlik", "NazwaPliku", "Przesuniecie",
                                 "Wstecz", "Naprzod", "PlikHex", "PlikTekst"})
            QVERIFY2(p->findChild<QWidget *>(QString::fromLatin1(name)), name);
        QCOMPARE(p->windowTitle(), QStringLiteral("Podgląd"));
        // The grid has to stay usable while the preview is open.
        QVERIFY(!p->isModal());
    }

private:
    // A child of the main form, which owns it; looked up again by each prepare().
    TForm6 *p = nullptr;
};

QTEST_MAIN(TestUnit6)
#include "test_Unit6.moc"
