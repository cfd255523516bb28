/*
 * Draws a small font into a file and works on it through the tile window as a user would: clicking
 * glyphs, typing over them, recognising them and writing the proposals. Each test starts from the
 * state that prepare() sets, with the font at offset 3 and its first glyph tied to key 41; one
 * test opens the window itself. A glyph's key is the first key plus its index, and the results are
 * read from the grid, the entries window and the document. Signal spies count the notices, since a
 * command that writes many keys must still be one change and one undo.
 */
#include "FormsFixture.h"

#include "text/TextCodec.h"
#include "widgets/TileView.h"
#include "windows/Unit10.h"
#include "windows/Unit4.h"
#include "models/MultiByteModel.h"
#include "windows/Unit9.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTreeWidget>

#include <filesystem>
#include <map>

// The tile window: a font drawn here by hand in a file, its glyphs tied to
// the grid's cells both ways, typed into, recognised and written with one
// undo; its layout remembered for the file; a file of a gibibyte.
class TestUnit10 : public FormsTest
{
    Q_OBJECT

    // 5x7 capitals in 1bpp 8x8 tiles, after three bytes of something else.
    static std::string font()
    {
        // The map hands out its letters in order, so glyph 0 is A and glyph 4 is E, and the glyph
        // at index i belongs to key 41 + i.
        static const std::map<char, std::vector<std::string>> shapes = {
            {'A', {".###.", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"}},
            {'B', {"####.", "#...#", "#...#", "####.", "#...#", "#...#", "####."}},
            {'C', {".###.", "#...#", "#....", "#....", "#....", "#...#", ".###."}},
            {'D', {"###..", "#..#.", "#...#", "#...#", "#...#", "#..#.", "###.."}},
            {'E', {"#####", "#....", "#....", "####.", "#....", "#....", "#####"}},
        };
        // With these three bytes in front, the tiles line up only when the offset is set to 3.
        std::string bytes = "\x12\x34\x56";
        for (const auto &[letter, rows] : shapes) {
            for (const std::string &row : rows) {
                int byte = 0;
                // Bit 7 is the leftmost pixel. Column 0 goes to bit 6 and column 4 to bit 2, which
                // leaves a blank column on the left and two on the right: "#...#" becomes 44 and
                // ".###." becomes 38, both in hex.
                for (int x = 0; x < 5; ++x)
                    byte |= row[std::size_t(x)] == '#' ? 1 << (6 - x) : 0;
                bytes += char(byte);
            }
            // The eighth, empty row fills the tile to 8 bytes; without it each later glyph would
            // start one row too early.
            bytes += '\0';
        }
        return bytes;
    }

    void prepare() override
    {
        file = f->path(QStringLiteral("font.bin"));
        FormsFixture::writeFile(file, font());
        // That test opens the window itself, after "Plik gry".
        if (QTest::currentTestFunction() == QByteArray("theGameFileWindowsFileIsOpenedAndStepsMoveTheOffset"))
            return;
        f->trigger("Kafelki1");
        t = f->form().findChild<TForm10 *>();
        QVERIFY(t);
        QTRY_VERIFY(t->isVisible());
        // Set before the file is opened, so that layouts are read from and kept in the test's own
        // folder and no earlier run can change the result.
        t->settingsFile = f->path(QStringLiteral("kafelki.ini"));
        t->askFileName = [this] { return file; };
        QTest::mouseClick(t->OtworzPlik, Qt::LeftButton);
        QVERIFY(t->Widok->glyphCount() > 0);
        // The offset skips the three leading bytes: (43 - 3) / 8 gives the 5 glyphs expected
        // below.
        setText(t->Adres, QStringLiteral("3"));
        setText(t->PierwszyKlucz, QStringLiteral("41"));
        QCOMPARE(t->Widok->glyphCount(), 5u);
    }

    static void setText(QLineEdit *edit, const QString &text)
    {
        // QLineEdit::setText does not emit editingFinished, which comes with Enter or loss of
        // focus, so the helper emits it for the window to take the value over.
        edit->setText(text);
        emit edit->editingFinished();
    }

    void clickGlyph(std::size_t index)
    {
        // In a scroll area the mouse events go to the viewport, and glyphRect is used in its
        // coordinates. A glyph must be on screen to be clicked.
        QTest::mouseClick(t->Widok->viewport(), Qt::LeftButton, {}, t->Widok->glyphRect(index).center());
    }

    QString file;
    TForm10 *t = nullptr;

private slots:
    void clickingAGlyphSelectsItsCellAndTheCellItsGlyph()
    {
        clickGlyph(2);
        QCOMPARE(t->Widok->current(), 2u);
        // Glyph 2 has key 41 + 2 = 43, which is row 5, column 4 behind the header row and column.
        QCOMPARE(f->grid().currentIndex(), f->grid().model()->index(0x43 / 16 + 1, 0x43 % 16 + 1));
        // The other direction: selecting cell 44 makes 44 - 41 = 3 the current glyph.
        f->select(0x44);
        QCOMPARE(t->Widok->current(), 3u);
        // A key before the first glyph's shows nothing new.
        f->select(0x20);
        QCOMPARE(t->Widok->current(), 3u);
    }

    void typingOverAGlyphWritesItsCellAndMovesOn()
    {
        QSignalSpy changes(&f->form().document(), &TableDocument::cellsChanged);
        clickGlyph(0);
        t->Widok->setFocus();
        FormsFixture::type(t->Widok, QStringLiteral("ą"));
        QCOMPARE(f->cell(0x41), std::string("\xB9"));   // Windows-1250
        QCOMPARE(changes.count(), 1);
        // The current glyph and the grid's cell move on together, so that a run of letters can be
        // typed without clicking.
        QCOMPARE(t->Widok->current(), 1u);
        QCOMPARE(f->grid().currentIndex(), f->grid().model()->index(0x42 / 16 + 1, 0x42 % 16 + 1));
        // Past the last one-byte key nothing is written.
        setText(t->PierwszyKlucz, QStringLiteral("FE"));
        clickGlyph(3);
        FormsFixture::type(t->Widok, QStringLiteral("x"));
        QCOMPARE(changes.count(), 1);
        QVERIFY(!t->Uwagi->text().isEmpty());
    }

    void recognisedGlyphsAreWrittenAsOneCommandThatUndoTakesBack()
    {
        // A cell with text of its own, so that writing the proposals meets one it must leave
        // alone.
        f->setCell(0x42, "x");
        QTest::mouseClick(t->Rozpoznaj, Qt::LeftButton);
        QTreeWidget *list = t->Propozycje;
        QCOMPARE(list->topLevelItemCount(), 5);
        // The list is sorted by score, so rows are looked up by their key in column 0; column 2 is
        // the proposed letter and column 3 the score.
        std::map<QString, QTreeWidgetItem *> byKey;
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            byKey[list->topLevelItem(i)->text(0)] = list->topLevelItem(i);
        const QStringList letters = {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"),
                                     QStringLiteral("D"), QStringLiteral("E")};
        for (int i = 0; i < 5; ++i) {
            QTreeWidgetItem *item = byKey[TextCodec::hexByte(std::uint8_t(0x41 + i))];
            QVERIFY(item);
            QCOMPARE(item->text(2), letters[i]);
            QCOMPARE(item->checkState(0), Qt::Checked);   // a run in order: sure
        }
        // Sorted by score, best first.
        QVERIFY(list->topLevelItem(0)->text(3) >= list->topLevelItem(4)->text(3));
        // The user changes one and skips another.
        byKey[QStringLiteral("43")]->setText(2, QStringLiteral("ć"));
        byKey[QStringLiteral("45")]->setCheckState(0, Qt::Unchecked);

        QSignalSpy changes(&f->form().document(), &TableDocument::cellsChanged);
        QTest::mouseClick(t->Zastosuj, Qt::LeftButton);
        // Three cells, 41, 43 and 44, are written with a single notice.
        QCOMPARE(changes.count(), 1);
        QCOMPARE(f->cell(0x41), std::string("A"));
        QCOMPARE(f->cell(0x42), std::string("x"));   // it held a text
        QCOMPARE(f->cell(0x43), std::string("\xE6"));
        QCOMPARE(f->cell(0x44), std::string("D"));
        QCOMPARE(f->cell(0x45), std::string());
        QVERIFY2(t->Uwagi->text().contains(QStringLiteral("zostawiono z tekstem: 1")), qPrintable(t->Uwagi->text()));

        // One undo empties all three cells; 42 keeps its x because the command never touched it.
        f->trigger("Cofnij1");
        QCOMPARE(f->cell(0x41), std::string());
        QCOMPARE(f->cell(0x42), std::string("x"));
        QCOMPARE(f->cell(0x43), std::string());

        // Asked to, it writes over the cell's text.
        t->Zastap->setChecked(true);
        // The proposals outlive the undo, so the same list can be applied again, now over existing
        // text.
        QTest::mouseClick(t->Zastosuj, Qt::LeftButton);
        QCOMPARE(f->cell(0x42), std::string("B"));
    }

    // Four digits tie the glyphs to two-byte keys: a click shows the entry,
    // typing writes it (in its place, or added), each as one notice.
    void twoByteKeysAreTheEntriesOfTheGlyphs()
    {
        // The comment line and the $81 line are there to show that writing entries leaves the
        // other lines and their order as they were.
        f->form().document()->loadText("; kept\r\n8141=b\r\n$81=[code]\r\n");
        setText(t->PierwszyKlucz, QStringLiteral("8140"));
        // Puts the grid on 81, the byte that the entries window's filter goes by further down.
        f->select(0x81);
        t->Widok->setFocus();
        clickGlyph(1);
        auto *entries = f->form().findChild<TForm4 *>();
        QVERIFY(entries);
        QTRY_VERIFY(entries->isVisible());
        // Reads the key from the current row whatever its current column is.
        const auto currentKey = [entries] {
            return entries->Lista->model()->index(entries->Lista->currentIndex().row(), MultiByteModel::KeyColumn).data().toString();
        };
        QCOMPARE(currentKey(), QStringLiteral("8141"));
        entries->Filtr1->setChecked(true);   // the entries of byte 81 only: it is among them
        // Glyph 0 is 8140, which has no entry. Going there and back makes the window find 8141
        // anew with the filter on, and the filter must survive that.
        clickGlyph(0);
        clickGlyph(1);
        QCOMPARE(currentKey(), QStringLiteral("8141"));
        QVERIFY(entries->Filtr1->isChecked());
        // Showing an entry must not keep the keyboard from the tiles, or the next letter would go
        // to the other window.
        QTRY_VERIFY(t->Widok->hasFocus());

        QSignalSpy changes(&f->form().document(), &TableDocument::otherLinesChanged);
        FormsFixture::type(t->Widok, QStringLiteral("ą"));
        QCOMPARE(changes.count(), 1);
        // Typing over 8141 moves on to 8142, which has no entry yet; the entries window names that
        // key in its note.
        QCOMPARE(t->Widok->current(), 2u);
        QVERIFY(entries->Uwagi->text().contains(QStringLiteral("8142")));
        FormsFixture::type(t->Widok, QStringLiteral("c"));
        QCOMPARE(changes.count(), 2);
        // 8141 changed on its own line, while 8142 had no line and was added at the end.
        QCOMPARE(f->form().document()->OtherLines(), std::string("; kept\r\n8141=\xB9\r\n$81=[code]\r\n8142=c\r\n"));
        QVERIFY(entries->Uwagi->text().contains(QStringLiteral("8143")));
        clickGlyph(2);
        QCOMPARE(currentKey(), QStringLiteral("8142"));
        // Past the last two-byte key nothing is written.
        setText(t->PierwszyKlucz, QStringLiteral("FFFF"));
        // FFFF + 1 needs more than two bytes, so the count stays at 2.
        clickGlyph(1);
        FormsFixture::type(t->Widok, QStringLiteral("x"));
        QCOMPARE(changes.count(), 2);
    }

    // With glyphs selected only they are recognised; entries proposed are
    // written as one command, which undo takes back with the cells.
    void aSelectionIsRecognisedAndItsEntriesUndoneTogether()
    {
        f->form().document()->loadText("8142=old\r\n");
        setText(t->PierwszyKlucz, QStringLiteral("8140"));
        clickGlyph(1);
        // A plain click sets one end and a shift-click the other, both included: glyphs 1 to 3,
        // three in all.
        QTest::mouseClick(t->Widok->viewport(), Qt::LeftButton, Qt::ShiftModifier, t->Widok->glyphRect(3).center());
        QCOMPARE(t->Widok->selectionFirst(), 1u);
        QCOMPARE(t->Widok->selectionCount(), 3u);
        QTest::mouseClick(t->Rozpoznaj, Qt::LeftButton);
        QTreeWidget *list = t->Propozycje;
        QCOMPARE(list->topLevelItemCount(), 3);
        std::map<QString, QString> proposed;
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            proposed[list->topLevelItem(i)->text(0)] = list->topLevelItem(i)->text(2);
        QCOMPARE(proposed, (std::map<QString, QString>{{QStringLiteral("8141"), QStringLiteral("B")},
                                                       {QStringLiteral("8142"), QStringLiteral("C")},
                                                       {QStringLiteral("8143"), QStringLiteral("D")}}));
        // Ticking every row makes sure that 8142 is left out for the text it holds and not for a
        // missing tick.
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            list->topLevelItem(i)->setCheckState(0, Qt::Checked);
        const std::string before = f->form().document()->OtherLines();
        QSignalSpy changes(&f->form().document(), &TableDocument::otherLinesChanged);
        QTest::mouseClick(t->Zastosuj, Qt::LeftButton);
        QCOMPARE(changes.count(), 1);
        // The old entry stays first and unchanged; the two new ones follow in key order.
        QCOMPARE(f->form().document()->OtherLines(), std::string("8142=old\r\n8141=B\r\n8143=D\r\n"));
        QVERIFY2(t->Uwagi->text().contains(QStringLiteral("zostawiono z tekstem: 1")), qPrintable(t->Uwagi->text()));
        f->trigger("Cofnij1");
        QCOMPARE(f->form().document()->OtherLines(), before);
        // One glyph selected: the glyphs shown are recognised.
        clickGlyph(0);
        QTest::mouseClick(t->Rozpoznaj, Qt::LeftButton);
        QCOMPARE(t->Propozycje->topLevelItemCount(), 5);
    }

    // The grid draws each linked cell's glyph beside its text, and a hover
    // shows it enlarged with the cell's hint; unlinked cells show none.
    void theGridShowsTheGlyphsOfItsCells()
    {
        f->setCell(0x42, "B");
        StringGrid &grid = f->grid();
        const QModelIndex b = grid.model()->index(0x42 / 16 + 1, 0x42 % 16 + 1);
        // 40 lies one before the first glyph's key, so it has no glyph even with the link on.
        const QModelIndex unlinked = grid.model()->index(0x40 / 16 + 1, 0x40 % 16 + 1);
        QVERIFY(!grid.glyphOf(b).isNull());
        QCOMPARE(grid.glyphOf(b).size(), QSize(8, 8));
        QVERIFY(grid.glyphOf(unlinked).isNull());
        // Takes the cell's pixels from the screen, which shows whether the glyph is really painted
        // and not just returned by glyphOf.
        const auto drawn = [&grid](const QModelIndex &index) { return grid.viewport()->grab(grid.visualRect(index)).toImage(); };
        const QImage withGlyph = drawn(b);

        // Sent directly, so that the test need not wait for the tooltip delay. The event needs the
        // place in the viewport and on the screen.
        QHelpEvent hover(QEvent::ToolTip, grid.visualRect(b).center(), grid.viewport()->mapToGlobal(grid.visualRect(b).center()));
        QApplication::sendEvent(grid.viewport(), &hover);
        QVERIFY(grid.glyphTip() && grid.glyphTip()->isVisible());
        // The 8x8 tile is shown eight times larger.
        QCOMPARE(grid.glyphTip()->findChild<QLabel *>(QStringLiteral("GlyphPicture"))->pixmap().size(), QSize(64, 64));
        QCOMPARE(grid.glyphTip()->findChild<QLabel *>(QStringLiteral("GlyphHint"))->text(), QStringLiteral("Bajty: 42"));

        t->WTablicy->setChecked(false);
        QVERIFY(grid.glyphOf(b).isNull());
        QVERIFY(drawn(b) != withGlyph);
        // Switched on again first, so that the glyph's absence after hide() comes from the closed
        // window and not from the check box.
        t->WTablicy->setChecked(true);
        t->hide();   // closed, the window shows no glyphs in the grid
        QVERIFY(grid.glyphOf(b).isNull());
    }

    void theLayoutIsRememberedForTheFile()
    {
        // None of these three values is the one prepare() set, so finding them later proves that
        // they were stored.
        t->Format->setCurrentText(QStringLiteral("gb"));
        setText(t->Adres, QStringLiteral("5"));
        setText(t->PierwszyKlucz, QStringLiteral("80"));
        const QString other = f->path(QStringLiteral("other.bin"));
        FormsFixture::writeFile(other, std::string(64, '\x0F'));
        QVERIFY(t->openFile(other));
        // A file seen for the first time starts at offset 0 and does not inherit the 5 of the file
        // before it.
        QCOMPARE(t->Adres->text(), QStringLiteral("0"));
        QVERIFY(t->openFile(file));
        QCOMPARE(t->Format->currentText(), QStringLiteral("gb"));
        QCOMPARE(t->Adres->text(), QStringLiteral("5"));
        QCOMPARE(t->PierwszyKlucz->text(), QStringLiteral("80"));
        // The view must have taken the layout over too, not just the fields that display it.
        QCOMPARE(t->Widok->offset(), 5u);
        QCOMPARE(t->Widok->glyphLayout().format, table::TileFormat::GameBoy);
    }

    void theGameFileWindowsFileIsOpenedAndStepsMoveTheOffset()
    {
        const QString game = f->path(QStringLiteral("game.bin"));
        FormsFixture::writeFile(game, std::string(1000, '\x55'));
        f->trigger("Plikgry1");
        auto *gameWindow = f->form().findChild<TForm9 *>();
        // The game file window has its file before the tile window is first opened, which then
        // takes that file without asking.
        QVERIFY(gameWindow && gameWindow->openFile(game));
        f->trigger("Kafelki1");
        t = f->form().findChild<TForm10 *>();
        QVERIFY(t);
        QCOMPARE(t->fileName(), QFileInfo(game).absoluteFilePath());
        QTest::mouseClick(t->KafelekDalej, Qt::LeftButton);
        QTest::mouseClick(t->BajtDalej, Qt::LeftButton);
        // One tile of 8 bytes and one single byte make 9. Backwards, 9 - 1 - 8 is 0, and the
        // further tile step stays there instead of going below the start.
        QCOMPARE(t->Widok->offset(), 9u);
        QTest::mouseClick(t->BajtWstecz, Qt::LeftButton);
        QTest::mouseClick(t->KafelekWstecz, Qt::LeftButton);
        QTest::mouseClick(t->KafelekWstecz, Qt::LeftButton);   // not before the file's start
        QCOMPARE(t->Widok->offset(), 0u);
    }

    // A gibibyte (sparse) scrolls to its end; only what is on screen is read.
    void aGibibyteFileScrollsToItsEnd()
    {
        const QString big = f->path(QStringLiteral("big.bin"));
        FormsFixture::writeFile(big, "A");
        // Extending the file this way writes no data, so on a file system with sparse files it
        // takes almost no disk space.
        std::filesystem::resize_file(big.toStdString(), std::uintmax_t(1) << 30);
        QVERIFY(t->openFile(big));
        // 2^30 / 8 is 134217728 glyphs, counted from offset 0.
        QCOMPARE(t->Widok->glyphCount(), (std::size_t(1) << 30) / 8);
        t->Widok->setCurrent(t->Widok->glyphCount() - 1);
        // Making the last glyph current must scroll until the visible range ends exactly with it.
        QVERIFY(t->Widok->firstVisible() + t->Widok->visibleCount() == t->Widok->glyphCount());
        // Forces a paint at the far end, where positions are largest.
        t->Widok->grab();
    }
};

QTEST_MAIN(TestUnit10)
#include "test_Unit10.moc"
