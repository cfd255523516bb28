/*
 * Checks a table for problems and shows them beside the table's lines; choosing a problem selects
 * its cell in the main grid and its line in the text. prepare() builds a table with one fault of
 * each kind the tests look at, then opens the window, which checks it on opening. While open the
 * window follows the document by itself, up to a size limit past which it waits for the button.
 * items() and choose() work on the list as the user sees it.
 */
#include "FormsFixture.h"

#include "windows/Unit8.h"

#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>

// The table check window: its problems, and what choosing one selects.
class TestUnit8 : public FormsTest
{
    Q_OBJECT

    void prepare() override
    {
        // Two keys for one text. With the other lines below, the table also has a comment, a
        // repeated key, a key of three digits and no end marker.
        f->setCell(0x41, "A");
        f->setCell(0x61, "A");
        f->form().document()->setOtherLines("; a note\r\n8140=x\r\n8140=y\r\n123=x\r\n");
        f->trigger("Sprawdztablice1");
        c = f->form().findChild<TForm8 *>();
        QVERIFY(c);
        QTRY_VERIFY(c->isVisible());
    }

private slots:
    void listsTheProblemsThenTheNotesByLine()
    {
        QCOMPARE(items(), (QStringList{
            QStringLiteral("6: klucz „123” ma nieparzystą liczbę cyfr, więc nie jest całymi bajtami; "
                           "wiersz zostaje w pliku, ale nie daje klucza"),
            QStringLiteral("1: uwaga: tekst „A” ma klucze 41 (wiersz 1), 61 (wiersz 2); kodowanie weźmie 41"),
            QStringLiteral("3: uwaga: komentarz; zostaje w pliku"),
            QStringLiteral("4: uwaga: klucz 8140 jest wpisany jeszcze raz w wierszu 5; obowiązuje późniejszy"),
            QStringLiteral("uwaga: tablica nie ma znacznika końca {/} (wiersz taki jak „/=FF”); "
                           "potrzebny tylko, gdy napisy kończy bajt"),
        }));
        // The lines were set with CR LF endings; the text view gives plain line feeds.
        QCOMPARE(c->Wiersze->toPlainText(), QStringLiteral("41=A\n61=A\n; a note\n8140=x\n8140=y\n123=x\n"));
    }

    void showingOrCheckingAgainLeavesTheCurrentCell()
    {
        f->select(0x00);
        c->close();
        f->trigger("Sprawdztablice1");
        // Focus coming to the list must not choose its first row, which would move the grid.
        QTRY_VERIFY(c->Problemy->hasFocus());
        QTest::mouseClick(c->Sprawdz, Qt::LeftButton);
        // Column and row count from 1, so byte 00 is at 1, 1.
        QCOMPARE(f->form().CurCol, 1);
        QCOMPARE(f->form().CurRow, 1);
        QCOMPARE(c->Wiersze->textCursor().selectedText(), QString());
    }

    void choosingAProblemSelectsItsCellAndLine()
    {
        f->select(0x00);
        choose(1);
        // The low digit gives the column and the high digit the row, each plus one: 41 is column
        // 2, row 5.
        QCOMPARE(f->form().CurCol, 2);   // byte 41
        QCOMPARE(f->form().CurRow, 5);
        QCOMPARE(c->Wiersze->textCursor().selectedText(), QStringLiteral("41=A"));

        choose(2);
        QCOMPARE(c->Wiersze->textCursor().selectedText(), QStringLiteral("; a note"));
        QCOMPARE(f->form().CurCol, 2);   // a line with no cell leaves the grid as it is
    }

    // Open, it shows the table as it is now: checked again once for a
    // command, with no click; hidden, not at all.
    void followsTheTableWhileOpen()
    {
        // Clearing a QListWidget resets its model, so the resets count how often the list was
        // filled anew.
        QSignalSpy checked(c->Problemy->model(), &QAbstractItemModel::modelReset);
        f->trigger("Nowy1");   // cells and other lines in one command
        QCOMPARE(checked.size(), 1);
        QCOMPARE(items(), QStringList{QStringLiteral("uwaga: tablica nie ma znacznika końca {/} (wiersz taki jak "
                                                     "„/=FF”); potrzebny tylko, gdy napisy kończy bajt")});
        QCOMPARE(c->Wiersze->toPlainText(), QString());
        c->close();
        f->setCell(0xFF, "{/}");
        // The window is closed, so this change starts no check.
        QCOMPARE(checked.size(), 1);
    }

    // A large table is checked again only when asked: until then the
    // window says that what it shows is of the table before the change.
    void saysALargeTableChangedUntilAskedAgain()
    {
        // A comment of MaxFollowed characters, with its line ending and the cells on top, puts the
        // table past the limit.
        f->form().document()->setOtherLines(std::string(TForm8::MaxFollowed, ';') + "\r\n");
        QVERIFY(c->Uwagi->isVisible());
        QVERIFY(c->isOutdated());
        const auto before = c->problems();
        f->setCell(0x61, "a");
        // The second key for "A" is gone from the table, yet the old results stay until the button
        // is pressed.
        QCOMPARE(c->problems(), before);
        QTest::mouseClick(c->Sprawdz, Qt::LeftButton);
        QVERIFY(!c->isOutdated());
        QVERIFY(c->Uwagi->isHidden());
        // The window must end with what a direct check of the same text in the same encoding
        // gives.
        QCOMPARE(c->problems(), table::CheckTable(f->form().document()->tableText(), table::Encoding::Windows1250));
    }

    void checksAgainAfterAnEdit()
    {
        // Each edit removes its own cause: the shared text, the missing end marker, then the
        // comment, the repeated key and the odd one.
        f->setCell(0x61, "a");
        f->setCell(0xFF, "{/}");
        f->form().document()->setOtherLines({});
        QTest::mouseClick(c->Sprawdz, Qt::LeftButton);
        // With no problems the list still has a row, which stands for no problem and no line.
        QCOMPARE(items(), QStringList{QStringLiteral("Tablica nie ma problemów.")});
        choose(0);   // nothing to select, nothing breaks
    }

private:
    QStringList items() const
    {
        QStringList texts;
        for (int i = 0; i < c->Problemy->count(); ++i)
            texts.append(c->Problemy->item(i)->text());
        return texts;
    }

    // Clicks the middle of the row as a user would. The click goes to the viewport because
    // visualItemRect() is in its coordinates, and the check after it tells whether the row was
    // really hit.
    void choose(int row)
    {
        QListWidgetItem *item = c->Problemy->item(row);
        QTest::mouseClick(c->Problemy->viewport(), Qt::LeftButton, {},
                          c->Problemy->visualItemRect(item).center());
        QCOMPARE(c->Problemy->currentRow(), row);
    }

    // Owned by the main form and looked up again by each prepare().
    TForm8 *c = nullptr;
};

QTEST_MAIN(TestUnit8)
#include "test_Unit8.moc"
