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
        QCOMPARE(g->Tekst->text(), QStringLiteral("C{/}"));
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

    void aTextIsWrittenOnlyIfItReadsBackTheSame()
    {
        f->form().document()->setOtherLines("$F0=[color],%2X\r\n");
        const QString name = f->path(QStringLiteral("color.bin"));
        FormsFixture::writeFile(name, "\xF0\x01" "AB\xFF" "CC\xFF");
        open(name);
        QCOMPARE(g->Tekst->text(), QStringLiteral("[color]<$01>AB{/}"));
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
