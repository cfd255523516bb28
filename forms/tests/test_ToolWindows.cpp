/*
 * Opens the program's tool windows through the main window's commands and checks how they follow
 * the document, where they are placed and how they behave when resized or chosen again. One test
 * loads a table while the windows are open and uses the document's signals and counters to prove
 * that shared work is done once. The others compare real frame geometry and window activation, so
 * they wait for the window system before they measure.
 */
#include "FormsFixture.h"

#include "models/BookmarkModel.h"
#include "models/CellRoles.h"
#include "widgets/FixedRowTableView.h"
#include "windows/Unit3.h"
#include "windows/Unit4.h"
#include "windows/Unit5.h"
#include "windows/Unit6.h"
#include "windows/Unit7.h"
#include "windows/Unit9.h"

#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTreeWidget>

// The program's own tool windows: a window of the main window, not above
// every program; resizable down to a least size at which they still work;
// shown beside the main window, not over it, where the screen has room.
class TestToolWindows : public FormsTest
{
    Q_OBJECT

private slots:
    // A table opened with every window that shows it open: each shows the
    // new table at once, told of it once, and the windows that decode share
    // one codec, made once for the command.
    void anOpenReachesEveryOpenWindowOnce()
    {
        // The windows are opened before the table is, so what they show later must come from the
        // document's notices and not from their own start.
        for (const char *command : {"Podglad1", "Wpisywielobajtowe1", "Wierszeniepokazane1", "Zak1",
                                    "Szukaniewzgledne1", "Plikgry1"})
            f->trigger(command);
        auto *preview = f->form().findChild<TForm6 *>();
        auto *entries = f->form().findChild<TForm4 *>();
        auto *hidden = f->form().findChild<TForm5 *>();
        auto *search = f->form().findChild<TForm7 *>();
        auto *gameFile = f->form().findChild<TForm9 *>();
        QVERIFY(preview && entries && hidden && search && gameFile);
        QTest::keyClicks(preview->Bajty, QStringLiteral("41 81 40"));
        // Nothing is assigned to these bytes yet, so each one is shown as its code.
        QCOMPARE(preview->Tekst->toPlainText(), QStringLiteral("<$41><$81><$40>"));
        const QString game = f->path(QStringLiteral("game.bin"));
        FormsFixture::writeFile(game, "@A\x81\x40");
        QVERIFY(preview->openFile(game) && search->openFile(game) && gameFile->openFile(game));

        const TableDocument &document = f->form().document();
        // The counters only grow. Taking them after the setup lets the differences below count the
        // work of the open command alone.
        const DocumentCodec::Made before = document.codecMade();
        const std::uint64_t decodesBefore = preview->fileDecodes();
        // A QSignalSpy can be neither copied nor moved, so the vector holds pointers.
        std::vector<std::unique_ptr<QSignalSpy>> told;
        for (const auto signal : {&TableDocument::otherLinesChanged, &TableDocument::fileNameChanged,
                                  &TableDocument::keysChanged})
            told.push_back(std::make_unique<QSignalSpy>(&document, signal));
        told.push_back(std::make_unique<QSignalSpy>(&document, &TableDocument::bookmarksChanged));
        told.push_back(std::make_unique<QSignalSpy>(&document, &TableDocument::cellsChanged));

        const QString name = f->path(QStringLiteral("t.tbl"));
        // One line of each kind the windows show: two cells, a line that is no entry, a two-byte
        // entry and a bookmark.
        FormsFixture::writeFile(name, "41=A\r\n40=@\r\n; a note\r\n8140=AB\r\n(0100)start\r\n");
        f->openAnswers = {name};
        f->trigger("Otw1");
        QVERIFY(f->messages.empty());

        for (const auto &spy : told)
            QCOMPARE(spy->count(), 1);
        const QAbstractItemModel &grid = *f->grid().model();
        // Row and column 0 are headers, so a byte sits at row byte / 16 + 1, column byte % 16 + 1:
        // 41 is at (5, 2) and 81 at (9, 2).
        QCOMPARE(grid.index(5, 2).data().toString(), QStringLiteral("A"));
        QCOMPARE(grid.index(9, 2).data(CellRole::MultiByteEntries).toInt(), 1);   // byte 81's mark
        // 41 gives A, then 81 40 is taken together as AB. The 40 is used up by the pair and does
        // not appear as @.
        QCOMPARE(preview->Tekst->toPlainText(), QStringLiteral("AAB"));
        QCOMPARE(FormsFixture::rowsOf(*entries->Lista->model(), QStringLiteral("=")), QStringList{"8140=AB"});
        QCOMPARE(hidden->Lista->model()->rowCount(), 1);
        QCOMPARE(FormsFixture::rowsOf(*f->forms->Form3->bookmarks(), QStringLiteral(")")),
                 QStringList{"0100)start"});
        QCOMPARE(preview->PlikTekst->toPlainText(), QStringLiteral("@AAB"));
        QCOMPARE(gameFile->Tekst->toPlainText(), QStringLiteral("@AAB"));
        // Several windows decode, yet the codec and the entries' keys may be made once; a window
        // making its own would raise the difference above 1.
        QCOMPARE(document.codecMade().codecs - before.codecs, std::uint64_t(1));
        QCOMPARE(document.codecMade().entryKeys - before.entryKeys, std::uint64_t(1));
        QCOMPARE(preview->fileDecodes() - decodesBefore, std::uint64_t(1));

        // A search shows each hit through its own alphabet and makes no
        // codec: none is made again.
        search->Slowo->setText(QStringLiteral("AB"));
        for (int i = 0; i < 2; ++i) {
            search->SzukajClick();
            // The file starts with 40 41, which lie one apart as A and B do, so the hit makes 40 =
            // A and 41 = B. The four bytes 40 41 81 40 then read AB.A, with a dot for 81, although
            // the table itself gives them other texts.
            QCOMPARE(search->Trafienia->topLevelItem(0)->text(3), QStringLiteral("AB.A"));
        }
        QCOMPARE(document.codecMade().codecs - before.codecs, std::uint64_t(1));

        // A cell typed: the cells' keys are made again, the entries' not.
        f->setCell(0x40, "#");
        // Only the first byte changes its text: the last 40 belongs to the entry 8140, which still
        // gives AB.
        QCOMPARE(preview->PlikTekst->toPlainText(), QStringLiteral("#AAB"));
        QCOMPARE(gameFile->Tekst->toPlainText(), QStringLiteral("#AAB"));
        // These differences still run from before the open: the typed cell adds a second codec and
        // a second decoding, while the entries' keys stay at one.
        QCOMPARE(document.codecMade().codecs - before.codecs, std::uint64_t(2));
        QCOMPARE(document.codecMade().entryKeys - before.entryKeys, std::uint64_t(1));
        QCOMPARE(preview->fileDecodes() - decodesBefore, std::uint64_t(2));
    }

    void besideTheMainWindowAndResizable_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("window");
        // Not coordinates but a choice of edge: 0 puts the main window at the left or top of the
        // screen, -1 at the right or bottom.
        QTest::addColumn<QPoint>("mainAt");
        const struct
        {
            const char *command, *window;
        } tools[] = {{"Wpisywielobajtowe1", "Form4"}, {"Wierszeniepokazane1", "Form5"},
                     {"Podglad1", "Form6"}, {"Szukaniewzgledne1", "Form7"}, {"Sprawdztablice1", "Form8"},
                     {"Plikgry1", "Form9"}};
        for (const auto &tool : tools) {
            QTest::addRow("%s, main window left", tool.window) << tool.command << tool.window << QPoint(0, 0);
            QTest::addRow("%s, main window right", tool.window) << tool.command << tool.window << QPoint(-1, 0);
            QTest::addRow("%s, main window low", tool.window) << tool.command << tool.window << QPoint(0, -1);
        }
    }

    void besideTheMainWindowAndResizable()
    {
        QFETCH(QString, command);
        QFETCH(QString, window);
        QFETCH(QPoint, mainAt);
        TForm1 &main = f->form();
        // QRect::right() and bottom() are the last pixels inside, hence the + 1 below: on a screen
        // 1000 wide starting at 0, right() is 999 and a window 300 wide goes to 700.
        const QRect screen = main.screen()->availableGeometry();
        // -1: against the screen's right or bottom edge.
        main.move(mainAt.x() < 0 ? screen.right() + 1 - main.frameGeometry().width() : screen.left(),
                  mainAt.y() < 0 ? screen.bottom() + 1 - main.frameGeometry().height() : screen.top());
        const QRect mainFrame = main.frameGeometry();

        f->trigger(command.toLatin1().constData());
        auto *tool = main.findChild<QDialog *>(window);
        QVERIFY(tool);
        // Before the window is exposed its frame may not be known, and the geometry below includes
        // the frame.
        QVERIFY(QTest::qWaitForWindowExposed(tool));

        QVERIFY(!(tool->windowFlags() & Qt::WindowStaysOnTopHint));
        QCOMPARE(tool->windowType(), Qt::Dialog);   // kept above its main window by the window manager
        QCOMPARE(tool->parentWidget(), &main);
        QVERIFY(!tool->isModal());

        const QRect frame = tool->frameGeometry();
        QVERIFY2(screen.contains(frame), qPrintable(QStringLiteral("%1,%2 %3x%4").arg(frame.x()).arg(frame.y())
                                                         .arg(frame.width()).arg(frame.height())));
        // There is room if the tool fits into the strip to the right or left of the main window,
        // or below or above it. Without room an overlap is accepted, but the tool must still lie
        // wholly on the screen.
        const bool room = frame.width() <= std::max(screen.right() - mainFrame.right(), mainFrame.left() - screen.left())
                          || frame.height() <= std::max(screen.bottom() - mainFrame.bottom(), mainFrame.top() - screen.top());
        if (room)
            QVERIFY(!frame.intersects(mainFrame));
        if (frame.width() <= screen.right() - mainFrame.right())
            QCOMPARE(frame.left(), mainFrame.right() + 1);   // right of it first

        // Resizable, with a least size that leaves the window usable.
        QVERIFY(tool->isSizeGripEnabled());
        QVERIFY(tool->maximumSize().width() > tool->size().width());
        // A layout may ask for more than the set minimum or less, so the larger of the two counts
        // in each direction.
        const QSize least = tool->minimumSizeHint().expandedTo(tool->minimumSize());
        QVERIFY2(least.width() >= 200 && least.height() >= 120, qPrintable(QStringLiteral("%1x%2").arg(least.width()).arg(least.height())));
        QVERIFY(least.width() <= tool->width() && least.height() <= tool->height());
        // Asking for 1x1 brings the window to its least size, where each button must still lie
        // inside it.
        tool->resize(1, 1);
        QCOMPARE(tool->size(), least.expandedTo(tool->minimumSize()));
        for (const QPushButton *button : tool->findChildren<QPushButton *>())
            QVERIFY2(tool->rect().contains(button->geometry()), qPrintable(button->objectName()));
    }

    // Tools open each in a free place, and one chosen again while open, or
    // the game file shown from a search's hit, comes to the front.
    void toolsOpenApartAndComeForwardWhenChosen()
    {
        TForm1 &main = f->form();
        // In the corner the main window leaves its free space in one piece for the tools.
        main.move(main.screen()->availableGeometry().topLeft());
        std::vector<QDialog *> tools;
        for (const auto &[command, window] : {std::pair{"Wierszeniepokazane1", "Form5"}, {"Wpisywielobajtowe1", "Form4"}}) {
            f->trigger(command);
            tools.push_back(main.findChild<QDialog *>(QString::fromLatin1(window)));
            QVERIFY(tools.back() && QTest::qWaitForWindowExposed(tools.back()));
        }
        // The second tool has to avoid the first one as well as the main window.
        QVERIFY(!tools[0]->frameGeometry().intersects(tools[1]->frameGeometry()));
        QVERIFY(!tools[1]->frameGeometry().intersects(main.frameGeometry()));

        f->trigger("Podglad1");
        auto *preview = main.findChild<TForm6 *>();
        // Activation is granted by the window system some time later, so it is polled for and not
        // compared at once.
        QTRY_COMPARE(QApplication::activeWindow(), preview);
        tools[0]->activateWindow();
        QTRY_COMPARE(QApplication::activeWindow(), tools[0]);
        // The preview is open but no longer active here; choosing its command again must bring
        // that window forward.
        f->trigger("Podglad1");
        QTRY_COMPARE(QApplication::activeWindow(), preview);

        f->trigger("Plikgry1");
        f->trigger("Szukaniewzgledne1");
        auto *search = main.findChild<TForm7 *>();
        // The search window has to be active first, or the game file window coming forward would
        // prove nothing.
        QTRY_COMPARE(QApplication::activeWindow(), search);
        const QString game = f->path(QStringLiteral("game.bin"));
        FormsFixture::writeFile(game, "ABCD");
        search->showInFile(game, 1, 2);
        QTRY_COMPARE(QApplication::activeWindow(), main.findChild<TForm9 *>());
    }

    // In the preview a row of 16 bytes fits without scrolling sideways,
    // however small the window, and the decoded text wraps.
    void previewRowsFitAndTextWraps()
    {
        f->setCell(0x41, "A");
        const QString name = f->path(QStringLiteral("game.bin"));
        // 400 letters without a line break can fit into the narrow text field by wrapping alone.
        FormsFixture::writeFile(name, std::string(400, 'A'));
        f->trigger("Podglad1");
        auto *p = f->form().findChild<TForm6 *>();
        QVERIFY(p);
        QVERIFY(QTest::qWaitForWindowExposed(p));
        // Answers for the file dialog, which would otherwise block the click.
        p->askFileName = [&] { return name; };
        QTest::mouseClick(p->OtworzPlik, Qt::LeftButton);
        QVERIFY(p->PlikHex->toPlainText().startsWith(QStringLiteral("00000000  41 41")));
        // The second size is cut to the window's least size, the narrowest a user can make it.
        for (const QSize size : {p->size(), QSize(1, 1)}) {
            p->resize(size);
            // The layout may settle only after the resize, so the width is polled; the scroll bars
            // are read once it fits.
            QTRY_VERIFY(p->PlikHex->document()->idealWidth() <= p->PlikHex->viewport()->width());
            QCOMPARE(p->PlikHex->horizontalScrollBar()->maximum(), 0);
            QCOMPARE(p->PlikTekst->horizontalScrollBar()->maximum(), 0);
            // A block is one paragraph. Unwrapped text has as many lines as blocks, so more lines
            // than blocks means that it wraps.
            QVERIFY(p->PlikTekst->document()->lineCount() > p->PlikTekst->document()->blockCount());
        }
    }
};

QTEST_MAIN(TestToolWindows)
#include "test_ToolWindows.moc"
