#pragma once

// What the window tests share: the program's windows made fresh for each
// test, with every dialog answered through the windows' seams, and small
// helpers to reach cells and actions by their names.

#include "windows/Forms.h"
#include "widgets/StringGrid.h"
#include "windows/Unit1.h"

#include <QAbstractItemModel>
#include <QAction>
#include <QApplication>
#include <QDeadlineTimer>
#include <QDialog>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <chrono>
#include <deque>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>

struct ShownMessage
{
    QMessageBox::Icon icon;
    QString caption;
    QString text;
    QString detail;
};

class FormsFixture
{
public:
    FormsFixture()
        : forms(std::make_unique<Forms>())
    {
        // What windows remember from run to run goes in this test's folder,
        // never in the user's settings.
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(dir.path() + QStringLiteral("/config")));
        TForm1 &form = *forms->Form1;
        form.askOpenFileName = [this] { return next(openAnswers); };
        form.askSaveFileName = [this] { return next(saveAnswers); };
        form.askFont = [this](QFont &font) {
            if (fontAnswers.empty())
                return false;
            font = fontAnswers.front();
            fontAnswers.pop_front();
            return true;
        };
        form.askOverwrite = [this](const QString &name) {
            overwriteQuestions.push_back(name);
            if (overwriteAnswers.empty())
                return false;
            const bool answer = overwriteAnswers.front();
            overwriteAnswers.pop_front();
            return answer;
        };
        form.showMessageBox = [this](QMessageBox::Icon icon, const QString &caption,
                                     const QString &text, const QString &detail) {
            messages.push_back({icon, caption, text, detail});
        };
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        form.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&form));
    }

    TForm1 &form() { return *forms->Form1; }
    StringGrid &grid() { return *forms->Form1->Tablica; }

    const std::string &cell(int byte) { return form().grid().Cells(byte % 16 + 1, byte / 16 + 1); }
    void setCell(int byte, const std::string &text) { form().document()->setCell(byte % 16 + 1, byte / 16 + 1, text); }

    QAction *action(const char *name)
    {
        auto *found = form().findChild<QAction *>(QString::fromLatin1(name));
        if (!found)
            qFatal("no action %s", name);
        return found;
    }

    // Triggers a menu command as the user does, through its action.
    void trigger(const char *name)
    {
        QAction *a = action(name);
        QVERIFY2(a->isEnabled(), name);
        a->trigger();
    }

    // Makes the data cell of `byte` the current one, as a click would.
    void select(int byte)
    {
        const QModelIndex index = grid().model()->index(byte / 16 + 1, byte % 16 + 1);
        QTest::mouseClick(grid().viewport(), Qt::LeftButton, {}, grid().visualRect(index).center());
        QTRY_COMPARE(grid().currentIndex(), index);
    }

    QLineEdit *editor() { return grid().cellEditor(); }

    // Types any text, one key event a character (QTest::keyClicks knows
    // only ASCII).
    static void type(QWidget *widget, const QString &text)
    {
        for (const QChar c : text)
            QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }

    // The same of a text of several lines, Enter between them.
    static void typeLines(QWidget *widget, const QString &text)
    {
        const QStringList lines = text.split(QLatin1Char('\n'));
        for (qsizetype i = 0; i < lines.size(); ++i) {
            if (i > 0)
                QTest::keyClick(widget, Qt::Key_Return);
            type(widget, lines[i]);
        }
    }

    // Answers the next modal dialog of type W: once it is shown (from inside
    // its exec()), `answer` gets it and must close it. A dialog that does not
    // come within the deadline, or that the answer leaves open, fails the
    // test instead of hanging it; a dialog left open is rejected.
    template <class W>
    static void answerNextDialog(std::function<void(W *)> answer,
                                 std::chrono::milliseconds deadline = std::chrono::seconds(10))
    {
        auto *poll = new QTimer(qApp);
        QObject::connect(poll, &QTimer::timeout, poll,
                         [poll, answer, until = QDeadlineTimer(deadline)] {
            auto *dialog = qobject_cast<W *>(QApplication::activeModalWidget());
            if (!dialog && !until.hasExpired())
                return;
            poll->stop();
            poll->deleteLater();
            if (!dialog) {
                QTest::qFail("no dialog to answer came", __FILE__, __LINE__);
                return;
            }
            answer(dialog);
            if (dialog->isVisible()) {
                dialog->reject();
                QTest::qFail("the answer left the dialog open", __FILE__, __LINE__);
            }
        });
        poll->start(10);
    }

    QString path(const QString &name) const { return dir.filePath(name); }

    static std::string readFile(const QString &name)
    {
        std::ifstream in(name.toStdString(), std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    static void writeFile(const QString &name, const std::string &bytes)
    {
        std::ofstream out(name.toStdString(), std::ios::binary);
        out << bytes;
    }

    // The rows of a two-column list as shown, each its two texts joined by
    // `between`.
    static QStringList rowsOf(const QAbstractItemModel &model, const QString &between)
    {
        QStringList rows;
        for (int row = 0; row < model.rowCount(); ++row)
            rows << model.index(row, 0).data().toString() + between + model.index(row, 1).data().toString();
        return rows;
    }

    std::unique_ptr<Forms> forms;
    QTemporaryDir dir;
    std::deque<QString> openAnswers;   // empty string: the user cancels
    std::deque<QString> saveAnswers;
    std::deque<QFont> fontAnswers;
    std::deque<bool> overwriteAnswers;   // none left: the user keeps the file
    QStringList overwriteQuestions;      // the files asked about
    std::vector<ShownMessage> messages;

private:
    static QString next(std::deque<QString> &answers)
    {
        if (answers.empty())
            return {};
        QString answer = answers.front();
        answers.pop_front();
        return answer;
    }
};

// The base of every window test program: the windows made fresh for each
// test, and gone before the next.
class FormsTest : public QObject
{
    Q_OBJECT

protected:
    // The set-up a test program adds, run after the windows are made.
    virtual void prepare() {}

    std::unique_ptr<FormsFixture> f;

private slots:
    void init()
    {
        f = std::make_unique<FormsFixture>();
        prepare();
    }
    void cleanup() { f.reset(); }
};
