/*
 * Opens a game's binary file in a hex and text view, finds and edits strings in it through the
 * table of the main window, and saves it. The usual file from game() starts with two strings,
 * ABC{/} and CAB{/}, then zeros, and most expected offsets come from that. Edits stay in memory as
 * undo steps until a save, so tests compare file()->read() with what is on disk. Dialogs are
 * answered from lists filled beforehand: fileNames, saveAnswers and reloadAnswers, while questions
 * collects what was asked.
 */
#include "GameFileTest.h"

#include "windows/Unit7.h"

#include <QAbstractItemView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>
#include <QTreeWidget>
#include <QUndoStack>

#include <filesystem>

#include <sys/stat.h>

// The game file window: what it shows, finds, writes, saves and asks.
class TestUnit9 : public GameFileTest
{
    Q_OBJECT

private slots:
    // The windows go with a file open and changed, its view painting it
    // through the table and an entries' key being typed: nothing they read
    // goes before them (the sanitizer build tells a read after it).
    void theWindowsGoWithAFileOpen()
    {
        open(game());
        QTest::mouseClick(g->Widok->viewport(), Qt::LeftButton, {}, hexCell(0));
        QTest::keyClicks(g->Widok, QStringLiteral("43"));
        // The change has to be there, or the windows would go with nothing pending.
        QVERIFY(!g->undoStack()->isClean());
        // Forces a paint now, so that the view has read both the file and the table before they
        // go.
        g->Widok->viewport()->repaint();
        f->form().document()->setOtherLines("8140=AB\r\n");
        f->trigger("Wpisywielobajtowe1");
        auto *entries = f->form().findChild<QDialog *>(QStringLiteral("Form4"));
        QVERIFY(entries);
        auto *list = entries->findChild<QAbstractItemView *>(QStringLiteral("Lista"));
        list->setCurrentIndex(list->model()->index(0, 0));
        list->edit(list->currentIndex());
        QTRY_VERIFY(list->indexWidget(list->currentIndex()) || list->findChild<QLineEdit *>());
        // Half a key, left uncommitted: the editor is still open when the windows are destroyed.
        FormsFixture::type(list->findChild<QLineEdit *>(), QStringLiteral("8"));
        // Destroys the windows here and not in the clean-up after the test. f->form() and g must
        // not be used after this.
        f->forms.reset();
    }

    void showsOffsetsHexAndTextSideBySide()
    {
        open(game());
        QCOMPARE(g->Widok->bytesPerRow(), 16);
        // Offset, then the bytes in hex, then their text. 00 has no cell and shows as a middle
        // dot, one for each byte.
        QCOMPARE(g->Widok->rowText(0), QStringLiteral("00000000  41 42 43 FF 43 41 42 FF 00 00 00 00 00 00 00 00  "
                                                       "ABC{/}CAB{/}········"));
        // 64 bytes make four rows of 16, so the last begins at 30 and row 4 is empty.
        QCOMPARE(g->Widok->rowText(3).left(8), QStringLiteral("00000030"));
        QCOMPARE(g->Widok->rowText(4), QString());
        // [*] is Qt's place for the modified mark and stays in the title as windowTitle() returns
        // it.
        QCOMPARE(g->windowTitle(), QStringLiteral("Plik gry - game.bin[*]"));
        QVERIFY(!g->isWindowModified());
        QCOMPARE(g->NazwaPliku->text(), QStringLiteral("game.bin (64 bajty)"));
        // The string at the cursor is what a text typed replaces.
        QCOMPARE(g->Tekst->toPlainText(), QStringLiteral("ABC{/}"));

        // Wider, a row holds more bytes.
        g->resize(g->Widok->width() * 3, g->height());
        QTRY_COMPARE(g->Widok->bytesPerRow() % 16, 0);
        QVERIFY(g->Widok->bytesPerRow() > 16);
        // The two strings take 8 bytes and the rest of the row is zeros: a row of 48 bytes would
        // end in 40 dots.
        QVERIFY(g->Widok->rowText(0).endsWith(QStringLiteral("ABC{/}CAB{/}" ) + QString(g->Widok->bytesPerRow() - 8, QChar(0xB7))));
    }

    void whatCannotBeShownIsToldAndChangesNothing_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("reason");
        QTest::newRow("missing") << QStringLiteral("missing.bin") << QStringLiteral("nie ma takiego pliku");
        QTest::newRow("folder") << QStringLiteral("folder")
                                << QStringLiteral("to nie jest zwykły plik, tylko folder, potok albo urządzenie");
        QTest::newRow("pipe") << QStringLiteral("pipe")
                              << QStringLiteral("to nie jest zwykły plik, tylko folder, potok albo urządzenie");
        QTest::newRow("empty") << QStringLiteral("empty.bin")
                               << QStringLiteral("plik jest pusty, nie ma w nim czego pokazać");
    }
    void whatCannotBeShownIsToldAndChangesNothing()
    {
        QFETCH(QString, name);
        QFETCH(QString, reason);
        QVERIFY(QDir(f->path({})).mkdir(QStringLiteral("folder")));
        // Opening a pipe that has no writer can block for good, so the window must recognise it
        // before reading, or this row would hang.
        QCOMPARE(::mkfifo(f->path(QStringLiteral("pipe")).toLocal8Bit().constData(), 0600), 0);
        FormsFixture::writeFile(f->path(QStringLiteral("empty.bin")), "");
        open(game());
        // Kept to show that a refused file leaves the one already open in view.
        const QString shown = g->Widok->rowText(0);

        // The next answer to the window's question for a file name.
        fileNames.push_back(f->path(name));
        QTest::mouseClick(g->OtworzPlik, Qt::LeftButton);
        QCOMPARE(g->Uwagi->text(), QStringLiteral("Nie można otworzyć pliku %1: %2.").arg(f->path(name), reason));
        QCOMPARE(g->file()->name(), game().toStdString());
        QCOMPARE(g->Widok->rowText(0), shown);
        QCOMPARE(g->windowTitle(), QStringLiteral("Plik gry - game.bin[*]"));
    }

    void scrollsAndGoesToAnOffset()
    {
        open(game(64 * 1024));
        g->Widok->setFocus();
        // The number of rows depends on fonts and window size, so the expected offsets are worked
        // out from it.
        const int rows = g->Widok->visibleRows();
        QVERIFY(rows > 2);
        QTest::keyClick(g->Widok, Qt::Key_PageDown);
        QCOMPARE(g->Widok->topOffset(), std::size_t(rows) * 16);
        // A row number times 16, as eight capital hex digits.
        QCOMPARE(g->Widok->rowText(0).left(8), QStringLiteral("%1").arg(rows * 16, 8, 16, QLatin1Char('0')).toUpper());
        QTest::keyClick(g->Widok, Qt::Key_End, Qt::ControlModifier);
        QCOMPARE(g->Widok->cursor(), std::size_t(64 * 1024 - 1));
        // The last byte is FFFF, so its row starts at FFF0 and stands at the bottom of the view.
        QCOMPARE(g->Widok->rowText(rows - 1).left(8), QStringLiteral("0000FFF0"));
        g->Widok->verticalScrollBar()->setValue(0);
        QCOMPARE(g->Widok->rowText(0).left(8), QStringLiteral("00000000"));

        // Ctrl+G takes the keyboard to the address; the place gone to is in
        // the middle of the view, and +N, -N go from the cursor.
        QTest::keyClick(g->Widok, Qt::Key_G, Qt::ControlModifier);
        QCOMPARE(g->focusWidget(), g->Adres);
        // The entries run in order, since the signed ones start from where the last left the
        // cursor: 1234+10=1244, then 1244-244=1000. Numbers are hexadecimal with or without a
        // prefix.
        const struct
        {
            QString typed;
            std::size_t cursor;
        } goes[] = {{QStringLiteral("$1234"), 0x1234}, {QStringLiteral("+10"), 0x1244}, {QStringLiteral("-0x244"), 0x1000},
                    {QStringLiteral("8"), 8}};
        for (const auto &go : goes) {
            g->Adres->setFocus();
            g->Adres->setText(go.typed);
            QTest::keyClick(g->Adres, Qt::Key_Return);
            QCOMPARE(g->Widok->cursor(), go.cursor);
            const std::size_t row = go.cursor / 16 - g->Widok->topOffset() / 16;
            // The middle row, unless the start of the file is too near: offset 8 is in row 0,
            // which cannot be moved down.
            QCOMPARE(row, std::min(go.cursor / 16, std::size_t(rows / 2)));
            QCOMPARE(g->focusWidget(), g->Widok);
        }
        // Puts the cursor back at 1234, the start for the signed addresses below.
        g->Adres->setText(QStringLiteral("$1234"));
        QTest::keyClick(g->Adres, Qt::Key_Return);

        // The file ends at FFFF. 10000 is the first offset past it, 1234+EDCC is 10000 as well,
        // and 1234-1235 falls before the start.
        const struct
        {
            QString typed, told;
        } refused[] = {
            {QStringLiteral("10000"), QStringLiteral("Adres $00010000 leży poza plikiem (plik ma 65\u00A0536 bajtów).")},
            {QStringLiteral("x1"), QStringLiteral("„x1” nie jest adresem szesnastkowym (na przykład $1F00, albo +10 czy -10 "
                                                  "od kursora).")},
            {QStringLiteral("-1235"), QStringLiteral("Ten adres leży poza plikiem (plik ma 65\u00A0536 bajtów).")},
            {QStringLiteral("+EDCC"), QStringLiteral("Adres $00010000 leży poza plikiem (plik ma 65\u00A0536 bajtów).")},
        };
        for (const auto &r : refused) {
            g->Adres->setText(r.typed);
            QTest::mouseClick(g->Idz, Qt::LeftButton);
            QCOMPARE(g->Uwagi->text(), r.told);
            // A refused address leaves the cursor where it was.
            QCOMPARE(g->Widok->cursor(), std::size_t(0x1234));
        }
    }

    // Past 32 GiB a row number no longer fits the scroll bar's int: every
    // row must still be reached, by keys, by an address and by the bar.
    void aFilePast32GiBScrollsToItsEnd()
    {
        const QString name = f->path(QStringLiteral("huge.bin"));
        // 40 GiB is 2,684,354,560 rows of 16 bytes, more than the 2,147,483,647 an int can hold.
        const std::size_t size = std::size_t(40) << 30;   // sparse: no disk is taken
        FormsFixture::writeFile(name, "ABC\xFF");
        std::filesystem::resize_file(name.toStdString(), size);
        open(name);
        g->Widok->setFocus();
        const int rows = g->Widok->visibleRows();
        // The size is A00000000, so the last row starts 16 bytes before that. Such offsets need
        // nine digits, and the first row is padded to match.
        const QString lastRow = QStringLiteral("9FFFFFFF0");

        QTest::keyClick(g->Widok, Qt::Key_End, Qt::ControlModifier);
        QCOMPARE(g->Widok->cursor(), size - 1);
        QCOMPARE(g->Widok->rowText(rows - 1).left(9), lastRow);

        QScrollBar *bar = g->Widok->verticalScrollBar();
        bar->setValue(0);
        QCOMPARE(g->Widok->rowText(0).left(9), QStringLiteral("000000000"));
        // Even if one step of the bar stands for several rows, its maximum has to land exactly on
        // the last row.
        bar->setValue(bar->maximum());
        QCOMPARE(g->Widok->rowText(rows - 1).left(9), lastRow);
        QTest::keyClick(g->Widok, Qt::Key_PageUp);
        // At the end the top is rows*16 before the end of the file; one page up moves it by as
        // much again.
        QCOMPARE(g->Widok->topOffset(), size - std::size_t(2 * rows) * 16);

        g->Adres->setText(QStringLiteral("$912345678"));
        QTest::keyClick(g->Adres, Qt::Key_Return);
        QCOMPARE(g->Widok->cursor(), std::size_t(0x912345678));
        // The address need not fall on a step of the scroll bar, so the row gone to has to be in
        // view all the same.
        QVERIFY(g->Widok->topOffset() <= 0x912345678 && 0x912345678 < g->Widok->topOffset() + std::size_t(rows) * 16);
    }

    void findsTextThroughTheTableAndHexBytes()
    {
        open(game());
        g->Szukane->setText(QStringLiteral("AB"));
        QTest::keyClick(g->Szukane, Qt::Key_Return);
        // 41 42 stands at 0 in the first string and at 5, after the C, in the second.
        QCOMPARE(g->hits(), (std::vector<std::size_t>{0, 5}));
        QCOMPARE(g->Trafienia->count(), 2);
        // The text shown runs on from the hit to the end of its string.
        QVERIFY(g->Trafienia->item(1)->text().startsWith(QStringLiteral("$00000005  AB{/}")));
        QCOMPARE(g->Uwagi->text(), QStringLiteral("Trafienia: 2."));
        // The first hit is selected without a click, for the length of the bytes sought.
        QCOMPARE(g->Widok->selectionStart(), std::size_t(0));
        QCOMPARE(g->Widok->selectionSize(), std::size_t(2));
        g->Trafienia->setCurrentRow(1);
        QCOMPARE(g->Widok->selectionStart(), std::size_t(5));

        // The table is the one in force: a new key is found at once.
        f->setCell(0x00, "z");
        g->Szukane->setText(QStringLiteral("{/}zz"));
        QTest::mouseClick(g->SzukajTekstu, Qt::LeftButton);
        // FF 00 00 occurs at 7, where the zeros begin; the FF at 3 is followed by 43.
        QCOMPARE(g->hits(), (std::vector<std::size_t>{7}));

        g->Szukane->setText(QStringLiteral("ABq"));
        QTest::mouseClick(g->SzukajTekstu, Qt::LeftButton);
        // A character without an entry is reported by its position, which is a different answer
        // from a text that was sought and not found.
        QCOMPARE(g->Uwagi->text(),
                 QStringLiteral("Znak 3 („q”) nie ma wpisu w tablicy: takiego tekstu w pliku nie ma jak zapisać."));

        g->Szukane->setText(QStringLiteral("ff 43"));
        QTest::mouseClick(g->SzukajBajtow, Qt::LeftButton);
        // The bytes run across the end of one string into the next, as a search for bytes takes no
        // notice of strings.
        QCOMPARE(g->hits(), (std::vector<std::size_t>{3}));
        g->Szukane->setText(QStringLiteral("FF4"));
        QTest::mouseClick(g->SzukajBajtow, Qt::LeftButton);
        QCOMPARE(g->Uwagi->text(), QStringLiteral("Ostatni bajt ma jedną cyfrę."));
        g->Szukane->setText(QStringLiteral("43 43"));
        QTest::mouseClick(g->SzukajBajtow, Qt::LeftButton);
        QCOMPARE(g->Uwagi->text(), QStringLiteral("Nie znaleziono."));
        // A search that finds nothing also clears the hits of the one before.
        QCOMPARE(g->Trafienia->count(), 0);
    }

    void aTextTakesItsStringsRoom_data()
    {
        QTest::addColumn<QString>("text");
        // Literals are split after \xFF because a hex escape takes every hex digit that follows,
        // and C, A and B are hex digits.
        QTest::addColumn<QByteArray>("bytes");   // the file's first 8 bytes after
        QTest::addColumn<QString>("told");
        // C and its added end token take two bytes. The next two, the old C and FF, stay as they
        // were.
        QTest::newRow("shorter: the end token follows, the rest keeps its bytes")
            << QStringLiteral("C") << QByteArray("C\xFF" "C\xFF" "CAB\xFF") << QStringLiteral("Tekst zajmuje 2 bajty, miejsce ma 4 bajty.");
        QTest::newRow("equal") << QStringLiteral("CBA{/}") << QByteArray("CBA\xFF" "CAB\xFF")
                               << QStringLiteral("Tekst zajmuje 4 bajty, miejsce ma 4 bajty.");
        // Four letters fit, but the end token added to them makes five, so the whole text is
        // refused and not cut.
        QTest::newRow("filling the room: its end token has none")
            << QStringLiteral("CBAC") << QByteArray("ABC\xFF" "CAB\xFF")
            << QStringLiteral("Tekst potrzebuje 5 bajtów (w tym znacznik końca: 1 bajt), a miejsce od $00000000 ma 4 bajty. "
                              "Nic nie zapisano.");
        // Here the token was typed, so it is already among the five and the message does not speak
        // of it apart.
        QTest::newRow("longer: refused") << QStringLiteral("ABCA{/}") << QByteArray("ABC\xFF" "CAB\xFF")
                                         << QStringLiteral("Tekst potrzebuje 5 bajtów, a miejsce od $00000000 ma 4 bajty. Nic nie zapisano.");
        QTest::newRow("no entry: refused") << QStringLiteral("Aq") << QByteArray("ABC\xFF" "CAB\xFF")
                                           << QStringLiteral("Znak 2 („q”) nie ma wpisu w tablicy. Nic nie zapisano.");
    }
    void aTextTakesItsStringsRoom()
    {
        QFETCH(QString, text);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, told);
        const QString name = game();
        open(name);
        // A click sets the cursor without selecting, so the room is the string the byte is in.
        QTest::mouseClick(g->Widok->viewport(), Qt::LeftButton, {}, hexCell(0));
        QCOMPARE(g->Tekst->toPlainText(), QStringLiteral("ABC{/}"));
        typeText(text);
        QCOMPARE(g->Uwagi->text(), told);
        QCOMPARE(QByteArray::fromStdString(g->file()->read(0, 8)), bytes);
        // Refused rows expect the bytes the file started with, so the expected bytes tell whether
        // anything should be marked as changed.
        const bool written = bytes != QByteArray("ABC\xFF" "CAB\xFF");
        QCOMPARE(g->isWindowModified(), written);
        QCOMPARE(g->file()->isChanged(0), written);
        // In the "equal" row byte 3 is written with the FF it already had; writing the same value
        // does not mark it.
        QCOMPARE(g->file()->isChanged(3), false);
        // Nothing reaches the disk before a save.
        QCOMPARE(FormsFixture::readFile(name).substr(0, 8), std::string("ABC\xFF" "CAB\xFF"));
    }

    void aSelectionOrAWholeStringIsTheRoom()
    {
        open(game());
        // Dragged over three bytes: they are the room, with no end token.
        QTest::mousePress(g->Widok->viewport(), Qt::LeftButton, {}, hexCell(4));
        QTest::mouseMove(g->Widok->viewport(), hexCell(6));
        QTest::mouseRelease(g->Widok->viewport(), Qt::LeftButton, {}, hexCell(6));
        QCOMPARE(g->Widok->selectionSize(), std::size_t(3));
        QCOMPARE(g->Tekst->toPlainText(), QStringLiteral("CAB"));
        typeText(QStringLiteral("BBB"));
        // The text fills its three bytes exactly, so the FF after the selection keeps ending the
        // string.
        QCOMPARE(g->file()->read(0, 8), std::string("ABC\xFF" "BBB\xFF"));
        // Shorter: a selection holds no end token to follow it, and its
        // rest takes the table's space, where old letters would show.
        typeText(QStringLiteral("A"));
        // One letter and two spaces for the three bytes; the FF at 7 is outside the selection.
        QCOMPARE(g->file()->read(0, 8), std::string("ABC\xFF" "A  \xFF"));
        QCOMPARE(g->Uwagi->text(), QStringLiteral("Tekst zajmuje 1 bajt, miejsce ma 3 bajty. "
                                                  "Resztę zaznaczenia (2 bajty) wypełniono spacjami."));
        // A table with no space refuses it.
        f->setCell(0x20, "");
        typeText(QStringLiteral("B"));
        QCOMPARE(g->Uwagi->text(), QStringLiteral("Tekst nie wypełnia zaznaczenia, a tablica nie ma jednobajtowej spacji, "
                                                  "którą można by dopełnić resztę (2 bajty). Nic nie zapisano."));
        // Refused, so the A and its two spaces from before are still there.
        QCOMPARE(g->file()->read(4, 3), std::string("A  "));

        // A double click takes the whole string the byte is in.
        QTest::mouseDClick(g->Widok->viewport(), Qt::LeftButton, {}, hexCell(1));
        QCOMPARE(g->Widok->selectionStart(), std::size_t(0));
        // Four bytes: the end token belongs to the string.
        QCOMPARE(g->Widok->selectionSize(), std::size_t(4));
    }

    void hexTypedWritesBytesAndEveryChangeUndoes()
    {
        open(game());
        QTest::mouseClick(g->Widok->viewport(), Qt::LeftButton, {}, hexCell(8));
        QCOMPARE(g->focusWidget(), g->Widok);
        // Two whole bytes, a z that is no hex digit and is passed over, then a lone 4 that waits
        // for its second digit.
        QTest::keyClicks(g->Widok, QStringLiteral("4142z4"));
        // The third byte is still zero, as half a byte is not written. The length is given because
        // of that zero.
        QCOMPARE(g->file()->read(8, 3), std::string("AB\0", 3));
        // Two bytes on from 8, at the byte whose second digit is still awaited.
        QCOMPARE(g->Widok->cursor(), std::size_t(10));
        QVERIFY(g->Widok->rowText(0).contains(QStringLiteral("41 42 00")));
        QVERIFY(g->Widok->rowText(0).endsWith(QStringLiteral("ABC{/}CAB{/}AB······")));
        QVERIFY(g->isWindowModified());
        // One step for each whole byte; the lone digit makes none.
        QCOMPARE(g->undoStack()->count(), 2);

        QTest::keyClick(g->Widok, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(g->file()->read(8, 2), std::string("A\0", 2));
        QTest::keyClick(g->Widok, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(g->file()->read(8, 2), std::string("\0\0", 2));
        // With both steps undone the bytes equal the file's again, so nothing counts as changed.
        QCOMPARE(g->file()->changedBytes(), std::size_t(0));
        QVERIFY(!g->isWindowModified());
        QTest::keyClick(g->Widok, Qt::Key_Y, Qt::ControlModifier);
        QCOMPARE(g->file()->read(8, 2), std::string("A\0", 2));
        // Redo by its action after redo by its key: both work on the same stack.
        g->Ponow->trigger();
        QCOMPARE(g->file()->read(8, 2), std::string("AB"));

        // A text written undoes as one change too.
        QTest::mouseClick(g->Widok->viewport(), Qt::LeftButton, {}, hexCell(0));
        typeText(QStringLiteral("C"));
        // The text wrote two bytes, C and the end token, and one step brings both back.
        g->Cofnij->trigger();
        QCOMPARE(g->file()->read(0, 4), std::string("ABC\xFF"));
    }

    void saveWritesTheFileAndClearsTheMarks()
    {
        const QString name = game();
        open(name);
        QTest::mouseClick(g->Widok->viewport(), Qt::LeftButton, {}, hexCell(4));
        typeText(QStringLiteral("BA"));
        QVERIFY(g->file()->isChanged(4));
        QTest::keyClick(g->Widok, Qt::Key_S, Qt::ControlModifier);
        QCOMPARE(g->Uwagi->text(), QStringLiteral("Zapisano plik %1.").arg(name));
        // BA and its end token take three of the second string's four bytes; the FF at 7 is the
        // old one.
        std::string expected = "ABC\xFF" "BA\xFF\xFF";
        expected.resize(64, '\0');
        QCOMPARE(FormsFixture::readFile(name), expected);
        QVERIFY(!g->isWindowModified());
        QVERIFY(!g->file()->isChanged(4));
        // The window's own save must not look like a change made by another program.
        QCOMPARE(g->file()->onDisk(), table::GameFile::OnDisk::Same);
        // Undo after a save is one more change to save.
        g->Cofnij->trigger();
        // The save became the clean point, so going back past it makes the file modified again.
        QVERIFY(g->isWindowModified());
        QCOMPARE(g->file()->read(4, 3), std::string("CAB"));
        // The marks compare with what was saved, BA, and not with the file as first opened.
        QVERIFY(g->file()->isChanged(4));
        // Neither saving nor the change it made on disk led to a question.
        QVERIFY(questions.isEmpty());
    }

    void aFileShortenedWhileShownIsToldAndReloaded()
    {
        const QString name = game(256 * 1024);
        open(name);
        // Near the end of 256 KiB, so that after the cut to 100 bytes the whole view lies past the
        // end.
        g->Adres->setText(QStringLiteral("3FF00"));
        QTest::mouseClick(g->Idz, Qt::LeftButton);
        std::filesystem::resize_file(name.toStdString(), 100);
        // The answer No leaves the shortened file shown, which the checks below need.
        reloadAnswers = {false};
        // Waits for the window to notice the change by itself; nothing here asks it to look.
        QTRY_COMPARE(questions.size(), 1);
        QCOMPARE(questions.first(), QStringLiteral("Inny program skrócił plik game.bin: części pokazanych bajtów "
                                                   "już w nim nie ma. Wczytać go ponownie?"));
        // Shown where the bytes are gone: drawn, not read.
        QCOMPARE(g->Widok->rowText(0), QString());
        // grab() makes the view paint itself, over rows whose bytes no longer exist.
        QVERIFY(!g->Widok->grab().isNull());
        QTest::keyClick(g->Widok, Qt::Key_PageUp);
        QTest::keyClicks(g->Widok, QStringLiteral("41"));
        QCOMPARE(g->Uwagi->text(), QStringLiteral("Tych bajtów już w pliku nie ma: inny program go skrócił. Nic nie zapisano."));
        // The refused byte left no step behind, so there is nothing to undo.
        QCOMPARE(g->undoStack()->count(), 0);

        QTest::mouseClick(g->Wczytaj, Qt::LeftButton);
        QCOMPARE(g->file()->size(), std::size_t(100));
        // The cursor was far past the new end and comes back to the last byte, 99.
        QCOMPARE(g->Widok->cursor(), std::size_t(99));
        QCOMPARE(g->NazwaPliku->text(), QStringLiteral("game.bin (100 bajtów)"));
        // Row 6 starts at 60, which is 96, and holds the last four bytes, 96 to 99.
        QVERIFY(g->Widok->rowText(6).startsWith(QStringLiteral("00000060  00 00 00 00  ····")));
        QCOMPARE(g->Widok->rowText(7), QString());
    }

    void aSaveNeverWritesOverAnotherProgramsChange()
    {
        const QString name = game();
        open(name);
        QTest::mouseClick(g->Widok->viewport(), Qt::LeftButton, {}, hexCell(0));
        typeText(QStringLiteral("C"));
        // Another program puts its own file in place.
        FormsFixture::writeFile(f->path(QStringLiteral("other.bin")), "theirs");
        // The name now leads to a different file, which is not the same as the open one having
        // been written to.
        QVERIFY(QFile::remove(name));
        QVERIFY(QFile::rename(f->path(QStringLiteral("other.bin")), name));
        reloadAnswers = {false};
        QTRY_COMPARE(questions.size(), 1);
        // The second part of the question is there because of the unsaved C; the answer No has to
        // keep it.
        QCOMPARE(questions.first(), QStringLiteral("Inny program zmienił plik game.bin. Wczytać go ponownie? "
                                                   "Zmiany nie zapisane tutaj przepadną; by je zachować, odpowiedz „Nie” "
                                                   "i zapisz je pod inną nazwą („Zapisz jako...”)."));
        QTest::mouseClick(g->Zapisz, Qt::LeftButton);
        // Declining to reload does not allow the save: the file on disk is still not the one that
        // was read.
        QCOMPARE(g->Uwagi->text(), QStringLiteral("Nie zapisano pliku %1: inny program zmienił plik od jego odczytania; "
                                                  "zapis nadpisałby te zmiany, więc nic nie zapisano. Wczytaj plik ponownie.")
                                       .arg(name));
        QCOMPARE(FormsFixture::readFile(name), std::string("theirs"));
        // The change is still held as unsaved, so it can go under another name.
        QVERIFY(g->isWindowModified());
    }

    void unsavedChangesAreAskedAbout()
    {
        const QString name = game();
        open(name);
        QTest::mouseClick(g->Widok->viewport(), Qt::LeftButton, {}, hexCell(0));
        typeText(QStringLiteral("C"));

        // Escape: Cancel keeps the window and the change.
        QTest::keyClick(g->Widok, Qt::Key_Escape);
        // No answer was put in saveAnswers, and the question then counts as cancelled.
        QCOMPARE(questions, QStringList{QStringLiteral("Plik game.bin ma niezapisane zmiany. Zapisać je?")});
        QVERIFY(g->isVisible());
        // Another file: Save writes the change first.
        FormsFixture::writeFile(f->path(QStringLiteral("second.bin")), "BBBB");
        saveAnswers = {QMessageBox::Save};
        open(f->path(QStringLiteral("second.bin")));
        // The save had to come before the second file replaced the first in the window.
        QCOMPARE(FormsFixture::readFile(name).substr(0, 4), std::string("C\xFF" "C\xFF"));
        QCOMPARE(g->file()->size(), std::size_t(4));
        // Closing: Discard drops the change.
        QTest::mouseClick(g->Widok->viewport(), Qt::LeftButton, {}, hexCell(0));
        QTest::keyClicks(g->Widok, QStringLiteral("41"));
        saveAnswers = {QMessageBox::Discard};
        g->close();
        QVERIFY(!g->isVisible());
        // One each for Escape, opening the other file and closing.
        QCOMPARE(questions.size(), 3);
        // Discard also takes the change out of the bytes in memory, not just out of the question.
        QCOMPARE(g->file()->read(0, 4), std::string("BBBB"));
        QCOMPARE(FormsFixture::readFile(f->path(QStringLiteral("second.bin"))), std::string("BBBB"));
    }

    void closingTheProgramAsksToo()
    {
        const QString name = game();
        open(name);
        QTest::mouseClick(g->Widok->viewport(), Qt::LeftButton, {}, hexCell(0));
        QTest::keyClicks(g->Widok, QStringLiteral("43"));
        f->trigger("Koniec1");
        QCOMPARE(questions, QStringList{QStringLiteral("Plik game.bin ma niezapisane zmiany. Zapisać je?")});
        // Cancelling the game file's question stops the whole program from closing, so the main
        // window stays too.
        QVERIFY(f->form().isVisible());
        saveAnswers = {QMessageBox::Save};
        f->trigger("Koniec1");
        QVERIFY(!f->form().isVisible());
        // Byte 0 was typed over with 43, so ABC reads CBC on disk.
        QCOMPARE(FormsFixture::readFile(name).substr(0, 4), std::string("CBC\xFF"));
    }

    void aTableEditChangesTheViewAtOnce()
    {
        open(game());
        QCOMPARE(g->Tekst->toPlainText(), QStringLiteral("ABC{/}"));
        f->select(0x43);
        FormsFixture::type(f->editor(), QStringLiteral("Ż"));
        QTest::keyClick(f->editor(), Qt::Key_Return);
        // 43 occurs in both strings, so both change. The file's own bytes stay as they were; just
        // their reading differs.
        QVERIFY(g->Widok->rowText(0).endsWith(QStringLiteral("ABŻ{/}ŻAB{/}········")));
        // The text offered for editing follows the table too, or it would hold a C that no longer
        // has an entry.
        QCOMPARE(g->Tekst->toPlainText(), QStringLiteral("ABŻ{/}"));
        // A multi-byte entry reads two bytes as one.
        f->form().document()->setOtherLines("4142=ab\r\n");
        // 41 42 occurs in both strings and is now read through the longer key; the cells for 41
        // and 42 give way to it.
        QVERIFY(g->Widok->rowText(0).endsWith(QStringLiteral("abŻ{/}Żab{/}········")));
    }

    void aRelativeSearchHitOpensTheViewThere()
    {
        const QString name = game();
        f->trigger("Szukaniewzgledne1");
        auto *search = f->form().findChild<TForm7 *>();
        QVERIFY(search);
        QVERIFY(search->openFile(name));
        // Small letters find 43 41 42, since the distances between letters are what counts: c is
        // two past a, and b one.
        search->Slowo->setText(QStringLiteral("cab"));
        QTest::mouseClick(search->Szukaj, Qt::LeftButton);
        QCOMPARE(search->Trafienia->topLevelItemCount(), 1);
        QTest::mouseClick(search->PokazWPliku, Qt::LeftButton);
        // The window was not opened by this test; the search window's button has to bring it up
        // with the file loaded.
        QTRY_VERIFY(g->isVisible());
        QCOMPARE(g->file()->name(), name.toStdString());
        // The hit starts at the C of the second string and covers the three letters of the word,
        // without the end token.
        QCOMPARE(g->Widok->selectionStart(), std::size_t(4));
        QCOMPARE(g->Widok->selectionSize(), std::size_t(3));
    }
};

QTEST_MAIN(TestUnit9)
#include "test_Unit9.moc"
