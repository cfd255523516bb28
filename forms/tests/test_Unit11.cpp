/*
 * Drives the dictionary window from a small script through to the undo of what it wrote into the
 * table. prepare() fills five cells, opens the window from the menu and loads the script, and the
 * tests go on from there: choose a scope, press Proponuj, read the proposals through rows(), then
 * press Zastosuj. The window pointer d is set by prepare(), so nothing may use it earlier.
 */
#include "FormsFixture.h"

#include "windows/Unit11.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTreeWidget>

// The dictionary window: proposals for free cells from a script, written
// into the table as one command with one undo.
class TestUnit11 : public FormsTest
{
    Q_OBJECT

    void prepare() override
    {
        for (const auto &[byte, text] : {std::pair{0x74, "t"}, {0x68, "h"}, {0x65, "e"}, {0x20, " "}, {0xFF, "{/}"}})
            f->setCell(byte, text);
        script = f->path(QStringLiteral("script.txt"));
        // Both text lines hold the same 12 bytes in this table: three times "the", two spaces and
        // {/}. The expected size is 12 and not 24, so only one of them is counted.
        FormsFixture::writeFile(script, "#JMP($0,$B)\n//the the the{/}\nthe the the{/}\n\n");
        f->trigger("Slownik1");
        d = f->form().findChild<TForm11 *>();
        QVERIFY(d);
        QTRY_VERIFY(d->isVisible());
        QVERIFY(!d->Proponuj->isEnabled());
        // Answers in place of the file dialog, which would otherwise wait for a user.
        d->askFileName = [this] { return script; };
        QTest::mouseClick(d->OtworzPlik, Qt::LeftButton);
        QVERIFY(d->Proponuj->isEnabled());
    }

private slots:
    void proposesForTheSelectedCellsAndAppliesWithOneUndo()
    {
        f->select(0x80);   // the grid selects one cell at a time
        d->Zaznaczone->setChecked(true);
        d->TylkoPary->setChecked(true);
        QVERIFY(!d->Dlugosc->isEnabled());
        QTest::mouseClick(d->Proponuj, Qt::LeftButton);

        // "he" occurs three times and each one shrinks from two bytes to one, so 12 bytes become
        // 9.
        QCOMPARE(rows(), QStringList{QStringLiteral("80|he|3")});
        QCOMPARE(d->Rozmiar->text(), QStringLiteral("Skrypt: 12 bajtów przed, 9 bajtów po."));
        QVERIFY(d->Zastosuj->isEnabled());

        QTest::mouseClick(d->Zastosuj, Qt::LeftButton);
        QCOMPARE(f->cell(0x80), std::string("he"));
        QVERIFY(!d->Zastosuj->isEnabled());

        f->trigger("Cofnij1");
        QCOMPARE(f->cell(0x80), std::string());
        QCOMPARE(f->cell(0x74), std::string("t"));
        // One undo has used up the history: the cells set in prepare() are no undo step.
        QVERIFY(!f->action("Cofnij1")->isEnabled());
    }

    void everyEmptyCellTakesWordsInByteOrder()
    {
        d->Puste->setChecked(true);
        QTest::mouseClick(d->Proponuj, Qt::LeftButton);
        const QStringList shown = rows();
        // Checked before first(), which must not be called on an empty list.
        QVERIFY2(!shown.isEmpty(), qPrintable(shown.join(',')));
        QVERIFY2(shown.first().startsWith(QStringLiteral("00|")), qPrintable(shown.join(',')));
        QVERIFY(d->dictionary().bytesAfter < d->dictionary().bytesBefore);
    }

    void noFreeCellIsTold()
    {
        d->Zaznaczone->setChecked(true);
        f->select(0x74);   // holds "t"
        QTest::mouseClick(d->Proponuj, Qt::LeftButton);
        QCOMPARE(rows(), QStringList());
        QCOMPARE(d->Rozmiar->text(), QStringLiteral("Nie ma wolnych komórek do wypełnienia."));
        QVERIFY(!d->Zastosuj->isEnabled());
    }

private:
    QStringList rows() const
    {
        QStringList result;
        for (int i = 0; i < d->Propozycje->topLevelItemCount(); ++i) {
            const QTreeWidgetItem *item = d->Propozycje->topLevelItem(i);
            result.append(item->text(0) + '|' + item->text(1) + '|' + item->text(2));
        }
        return result;
    }

    TForm11 *d = nullptr;
    QString script;
};

QTEST_MAIN(TestUnit11)
#include "test_Unit11.moc"
