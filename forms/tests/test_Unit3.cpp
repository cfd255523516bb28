#include "FormsFixture.h"

#include "models/BookmarkModel.h"
#include "windows/Unit3.h"
#include "widgets/ValueListEditor.h"

#include <QAbstractItemModelTester>
#include <QHeaderView>
#include <QPushButton>
#include <QSignalSpy>
#include <QToolTip>

// The bookmark editor, driven through its buttons and keys, and the files
// the main window writes afterwards.
class TestUnit3 : public FormsTest
{
    Q_OBJECT

private slots:
    void windowAndListAsDesigned()
    {
        TForm3 &form = form3();
        QVERIFY(!form.isVisible());
        showEditor();
        QCOMPARE(form.windowTitle(), QStringLiteral("Edytcja zakładek"));
        QCOMPARE(form.size(), QSize(312, 220));
        QCOMPARE(form.minimumSize(), form.maximumSize());
        QVERIFY(form.windowFlags() & Qt::WindowStaysOnTopHint);
        QVERIFY(!form.isModal());
        QCOMPARE(form.font().family(), QStringLiteral("MS Sans Serif"));
        QCOMPARE(form.font().pixelSize(), 11);

        ValueListEditor &list = tablica();
        QCOMPARE(list.geometry(), QRect(0, 0, 312, 188));
        QCOMPARE(list.model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Adres:"));
        QCOMPARE(list.model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Zawartość zakładki:"));
        QVERIFY(list.horizontalHeader()->isVisible());
        QCOMPARE(list.columnWidth(0), 86);
        QCOMPARE(list.columnWidth(1), 222);
        QCOMPARE(list.rowHeight(0), 16);
        QCOMPARE(list.horizontalHeader()->sectionResizeMode(0), QHeaderView::Interactive);
        // No bookmarks: one blank row, and the editor open on it.
        QCOMPARE(list.model()->rowCount(), 1);
        QVERIFY(list.cellEditor());

        const struct
        {
            const char *name, *caption;
            QRect place;
        } buttons[] = {{"BitBtn2", "&OK", {8, 192, 73, 25}},
                       {"BitBtn1", "&Dodaj", {88, 192, 65, 25}},
                       {"BitBtn4", "&Usuń", {160, 192, 65, 25}},
                       {"BitBtn3", "&Anuluj", {240, 192, 67, 25}}};
        for (const auto &b : buttons) {
            QPushButton *button = form.findChild<QPushButton *>(b.name);
            QVERIFY2(button, b.name);
            QCOMPARE(button->text(), QString::fromUtf8(b.caption));
            QCOMPARE(button->geometry(), b.place);
            QVERIFY(!button->icon().isNull());
            QCOMPARE(button->isDefault(), b.name == std::string("BitBtn2"));
        }
    }

    void centredOnTheMainWindowEachTimeShown()
    {
        for (const QPoint at : {QPoint(40, 30), QPoint(300, 200)}) {
            f->form().move(at);
            showEditor();
            QVERIFY((form3().frameGeometry().center() - f->form().frameGeometry().center()).manhattanLength() <= 2);
            clickButton("BitBtn2");
            QVERIFY(!form3().isVisible());
        }
    }

    // The list's model stays consistent while the blank row turns into a
    // bookmark and back, rows come and go, and a file replaces the list.
    void listModelStaysConsistent()
    {
        showEditor();
        QAbstractItemModelTester tester(tablica().model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        typeText(QStringLiteral("A"));
        key(Qt::Key_Down);
        key(Qt::Key_Delete, Qt::ControlModifier);
        key(Qt::Key_Delete, Qt::ControlModifier);
        QCOMPARE(rows(), QStringList());
        QCOMPARE(tablica().model()->rowCount(), 1);
        QTRY_VERIFY(editor() && editor()->isVisible());
        open("(X)1\r\n(Y)2\r\n(Z)3\r\n");
        QCOMPARE(tablica().currentIndex(), tablica().model()->index(0, 0));
        QTRY_COMPARE(editor()->text(), QStringLiteral("X"));
        clickButton("BitBtn4");
        QCOMPARE(rows(), (QStringList{"X/1", "Y/2"}));
    }

    // The list's rows follow the document's notice, whoever changed the
    // bookmarks and however many commands made one: a row inserted, removed
    // or changed is told as such, anything more as the whole list again.
    void rowsFollowTheDocumentsNotice()
    {
        showEditor();
        BookmarkModel &model = *form3().bookmarks();
        QAbstractItemModelTester listTester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QAbstractItemModelTester shownTester(tablica().model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
        QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
        const auto told = [&] {
            const QList<qsizetype> counts{inserted.count(), removed.count(), changed.count(), reset.count()};
            for (QSignalSpy *spy : {&inserted, &removed, &changed, &reset})
                spy->clear();
            return counts;
        };
        table::Document &document = f->form().document().document();
        document.appendBookmarks({{"1", "a"}, {"2", "b"}});
        QCOMPARE(told(), (QList<qsizetype>{1, 0, 0, 0}));
        {
            // Rows inserted through the model inside a longer command are
            // told when it ends.
            const table::Document::Command command(document);
            QVERIFY(model.insertRows(1, 2));
            QCOMPARE(told(), (QList<qsizetype>{0, 0, 0, 0}));
        }
        QCOMPARE(told(), (QList<qsizetype>{1, 0, 0, 0}));
        QCOMPARE(rows(), (QStringList{"1/a", "/", "/", "2/b"}));
        QVERIFY(model.setData(model.index(2, 1), QStringLiteral("c")));
        QCOMPARE(told(), (QList<qsizetype>{0, 0, 1, 0}));
        document.removeBookmarks(0, 2);
        QCOMPARE(told(), (QList<qsizetype>{0, 1, 0, 0}));
        QCOMPARE(rows(), (QStringList{"/c", "2/b"}));
        {
            const table::Document::Command command(document);
            document.setBookmark(0, {"0", "c"});
            document.appendBookmarks({{"3", "d"}});
        }
        QCOMPARE(told(), (QList<qsizetype>{0, 0, 0, 1}));
        document.ClearBookmarks();
        QCOMPARE(told(), (QList<qsizetype>{0, 1, 0, 0}));
        QCOMPARE(rows(), QStringList());
        // "Dodaj" runs as a command: the row it adds is the current one once
        // the list shows it.
        document.appendBookmarks({{"1", "a"}});
        clickButton("BitBtn1");
        QCOMPARE(model.rowCount(), 2);
        QCOMPARE(tablica().currentIndex().row(), 1);
    }

    void addTypeOkThenSave()
    {
        open("41=A\r\n(X)Y\r\n");
        showEditor();
        QCOMPARE(rows(), QStringList{"X/Y"});
        clickButton("BitBtn1");
        typeText(QStringLiteral("1A2B"));
        key(Qt::Key_Tab);
        typeText(QStringLiteral("Intro"));
        clickButton("BitBtn2");
        QVERIFY(!form3().isVisible());
        QCOMPARE(save(), std::string("41=A\r\n(X)Y\r\n(1A2B)Intro\r\n"));
    }

    // A row is saved as the pair it was typed as: "=" in the address stays
    // there, a row with no content is left out, Windows-1250 text is bytes.
    void typedRowIsSavedAsItsPair_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("content");
        QTest::addColumn<QByteArray>("file");
        QTest::newRow("address holds =") << "a=b" << "c" << QByteArray("(a=b)c\r\n");
        QTest::newRow("no content") << "1A2B" << "" << QByteArray();
        QTest::newRow("no address") << "" << "x" << QByteArray("()x\r\n");
        QTest::newRow("Polish") << "źdźbło" << "Łódź" << QByteArray("(\x9F" "d\x9F" "b\xB3o)\xA3\xF3" "d\x9F\r\n");
    }

    void typedRowIsSavedAsItsPair()
    {
        QFETCH(QString, address);
        QFETCH(QString, content);
        QFETCH(QByteArray, file);
        showEditor();
        clickButton("BitBtn1");
        typeText(address);
        key(Qt::Key_Tab);
        typeText(content);
        clickButton("BitBtn2");
        QCOMPARE(save(), file.toStdString());
    }

    // The blank row of an empty list is no bookmark until typed into.
    void blankRowJoinsTheListOnlyWhenTypedInto()
    {
        showEditor();
        clickButton("BitBtn2");
        QCOMPARE(rows(), QStringList());
        showEditor();
        typeText(QStringLiteral("k"));
        QCOMPARE(rows(), QStringList{"k/"});
    }

    void saveWhileTypingKeepsWhatWasTyped()
    {
        showEditor();
        clickButton("BitBtn1");
        typeText(QStringLiteral("1A2B"));
        key(Qt::Key_Tab);
        typeText(QStringLiteral("Intro"));
        QCOMPARE(save(), std::string("(1A2B)Intro\r\n"));
        QVERIFY(form3().isVisible());
    }

    // The title bar's close and Enter (the default button) keep the edits.
    void closingKeepsTheEdits_data()
    {
        QTest::addColumn<bool>("byEnter");
        QTest::newRow("title bar") << false;
        QTest::newRow("Enter") << true;
    }

    void closingKeepsTheEdits()
    {
        QFETCH(bool, byEnter);
        open("(A)old\r\n");
        showEditor();
        goTo(0, 1);
        typeText(QStringLiteral("new"));
        if (byEnter)
            key(Qt::Key_Return);
        else
            form3().close();
        QVERIFY(!form3().isVisible());
        QCOMPARE(rows(), QStringList{"A/new"});
    }

    // Anuluj, or Esc with no row edit to take back, restores the list as it
    // was shown: edits, rows added by buttons and keys, and a file opened
    // meanwhile from the main window.
    void cancelRestoresTheListAsShown_data()
    {
        QTest::addColumn<bool>("byEsc");
        QTest::newRow("Anuluj") << false;
        QTest::newRow("Esc") << true;
    }

    void cancelRestoresTheListAsShown()
    {
        QFETCH(bool, byEsc);
        open("(A)old\r\n");
        showEditor();
        goTo(0, 1);
        typeText(QStringLiteral("new"));
        key(Qt::Key_Down);   // the last row has an address: a row is added
        key(Qt::Key_Up);
        key(Qt::Key_Insert);
        clickButton("BitBtn1");
        QCOMPARE(rows(), (QStringList{"/", "A/new", "/"}));
        if (byEsc) {
            key(Qt::Key_Escape);   // the added row is untouched: nothing to take back
        } else {
            f->form().activateWindow();
            open("(B)other\r\n");
            QCOMPARE(rows(), QStringList{"B/other"});
            clickButton("BitBtn3");
        }
        QVERIFY(!form3().isVisible());
        QCOMPARE(rows(), QStringList{"A/old"});
        QCOMPARE(save(), std::string("(A)old\r\n"));
    }

    // The list's keys on the current row; Down and Insert add a row only
    // after an address.
    void listKeys_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QStringList>("after");
        QTest::addColumn<int>("currentAfter");
        const QByteArray filled("(A)1\r\n(B)2\r\n");
        const QByteArray lastEmpty("(A)1\r\n()2\r\n");
        const int none = Qt::NoModifier;
        const int ctrl = Qt::ControlModifier;
        QTest::newRow("Down, last row") << filled << 1 << int(Qt::Key_Down) << none << QStringList{"A/1", "B/2", "/"} << 2;
        QTest::newRow("Down, last row, no address") << lastEmpty << 1 << int(Qt::Key_Down) << none << QStringList{"A/1", "/2"} << 1;
        QTest::newRow("Down, not last") << filled << 0 << int(Qt::Key_Down) << none << QStringList{"A/1", "B/2"} << 1;
        QTest::newRow("Insert") << filled << 1 << int(Qt::Key_Insert) << none << QStringList{"A/1", "/", "B/2"} << 1;
        QTest::newRow("Insert, no address") << lastEmpty << 1 << int(Qt::Key_Insert) << none << QStringList{"A/1", "/2"} << 1;
        QTest::newRow("Ctrl+Delete") << filled << 0 << int(Qt::Key_Delete) << ctrl << QStringList{"B/2"} << 0;
        QTest::newRow("Ctrl+Delete, last row") << filled << 1 << int(Qt::Key_Delete) << ctrl << QStringList{"A/1"} << 0;
        QTest::newRow("Down, empty list") << QByteArray() << 0 << int(Qt::Key_Down) << none << QStringList() << 0;
        QTest::newRow("Insert, empty list") << QByteArray() << 0 << int(Qt::Key_Insert) << none << QStringList() << 0;
        QTest::newRow("Ctrl+Delete, empty list") << QByteArray() << 0 << int(Qt::Key_Delete) << ctrl << QStringList() << 0;
    }

    void listKeys()
    {
        QFETCH(QByteArray, file);
        QFETCH(int, row);
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(QStringList, after);
        QFETCH(int, currentAfter);
        open(file.toStdString());
        showEditor();
        goTo(row, 0);
        this->key(Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QCOMPARE(rows(), after);
        QCOMPARE(tablica().currentIndex().row(), currentAfter);
        QTRY_VERIFY(editor() && editor()->isVisible());
        QCOMPARE(editor()->text(), tablica().currentIndex().data().toString());
        QTRY_COMPARE(QApplication::focusWidget(), editor());
        QVERIFY(form3().isVisible());
    }

    void escTakesBackTheCurrentRowOnly()
    {
        open("(A)1\r\n(B)2\r\n");
        showEditor();
        goTo(0, 1);
        typeText(QStringLiteral("x"));
        goTo(1, 0);
        typeText(QStringLiteral("y"));
        key(Qt::Key_Tab);
        typeText(QStringLiteral("z"));
        QCOMPARE(rows(), (QStringList{"A/x", "y/z"}));
        key(Qt::Key_Escape);
        QCOMPARE(rows(), (QStringList{"A/x", "B/2"}));
        QCOMPARE(editor()->text(), QStringLiteral("2"));
        QVERIFY(form3().isVisible());
        // Typing after the take-back counts again.
        typeText(QStringLiteral("w"));
        QCOMPARE(rows(), (QStringList{"A/x", "B/2w"}));
    }

    void removeTakesTheLastRowWhicheverIsSelected()
    {
        open("(A)1\r\n(B)2\r\n");
        showEditor();
        goTo(0, 0);
        clickButton("BitBtn4");
        QCOMPARE(rows(), QStringList{"A/1"});
        clickButton("BitBtn4");
        QCOMPARE(rows(), QStringList());
        QVERIFY(f->messages.empty());
        clickButton("BitBtn4");
        QCOMPARE(f->messages.size(), std::size_t(1));
        QCOMPARE(f->messages.front().icon, QMessageBox::Critical);
        QCOMPARE(f->messages.front().text, QStringLiteral("List index out of bounds (0)"));
        QCOMPARE(rows(), QStringList());
        QCOMPARE(tablica().model()->rowCount(), 1);
    }

    // A character the cell editor refuses (a C1 control) goes nowhere: it
    // neither changes the row nor moves to a row that starts with it.
    void refusedCharacterMovesNothing()
    {
        open("(A)x\r\n(\x81)y\r\n");
        showEditor();
        typeText(QString(QChar(0x81)));
        QCOMPARE(tablica().currentIndex(), tablica().model()->index(0, 0));
        typeText(QStringLiteral("b"));
        QCOMPARE(rows(), (QStringList{"Ab/x", "\x81/y"}));
    }

    // In the file the first ")" ends the address: typed into an address it
    // is refused, with the reason shown; the content takes it.
    void closingBracketRefusedInAnAddress()
    {
        showEditor();
        clickButton("BitBtn1");
        typeText(QStringLiteral("c)d"));
        QCOMPARE(editor()->text(), QStringLiteral("cd"));
        QTRY_VERIFY(QToolTip::text().contains(QStringLiteral("„)”")));
        key(Qt::Key_Tab);
        typeText(QStringLiteral("In)tro"));
        QCOMPARE(rows(), QStringList{"cd/In)tro"});
        QVERIFY(!tablica().model()->setData(tablica().model()->index(0, 0), QStringLiteral("a)b")));
        clickButton("BitBtn2");
        QCOMPARE(save(), std::string("(cd)In)tro\r\n"));
    }

    // Tab past the last cell goes on to the buttons, Shift+Tab before the
    // first cell back to them; the list and its current cell stay as they
    // were, and Tab comes back into it.
    void tabLeavesTheListAtItsEnds()
    {
        open("(A)1\r\n(B)2\r\n");
        showEditor();
        goTo(1, 1);
        key(Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), form3().findChild<QWidget *>("BitBtn2"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
        QTRY_COMPARE(QApplication::focusWidget(), editor());
        QCOMPARE(tablica().currentIndex(), tablica().model()->index(1, 1));

        goTo(0, 0);
        key(Qt::Key_Backtab, Qt::ShiftModifier);
        QCOMPARE(QApplication::focusWidget(), form3().findChild<QWidget *>("BitBtn3"));
        QCOMPARE(tablica().currentIndex(), tablica().model()->index(0, 0));
        QCOMPARE(rows(), (QStringList{"A/1", "B/2"}));
        // Between the ends Tab still goes from cell to cell.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QTRY_COMPARE(QApplication::focusWidget(), editor());
        key(Qt::Key_Tab);
        QCOMPARE(tablica().currentIndex(), tablica().model()->index(0, 1));
    }

    void addReusesASelectedEmptyRow()
    {
        open("(A)1\r\n");
        showEditor();
        clickButton("BitBtn1");
        QCOMPARE(rows(), (QStringList{"A/1", "/"}));
        clickButton("BitBtn1");
        QCOMPARE(rows(), (QStringList{"A/1", "/"}));
        goTo(0, 1);
        clickButton("BitBtn1");
        QCOMPARE(rows(), (QStringList{"A/1", "/", "/"}));
        QCOMPARE(tablica().currentIndex(), tablica().model()->index(2, 0));
    }

private:
    TForm3 &form3() { return *f->forms->Form3; }
    ValueListEditor &tablica() { return *form3().Tablica; }
    QLineEdit *editor() { return tablica().cellEditor(); }

    // The list, a row as address/content.
    QStringList rows()
    {
        QStringList out;
        for (const table::Bookmark &b : form3().bookmarks()->list())
            out << QString::fromStdString(b.address + '/' + b.content);
        return out;
    }

    void showEditor()
    {
        f->trigger("Zak1");
        QVERIFY(QTest::qWaitForWindowExposed(&form3()));
        QVERIFY(QTest::qWaitForWindowActive(&form3()));
    }

    void open(const std::string &bytes)
    {
        const QString name = f->path(QStringLiteral("in.tbl"));
        FormsFixture::writeFile(name, bytes);
        f->openAnswers.push_back(name);
        f->trigger("Otw1");
    }

    std::string save()
    {
        const QString name = f->path(QStringLiteral("out.tbl"));
        f->saveAnswers.push_back(name);
        f->trigger("Zapiszjako1");
        return FormsFixture::readFile(name);
    }

    void clickButton(const char *name)
    {
        auto *button = form3().findChild<QPushButton *>(QString::fromLatin1(name));
        QVERIFY2(button, name);
        QTest::mouseClick(button, Qt::LeftButton);
    }

    void goTo(int row, int col)
    {
        ValueListEditor &list = tablica();
        const QModelIndex index = list.model()->index(row, col);
        QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, list.visualRect(index).center());
        QTRY_COMPARE(list.currentIndex(), index);
    }

    // Keys go where the user's keys go: to the focused widget, which is the
    // editor on the current cell.
    void key(Qt::Key k, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTRY_COMPARE(QApplication::focusWidget(), editor());
        QTest::keyClick(editor(), k, modifiers);
    }

    void typeText(const QString &text)
    {
        QTRY_COMPARE(QApplication::focusWidget(), editor());
        FormsFixture::type(editor(), text);
    }

};

QTEST_MAIN(TestUnit3)
#include "test_Unit3.moc"
