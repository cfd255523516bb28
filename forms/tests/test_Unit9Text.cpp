#include "GameFileTest.h"
#include "OrdinaryUser.h"

#include <QDir>

// The game file's texts as a translator writes them: each string in the room
// it had, with its end token, and the text read back before it is written.
class TestUnit9Text : public GameFileTest
{
    Q_OBJECT

private slots:
    void aStringKeepsItsRoomAfterAShorterText()
    {
        open(game());
        QTest::mouseClick(g->Widok->viewport(), Qt::LeftButton, {}, hexCell(0));
        typeText(QStringLiteral("C"));
        QCOMPARE(g->file()->read(0, 4), std::string("C\xFF" "C\xFF"));
        QCOMPARE(g->Tekst->toPlainText(), QStringLiteral("C{/}"));
        // A longer revision takes the whole room again, and after a save.
        typeText(QStringLiteral("CB"));
        QCOMPARE(g->file()->read(0, 4), std::string("CB\xFF\xFF"));
        QTest::keyClick(g->Widok, Qt::Key_S, Qt::ControlModifier);
        typeText(QStringLiteral("BBB"));
        QCOMPARE(g->Uwagi->text(), QStringLiteral("Tekst zajmuje 4 bajty, miejsce ma 4 bajty."));
        QCOMPARE(g->file()->read(0, 8), std::string("BBB\xFF" "CAB\xFF"));
        // Another file, its own rooms: "BBB" would run over its second string.
        const QString other = f->path(QStringLiteral("other.bin"));
        FormsFixture::writeFile(other, "A\xFF" "BB\xFF");
        saveAnswers = {QMessageBox::Discard};
        open(other);
        QTest::mouseClick(g->Widok->viewport(), Qt::LeftButton, {}, hexCell(0));
        typeText(QStringLiteral("BBB"));
        QCOMPARE(g->file()->read(0, 4), std::string("A\xFF" "BB"));
    }

    // Enter makes the table's line break (a labelled one, or a "\\n" entry),
    // "\\n" typed is one as in the table's texts, and Ctrl+Enter writes; the
    // count and the read-back follow each key.
    void aTextOfSeveralLinesTakesTheTablesLineBreak_data()
    {
        QTest::addColumn<QByteArray>("lines");   // the table's line for FE
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");      // in the editor, before it is written
        QTest::addColumn<QString>("readBack");
        QTest::newRow("labelled: Enter adds the label") << QByteArray("*FE=<br>\r\n") << QStringLiteral("A\nB")
                                                        << QStringLiteral("A<br>\nB") << QStringLiteral("A<br>↵B{/}");
        QTest::newRow("labelled: typed label, Enter only ends the line")
            << QByteArray("*FE=<br>\r\n") << QStringLiteral("A<br>\nB") << QStringLiteral("A<br>\nB")
            << QStringLiteral("A<br>↵B{/}");
        QTest::newRow("an entry of \\n") << QByteArray("FE=\\n\r\n") << QStringLiteral("A\nB") << QStringLiteral("A\nB")
                                         << QStringLiteral("A↵B{/}");
        QTest::newRow("\\n typed") << QByteArray("FE=\\n\r\n") << QStringLiteral("A\\nB") << QStringLiteral("A\\nB")
                                    << QStringLiteral("A↵B{/}");
    }

    void aTextOfSeveralLinesTakesTheTablesLineBreak()
    {
        QFETCH(QByteArray, lines);
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        QFETCH(QString, readBack);
        f->form().document()->loadText("41=A\r\n42=B\r\n43=C\r\nFF={/}\r\n" + lines.toStdString());
        open(game());
        QTest::mouseClick(g->Widok->viewport(), Qt::LeftButton, {}, hexCell(0));
        QCOMPARE(g->Licznik->text(), QStringLiteral("Tekst zajmuje 4 bajty, miejsce ma 4 bajty, zostaje 0 bajtów."));
        g->Tekst->selectAll();
        FormsFixture::typeLines(g->Tekst, typed);
        QCOMPARE(g->Tekst->toPlainText(), shown);
        QCOMPARE(g->file()->read(0, 4), std::string("ABC\xFF"));   // Enter wrote nothing
        QCOMPARE(g->Licznik->text(), QStringLiteral("Tekst zajmuje 4 bajty, miejsce ma 4 bajty, zostaje 0 bajtów."));
        QCOMPARE(g->Odczyt->text(), QStringLiteral("Odczyt: „%1”").arg(readBack));
        QTest::keyClick(g->Tekst, Qt::Key_Return, Qt::ControlModifier);
        QCOMPARE(g->file()->read(0, 8), std::string("A\xFE" "B\xFF" "CAB\xFF"));
        QCOMPARE(g->Uwagi->text(), QStringLiteral("Tekst zajmuje 4 bajty, miejsce ma 4 bajty."));

        // One letter more than the room: counted as typed, refused whole.
        g->Tekst->selectAll();
        FormsFixture::type(g->Tekst, QStringLiteral("ABCA"));
        QCOMPARE(g->Licznik->text(), QStringLiteral("Tekst potrzebuje 5 bajtów (w tym znacznik końca: 1 bajt), "
                                                    "miejsce ma 4 bajty: o 1 bajt za dużo."));
        QTest::keyClick(g->Tekst, Qt::Key_Enter, Qt::ControlModifier | Qt::KeypadModifier);
        QCOMPARE(g->Uwagi->text(), QStringLiteral("Tekst potrzebuje 5 bajtów (w tym znacznik końca: 1 bajt), "
                                                  "a miejsce od $00000000 ma 4 bajty. Nic nie zapisano."));
        QCOMPARE(g->file()->read(0, 8), std::string("A\xFE" "B\xFF" "CAB\xFF"));
    }

    void aTextIsWrittenOnlyIfItReadsBackTheSame()
    {
        f->form().document()->setOtherLines("$F0=[color],%2X\r\n");
        const QString name = f->path(QStringLiteral("color.bin"));
        FormsFixture::writeFile(name, "\xF0\x01" "AB\xFF" "CC\xFF");
        open(name);
        QCOMPARE(g->Tekst->toPlainText(), QStringLiteral("[color]<$01>AB{/}"));
        // The parameter typed as its format says: two hex digits.
        typeText(QStringLiteral("[color]02BA"));
        QCOMPARE(g->file()->read(0, 5), std::string("\xF0\x02" "BA\xFF"));
        // Without it, the end token after the code would be taken for it.
        typeText(QStringLiteral("[color]{/}"));
        QCOMPARE(g->Uwagi->text(), QStringLiteral("Te bajty czytane z powrotem dałyby inny tekst: „[color]<$FF>”. "
                                                  "Nic nie zapisano."));
        QCOMPARE(g->file()->read(0, 5), std::string("\xF0\x02" "BA\xFF"));
        QCOMPARE(g->undoStack()->count(), 1);
    }

    void undoAndRedoWorkWhereverTheFocusIs()
    {
        open(game());
        QTest::mouseClick(g->Widok->viewport(), Qt::LeftButton, {}, hexCell(0));
        typeText(QStringLiteral("C"));
        for (QWidget *focus : std::initializer_list<QWidget *>{g->Tekst, g->Szukane, g->Adres, g->Widok}) {
            focus->setFocus();
            QTRY_COMPARE(QApplication::focusWidget(), focus);
            QTest::keyClick(focus, Qt::Key_Z, Qt::ControlModifier);
            QCOMPARE(g->file()->read(0, 2), std::string("AB"));
            QTest::keyClick(focus, Qt::Key_Y, Qt::ControlModifier);
            QCOMPARE(g->file()->read(0, 2), std::string("C\xFF"));
        }
    }

    void aReloadAsksBeforeItDropsChangesWhichCanBeSavedElsewhere()
    {
        const QString name = game();
        open(name);
        QTest::mouseClick(g->Widok->viewport(), Qt::LeftButton, {}, hexCell(0));
        typeText(QStringLiteral("C"));
        reloadAnswers = {false};
        QTest::mouseClick(g->Wczytaj, Qt::LeftButton);
        QCOMPARE(questions, QStringList{QStringLiteral("Wczytać plik game.bin ponownie? Zmiany nie zapisane tutaj przepadną "
                                                       "(można je zapisać pod inną nazwą: „Zapisz jako...”).")});
        QCOMPARE(g->file()->read(0, 2), std::string("C\xFF"));

        // Another program puts its file in place: the edits go under another name.
        FormsFixture::writeFile(f->path(QStringLiteral("theirs.bin")), "theirs");
        QVERIFY(QFile::remove(name));
        QVERIFY(QFile::rename(f->path(QStringLiteral("theirs.bin")), name));
        reloadAnswers = {false};
        QTRY_COMPARE(questions.size(), 2);
        const QString copy = f->path(QStringLiteral("copy.bin"));
        saveNames = {copy};
        QTest::mouseClick(g->ZapiszJako, Qt::LeftButton);
        QCOMPARE(g->Uwagi->text(), QStringLiteral("Zapisano plik %1.").arg(copy));
        QCOMPARE(FormsFixture::readFile(copy).substr(0, 8), std::string("C\xFF" "C\xFF" "CAB\xFF"));
        QCOMPARE(FormsFixture::readFile(name), std::string("theirs"));
        QCOMPARE(g->windowTitle(), QStringLiteral("Plik gry - copy.bin[*]"));
        QVERIFY(!g->isWindowModified());
        // Clean, a reload asks nothing.
        QTest::mouseClick(g->Wczytaj, Qt::LeftButton);
        QCOMPARE(questions.size(), 2);
    }

    void aReadOnlyFileIsNotReplacedAndAnotherNameIsOffered()
    {
        QVERIFY(QDir(f->dir.path()).mkdir(QStringLiteral("open")));
        // An ordinary user keeps root's group: the group's bits are the ones that count.
        QVERIFY(QFile::setPermissions(f->dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner
                                                         | QFile::ReadGroup | QFile::ExeGroup));
        QVERIFY(QFile::setPermissions(f->path(QStringLiteral("open")), QFileDevice::Permissions(0x7777)));
        const QString name = f->path(QStringLiteral("open/game.bin"));
        FormsFixture::writeFile(name, std::string("ABC\xFF" "CAB\xFF"));
        QVERIFY(QFile::setPermissions(name, QFile::ReadOwner | QFile::ReadGroup));
        open(name);
        // With nothing changed, nothing is written.
        QTest::keyClick(g->Widok, Qt::Key_S, Qt::ControlModifier);
        QCOMPARE(g->Uwagi->text(), QStringLiteral("Nie ma zmian do zapisania."));

        QTest::mouseClick(g->Widok->viewport(), Qt::LeftButton, {}, hexCell(0));
        typeText(QStringLiteral("C"));
        saveNames = {QString()};   // the other name is offered, and cancelled
        {
            const OrdinaryUser user;
            if (!user.bites())
                QSKIP("running as root without the right to take an ordinary user's file-system id");
            QTest::keyClick(g->Widok, Qt::Key_S, Qt::ControlModifier);
        }
        QCOMPARE(g->Uwagi->text(), QStringLiteral("Nie zapisano pliku %1: plik jest tylko do odczytu.").arg(name));
        QVERIFY(saveNames.empty());
        QCOMPARE(FormsFixture::readFile(name), std::string("ABC\xFF" "CAB\xFF"));
        QVERIFY(g->isWindowModified());
    }
};

QTEST_MAIN(TestUnit9Text)
#include "test_Unit9Text.moc"
