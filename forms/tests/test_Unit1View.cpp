/*
 * Drives the main window's menu commands and compares what it shows afterwards: grid sizes and
 * fonts at each zoom level, the read-out of the current cell on the menu bar, the entry count and
 * the about box. Tests that use the fixture's f queue their font choice in fontAnswers beforehand
 * and read the message boxes back from messages. Two tests build their own forms instead, so that
 * real dialogs open; they register a handler with answerNextDialog before they trigger the
 * command, and check what it copied out afterwards.
 */
#include "FormsFixture.h"

#include <QAbstractButton>
#include <QFontDialog>
#include <QFontInfo>
#include <QFontMetrics>
#include <QLabel>
#include <QMenuBar>
#include <QMessageBox>
#include <QStyle>

#include <functional>

namespace {

// Expected pixels at one zoom level: a grid column and row, then the window with its frame. Values
// are given by position, so the field order must match the braces in zoomStepsThroughThreeSizes.
struct ViewSize
{
    int colWidth, rowHeight, windowWidth, windowHeight;
};

} // namespace

// Zoom, font, the entry count and the about box.
class TestUnit1View : public FormsTest
{
    Q_OBJECT

private slots:
    void plusAndMinusKeepTheirSpacesOnTheBar()
    {
        QMenuBar *bar = f->form().menuBar();
        // The widths measured below, and the clicks made by press(), rely on a bar that Qt lays
        // out itself.
        QVERIFY(!bar->isNativeMenuBar());
        const QFontMetrics metrics(bar->font());
        for (const char *name : {"plus1", "minus1"}) {
            QAction *a = f->action(name);
            QVERIFY(a->text().startsWith(QStringLiteral("    ")) && a->text().endsWith(QStringLiteral("    ")));
            // The advance counts the four spaces on each side too, so an item laid out for the
            // trimmed text would be too narrow.
            QVERIFY2(bar->actionGeometry(a).width() >= metrics.horizontalAdvance(a->text()), name);
        }
    }

    void zoomStepsThroughThreeSizes()
    {
        // Indexed by zoom level. The window grows with the grid's 17 columns and 17 rows, labels
        // included: 17 * 5 = 85 and 368 + 85 = 453, then 17 * 3 = 51 and 321 + 51 = 372.
        const ViewSize sizes[] = {{20, 15, 368, 321}, {25, 15, 453, 321}, {25, 18, 453, 372}};
        StringGrid &grid = f->grid();
        const QString family = grid.font().family();

        const auto checkLevel = [&](int level) {
            const ViewSize &size = sizes[level];
            QCOMPARE(f->form().ZoomLevel, level);
            QCOMPARE(grid.DefaultColWidth(), size.colWidth);
            QCOMPARE(grid.DefaultRowHeight(), size.rowHeight);
            // Every column and row, the labels' and a resized one's included.
            for (int i : {0, 3, 16}) {
                QCOMPARE(grid.columnWidth(i), size.colWidth);
                QCOMPARE(grid.rowHeight(i), size.rowHeight);
            }
            // The window system may apply a new size late, so the frame is polled, while the
            // grid's own sizes must be right at once.
            QTRY_COMPARE(f->form().frameGeometry().size(), QSize(size.windowWidth, size.windowHeight));
            QCOMPARE(grid.font().family(), family);
            // Whatever font stands in for the face, a cell's text fits its height.
            const QRect cellRect = grid.visualRect(grid.model()->index(1, 1));
            QVERIFY(QFontMetrics(grid.font()).height() <= cellRect.height());
        };

        // At start: the design size, the grid font 9 pixels high.
        checkLevel(0);
        // QFontInfo describes the font really drawn after matching, so a substitute face is held
        // to 9 pixels as well.
        QCOMPARE(QFontInfo(grid.font()).pixelSize(), 9);
        const QFontMetrics metrics(grid.font());
        // A capital, a letter with a tail below the line and tall brackets; 15 is the row height
        // at level 0, so none of them would be cut off.
        for (const QString &text : {QStringLiteral("W"), QStringLiteral("ą"), QStringLiteral("{/}")})
            QVERIFY2(metrics.boundingRect(text).height() <= 15, qPrintable(text));
        press("minus1");   // nothing below the smallest size
        checkLevel(0);

        // A width set by hand must not survive a zoom step: checkLevel looks at column 3 and
        // expects 25 there, not 40.
        grid.setColumnWidth(3, 40);
        press("plus1");
        checkLevel(1);
        QCOMPARE(grid.font().pointSize(), 7);
        press("plus1");
        checkLevel(2);
        QCOMPARE(grid.font().pointSize(), 9);
        press("plus1");   // nothing past the largest size
        checkLevel(2);
        press("minus1");
        checkLevel(1);
        // The size follows from the level reached, not from the direction: coming down from 9
        // points gives 7 again.
        QCOMPARE(grid.font().pointSize(), 7);
    }

    void readOutStaysOnTheBarAtEveryViewSize_data()
    {
        QTest::addColumn<int>("level");
        QTest::addColumn<QString>("text");
        const QString longText = QStringLiteral("a long entry & more, far wider than the bar has room for");
        for (int level : {0, 1, 2}) {
            QTest::addRow("level %d, short", level) << level << QStringLiteral("ab");
            QTest::addRow("level %d, long", level) << level << longText;
        }
    }

    void readOutStaysOnTheBarAtEveryViewSize()
    {
        QFETCH(int, level);
        QFETCH(QString, text);
        // Counts on a start at level 0, so that the number of clicks equals the level.
        for (int i = 0; i < level; ++i)
            press("plus1");
        f->setCell(0x41, text.toStdString());
        f->select(0x41);

        QMenuBar *bar = f->form().menuBar();
        QAction *readOut = f->action("Poz1");
        // positionText() gives the read-out uncut, for the long entry too, while the action on the
        // bar may show only part of it.
        const QString full = f->form().positionText();
        QCOMPARE(full, QStringLiteral("             $41=°") + text + QStringLiteral("°"));
        const auto check = [&](bool designSize) {
            // QMenuBar moves items that do not fit behind an extension button, a child with this
            // name inside Qt. Whether it is absent or hidden, no item has been pushed off the bar.
            auto *more = bar->findChild<QWidget *>(QStringLiteral("qt_menubar_ext_button"));
            QVERIFY(!more || !more->isVisible());
            QVERIFY(bar->rect().contains(bar->actionGeometry(readOut)));
            // In a menu text a single "&" marks a shortcut key, so a literal one is written "&&".
            // This turns it back, or the long entry could not match the full text.
            const QString shown = QString(readOut->text()).replace(QStringLiteral("&&"), QStringLiteral("&"));
            // What is shown must be one unbroken piece of the full text that begins at the
            // address: the end and the leading spaces may be cut, but nothing such as an ellipsis
            // may be added.
            QVERIFY2(full.contains(shown.trimmed()) && shown.trimmed().startsWith(QStringLiteral("$41=")),
                     qPrintable(shown));
            // Only the short entry has to appear whole, and only at the window's own size: "ab"
            // has 2 characters, under the limit of 3.
            if (designSize && text.size() < 3)
                QCOMPARE(shown, full);
        };
        // Zooming changes the width and with it the layout of the bar, so the final width is
        // awaited before measuring. Levels 1 and 2 share 453.
        QTRY_COMPARE(f->form().frameGeometry().width(), level == 0 ? 368 : 453);
        check(true);
        // A narrower window, as the user may make it, cuts more, the spaces
        // before the address last.
        f->form().resize(f->form().width() - 40, f->form().height());
        QTRY_COMPARE(bar->width(), f->form().width());
        check(false);
    }

    void chosenFontKeepsItsFaceWhenZoomed()
    {
        // Bold, italic and 12 points, a size that no zoom level sets, so a step that changed more
        // than the size would show.
        QFont chosen(QStringLiteral("DejaVu Serif"), 12, QFont::Bold, true);
        f->fontAnswers.push_back(chosen);
        f->trigger("Czcionka1");
        QCOMPARE(f->grid().font(), chosen);

        f->trigger("plus1");
        chosen.setPointSize(7);
        QCOMPARE(f->grid().font(), chosen);
        f->trigger("plus1");
        // The size goes 7, 9, 7 through levels 1, 2 and 1, then stays 7 at level 0 and does not
        // return to the chosen 12.
        f->trigger("minus1");
        f->trigger("minus1");
        QCOMPARE(f->form().ZoomLevel, 0);
        QCOMPARE(f->grid().font(), chosen);   // level 0 leaves the size as it is
    }

    void fontDialogOffersExactlyTheGridFont()
    {
        Forms own;   // with the real dialogs, not the fixture's answers
        TForm1 &form = *own.Form1;
        QFont offered;
        // Opens the dialog, notes the font it starts with and accepts it untouched. The checks
        // after the trigger count on the dialog being closed by then; offered lies outside the
        // lambda so that the caller can check it further.
        const auto confirmAsOffered = [&] {
            const QFont before = form.Tablica->font();
            FormsFixture::answerNextDialog<QFontDialog>([&](QFontDialog *dialog) {
                offered = dialog->currentFont();
                dialog->accept();
            });
            form.findChild<QAction *>(QStringLiteral("Czcionka1"))->trigger();
            // The face drawn (Tahoma, or the one standing in), its style and
            // size; confirming them changes nothing.
            const QFontInfo drawn(before);
            QCOMPARE(offered.family(), drawn.family());
            QCOMPARE(offered.italic(), drawn.italic());
            QCOMPARE(offered.weight(), drawn.weight());
            QCOMPARE(offered.pointSize(), drawn.pointSize());
            QCOMPARE(form.Tablica->font(), before);
        };

        confirmAsOffered();
        // At 96 dots per inch, the 9 pixels of the starting font are 9 * 72 / 96 = 6.75 points,
        // which rounds to 7.
        QCOMPARE(offered.pointSize(), 7);
        QVERIFY(!offered.italic());

        QFont chosen(QStringLiteral("DejaVu Serif"), 12, QFont::Bold, true);
        FormsFixture::answerNextDialog<QFontDialog>([&](QFontDialog *dialog) {
            dialog->setCurrentFont(chosen);
            dialog->accept();
        });
        form.findChild<QAction *>(QStringLiteral("Czcionka1"))->trigger();
        QCOMPARE(QFontInfo(form.Tablica->font()).family(), chosen.family());
        QCOMPARE(form.Tablica->font().pointSize(), 12);
        QVERIFY(form.Tablica->font().italic());
        confirmAsOffered();

        // Two steps reach the largest level, so the dialog must now offer 9 points in place of the
        // chosen 12. press() would click on the fixture's window, not on this form.
        form.plus1Click();
        form.plus1Click();
        confirmAsOffered();
        QCOMPARE(offered.pointSize(), 9);

        const QFont kept = form.Tablica->font();
        // Another font is picked before the reject, so taking the dialog's font without looking at
        // its result would fail.
        FormsFixture::answerNextDialog<QFontDialog>([&](QFontDialog *dialog) {
            dialog->setCurrentFont(QFont(QStringLiteral("DejaVu Sans Mono"), 20));
            dialog->reject();
        });
        form.findChild<QAction *>(QStringLiteral("Czcionka1"))->trigger();
        QCOMPARE(form.Tablica->font(), kept);   // cancelled: unchanged
    }

    void countNamesTheEntries_data()
    {
        QTest::addColumn<int>("entries");
        QTest::addColumn<QString>("text");
        QTest::newRow("none") << 0 << QStringLiteral("Znaleziono 0 znaków");
        QTest::newRow("byte 00 alone") << 1 << QStringLiteral("Znaleziono 1 znak");
        QTest::newRow("with a marker") << 2 << QStringLiteral("Znaleziono 2 znaki");
        QTest::newRow("4") << 4 << QStringLiteral("Znaleziono 4 znaki");
        QTest::newRow("5") << 5 << QStringLiteral("Znaleziono 5 znaków");
        QTest::newRow("21") << 21 << QStringLiteral("Znaleziono 21 znaków");
        // Beside the row for 2, this shows that the last digit does not decide the ending.
        QTest::newRow("22") << 22 << QStringLiteral("Znaleziono 22 znaków");
        QTest::newRow("every byte") << 256 << QStringLiteral("Znaleziono 256 znaków");
    }

    void countNamesTheEntries()
    {
        QFETCH(int, entries);
        QFETCH(QString, text);
        // Spread over the table: one-byte texts, the byte 00 among them,
        // markers and longer texts all count.
        const std::string texts[] = {std::string(1, '\0'), "{/}", "{*}", "ab", "x"};
        // 37 and 256 share no factor, so the steps reach 256 different cells before one repeats:
        // 0, 37, 74 and so on, with 7 * 37 = 259 landing on 3. From i = 4 on, the text stays "x".
        for (int i = 0; i < entries; ++i)
            f->setCell((i * 37) % 256, texts[std::min<size_t>(i, std::size(texts) - 1)]);

        f->trigger("LiczznakiDTE1");
        QCOMPARE(f->messages.size(), size_t(1));
        QCOMPARE(f->messages[0].caption, QStringLiteral("liczenie"));
        QCOMPARE(f->messages[0].text, text);
        QCOMPARE(f->messages[0].detail, QString());
    }

    void aboutBoxCreditsAndDates()
    {
        f->trigger("O1");
        QCOMPARE(f->messages.size(), size_t(1));
        QCOMPARE(f->messages[0].caption, QStringLiteral("Powstał 28.VI.2004 rok"));
        const QStringList lines = f->messages[0].text.split(QLatin1Char('\n'));
        QCOMPARE(lines.size(), 2);
        QVERIFY(lines[0].startsWith(QStringLiteral("Autor: ")));
        QVERIFY(lines[0].endsWith(QLatin1Char(',')));
        QCOMPARE(lines[1], QStringLiteral("        poprawki 2.X.2004 rok."));
    }

    void boxHasOneOkButtonPlainTextAndRoomForItsCaption()
    {
        TForm1 form;   // with its own message box, not the fixture's answers
        QString title, text;
        // Starts with a value that the check below rejects, so PlainText can only have come from
        // the box.
        Qt::TextFormat format = Qt::RichText;
        // Only the number of buttons is used later; the pointers must not be followed once the box
        // has gone.
        QList<QAbstractButton *> buttons;
        int width = 0, captionWidth = 0, titleBarHeight = 0;
        FormsFixture::answerNextDialog<QMessageBox>([&](QMessageBox *box) {
            title = box->windowTitle();
            text = box->text();
            format = box->textFormat();
            buttons = box->buttons();
            width = box->width();
            // Measured in bold, usually the wider form, because a title bar may draw its caption
            // that way.
            QFont bold = box->font();
            bold.setBold(true);
            captionWidth = QFontMetrics(bold).horizontalAdvance(title);
            titleBarHeight = box->style()->pixelMetric(QStyle::PM_TitleBarHeight);
            box->button(QMessageBox::Ok)->click();
        });
        form.findChild<QAction *>(QStringLiteral("O1"))->trigger();
        QCOMPARE(title, QStringLiteral("Powstał 28.VI.2004 rok"));
        QVERIFY(text.endsWith(QStringLiteral("\n        poprawki 2.X.2004 rok.")));
        QCOMPARE(format, Qt::PlainText);
        QCOMPARE(buttons.size(), 1);
        // The caption, and beside it a title bar's icon and three buttons.
        QVERIFY2(width >= captionWidth + 4 * titleBarHeight,
                 qPrintable(QStringLiteral("%1 < %2 + 4 * %3").arg(width).arg(captionWidth).arg(titleBarHeight)));
    }

    void shortcutsReachTheCommandsFromTheCellEditor()
    {
        f->select(0x41);
        FormsFixture::type(f->editor(), QStringLiteral("ab"));

        QTest::keyClick(f->editor(), Qt::Key_X, Qt::ControlModifier);   // the count, not cut
        QCOMPARE(f->messages.size(), size_t(1));
        // One entry already: typing alone has stored "ab" in the cell, with no key to confirm it.
        QCOMPARE(f->messages[0].text, QStringLiteral("Znaleziono 1 znak"));
        QCOMPARE(f->editor()->text(), QStringLiteral("ab"));
        QCOMPARE(f->cell(0x41), std::string("ab"));

        const QFont chosen(QStringLiteral("DejaVu Sans Mono"), 10);
        f->fontAnswers.push_back(chosen);
        QTest::keyClick(f->editor(), Qt::Key_F, Qt::ControlModifier);
        // An empty queue proves that the shortcut asked for a font and took the answer.
        QVERIFY(f->fontAnswers.empty());
        QCOMPARE(f->grid().font(), chosen);
    }

private:
    // Clicks a command on the menu bar, where the user finds it.
    void press(const char *name)
    {
        // Clicks the spot where the item is drawn instead of triggering the action, so it works
        // only while the item is visible on the bar.
        QMenuBar *bar = f->form().menuBar();
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(f->action(name)).center());
    }

};

// The class with Q_OBJECT is defined in a .cpp file, so its moc output has to be included here,
// after the class.
QTEST_MAIN(TestUnit1View)
#include "test_Unit1View.moc"
