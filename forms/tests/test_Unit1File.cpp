/*
 * Drives the main window from outside: its menu, moving between cells, the position read-out, and
 * the opening, saving and dropping of table files. Tests queue answers in openAnswers, saveAnswers
 * and overwriteAnswers before they trigger a command, then compare cells, file name, title,
 * recorded messages and the bytes on disk. The file name and the title are separate state and can
 * differ, for example after New or a failed open, so they are checked apart. A save writes to the
 * name plus .tbl, unless the name already ends so, with CRLF line ends.
 */
#include "FormsFixture.h"

#include "models/BookmarkModel.h"
#include "windows/Unit3.h"
#include "windows/Unit4.h"

#include <QAbstractItemModelTester>
#include <QDir>
#include <QDropEvent>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QMenuBar>
#include <QMimeData>
#include <QScopeGuard>
#include <QUrl>

#include <sys/stat.h>

// The main window's menu, read-out and file commands.
class TestUnit1File : public FormsTest
{
    Q_OBJECT

private slots:
    void menuHasEveryItemInOrder()
    {
        const QList<QAction *> bar = f->form().menuBar()->actions();
        QStringList captions;
        for (const QAction *a : bar)
            captions << a->text();
        QCOMPARE(captions, (QStringList{QStringLiteral("&Plik"), QStringLiteral("&Edycja"),
                                        QStringLiteral("&Narzędzia"), QStringLiteral("&O..."), QStringLiteral("    +    "),
                                        QStringLiteral("    --    "), QString()}));
        // Its caption is empty until a cell is selected, so the last entry is known by its object
        // name.
        QCOMPARE(bar.last()->objectName(), QStringLiteral("Poz1"));

        QStringList edit;
        // PortableText keeps the shortcut names independent of platform and language; an item
        // without a shortcut ends at the equals sign.
        for (const QAction *a : bar.at(1)->menu()->actions())
            edit << a->objectName() + QLatin1Char('=') + a->shortcut().toString(QKeySequence::PortableText);
        QCOMPARE(edit, (QStringList{"Cofnij1=Ctrl+Z", "N4=", "Wstawcyfry1=Ctrl+L", "WstawALFABET1=Ctrl+D",
                                    "WstawalfabetM1=Ctrl+M", "WstawASCI02551=Ctrl+A",
                                    "Zamieliczbnaznak1=Alt+Q", "N3=", "LiczznakiDTE1=Ctrl+X",
                                    "Zak1=Ctrl+B", "N6=", "Wyczysc1=Ctrl+Q", "Usu1=Ctrl+U", "N5=",
                                    "Czcionka1=Ctrl+F"}));
        QVERIFY(!f->action("Cofnij1")->isEnabled());
        QVERIFY(f->action("Wyczysc1")->isEnabled());
        QCOMPARE(f->form().windowTitle(), QStringLiteral("Morvane"));
    }

    void gridHasLabelsAndStartsAtByte00()
    {
        const table::Grid &grid = f->form().grid();
        // Cells() takes the column first. A label stands one place after its digit's value, as 0
        // is the corner: A is at 11, F at 16.
        QCOMPARE(grid.Cells(16, 0), std::string("F"));
        QCOMPARE(grid.Cells(0, 16), std::string("F"));
        QCOMPARE(grid.Cells(11, 0), std::string("A"));
        QCOMPARE(grid.Cells(0, 0), std::string());
        QCOMPARE(f->grid().currentIndex(), f->grid().model()->index(1, 1));
        QCOMPARE(f->form().positionText(), QString());   // nothing until the user selects
        QCOMPARE(f->grid().DefaultColWidth(), 20);
        QCOMPARE(f->grid().DefaultRowHeight(), 15);
    }

    void selectingACellShowsThePosition_data()
    {
        QTest::addColumn<int>("byte");
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("readOut");
        QTest::newRow("empty 0F") << 0x0F << QByteArray() << QStringLiteral("$0F=°°");
        QTest::newRow("A3 holds ab") << 0xA3 << QByteArray("ab") << QStringLiteral("$A3=°ab°");
        QTest::newRow("ampersand") << 0x26 << QByteArray("&") << QStringLiteral("$26=°&°");
    }

    void selectingACellShowsThePosition()
    {
        QFETCH(int, byte);
        QFETCH(QByteArray, text);
        QFETCH(QString, readOut);
        // Set before the selection, because the read-out is taken when the cell is selected and
        // does not follow later changes.
        f->setCell(byte, text.toStdString());
        f->select(byte);
        QCOMPARE(f->form().positionText(), QString(13, QLatin1Char(' ')) + readOut);
        QCOMPARE(f->form().CurCol, byte % 16 + 1);
        QCOMPARE(f->form().CurRow, byte / 16 + 1);
        // The menu caption doubles "&" so that it is not taken for an access key.
        QCOMPARE(f->action("Poz1")->text(), f->form().positionText().replace("&", "&&"));

        FormsFixture::type(f->editor(), QStringLiteral("z"));
        QCOMPARE(f->form().positionText(), QString(13, QLatin1Char(' ')) + readOut);   // only a selection changes it
    }

    void keysMoveBetweenDataCells_data()
    {
        QTest::addColumn<int>("start");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("caret");   // -1: all the text selected
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        // Byte of the cell that must be current after the key; equal to start where the key must
        // stay inside the cell or is stopped by an edge.
        QTest::addColumn<int>("reached");
        const int none = Qt::NoModifier, ctrl = Qt::ControlModifier;
        // An arrow leaves the cell only at the edge of its text or with all of it selected; in
        // between it moves the caret. With Ctrl it leaves from inside the text as well.
        QTest::newRow("Right at the end") << 0x41 << "ab" << 2 << int(Qt::Key_Right) << none << 0x42;
        QTest::newRow("Right inside") << 0x41 << "ab" << 1 << int(Qt::Key_Right) << none << 0x41;
        QTest::newRow("Right, all selected") << 0x41 << "ab" << -1 << int(Qt::Key_Right) << none << 0x42;
        QTest::newRow("Left at the start") << 0x41 << "ab" << 0 << int(Qt::Key_Left) << none << 0x40;
        QTest::newRow("Left inside") << 0x41 << "ab" << 2 << int(Qt::Key_Left) << none << 0x41;
        QTest::newRow("Left, all selected") << 0x41 << "ab" << -1 << int(Qt::Key_Left) << none << 0x40;
        QTest::newRow("Left, empty cell") << 0x41 << "" << 0 << int(Qt::Key_Left) << none << 0x40;
        QTest::newRow("Ctrl+Right inside") << 0x41 << "ab" << 1 << int(Qt::Key_Right) << ctrl << 0x42;
        QTest::newRow("Ctrl+Left inside") << 0x41 << "ab" << 1 << int(Qt::Key_Left) << ctrl << 0x40;
        // These arrows stop at the edges of the data cells, so the labels are not reached and the
        // row does not wrap; Tab runs on in byte order and closes the ring between FF and 00.
        QTest::newRow("Left in column 0: labels") << 0x40 << "" << 0 << int(Qt::Key_Left) << none << 0x40;
        QTest::newRow("Right in column F: no wrap") << 0x4F << "" << 0 << int(Qt::Key_Right) << none << 0x4F;
        QTest::newRow("Up in row 0: labels") << 0x05 << "" << 0 << int(Qt::Key_Up) << none << 0x05;
        QTest::newRow("Tab at a row's end") << 0x0F << "" << 0 << int(Qt::Key_Tab) << none << 0x10;
        QTest::newRow("Tab on FF wraps") << 0xFF << "x" << 1 << int(Qt::Key_Tab) << none << 0x00;
        QTest::newRow("Shift+Tab on 00 wraps") << 0x00 << "x" << 0 << int(Qt::Key_Backtab) << int(Qt::ShiftModifier) << 0xFF;
    }

    void keysMoveBetweenDataCells()
    {
        QFETCH(int, start);
        QFETCH(QString, text);
        QFETCH(int, caret);
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(int, reached);
        f->setCell(start, text.toStdString());
        f->select(start);
        QCOMPARE(f->editor()->text(), text);
        if (caret < 0)
            f->editor()->selectAll();
        else
            f->editor()->setCursorPosition(caret);

        QTest::keyClick(f->editor(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QCOMPARE(f->form().CurCol, reached % 16 + 1);
        QCOMPARE(f->form().CurRow, reached / 16 + 1);
        QCOMPARE(f->cell(start), text.toStdString());
    }

    void typedTextIsSavedWithoutEnter()
    {
        f->select(0x41);
        FormsFixture::type(f->editor(), QStringLiteral("Ą"));
        f->saveAnswers = {f->path("typed")};
        f->trigger("Zapisz1");   // no name yet: asks for one
        // Ą is the single byte A5 in Windows-1250; the title and the name keep what was given,
        // without .tbl.
        QCOMPARE(FormsFixture::readFile(f->path("typed.tbl")), std::string("41=\xA5\r\n"));
        QCOMPARE(f->form().windowTitle(), QStringLiteral("Morvane -") + f->path("typed"));
        QCOMPARE(f->form().FileName(), f->path("typed"));
    }

    void everyByteSurvivesAnEdit()
    {
        // 81 has no character in Windows-1250 and NUL would end a C string, so these are bytes an
        // editor could easily lose. The literal is split because \xFFb would be read as one
        // escape.
        const std::string bytes("a\0\x81\xFF" "b", 5);
        f->setCell(0x20, bytes);
        f->select(0x20);
        // With the caret after the last character, the typed c and the Backspace cancel out, and
        // the bytes have gone through the editor and back.
        QTest::keyClick(f->editor(), Qt::Key_End);
        FormsFixture::type(f->editor(), QStringLiteral("c"));
        QTest::keyClick(f->editor(), Qt::Key_Backspace);
        QCOMPARE(f->cell(0x20), bytes);

        FormsFixture::type(f->editor(), QStringLiteral("\u65E5"));   // no byte holds it: refused
        QCOMPARE(f->cell(0x20), bytes);
    }

    void openThenSaveKeepsEveryLineKind()
    {
        const QString name = f->path("all.tab");
        // One line of each kind. The 4a in small letters is an entry, while the leading space
        // makes " 4A=y" a plain line, so 4A keeps x.
        FormsFixture::writeFile(name, "4a=x\n(1A2B)Intro\n/=FF junk\n*10\nfree text\n 4A=y\r\n0A=\x81\n");
        f->openAnswers = {name};
        f->trigger("Otw1");
        QCOMPARE(f->form().windowTitle(), QStringLiteral("Morvane -") + name);
        QCOMPARE(f->cell(0x4A), std::string("x"));
        QCOMPARE(f->cell(0xFF), std::string("{/}"));
        QCOMPARE(f->form().OtherLines(), std::string("free text\r\n 4A=y\r\n"));
        QCOMPARE(f->forms->Form3->bookmarks()->list(), (table::BookmarkList{{"1A2B", "Intro"}}));

        f->trigger("Zapisz1");   // writes all.tab.tbl; the title keeps all.tab
        // Entries come first in byte order (0A, 10, 4A, FF), then the plain lines, then the
        // bookmarks. Saving also normalises: 4a becomes 4A, *10 becomes *=10 and LF becomes CRLF,
        // but the junk after /=FF stays.
        QCOMPARE(FormsFixture::readFile(name + ".tbl"),
                 std::string("0A=\x81\r\n*=10\r\n4A=x\r\n/=FF junk\r\nfree text\r\n 4A=y\r\n(1A2B)Intro\r\n"));
        QCOMPARE(f->form().windowTitle(), QStringLiteral("Morvane -") + name);
    }

    void openingASecondFileForgetsTheFirst()
    {
        FormsFixture::writeFile(f->path("one.tbl"), "00=a\nother\n(1)b\n");
        FormsFixture::writeFile(f->path("two.tbl"), "01=c\n");
        f->openAnswers = {f->path("one.tbl"), f->path("two.tbl")};
        f->trigger("Otw1");
        f->trigger("Otw1");
        f->trigger("Zapisz1");
        // Nothing of one.tbl may leak into the second file: not cell 00, not the plain line, not
        // the bookmark.
        QCOMPARE(FormsFixture::readFile(f->path("two.tbl")), std::string("01=c\r\n"));
    }

    void newKeepsTheTitleAndForgetsTheName()
    {
        FormsFixture::writeFile(f->path("one.tbl"), "00=a\nother\n(1)b\n");
        f->openAnswers = {f->path("one.tbl")};
        f->trigger("Otw1");
        f->trigger("Nowy1");
        // Still one.tbl, so the title is no guide to where the next save goes.
        QCOMPARE(f->form().windowTitle(), QStringLiteral("Morvane -") + f->path("one.tbl"));
        QCOMPARE(f->cell(0x00), std::string());
        QVERIFY(f->form().OtherLines().empty());
        QCOMPARE(f->forms->Form3->bookmarks()->rowCount(), 0);

        f->trigger("Zapisz1");   // asks for a name; cancelling writes nothing
        // The LF line ends show that nothing was written: a save would have left CRLF, and an
        // empty table.
        QCOMPARE(FormsFixture::readFile(f->path("one.tbl")), std::string("00=a\nother\n(1)b\n"));
    }

    void saveAsAddsTheExtensionToTheFileOnly()
    {
        f->setCell(0x00, "a");
        f->saveAnswers = {f->path("game")};
        f->trigger("Zapiszjako1");
        QCOMPARE(FormsFixture::readFile(f->path("game.tbl")), std::string("00=a\r\n"));
        QVERIFY(!QFile::exists(f->path("game")));
        QCOMPARE(f->form().FileName(), f->path("game"));

        f->saveAnswers = {QString()};   // cancelled
        f->setCell(0x00, "b");
        f->trigger("Zapiszjako1");
        QCOMPARE(FormsFixture::readFile(f->path("game.tbl")), std::string("00=a\r\n"));
    }

    void saveAsAsksAboutTheFileItWrites_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("existing");
        QTest::addColumn<bool>("answer");
        QTest::addColumn<QString>("asked");   // empty: no question
        QTest::addColumn<bool>("written");
        QTest::newRow("t1 over t1.tbl, no") << "t1" << QStringList{"t1.tbl"} << false << "t1.tbl" << false;
        QTest::newRow("t1 over t1.tbl, yes") << "t1" << QStringList{"t1.tbl"} << true << "t1.tbl" << true;
        QTest::newRow("t1.tbl over t1.tbl, no") << "t1.tbl" << QStringList{"t1.tbl"} << false << "t1.tbl" << false;
        // A save under t2 writes t2.tbl, so the existing t2 is not touched and no question comes.
        // The answer false stands ready: a needless question would stop the save.
        QTest::newRow("t2 beside t2") << "t2" << QStringList{"t2"} << false << "" << true;
        QTest::newRow("t3, nothing there") << "t3" << QStringList{} << false << "" << true;
    }

    void saveAsAsksAboutTheFileItWrites()
    {
        QFETCH(QString, typed);
        QFETCH(QStringList, existing);
        QFETCH(bool, answer);
        QFETCH(QString, asked);
        QFETCH(bool, written);
        for (const QString &name : existing)
            FormsFixture::writeFile(f->path(name), "old");
        // The file really written, by the rule the window is to follow: .tbl is added unless the
        // typed name has it.
        const QString target = f->path(typed.endsWith(QStringLiteral(".tbl")) ? typed : typed + QStringLiteral(".tbl"));
        f->setCell(0x00, "a");
        f->saveAnswers = {f->path(typed)};
        f->overwriteAnswers = {answer};

        f->trigger("Zapiszjako1");
        QCOMPARE(f->overwriteQuestions, asked.isEmpty() ? QStringList() : QStringList{f->path(asked)});
        QCOMPARE(FormsFixture::readFile(target), written ? std::string("00=a\r\n") : std::string("old"));
        // A refused save leaves name and title as at the start, not half changed.
        QCOMPARE(f->form().FileName(), written ? f->path(typed) : QString());
        QCOMPARE(f->form().windowTitle(), written ? QStringLiteral("Morvane -") + f->path(typed) : QStringLiteral("Morvane"));
        // A file beside the target, as t2 next to t2.tbl, must keep its content.
        for (const QString &name : existing)
            if (f->path(name) != target)
                QCOMPARE(FormsFixture::readFile(f->path(name)), std::string("old"));
    }

    void saveDialogStartsAtTheCurrentFile()
    {
        QVERIFY(QDir(f->dir.path()).mkdir(QStringLiteral("sub")));
        FormsFixture::writeFile(f->path("sub/t1.tbl"), "old");
        Forms own;   // with the real dialogs
        TForm1 &form = *own.Form1;
        // Only the name is set, no file is opened; x.tab need not exist for the dialog to start at
        // its folder and name.
        form.document()->setFileName(f->path("sub/x.tab").toStdString());

        QString folder, name, question;
        // Prepared before the click: Zapiszjako1Click() does not return until the dialog is
        // closed, so the answer has to come from inside it. The answer to the overwrite question
        // is set up the same way, before Return brings it up.
        FormsFixture::answerNextDialog<QFileDialog>([&](QFileDialog *dialog) {
            folder = dialog->directory().absolutePath();
            name = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"))->text();
            // The file dialog's own question would name t1.tbl too, but
            // twice is once too many: only the window asks.
            FormsFixture::answerNextDialog<QMessageBox>([&](QMessageBox *box) {
                question = box->text();
                box->button(QMessageBox::No)->click();
            });
            auto *edit = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
            // The offered name is selected so that typing replaces it instead of adding to it.
            edit->selectAll();
            QTest::keyClicks(edit, QStringLiteral("t1.tbl"));
            QTest::keyClick(edit, Qt::Key_Return);
        });
        form.Zapiszjako1Click();
        QCOMPARE(folder, f->path("sub"));
        QCOMPARE(name, QStringLiteral("x.tab"));
        // An empty question would mean that no box came up; the text must name the full path of
        // the file to be replaced.
        QVERIFY2(question.contains(f->path("sub/t1.tbl")), qPrintable(question));
        QCOMPARE(FormsFixture::readFile(f->path("sub/t1.tbl")), std::string("old"));
        QCOMPARE(form.FileName(), f->path("sub/x.tab"));

        // After New there is no current file: no name is offered, not even
        // the one typed last time.
        form.Nowy1Click();
        FormsFixture::answerNextDialog<QFileDialog>([&](QFileDialog *dialog) {
            name = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"))->text();
            dialog->reject();
        });
        form.Zapiszjako1Click();
        // name still held x.tab from the first dialog, so an empty one shows that the second
        // dialog did open and offered none.
        QCOMPARE(name, QString());
    }

    void droppingFilesOpensTheFirstLocalOne()
    {
        FormsFixture::writeFile(f->path("first.tbl"), "00=1\n");
        FormsFixture::writeFile(f->path("second.tbl"), "00=2\n");
        FormsFixture::writeFile(f->path("third.tbl"), "00=3\n");
        QMimeData mime;
        // The remote address comes first to prove that it is skipped and does not make the window
        // refuse the whole drop; of the three local files the first opens.
        mime.setUrls({QUrl(QStringLiteral("https://example.invalid/remote.tbl")),
                      QUrl::fromLocalFile(f->path("first.tbl")), QUrl::fromLocalFile(f->path("second.tbl")),
                      QUrl::fromLocalFile(f->path("third.tbl"))});
        const QPoint at = f->form().rect().center();
        QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        // A drop reaches a widget only after it accepted the drag, so both events are sent in the
        // order the system would send them.
        QCoreApplication::sendEvent(&f->form(), &enter);
        QVERIFY(enter.isAccepted());
        QDropEvent drop(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&f->form(), &drop);

        QCOMPARE(f->cell(0x00), std::string("1"));
        QCOMPARE(f->form().FileName(), f->path("first.tbl"));
        QCOMPARE(f->form().windowTitle(), QStringLiteral("Morvane -") + f->path("first.tbl"));
    }

    // "morvane FILE": a name relative to the working folder opens as a drop
    // of that file would, by its full name; a name that is no file is
    // reported and leaves the window as it starts.
    void fileNamedAtStartOpensAsADrop()
    {
        FormsFixture::writeFile(f->path("first.tbl"), "00=1\n");
        FormsFixture::writeFile(f->path("second.tbl"), "00=2\n");
        const QString before = QDir::currentPath();
        // Runs on every way out, also when a failed check returns early. Otherwise later tests
        // would start in this test's folder.
        const auto back = qScopeGuard([&] { QDir::setCurrent(before); });
        QVERIFY(QDir::setCurrent(f->dir.path()));

        f->forms->openAtStart({});
        QCOMPARE(f->form().windowTitle(), QStringLiteral("Morvane"));

        f->forms->openAtStart({QStringLiteral("missing.tbl")});
        QCOMPARE(f->messages.size(), std::size_t(1));
        // The relative name is reported in full, resolved against the working folder.
        QCOMPARE(f->messages[0].detail, f->path("missing.tbl"));
        QCOMPARE(f->form().windowTitle(), QStringLiteral("Morvane"));

        // Two names: the first opens and the second is left alone, as with a drop of several
        // files.
        f->forms->openAtStart({QStringLiteral("first.tbl"), QStringLiteral("second.tbl")});
        QCOMPARE(f->cell(0x00), std::string("1"));
        QCOMPARE(f->form().FileName(), f->path("first.tbl"));
        QCOMPARE(f->form().windowTitle(), QStringLiteral("Morvane -") + f->path("first.tbl"));
    }

    // A named pipe, a device or a folder, opened from the menu, dropped or
    // named at start: a message says it is no file, and the table, its name
    // and its bookmarks stay as they were (a pipe once froze the window).
    void onlyRegularFilesOpen_data()
    {
        QTest::addColumn<int>("how");
        QTest::newRow("menu") << 0;
        QTest::newRow("drop") << 1;
        QTest::newRow("start") << 2;
    }

    void onlyRegularFilesOpen()
    {
        QFETCH(int, how);
        const QString good = f->path("good.tbl");
        // One entry, one plain line and one bookmark, so the table has something of each kind to
        // lose.
        FormsFixture::writeFile(good, "00=a\r\n; other\r\n(1)b\r\n");
        f->openAnswers = {good};
        f->trigger("Otw1");
        const std::string saved = f->form().tableText();
        const QString pipe = f->path("pipe.tbl");
        // Nobody writes into this pipe, so a plain open for reading would wait without end.
        QVERIFY(::mkfifo(QFile::encodeName(pipe).constData(), 0600) == 0);
        QDir(f->dir.path()).mkdir(QStringLiteral("folder"));

        // Reading /dev/zero would not end either, and a folder cannot be read as a file.
        for (const QString &name : {pipe, QStringLiteral("/dev/zero"), f->path("folder")}) {
            // Cleared on each pass, as the checks below expect exactly one message per name.
            f->messages.clear();
            if (how == 0) {
                f->openAnswers = {name};
                f->trigger("Otw1");
            } else if (how == 1) {
                QMimeData mime;
                mime.setUrls({QUrl::fromLocalFile(name)});
                const QPoint at = f->form().rect().center();
                QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
                QCoreApplication::sendEvent(&f->form(), &enter);
                QDropEvent drop(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
                QCoreApplication::sendEvent(&f->form(), &drop);
            } else {
                f->forms->openAtStart({name});
            }
            QCOMPARE(f->messages.size(), std::size_t(1));
            QCOMPARE(f->messages[0].icon, QMessageBox::Critical);
            QCOMPARE(f->messages[0].text, QStringLiteral("Not a regular file"));
            QCOMPARE(f->messages[0].detail, name);
            QCOMPARE(f->form().tableText(), saved);
            // In contrast to a missing file, which clears the name (see
            // failedOpenReportsAndForgetsTheName), the current name stays here.
            QCOMPARE(f->form().FileName(), good);
            QCOMPARE(f->form().windowTitle(), QStringLiteral("Morvane -") + good);
        }
    }

    // A file that gives no entry and holds NUL (a program opened by
    // mistake) is told once after it opens, as a notice: its lines stay and
    // are saved back. A file with any entry, or with no NUL, opens quietly.
    void noticeAfterOpeningWhatIsNoTable_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("notice");
        // Bytes with NUL in them, the literal's own NUL left out.
        const auto bytes = [](const auto &literal) { return QByteArray(literal, qsizetype(sizeof literal - 1)); };
        QTest::newRow("a program") << bytes("\x7F" "ELF\x02\x01\x01\0\0\0\n\0\x03\0>\0\n") << true;
        // A bookmark is no entry, so the NUL in it still brings the notice.
        QTest::newRow("NUL in a bookmark") << bytes("; x\n(a\0)b\n") << true;
        QTest::newRow("text, no entry") << bytes("; only a comment\n\n") << false;
        // One entry is enough to make it a table, whatever NULs follow.
        QTest::newRow("NUL with an entry") << bytes("41=a\0b\n\0\0\n") << false;
        // An entry of two bytes has no cell in the grid but counts all the same.
        QTest::newRow("NUL with a multi-byte entry") << bytes("8140=a\n\0\n") << false;
    }

    void noticeAfterOpeningWhatIsNoTable()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, notice);
        const QString name = f->path("opened.bin");
        FormsFixture::writeFile(name, bytes.toStdString());
        // While the notice is up, the window already shows the file.
        auto *hiddenLines = f->form().findChild<QAction *>(QStringLiteral("Wierszeniepokazane1"));
        QStringList shownWithTheNotice;
        // A copy of the handler that records messages, made before the member is replaced, so the
        // wrapper can pass each message on without calling itself.
        const auto record = f->form().showMessageBox;
        f->form().showMessageBox = [&](QMessageBox::Icon icon, const QString &caption, const QString &text,
                                       const QString &detail) {
            shownWithTheNotice << hiddenLines->text();
            record(icon, caption, text, detail);
        };
        // Opened twice under the same name, by menu and by drop, since both ways must give the
        // notice once.
        for (const bool byDrop : {false, true}) {
            f->messages.clear();
            shownWithTheNotice.clear();
            if (byDrop) {
                f->form().guarded([&] { f->form().WMDropFiles({name}); });
            } else {
                f->openAnswers = {name};
                f->trigger("Otw1");
            }
            QCOMPARE(f->form().FileName(), name);
            QCOMPARE(f->messages.size(), std::size_t(notice ? 1 : 0));
            if (notice) {
                // The caption noted while the notice was up equals the one seen now, so the window
                // had been updated before the message came.
                QCOMPARE(shownWithTheNotice, QStringList{hiddenLines->text()});
                QCOMPARE(f->messages[0].icon, QMessageBox::Information);
                QVERIFY(f->messages[0].text.startsWith(QStringLiteral("Ten plik nie wygląda na tablicę znaków")));
            }
        }
        // Bookmarks are kept apart and written after the plain lines, so only rows without "(" are
        // compared as a whole; there just the line ends change, from LF to CRLF.
        if (notice && !bytes.contains('(')) {
            f->trigger("Zapisz1");
            QCOMPARE(QByteArray::fromStdString(FormsFixture::readFile(name + ".tbl")),
                     QByteArray(bytes).replace("\n", "\r\n"));
        }
    }

    // A table opened while the multi-byte entries editor is open, in
    // another encoding: the editor's list never shows rows of the old table
    // against the new one's lines.
    void openingReplacesTheOpenEntriesList()
    {
        FormsFixture::writeFile(f->path("sjis.tbl"), "8140=a\r\n8141=b\r\n8142=c\r\n");
        // The literal is split after the byte order mark, since \xBF41 would be read as one
        // escape. C4 85 is ą in UTF-8.
        FormsFixture::writeFile(f->path("utf8.tbl"), "\xEF\xBB\xBF" "41=\xC4\x85\n");
        f->openAnswers = {f->path("sjis.tbl"), f->path("utf8.tbl")};
        f->trigger("Otw1");
        f->trigger("Wpisywielobajtowe1");
        auto *entries = f->form().findChild<TForm4 *>();
        QVERIFY(entries && entries->isVisible());
        QCOMPARE(entries->Lista->model()->rowCount(), 3);
        // Watches the model during the second open and fails the test if rows change without the
        // proper signals.
        QAbstractItemModelTester tester(entries->Lista->model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        f->trigger("Otw1");
        QCOMPARE(f->form().encoding(), table::Encoding::Utf8);
        // The only entry, 41, has one byte and belongs to the grid, so the list ends up empty
        // rather than keeping the three old rows.
        QCOMPARE(entries->Lista->model()->rowCount(), 0);
    }

    void failedOpenReportsAndForgetsTheName()
    {
        FormsFixture::writeFile(f->path("good.tbl"), "00=a\n");
        f->openAnswers = {f->path("good.tbl"), f->path("missing.tbl")};
        f->trigger("Otw1");
        f->trigger("Wyczysc1");
        f->trigger("Otw1");

        QCOMPARE(f->messages.size(), std::size_t(1));
        QCOMPARE(f->messages[0].icon, QMessageBox::Critical);
        QCOMPARE(f->messages[0].text, QStringLiteral("File not found"));
        QCOMPARE(f->messages[0].detail, f->path("missing.tbl"));
        QCOMPARE(f->form().windowTitle(), QStringLiteral("Morvane -") + f->path("good.tbl"));
        QVERIFY(!f->action("Wyczysc1")->isEnabled());   // not switched back on by a failed open
        QVERIFY(f->form().FileName().isEmpty());

        f->trigger("Zapisz1");   // asks for a name instead of overwriting good.tbl
        // The grid was cleared above, so a save to the old name would have replaced good.tbl with
        // an empty table.
        QCOMPARE(FormsFixture::readFile(f->path("good.tbl")), std::string("00=a\n"));
    }

    void writeErrorReachesTheErrorBox()
    {
        FormsFixture::writeFile(f->path("file"), "x");
        // Nothing can be created below a regular file, so the write is sure to fail, whatever the
        // user's rights are.
        f->saveAnswers = {f->path("file/inside")};   // a folder that is a file
        f->trigger("Zapiszjako1");
        QCOMPARE(f->messages.size(), std::size_t(1));
        QVERIFY(f->messages[0].text.startsWith(QStringLiteral("I/O error")));
        QCOMPARE(f->form().windowTitle(), QStringLiteral("Morvane"));   // the rest of the command was skipped
    }

    void failedSaveAsKeepsTheOldName()
    {
        f->setCell(0x00, "a");
        f->saveAnswers = {f->path("good")};
        f->trigger("Zapiszjako1");
        FormsFixture::writeFile(f->path("file"), "x");
        f->saveAnswers = {f->path("file/inside")};
        f->trigger("Zapiszjako1");
        QCOMPARE(f->messages.size(), std::size_t(1));
        // The new name is taken over only after the file is written.
        QCOMPARE(f->form().FileName(), f->path("good"));
        QCOMPARE(f->form().windowTitle(), QStringLiteral("Morvane -") + f->path("good"));

        f->setCell(0x00, "b");
        f->trigger("Zapisz1");   // to the file named, not the one that failed
        QCOMPARE(FormsFixture::readFile(f->path("good.tbl")), std::string("00=b\r\n"));
        QVERIFY(f->messages.size() == 1);
    }

};

// The include below brings in the moc code for the Q_OBJECT class defined in this file; it has to
// come after the class.
QTEST_MAIN(TestUnit1File)
#include "test_Unit1File.moc"
