/*
 * Checks the dialog that empties a run of cells starting at the current one. Every cell is first
 * filled with "x"; a test then selects a start, opens the dialog with its command, sets a count
 * and a direction, and presses the button. emptiedCells() turns the resulting table into text and
 * text() writes the expected set in the same form, so one comparison covers all 256 cells. The
 * dialog stays open beside the main window and keeps its settings while hidden, and several tests
 * depend on that.
 */
#include "FormsFixture.h"

#include "windows/Unit2.h"

#include <QApplication>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>

#include <set>

using ByteSet = std::set<int>;
// Test data columns are stored by metatype, so addColumn<ByteSet>() needs this declaration. A set
// sorts its bytes, so the expected ones may be listed in whatever order.
Q_DECLARE_METATYPE(ByteSet)

// The delete-cells dialog over the main window.
class TestUnit2 : public FormsTest
{
    Q_OBJECT

    void prepare() override
    {
        // The dialog belongs to the fixture's forms; d only points to it and must be set before a
        // test runs.
        d = f->forms->Form2;
        for (int byte = 0; byte < 256; ++byte)
            f->setCell(byte, "x");
    }

private slots:
    void hasItsControlsInPlace()
    {
        QVERIFY(!d->isVisible());
        QCOMPARE(d->windowTitle(), QStringLiteral("Usuń"));
        // Equal minimum and maximum sizes keep the user from resizing the dialog.
        QCOMPARE(d->minimumSize(), QSize(161, 112));
        QCOMPARE(d->maximumSize(), QSize(161, 112));
        QVERIFY(d->windowFlags() & Qt::WindowStaysOnTopHint);
        QCOMPARE(d->font().family(), QStringLiteral("MS Sans Serif"));
        QCOMPARE(d->font().pixelSize(), 11);

        // Each place is x, y, width and height within the control's parent, which for nr, RCol and
        // RRow is GroupBox1.
        const std::pair<const char *, QRect> places[] = {
            {"GroupBox1", {0, 0, 161, 81}}, {"nr", {32, 24, 105, 22}},
            {"RCol", {10, 56, 73, 17}},     {"RRow", {88, 56, 65, 17}},
            {"Button1", {6, 88, 67, 22}},   {"Button2", {88, 88, 67, 22}},
        };
        for (const auto &[name, place] : places) {
            auto *control = d->findChild<QWidget *>(QString::fromLatin1(name));
            QVERIFY2(control, name);
            QCOMPARE(control->geometry(), place);
        }
        for (QWidget *inGroup : std::initializer_list<QWidget *>{d->nr, d->RCol, d->RRow})
            QCOMPARE(inGroup->parentWidget(), d->GroupBox1);

        QCOMPARE(d->GroupBox1->title(), QStringLiteral("Liczba Komórek do Usunięcia:"));
        // Whatever face stands in for MS Sans Serif, the caption fits its group.
        QVERIFY(d->GroupBox1->fontMetrics().horizontalAdvance(d->GroupBox1->title()) <= 161);
        QSpinBox *nr = d->findChild<QSpinBox *>(QStringLiteral("nr"));
        QCOMPARE(nr->minimum(), 1);
        // 16 cells are a whole row or column, the longest run there can be.
        QCOMPARE(nr->maximum(), 16);
        QCOMPARE(nr->value(), 1);
        const QColor field = nr->palette().color(QPalette::Base);
        QVERIFY(field.blue() > field.red() && field.lightness() > 160);   // light blue
        QCOMPARE(d->RCol->text(), QStringLiteral("Kolumna"));
        QVERIFY(d->RCol->isChecked());
        QCOMPARE(d->RRow->text(), QStringLiteral("Wiersz"));
        QVERIFY(!d->RRow->isChecked());
        QCOMPARE(d->Button1->text(), QStringLiteral("&Usuń"));
        QVERIFY(d->Button1->isDefault());
        QCOMPARE(d->Button2->text(), QStringLiteral("&Anuluj"));
    }

    void ctrlUShowsItWithoutBlocking()
    {
        QTest::keyClick(f->editor(), Qt::Key_U, Qt::ControlModifier);
        // Still here while it is open: it runs in the main window's loop.
        QTRY_VERIFY(d->isVisible());
        QVERIFY(!d->isModal());
        QVERIFY(!QApplication::activeModalWidget());
        expectCentredOnTheMainWindow();

        // The main window goes on taking input.
        f->select(0x22);
        FormsFixture::type(f->editor(), QStringLiteral("y"));
        QCOMPARE(f->cell(0x22), std::string("y"));
    }

    void deletesARunToTheEdge_data()
    {
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("n");
        // True for Kolumna, which steps from column to column and so empties cells along a row;
        // false for Wiersz, which steps down from row to row.
        QTest::addColumn<bool>("alongRow");
        QTest::addColumn<ByteSet>("emptied");
        // A byte's high hex digit is its row and the low one its column: row 0 is 00 to 0F, column
        // 0 is 00, 10 and so on to F0.
        ByteSet row0, column0;
        for (int k = 0; k < 16; ++k) {
            row0.insert(k);
            column0.insert(k * 16);
        }
        QTest::newRow("00, 16, Kolumna") << 0x00 << 16 << true << row0;
        QTest::newRow("00, 16, Wiersz") << 0x00 << 16 << false << column0;
        // A run stops at the edge and does not wrap: five cells from 3E would reach 42, but only
        // 3E and 3F lie in that row. In the next case four cells down from E7 leave just E7 and
        // F7.
        QTest::newRow("3E, 5, Kolumna") << 0x3E << 5 << true << ByteSet{0x3E, 0x3F};
        QTest::newRow("E7, 4, Wiersz") << 0xE7 << 4 << false << ByteSet{0xE7, 0xF7};
        QTest::newRow("FF, 16, Kolumna") << 0xFF << 16 << true << ByteSet{0xFF};
        QTest::newRow("FF, 16, Wiersz") << 0xFF << 16 << false << ByteSet{0xFF};
        QTest::newRow("0F, 2, Wiersz") << 0x0F << 2 << false << ByteSet{0x0F, 0x1F};
        QTest::newRow("F0, 1, Kolumna") << 0xF0 << 1 << true << ByteSet{0xF0};
    }

    void deletesARunToTheEdge()
    {
        QFETCH(int, start);
        QFETCH(int, n);
        QFETCH(bool, alongRow);
        QFETCH(ByteSet, emptied);
        f->select(start);
        f->trigger("Usu1");
        d->nr->setValue(n);
        (alongRow ? d->RCol : d->RRow)->setChecked(true);
        QTest::mouseClick(d->Button1, Qt::LeftButton);

        QCOMPARE(emptiedCells(), text(emptied));
        QVERIFY(d->isVisible());
        // The editor shows the current cell, so it must go blank together with that cell, without
        // a new selection.
        QCOMPARE(f->editor()->text(), emptied.count(start) ? QString() : QStringLiteral("x"));
        QVERIFY(!f->action("Cofnij1")->isEnabled());   // no snapshot, no change to the menu
        QVERIFY(f->action("Wyczysc1")->isEnabled());
    }

    void eachPressActsAtTheCurrentCellOfItsMoment()
    {
        f->trigger("Usu1");
        d->nr->setValue(2);
        // The dialog is already open when the selection moves, so a start cell remembered from its
        // opening would fail here.
        f->select(0x10);
        QTest::mouseClick(d->Button1, Qt::LeftButton);
        f->select(0x50);
        QTest::mouseClick(d->Button1, Qt::LeftButton);
        QCOMPARE(emptiedCells(), text(ByteSet{0x10, 0x11, 0x50, 0x51}));

        // The same run twice: nothing more goes.
        QTest::mouseClick(d->Button1, Qt::LeftButton);
        QCOMPARE(emptiedCells(), text(ByteSet{0x10, 0x11, 0x50, 0x51}));
        QVERIFY(d->isVisible());
    }

    void aNumberTypedButNotConfirmedCounts_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("byEnter");
        QTest::addColumn<ByteSet>("emptied");
        QTest::addColumn<QString>("textAfter");
        ByteSet toEdge;
        // Only 13 cells lie from 03 to 0F, so counts of 16 and 20 both reach the edge and empty
        // the same set.
        for (int byte = 0x03; byte <= 0x0F; ++byte)
            toEdge.insert(byte);
        // Enter uses the text as it stands and leaves it there: 20 is above the field's maximum
        // and runs to the edge, 0 and -2 empty nothing, and a text without a number empties one
        // cell.
        QTest::newRow("20, Enter") << "20" << true << toEdge << "20";
        QTest::newRow("0, Enter") << "0" << true << ByteSet{} << "0";
        QTest::newRow("-2, Enter") << "-2" << true << ByteSet{} << "-2";
        QTest::newRow("nothing, Enter") << "" << true << ByteSet{0x03} << "";
        QTest::newRow("sign only, Enter") << "-" << true << ByteSet{0x03} << "-";
        // A click takes the focus from the field first, which brings its
        // number into range.
        QTest::newRow("20, click") << "20" << false << toEdge << "16";
        QTest::newRow("0, click") << "0" << false << ByteSet{0x03} << "1";
    }

    void aNumberTypedButNotConfirmedCounts()
    {
        QFETCH(QString, typed);
        QFETCH(bool, byEnter);
        QFETCH(ByteSet, emptied);
        QFETCH(QString, textAfter);
        f->select(0x03);
        f->trigger("Usu1");
        // A field gets the keyboard focus only in an active window, and the click cases depend on
        // the field having the focus to lose.
        d->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(d));
        d->nr->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), d->nr);
        d->nr->selectAll();
        // Emptied and filled by keys, since setValue() would force the number into range and leave
        // nothing unconfirmed.
        QTest::keyClick(d->nr, Qt::Key_Backspace);
        QTest::keyClicks(d->nr, typed);
        // Makes sure that the field let the text through, out-of-range numbers and a lone sign
        // included; otherwise the case would test some other input.
        QCOMPARE(d->nr->text(), typed);

        if (byEnter)
            QTest::keyClick(d->nr, Qt::Key_Return);
        else
            QTest::mouseClick(d->Button1, Qt::LeftButton);

        QCOMPARE(emptiedCells(), text(emptied));
        QCOMPARE(d->nr->text(), textAfter);
        QVERIFY(d->isVisible());
    }

    void keepsItsSettingsAndHidesOnCancelOrClose()
    {
        f->trigger("Usu1");
        d->nr->setValue(7);
        d->RRow->setChecked(true);
        QTest::mouseClick(d->Button2, Qt::LeftButton);
        QVERIFY(!d->isVisible());
        QCOMPARE(emptiedCells(), QString());

        // Centred again on the main window where it now stands.
        const QPoint moved = f->form().pos() + QPoint(40, 30);
        f->form().move(moved);
        // A move may take effect late, and the dialog has to be centred on the final position, so
        // wait before opening it.
        QTRY_COMPARE(f->form().pos(), moved);
        f->trigger("Usu1");
        QVERIFY(d->isVisible());
        expectCentredOnTheMainWindow();
        QCOMPARE(d->nr->value(), 7);
        QVERIFY(d->RRow->isChecked());
        QVERIFY(!d->RCol->isChecked());

        d->close();   // the title bar's close
        QVERIFY(!d->isVisible());
        // Closing must only hide the dialog: the forms still hold the same object, and its count
        // and direction are there at the next showing.
        QVERIFY(f->forms->Form2 == d);
        f->trigger("Usu1");
        QCOMPARE(d->nr->value(), 7);
        QVERIFY(d->RRow->isChecked());
    }

private:
    void expectCentredOnTheMainWindow()
    {
        // Centres are whole pixels, so rounding may shift them a little. The two offsets are
        // added: 1 across and 1 down passes, 2 and 1 does not.
        const QPoint offset = d->geometry().center() - f->form().geometry().center();
        QVERIFY2(offset.manhattanLength() <= 2, qPrintable(QStringLiteral("off by %1, %2").arg(offset.x()).arg(offset.y())));
    }

    // The emptied cells' bytes in hex, as a failure reads best; every other
    // cell still holds its "x".
    QString emptiedCells()
    {
        // A cell that holds something other than "x" adds a "changed" entry, which text() never
        // produces, so damage outside the run fails the comparison too.
        QStringList bytes;
        for (int byte = 0; byte < 256; ++byte)
            if (f->cell(byte).empty())
                bytes << QString::number(byte, 16);
            else if (f->cell(byte) != "x")
                bytes << QStringLiteral("changed ") + QString::number(byte, 16);
        return bytes.join(QLatin1Char(' '));
    }

    // Matches emptiedCells(): ascending lowercase hex without leading zeros, so 03 and 0F give "3
    // f". An empty set gives an empty string, meaning that nothing was emptied.
    static QString text(const ByteSet &bytes)
    {
        QStringList texts;
        for (int byte : bytes)
            texts << QString::number(byte, 16);
        return texts.join(QLatin1Char(' '));
    }

    TForm2 *d = nullptr;
};

QTEST_MAIN(TestUnit2)
#include "test_Unit2.moc"
