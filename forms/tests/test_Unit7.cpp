/*
 * Searches a file for a word by the distances between its letters, so that the bytes found reveal
 * where the alphabet starts, and writes that alphabet into the table. prepare() makes a file with
 * one known hit, opens the window, replaces its two dialogs with functions and loads the file
 * through the button. The tests then search, read the list of hits and apply one. The questions
 * asked land in asked, and answer is what the window is told in return.
 */
#include "FormsFixture.h"

#include "windows/Unit7.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>

#include <random>

// The relative search window: a word found in a file, its alphabet written
// into the table with one undo.
class TestUnit7 : public FormsTest
{
    Q_OBJECT

    void prepare() override
    {
        // One test object serves all the tests, so questions from the one before would still be
        // here.
        asked.clear();
        // Random bytes with "HELLO" at 0x20, its A on 80, between two 05s.
        std::mt19937 random(5);
        std::string bytes(4096, '\0');
        // The generator's sequence for a given seed is fixed by the C++ standard, so the file is
        // the same in every run and the number of hits can be relied on.
        for (char &b : bytes)
            b = static_cast<char>(random() % 256);
        // With A on 80, H is 80+7=87, E is 84, L is 8B and O is 8E.
        const std::string hello = "\x87\x84\x8B\x8B\x8E";
        // Seven bytes replace seven, from 1F: an 05, the word at 20, and another 05. The size
        // stays 4096.
        bytes.replace(0x1F, hello.size() + 2, "\x05" + hello + "\x05");
        file = f->path(QStringLiteral("game.bin"));
        FormsFixture::writeFile(file, bytes);

        f->trigger("Szukaniewzgledne1");
        s = f->form().findChild<TForm7 *>();
        QVERIFY(s);
        QTRY_VERIFY(s->isVisible());
        s->askFileName = [this] { return file; };
        // answer is read when the question comes, so a test can set it after prepare().
        s->askOverwrite = [this](const QString &text) {
            asked.append(text);
            return answer;
        };
        QTest::mouseClick(s->OtworzPlik, Qt::LeftButton);
    }

private slots:
    void findsTheWordWithItsAlphabet()
    {
        f->setCell(0x01, "[");
        f->setCell(0x05, "{/}");   // the table's, not the hit's: not shown in it
        QTest::keyClicks(s->Slowo, QStringLiteral("HELLO"));
        QTest::keyClick(s->Slowo, Qt::Key_Return);
        QCOMPARE(s->Trafienia->topLevelItemCount(), 1);
        const QTreeWidgetItem *hit = s->Trafienia->topLevelItem(0);
        QCOMPARE(hit->text(0), QStringLiteral("$00000020"));
        // The byte A would have: the first byte 87 less H's 7.
        QCOMPARE(hit->text(1), QStringLiteral("80"));
        QCOMPARE(hit->text(2), QString());
        // The text around the hit is read with the found alphabet alone. 05 lies outside 80 to 99,
        // so it shows as a dot on both sides.
        QVERIFY2(hit->text(3).contains(QStringLiteral(".HELLO.")), qPrintable(hit->text(3)));
        QVERIFY2(!hit->text(3).contains(QStringLiteral("{/}")), qPrintable(hit->text(3)));
        QCOMPARE(s->Uwagi->text(), QStringLiteral("Trafienia: 1."));
    }

    void aWordThatFitsAnywhereOrNowhereIsTold()
    {
        // One capital and one small letter leave no distance within one case to look for.
        QTest::keyClicks(s->Slowo, QStringLiteral("Ab"));
        QTest::mouseClick(s->Szukaj, Qt::LeftButton);
        QCOMPARE(s->Trafienia->topLevelItemCount(), 0);
        QVERIFY(s->Uwagi->text().startsWith(QStringLiteral("Słowo musi mieć")));
        QVERIFY(!s->Zastosuj->isEnabled());

        s->Slowo->setText(QStringLiteral("MORVANETABLE"));
        QTest::mouseClick(s->Szukaj, Qt::LeftButton);
        QCOMPARE(s->Uwagi->text(), QStringLiteral("Nie znaleziono słowa."));
    }

    void applyingWritesTheAlphabetWithOneUndo()
    {
        f->setCell(0x9B, "!");   // past Z: not touched
        search();
        // By its access key, done by the time the next key comes.
        s->activateWindow();
        s->Trafienia->setFocus();
        // The window system may activate the window late, and the access key needs the focus to be
        // there.
        QTRY_COMPARE(QApplication::focusWidget(), s->Trafienia);
        QTest::keyClick(s->Trafienia, Qt::Key_Z, Qt::AltModifier);
        // Cells 80 to 99 were empty, so nothing would be lost and no question comes.
        QVERIFY(asked.isEmpty());
        for (int k = 0; k < 26; ++k)
            QCOMPARE(f->cell(0x80 + k), std::string(1, char('A' + k)));
        QCOMPARE(f->cell(0x9B), std::string("!"));
        QVERIFY(f->action("Cofnij1")->isEnabled());

        f->trigger("Cofnij1");
        for (int k = 0; k < 26; ++k)
            QCOMPARE(f->cell(0x80 + k), std::string());
        QCOMPARE(f->cell(0x9B), std::string("!"));
        // One undo took back all 26 letters, and the cell set up through the fixture is no step of
        // its own.
        QVERIFY(!f->action("Cofnij1")->isEnabled());
    }

    void cellsWithAnotherTextAreAskedAbout_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<QString>("at82");
        QTest::addColumn<QString>("at83");
        QTest::addColumn<bool>("undo");
        // No spares the cell at 82 but still writes the others, so 83 gets its D; Cancel writes
        // nothing and leaves nothing to undo.
        QTest::newRow("leave them") << int(QMessageBox::No) << "x" << "D" << true;
        QTest::newRow("write over them") << int(QMessageBox::Yes) << "C" << "D" << true;
        QTest::newRow("cancel") << int(QMessageBox::Cancel) << "x" << "" << false;
    }

    void cellsWithAnotherTextAreAskedAbout()
    {
        QFETCH(int, answer);
        QFETCH(QString, at82);
        QFETCH(QString, at83);
        QFETCH(bool, undo);
        f->setCell(0x80, "A");   // the same letter: nothing to ask
        f->setCell(0x82, "x");
        // QFETCH declares a local of the same name, so the member needs this->.
        this->answer = static_cast<QMessageBox::StandardButton>(answer);
        search();
        QTest::mouseClick(s->Zastosuj, Qt::LeftButton);

        // One question for all the conflicts. 80 already holds the A it would get, so 82 alone is
        // listed.
        QCOMPARE(asked, QStringList{QStringLiteral("Te komórki mają już inny tekst:\n82 „x”\n\n"
                                                   "Zastąpić go literami?")});
        QCOMPARE(QString::fromStdString(f->cell(0x82)), at82);
        QCOMPARE(QString::fromStdString(f->cell(0x83)), at83);
        QCOMPARE(f->action("Cofnij1")->isEnabled(), undo);
    }

private:
    // Leaves the single hit ready to be applied. A check that fails here returns from this helper,
    // not from the test that called it.
    void search()
    {
        s->Slowo->setText(QStringLiteral("HELLO"));
        QTest::mouseClick(s->Szukaj, Qt::LeftButton);
        QCOMPARE(s->Trafienia->topLevelItemCount(), 1);
        QVERIFY(s->Zastosuj->isEnabled());
    }

    TForm7 *s = nullptr;
    // Read through this when the window asks for a file name.
    QString file;
    QStringList asked;
    QMessageBox::StandardButton answer = QMessageBox::Cancel;
};

QTEST_MAIN(TestUnit7)
#include "test_Unit7.moc"
