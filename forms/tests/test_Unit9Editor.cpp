#include "GameFileTest.h"

#include <QCheckBox>
#include <QMenu>
#include <QScrollBar>

// The game file's view as an editor: text typed in its text column, finding
// and going by keys, the place shown in the middle, the status line.
class TestUnit9Editor : public GameFileTest
{
    Q_OBJECT

private:
    // The view's text column at a character of the first row, as a user
    // clicks it.
    QPoint textCell(int column)
    {
        const int charWidth = g->Widok->fontMetrics().horizontalAdvance(QLatin1Char('0'));
        const int textX = charWidth / 2 + 10 * charWidth + (3 * g->Widok->bytesPerRow() + 1) * charWidth;
        return {textX + column * charWidth + charWidth / 2, 3};
    }

private slots:
    void textTypedInTheTextColumnIsWrittenThroughTheTable()
    {
        open(game());
        QTest::mouseClick(g->Widok->viewport(), Qt::LeftButton, {}, textCell(6));   // after "ABC{/}"
        QCOMPARE(g->Widok->cursor(), std::size_t(4));
        QVERIFY(g->Widok->typesText());
        FormsFixture::type(g->Widok, QStringLiteral("BA"));
        QCOMPARE(g->file()->read(4, 4), std::string("BAB\xFF"));
        QCOMPARE(g->Widok->cursor(), std::size_t(6));
        // A letter with no entry writes nothing and says why; the next key
        // typed clears the note.
        FormsFixture::type(g->Widok, QStringLiteral("q"));
        QCOMPARE(g->Uwagi->text(), QStringLiteral("Znak 1 („q”) nie ma wpisu w tablicy. Nic nie zapisano."));
        QCOMPARE(g->Widok->cursor(), std::size_t(6));
        FormsFixture::type(g->Widok, QStringLiteral("C"));
        QCOMPARE(g->Uwagi->text(), QString());
        QCOMPARE(g->file()->read(4, 4), std::string("BAC\xFF"));
        // Each letter is undone as the hex column's bytes are.
        QTest::keyClick(g->Widok, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(g->file()->read(4, 4), std::string("BAB\xFF"));
        QTest::keyClick(g->Widok, Qt::Key_Z, Qt::ControlModifier);   // "A" over "A" changed nothing
        QCOMPARE(g->file()->read(4, 4), std::string("CAB\xFF"));
        // The hex column clicked, the keys are hex digits again.
        QTest::mouseClick(g->Widok->viewport(), Qt::LeftButton, {}, hexCell(0));
        QVERIFY(!g->Widok->typesText());
        FormsFixture::type(g->Widok, QStringLiteral("43"));
        QCOMPARE(g->file()->read(0, 1), std::string("C"));
    }

    void findsByKeysInEitherCaseAndAFailedFindClearsTheHits()
    {
        f->setCell(0x61, "a");
        const QString name = f->path(QStringLiteral("cases.bin"));
        std::string bytes = "ABC\xFF" "aB\xFF" "Ab\xFF";
        bytes.resize(4096, '\0');
        bytes.replace(0x800, 2, "AB");   // "b" has no entry: "Ab" is no hit
        FormsFixture::writeFile(name, bytes);
        open(name);
        QTest::keyClick(g->Widok, Qt::Key_F, Qt::ControlModifier);
        QCOMPARE(g->focusWidget(), g->Szukane);
        FormsFixture::type(g->Szukane, QStringLiteral("aB"));
        QTest::keyClick(g->Szukane, Qt::Key_Return);
        QCOMPARE(g->hits(), (std::vector<std::size_t>{4}));
        g->BezWielkosci->setChecked(true);
        QTest::keyClick(g->Szukane, Qt::Key_Return);
        QCOMPARE(g->hits(), (std::vector<std::size_t>{0, 4, 0x800}));
        QCOMPARE(g->Uwagi->text(), QStringLiteral("Trafienia: 3."));
        // The hit in the middle of the view, not on its last row.
        QTest::keyClick(g->Szukane, Qt::Key_F3);
        QTest::keyClick(g->Szukane, Qt::Key_F3);
        QCOMPARE(g->Widok->selectionStart(), std::size_t(0x800));
        QCOMPARE(g->Widok->selectionSize(), std::size_t(2));
        QCOMPARE(0x800 / 16 - g->Widok->topOffset() / 16, std::size_t(g->Widok->visibleRows() / 2));
        QCOMPARE(g->Uwagi->text(), QStringLiteral("Trafienie 3 z 3."));
        QTest::keyClick(g->Widok, Qt::Key_F3);   // round to the first
        QCOMPARE(g->Widok->selectionStart(), std::size_t(0));
        QTest::keyClick(g->Widok, Qt::Key_F3, Qt::ShiftModifier);
        QCOMPARE(g->Widok->selectionStart(), std::size_t(0x800));
        QTest::keyClick(g->Widok, Qt::Key_F3, Qt::ShiftModifier);
        QCOMPARE(g->Widok->selectionStart(), std::size_t(4));
        QCOMPARE(g->Trafienia->currentRow(), 1);

        const struct
        {
            QString typed, told;
        } failed[] = {
            {QStringLiteral("CC"), QStringLiteral("Nie znaleziono.")},
            {QStringLiteral("Aq"), QStringLiteral("Znak 2 („q”) nie ma wpisu w tablicy: takiego tekstu w pliku nie ma jak zapisać.")},
            {QString(), QStringLiteral("Wpisz tekst do znalezienia.")},
        };
        for (const auto &fail : failed) {
            g->Szukane->setText(QStringLiteral("ab"));
            QTest::keyClick(g->Szukane, Qt::Key_Return);
            QCOMPARE(g->Trafienia->count(), 3);
            g->Szukane->setText(fail.typed);
            QTest::keyClick(g->Szukane, Qt::Key_Return);
            QCOMPARE(g->Uwagi->text(), fail.told);
            QCOMPARE(g->Trafienia->count(), 0);
            QVERIFY(g->hits().empty());
        }
        QTest::keyClick(g->Szukane, Qt::Key_F3);
        QCOMPARE(g->Uwagi->text(), QStringLiteral("Nie ma trafień: najpierw coś wyszukaj (Ctrl+F)."));
    }

    // From one run to the next (a new window stands for a new run): the
    // files opened last, the game file opened over a table, the window's
    // place and size.
    void recentFilesAndTheTablesGameFileAreRemembered()
    {
        const QString first = game();
        const QString second = f->path(QStringLiteral("second.bin"));
        FormsFixture::writeFile(second, "AB\xFF");
        f->form().document()->setFileName(f->path(QStringLiteral("t.tbl")).toStdString());
        open(first);
        open(second);
        QCOMPARE(g->recentFiles(), (QStringList{second, first}));
        const QList<QAction *> listed = g->Ostatnie->menu()->actions();
        QCOMPARE(listed.size(), 2);
        listed[1]->trigger();
        QCOMPARE(g->windowTitle(), QStringLiteral("Plik gry - game.bin[*]"));
        QCOMPARE(g->recentFiles(), (QStringList{first, second}));
        g->setGeometry(QRect(QPoint(40, 50), g->size() + QSize(30, 20)));
        const QRect place = g->geometry();
        QTest::keyClick(g, Qt::Key_Escape);
        QTRY_VERIFY(!g->isVisible());

        TForm9 again(f->form().document(), &f->form());
        again.show();
        QVERIFY(again.file());
        QCOMPARE(QString::fromStdString(again.file()->name()), first);
        QCOMPARE(again.geometry(), place);
        QCOMPARE(again.Ostatnie->menu()->actions().size(), 2);
        // Another table has no game file of its own.
        again.close();
        f->form().document()->setFileName(f->path(QStringLiteral("other.tbl")).toStdString());
        TForm9 other(f->form().document(), &f->form());
        other.show();
        QVERIFY(!other.file());
    }

    void labelsLongerThanTheTextColumnAreShownWhole()
    {
        // A row of control codes whose label is far wider than a byte's
        // place: the row runs past the view's right edge.
        const QString label = QStringLiteral("[kolor tekstu dialogu]");
        f->form().document()->setOtherLines("$F0=[kolor tekstu dialogu],%2X\r\n");
        std::string bytes;
        for (int i = 0; i < 8; ++i)
            bytes += "\xF0\x07";
        bytes.resize(64, 'A');
        const QString name = f->path(QStringLiteral("labels.bin"));
        FormsFixture::writeFile(name, bytes);
        open(name);
        QVERIFY(g->Widok->rowText(0).endsWith(QString(label + QStringLiteral("<$07>")).repeated(8)));
        const int rowWidth = g->Widok->fontMetrics().horizontalAdvance(QString(label + QStringLiteral("<$07>")).repeated(8));
        QVERIFY(g->Widok->textColumn().width() >= rowWidth);
        QScrollBar *across = g->Widok->horizontalScrollBar();
        QTRY_VERIFY(across->isVisible());
        QVERIFY(across->maximum() + g->Widok->viewport()->width() > g->Widok->textColumn().right());

        // Scrolled right to the end, the last label is under the view's right
        // edge, and a click there takes its bytes.
        across->setValue(across->maximum());
        const int lastRow = g->Widok->fontMetrics().height() / 2;
        QTest::mouseClick(g->Widok->viewport(), Qt::LeftButton, {}, {g->Widok->viewport()->width() - 10, lastRow});
        QVERIFY(g->Widok->typesText());
        QCOMPARE(g->Widok->cursor(), std::size_t(14));
        // Back to the row's start, its first label comes into view.
        QTest::keyClick(g->Widok, Qt::Key_Home);
        QCOMPARE(g->Widok->cursor(), std::size_t(0));
        QVERIFY(across->value() <= g->Widok->textColumn().left());
        // Rows of plain letters fit: nothing to scroll across.
        FormsFixture::writeFile(name, std::string(64, 'A'));
        open(name);
        QTRY_VERIFY(!across->isVisible());
    }

    void theStatusLineTellsTheCursorTheSelectionAndTheRoom()
    {
        open(game());
        QTest::mouseClick(g->Widok->viewport(), Qt::LeftButton, {}, hexCell(5));
        QCOMPARE(g->Stan->text(), QStringLiteral("Kursor: $00000005   Zaznaczenie: brak   Miejsce tekstu: od $00000005, 3 bajty"));
        QTest::keyClick(g->Widok, Qt::Key_Right, Qt::ShiftModifier);
        QCOMPARE(g->Stan->text(),
                 QStringLiteral("Kursor: $00000006   Zaznaczenie: od $00000005, 2 bajty   Miejsce tekstu: od $00000005, 2 bajty"));
    }
};

QTEST_MAIN(TestUnit9Editor)
#include "test_Unit9Editor.moc"
