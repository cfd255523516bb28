/*
 * Drives the pointer search, the string move and the patch export through the window's own fields,
 * buttons and key presses, then checks the status text, the file's bytes and the undo stack. Most
 * tests work on a small file with known strings and free zeros, where they place little-endian
 * pointers by hand. The order matters: a format is chosen, a search is made at the cursor, and a
 * move then uses the pointers found, the new text and the marked range. Patches are checked by
 * applying them to the bytes read before editing. The patch's name comes from a queue the test
 * fills beforehand.
 */
#include "GameFileTest.h"

#include "PatchReader.h"
#include "windows/Unit9Pointers.h"

#include <QComboBox>
#include <QFile>

#include <filesystem>

// The game file window's pointers to a string, the string moved with its
// pointers rewritten, and the patch of the changes.
class TestUnit9Pointers : public GameFileTest
{
    Q_OBJECT

protected:
    // The base goes first, since the lines after it reach through g and f. The settings get a file
    // among the fixture's paths, and the question for a patch name is answered from patchNames.
    // The lambda holds this, not a copy of the queue, so names pushed later in a test are seen.
    void prepare() override
    {
        GameFileTest::prepare();
        p = g->Wskazniki;
        p->settingsFile = f->path(QStringLiteral("wskazniki.ini"));
        g->askPatchName = [this] { return next(patchNames); };
    }

    // "ABC{/}" at 0, "CAB{/}" at 4, free zeros from 8, and `pointers` placed.
    QString gameWith(const std::vector<std::pair<std::size_t, std::string>> &pointers)
    {
        // Two literals, because in one the C and A after \xFF would be read as more digits of the
        // hex escape.
        std::string bytes = "ABC\xFF" "CAB\xFF";
        bytes.resize(64, '\0');
        // Replaces as many bytes as the pointer has, so the file stays 64 bytes long. A literal
        // such as "\x04\x00" becomes a string at its first NUL, so only 04 is placed and the high
        // 00 is the zero already there.
        for (const auto &[at, pointer] : pointers)
            bytes.replace(at, pointer.size(), pointer);
        const QString name = f->path(QStringLiteral("game.bin"));
        FormsFixture::writeFile(name, bytes);
        return name;
    }

    // The first three texts have to match the boxes' entries exactly: in a box that can't be
    // edited, setCurrentText leaves the choice as it was when nothing matches.
    void chooseFormat(const QString &map, const QString &size, const QString &order, const QString &offsetting = QStringLiteral("0"))
    {
        p->Mapa->setCurrentText(map);
        p->Rozmiar->setCurrentText(size);
        p->Kolejnosc->setCurrentText(order);
        p->Przesuniecie->setText(offsetting);
    }

    // The search takes its target from the view's cursor, so the click on the byte has to come
    // before the button. A failed QCOMPARE here normally leaves only this helper: the button isn't
    // pressed, but the calling test goes on.
    void findPointersAt(std::size_t offset)
    {
        QTest::mouseClick(g->Widok->viewport(), Qt::LeftButton, {}, hexCell(offset));
        QCOMPARE(g->Widok->cursor(), offset);
        QTest::mouseClick(p->SzukajWskaznikow, Qt::LeftButton);
    }

    // Marks `size` bytes from `start` in the view, as shift and the arrows do.
    void mark(std::size_t start, std::size_t size)
    {
        QTest::mouseClick(g->Widok->viewport(), Qt::LeftButton, {}, hexCell(start));
        // The click already takes the first byte, so the count starts at 1: 8 bytes need 7
        // presses.
        for (std::size_t i = 1; i < size; ++i)
            QTest::keyClick(g->Widok, Qt::Key_Right, Qt::ShiftModifier);
        QCOMPARE(g->Widok->selectionStart(), start);
        QCOMPARE(g->Widok->selectionSize(), size);
    }

    QStringList rows() const
    {
        QStringList texts;
        for (int i = 0; i < p->ListaWskaznikow->count(); ++i)
            texts.append(p->ListaWskaznikow->item(i)->text());
        return texts;
    }

    // Null until prepare() takes it from g->Wskazniki; not deleted here.
    GamePointers *p = nullptr;
    // Answers for askPatchName: push a name before each click on ZapiszLatke.
    std::deque<QString> patchNames;

private slots:
    void findsThePointersToTheStringAtTheCursorInTheFormatsKept()
    {
        // Read little-endian, $30 and $3C hold $0004 and $38 holds $8004. With offset 0 only the
        // first two point to 4; the third waits for the offset below.
        open(gameWith({{0x30, "\x04\x00"}, {0x3C, "\x04\x00"}, {0x38, "\x04\x80"}}));
        chooseFormat(QStringLiteral("LINEAR"), QStringLiteral("2 bajty"), QStringLiteral("little-endian"));
        findPointersAt(4);
        QCOMPARE(rows(), (QStringList{QStringLiteral("$00000030  → $00000004  (LINEAR, 2 bajty, little-endian)"),
                                      QStringLiteral("$0000003C  → $00000004  (LINEAR, 2 bajty, little-endian)")}));
        QCOMPARE(g->Uwagi->text(), QStringLiteral("Wskaźniki do $00000004: 2."));
        QCOMPARE(p->NowyTekst->text(), QStringLiteral("CAB{/}"));
        // A pointer chosen is shown where it lies.
        p->ListaWskaznikow->setCurrentRow(1);
        QCOMPARE(g->Widok->selectionStart(), std::size_t(0x3C));
        QCOMPARE(g->Widok->selectionSize(), std::size_t(2));

        // A NES bank seen at $8000.
        p->Przesuniecie->setText(QStringLiteral("-0x8000"));
        // The offset is added to the stored value: $8004 - $8000 = 4, so now $38 is the one hit,
        // while the two holding $0004 no longer fit.
        findPointersAt(4);
        QCOMPARE(rows(), QStringList{QStringLiteral("$00000038  → $00000004  (LINEAR, 2 bajty, little-endian)")});
        // Under this offset a pointer to 0 would be stored as 00 80, which occurs nowhere in the
        // file. With offset 0 the free zeros themselves would read as pointers to 0.
        findPointersAt(0);
        QCOMPARE(g->Uwagi->text(), QStringLiteral("Nie znaleziono wskaźników do $00000000."));
        QCOMPARE(p->ListaWskaznikow->count(), 0);

        p->Naglowek->setText(QStringLiteral("x"));
        QTest::mouseClick(p->SzukajWskaznikow, Qt::LeftButton);
        QCOMPARE(g->Uwagi->text(), QStringLiteral("Nagłówek „x” nie jest liczbą bajtów (na przykład 512 albo $200)."));
        // Put back to a number, so the file isn't left with a header that can't be read.
        p->Naglowek->setText(QStringLiteral("0"));

        // The settings go with the file: another has its own, and opened
        // again, the first has its own back.
        const QString name = QString::fromStdString(g->file()->name());
        const QString other = f->path(QStringLiteral("other.bin"));
        FormsFixture::writeFile(other, "ABC\xFF");
        open(other);
        // A file with no settings of its own gets the defaults, not those of the file open before
        // it.
        QCOMPARE(p->Mapa->currentText(), QStringLiteral("Wszystkie"));
        QCOMPARE(p->Przesuniecie->text(), QStringLiteral("0"));
        open(name);
        QCOMPARE(p->Mapa->currentText(), QStringLiteral("LINEAR"));
        QCOMPARE(p->Rozmiar->currentText(), QStringLiteral("2 bajty"));
        QCOMPARE(p->Kolejnosc->currentText(), QStringLiteral("little-endian"));
        QCOMPARE(p->Przesuniecie->text(), QStringLiteral("-0x8000"));
        // Only the format is kept with the file; the pointers found are not, and need a new
        // search.
        QCOMPARE(p->ListaWskaznikow->count(), 0);
    }

    void movesTheStringToAFreeRangeAsOneStepToUndo()
    {
        const QString name = gameWith({{0x30, "\x04\x00"}, {0x3C, "\x04\x00"}});
        open(name);
        chooseFormat(QStringLiteral("LINEAR"), QStringLiteral("2 bajty"), QStringLiteral("little-endian"));
        findPointersAt(4);
        // The text is typed without its end mark, yet the move writes one: 5 letters and FF make
        // the 6 bytes told below.
        p->NowyTekst->setText(QStringLiteral("CABBA"));
        mark(0x10, 8);
        QTest::mouseClick(p->Przenies, Qt::LeftButton);
        QCOMPARE(g->Uwagi->text(), QStringLiteral("Tekst (6 bajtów) przeniesiono do $00000010; przepisane wskaźniki: 2."));
        // The length is given because the expected bytes contain NULs. The last two of the 8
        // marked bytes stay zero.
        QCOMPARE(g->file()->read(0x10, 8), std::string("CABBA\xFF\0\0", 8));
        QCOMPARE(g->file()->read(0x30, 2), std::string("\x10\x00", 2));
        QCOMPARE(g->file()->read(0x3C, 2), std::string("\x10\x00", 2));
        // The pointer still lies at $30; only its target in the list has changed, from 4 to $10.
        QCOMPARE(rows().front(), QStringLiteral("$00000030  → $00000010  (LINEAR, 2 bajty, little-endian)"));
        // The string and both pointers share one step, so a single undo below has to bring back
        // all three places. Were they separate steps, undoing one would leave pointers and string
        // at odds.
        QCOMPARE(g->undoStack()->count(), 1);
        QVERIFY(g->isWindowModified());

        g->Cofnij->trigger();
        QCOMPARE(g->file()->read(0x10, 8), std::string(8, '\0'));
        QCOMPARE(g->file()->read(0x30, 2), std::string("\x04\x00", 2));
        QCOMPARE(g->file()->read(0x3C, 2), std::string("\x04\x00", 2));
        QCOMPARE(g->file()->changedBytes(), std::size_t(0));
        g->Ponow->trigger();
        QCOMPARE(g->file()->read(0x3C, 2), std::string("\x10\x00", 2));
        QCOMPARE(g->file()->read(0x10, 6), std::string("CABBA\xFF"));
    }

    void aMoveIsRefusedWithItsReason()
    {
        // Pointers seen $FFF0 on: $FFF4 holds the string at 4, and $10000,
        // past 16 bits, would be needed for $10.
        open(gameWith({{0x30, "\xF4\xFF"}}));
        chooseFormat(QStringLiteral("LINEAR"), QStringLiteral("2 bajty"), QStringLiteral("little-endian"),
                     QStringLiteral("-0xFFF0"));
        QTest::mouseClick(p->Przenies, Qt::LeftButton);
        QCOMPARE(g->Uwagi->text(), QStringLiteral("Najpierw znajdź wskaźniki do tekstu, który ma być przeniesiony."));
        findPointersAt(4);
        QCOMPARE(p->ListaWskaznikow->count(), 1);
        // Sets the cursor with no bytes marked: a place alone isn't enough for a move, a range is
        // needed.
        g->Widok->setCursor(0x10);
        QTest::mouseClick(p->Przenies, Qt::LeftButton);
        QCOMPARE(g->Uwagi->text(), QStringLiteral("Zaznacz w widoku wolne miejsce, do którego przenieść tekst."));

        // Each row is refused for a reason of its own. Targets $00 and $08 would be stored as
        // $FFF0 and $FFF8, which fit in 16 bits, so the range fails there and not the pointer. At
        // $00 the first marked byte, 41, counts as the fill, and 42 after it differs. At $08,
        // "CAB" with its end mark needs 4 bytes of the 3 marked. The texts told are compared as
        // beginnings only.
        const struct
        {
            std::size_t start, size;
            QString text, told;
        } refused[] = {
            {0x10, 8, QStringLiteral("CAB"),
             QStringLiteral("Nie przeniesiono tekstu: wskaźnik pod $00000030 (LINEAR, 16 bitów) nie wskaże $00000010: ")},
            {0x00, 8, QStringLiteral("CAB"),
             QStringLiteral("Nie przeniesiono tekstu: zaznaczenie nie jest wolne: bajt pod $00000001 (42) różni się od "
                            "wypełnienia (41).")},
            {0x08, 3, QStringLiteral("CAB"), QStringLiteral("Nie przeniesiono tekstu: tekst potrzebuje 4 bajty, a zaznaczenie ma 3 bajty.")},
            {0x08, 8, QStringLiteral("CAq"), QStringLiteral("Znak 3 („q”)")},
        };
        // The pointer found above stays listed through the refusals, so no new search is needed
        // between rows.
        for (const auto &r : refused) {
            p->NowyTekst->setText(r.text);
            mark(r.start, r.size);
            QTest::mouseClick(p->Przenies, Qt::LeftButton);
            QVERIFY2(g->Uwagi->text().startsWith(r.told), qPrintable(g->Uwagi->text()));
            // A refusal is whole: no step to undo and no byte changed, neither in the range nor in
            // the pointer.
            QCOMPARE(g->undoStack()->count(), 0);
            QCOMPARE(g->file()->changedBytes(), std::size_t(0));
        }
    }

    // Against the file as opened, though a save wrote over it since.
    void savesAPatchOfTheChangesSinceTheFileWasOpened()
    {
        // The bytes are read from disk before the window opens the file, as the save further down
        // overwrites them.
        const QString name = game();
        QFile file(name);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray opened = file.readAll();
        file.close();
        open(name);
        patchNames.push_back(f->path(QStringLiteral("empty.ips")));
        QTest::mouseClick(g->ZapiszLatke, Qt::LeftButton);
        QCOMPARE(g->Uwagi->text(), QStringLiteral("Plik nie różni się od otwartego: łatka nie miałaby czego zmienić."));
        QVERIFY(!QFile::exists(f->path(QStringLiteral("empty.ips"))));

        QTest::mouseClick(g->Widok->viewport(), Qt::LeftButton, {}, hexCell(0));
        QTest::keyClicks(g->Widok, QStringLiteral("43"));
        QTest::mouseClick(g->Zapisz, Qt::LeftButton);
        // The saved "C" at 0 is no longer an unsaved change, but still differs from the file as
        // opened. The patch must hold it together with the unsaved "AB" at $20.
        QVERIFY(g->undoStack()->isClean());
        QTest::mouseClick(g->Widok->viewport(), Qt::LeftButton, {}, hexCell(0x20));
        QTest::keyClicks(g->Widok, QStringLiteral("4142"));
        std::string changed = opened.toStdString();
        changed.replace(0, 1, "C");
        changed.replace(0x20, 2, "AB");

        for (const QString &kind : {QStringLiteral("ips"), QStringLiteral("bps")}) {
            const QString patchName = f->path(QStringLiteral("game.") + kind);
            patchNames.push_back(patchName);
            QTest::mouseClick(g->ZapiszLatke, Qt::LeftButton);
            QVERIFY2(g->Uwagi->text().startsWith(QStringLiteral("Zapisano łatkę %1 (%2, ").arg(patchName, kind.toUpper())),
                     qPrintable(g->Uwagi->text()));
            QFile patchFile(patchName);
            QVERIFY(patchFile.open(QIODevice::ReadOnly));
            const std::string patch = patchFile.readAll().toStdString();
            // The patch is applied and the result compared, so its encoding may change freely. A
            // patch the reader can't apply gives an empty optional, which doesn't equal the
            // expected bytes.
            const auto applied = kind == QStringLiteral("ips") ? patchreader::ApplyIps(patch, opened.toStdString())
                                                               : patchreader::ApplyBps(patch, opened.toStdString());
            QCOMPARE(applied, std::optional<std::string>(changed));
        }
        patchNames.push_back(f->path(QStringLiteral("game.txt")));
        QTest::mouseClick(g->ZapiszLatke, Qt::LeftButton);
        QCOMPARE(g->Uwagi->text(), QStringLiteral("Łatka musi mieć rozszerzenie .ips albo .bps: „%1”.").arg(f->path(QStringLiteral("game.txt"))));
    }

    // IPS reaches 16 MiB; past it the window says so, and BPS still goes.
    void aChangePastWhatIpsReachesIsRefusedForIpsOnly()
    {
        const QString name = f->path(QStringLiteral("big.bin"));
        FormsFixture::writeFile(name, "ABC\xFF");
        // Grows the file to 17 MiB with zeros without building such a string in memory. The
        // address typed below, $1000010, is 16 bytes past 16 MiB and still inside the file.
        std::filesystem::resize_file(name.toStdString(), std::size_t(17) << 20);
        open(name);
        g->Adres->setText(QStringLiteral("$1000010"));
        QTest::keyClick(g->Adres, Qt::Key_Return);
        QTest::keyClicks(g->Widok, QStringLiteral("41"));
        patchNames.push_back(f->path(QStringLiteral("big.ips")));
        QTest::mouseClick(g->ZapiszLatke, Qt::LeftButton);
        QCOMPARE(g->Uwagi->text(), QStringLiteral("Nie zapisano łatki %1: IPS sięga tylko 16 MiB, a plik zmienia się od "
                                                  "$01000010 dalej: użyj BPS.")
                                       .arg(f->path(QStringLiteral("big.ips"))));
        QVERIFY(!QFile::exists(f->path(QStringLiteral("big.ips"))));
        // The same change, still unsaved, goes out as BPS, so the refusal belongs to the format
        // and not to the edit.
        patchNames.push_back(f->path(QStringLiteral("big.bps")));
        QTest::mouseClick(g->ZapiszLatke, Qt::LeftButton);
        QVERIFY2(g->Uwagi->text().startsWith(QStringLiteral("Zapisano łatkę")), qPrintable(g->Uwagi->text()));
    }
};

// The class with Q_OBJECT is declared in a .cpp, so moc's output has to be included after it.
QTEST_MAIN(TestUnit9Pointers)
#include "test_Unit9Pointers.moc"
