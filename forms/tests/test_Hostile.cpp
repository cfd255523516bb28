#include "FormsFixture.h"
#include "OrdinaryUser.h"

#include "models/BookmarkModel.h"
#include "FileSizeLimit.h"
#include "windows/Unit3.h"
#include "widgets/ValueListEditor.h"

#include <QDir>
#include <QRandomGenerator>

namespace {

constexpr auto OpenToAll = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner
                           | QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther;
constexpr auto ReadOnlyFolder = OpenToAll & ~QFile::WriteOwner;

enum class Unreadable { NoPermission, Folder, Vanished };

} // namespace

Q_DECLARE_METATYPE(Unreadable)

// Files that are no tables, and saves the disk refuses: the window reports,
// keeps going, and never writes over a file it could not read.
class TestHostile : public FormsTest
{
    Q_OBJECT

    void prepare() override
    {
        // An ordinary user must be able to reach the files inside.
        QFile::setPermissions(f->dir.path(), OpenToAll);
    }

private slots:
    void binaryFileLoadsWhatItCan()
    {
        std::string bytes(1 << 16, '\0');
        QRandomGenerator random(1215);
        for (char &c : bytes)
            c = static_cast<char>(random.bounded(256));
        QVERIFY(bytes.find('\0') != std::string::npos);
        bytes += "\n41=ok\n";
        const QString name = f->path("random.bin");
        FormsFixture::writeFile(name, bytes);

        f->openAnswers = {name};
        f->trigger("Otw1");
        QVERIFY(f->messages.empty());
        QCOMPARE(f->cell(0x41), std::string("ok"));
        // Whatever bytes landed in the cells are painted, and the cell read
        // shows as read.
        f->form().grab();
        QCOMPARE(f->grid().model()->index(5, 2).data().toString(), QStringLiteral("ok"));
        QCOMPARE(f->form().windowTitle(), QStringLiteral("Morvane -") + name);

        f->trigger("Zapisz1");
        QVERIFY(QFile::exists(name + ".tbl"));
        QCOMPARE(FormsFixture::readFile(name), bytes);
    }

    void lineOf64MiB_data()
    {
        QTest::addColumn<QByteArray>("head");
        QTest::addColumn<int>("byte");   // the cell it lands in, or -1
        QTest::newRow("other line") << QByteArray("x") << -1;
        QTest::newRow("entry in the current cell") << QByteArray("00=") << 0x00;
        QTest::newRow("entry in another cell") << QByteArray("4A=") << 0x4A;
        QTest::newRow("bookmark") << QByteArray("(1)") << -1;
    }

    void lineOf64MiB()
    {
        QFETCH(QByteArray, head);
        QFETCH(int, byte);
        const std::string line = head.toStdString() + std::string((64 << 20) - head.size(), 'y');
        const QString name = f->path("long.txt");
        FormsFixture::writeFile(name, line);

        f->openAnswers = {name};
        f->trigger("Otw1");
        QVERIFY(f->messages.empty());
        if (byte >= 0)
            QCOMPARE(f->cell(byte).size(), line.size() - head.size());
        else if (head.startsWith('('))
            QCOMPARE(f->forms->Form3->bookmarks()->list().at(0).content.size(), line.size() - head.size());
        else
            QCOMPARE(f->form().OtherLines().size(), line.size() + 2);
        // Painted, and shown from its start.
        f->form().grab();
        if (byte >= 0)
            QVERIFY(f->grid().model()->index(byte / 16 + 1, byte % 16 + 1).data().toString().startsWith(QStringLiteral("yyyy")));
        f->trigger("Zak1");
        f->forms->Form3->grab();
        const QAbstractItemModel *list = f->forms->Form3->Tablica->model();
        QCOMPARE(list->index(0, 0).data().toString(), head.startsWith('(') ? QStringLiteral("1") : QString());
        if (head.startsWith('('))
            QVERIFY(list->index(0, 1).data().toString().startsWith(QStringLiteral("yyyy")));
        if (byte >= 0) {
            // Moving onto the cell: the read-out shows the start of the text.
            f->select(0x01);
            f->select(byte);
            QCOMPARE(f->form().positionText(),
                     QString(13, QLatin1Char(' ')) + QStringLiteral("$%1=°").arg(byte, 2, 16, QLatin1Char('0')).toUpper()
                         + QString(table::PositionTextLimit, QLatin1Char('y')) + QStringLiteral("...°"));
            // More than the cell editor holds: neither an edit nor moving on
            // may cut the text.
            QVERIFY(f->editor()->isReadOnly());
            QTest::keyClick(f->editor(), Qt::Key_End);
            QTest::keyClick(f->editor(), Qt::Key_Backspace);
            f->select(0x01);
            QCOMPARE(f->cell(byte).size(), line.size() - head.size());
        }

        f->trigger("Zapisz1");
        QVERIFY(f->messages.empty());
        QCOMPARE(FormsFixture::readFile(name + ".tbl"), line + "\r\n");
    }

    void unreadableFileIsReportedAndNeverOverwritten_data()
    {
        QTest::addColumn<Unreadable>("kind");
        QTest::addColumn<QString>("message");
        QTest::newRow("no read permission") << Unreadable::NoPermission << QStringLiteral("File access denied");
        QTest::newRow("a folder") << Unreadable::Folder << QStringLiteral("Not a regular file");
        QTest::newRow("a name that has vanished") << Unreadable::Vanished << QStringLiteral("File not found");
    }

    void unreadableFileIsReportedAndNeverOverwritten()
    {
        QFETCH(Unreadable, kind);
        QFETCH(QString, message);
        const QString name = f->path("hostile.tbl");
        const std::string before = "00=a\n";
        switch (kind) {
        case Unreadable::NoPermission:
            FormsFixture::writeFile(name, before);
            QVERIFY(QFile::setPermissions(name, {}));
            break;
        case Unreadable::Folder:
            QVERIFY(QDir(f->dir.path()).mkdir(QStringLiteral("hostile.tbl")));
            break;
        case Unreadable::Vanished:
            break;
        }

        f->openAnswers = {name};
        {
            const OrdinaryUser user;
            if (kind == Unreadable::NoPermission && !user.bites())
                QSKIP("running as root without the right to take an ordinary user's file-system id");
            f->trigger("Otw1");
        }
        QCOMPARE(f->messages.size(), std::size_t(1));
        QCOMPARE(f->messages[0].text, message);
        QCOMPARE(f->messages[0].detail, name);
        QCOMPARE(f->form().windowTitle(), QStringLiteral("Morvane"));
        QVERIFY(f->form().FileName().isEmpty());

        // A plain save asks for a name (the user cancels) and writes nothing.
        f->saveAnswers = {QString()};
        f->trigger("Zapisz1");
        QVERIFY(f->saveAnswers.empty());
        QCOMPARE(f->messages.size(), std::size_t(1));
        switch (kind) {
        case Unreadable::NoPermission:
            QVERIFY(QFile::setPermissions(name, QFile::ReadOwner | QFile::WriteOwner));
            QCOMPARE(FormsFixture::readFile(name), before);
            break;
        case Unreadable::Folder:
            QVERIFY(QFileInfo(name).isDir());
            break;
        case Unreadable::Vanished:
            QVERIFY(!QFile::exists(name));
            break;
        }
        QCOMPARE(QDir(f->dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).size(),
                 kind == Unreadable::Vanished ? 0 : 1);
    }

    void fullDiskKeepsTheOldFile()
    {
        const QString name = openOldFile(f->path("old.tbl"));
        f->setCell(0x01, std::string(1 << 16, 'z'));
        {
            const FileSizeLimit full(4096);
            f->trigger("Zapisz1");
        }
        // The limit fails write() with EFBIG, which has no words of its own.
        expectSaveRefused(name, QStringLiteral("I/O error 27"));
    }

    void unwritableFolderKeepsTheOldFile()
    {
        QVERIFY(QDir(f->dir.path()).mkdir(QStringLiteral("locked")));
        const QString name = openOldFile(f->path("locked/old.tbl"));
        QVERIFY(QFile::setPermissions(f->path("locked"), ReadOnlyFolder));
        f->setCell(0x01, "b");
        {
            const OrdinaryUser user;
            if (!user.bites())
                QSKIP("running as root without the right to take an ordinary user's file-system id");
            f->trigger("Zapisz1");
        }
        QFile::setPermissions(f->path("locked"), OpenToAll);
        expectSaveRefused(name, QStringLiteral("File access denied"));
    }

    void readOnlyFileIsNotReplaced()
    {
        // The folder lets anyone put a new file in the old one's place.
        QVERIFY(QDir(f->dir.path()).mkdir(QStringLiteral("open")));
        QVERIFY(QFile::setPermissions(f->dir.path(), OpenToAll));
        QVERIFY(QFile::setPermissions(f->path("open"), OpenToAll | QFile::WriteGroup | QFile::WriteOther));
        const QString name = openOldFile(f->path("open/old.tbl"));
        QVERIFY(QFile::setPermissions(name, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
        f->setCell(0x01, "b");
        {
            const OrdinaryUser user;
            if (!user.bites())
                QSKIP("running as root without the right to take an ordinary user's file-system id");
            f->trigger("Zapisz1");
        }
        expectSaveRefused(name, QStringLiteral("File access denied"));
    }

    // A window that fails as it follows a change (out of memory, say) is
    // reported in the error box, also while the command fails itself, whose
    // own error is the one shown; the program goes on.
    void aViewThatFailsIsReported()
    {
        QObject::connect(&f->form().document(), &TableDocument::cellsChanged, &f->form(),
                         [] { throw std::runtime_error("a view failed"); });
        f->select(0x30);
        f->trigger("Wstawcyfry1");
        QCOMPARE(f->cell(0x39), std::string("9"));

        f->openAnswers = {f->path("gone.tbl")};
        f->trigger("Otw1");
        QCOMPARE(f->cell(0x39), std::string());

        QCOMPARE(f->messages.size(), std::size_t(2));
        QCOMPARE(f->messages[0].icon, QMessageBox::Critical);
        QCOMPARE(f->messages[0].text, QStringLiteral("a view failed"));
        QCOMPARE(f->messages[1].text, QStringLiteral("File not found"));
    }

private:
    static constexpr const char *OldText = "00=a\n(1)mark\n";

    QString openOldFile(const QString &name)
    {
        FormsFixture::writeFile(name, OldText);
        f->openAnswers = {name};
        f->trigger("Otw1");
        return name;
    }

    // The error is shown once, the old file is as it was, no temporary file
    // is left beside it, and the window still names the file.
    void expectSaveRefused(const QString &name, const QString &message)
    {
        QCOMPARE(f->messages.size(), std::size_t(1));
        QCOMPARE(f->messages[0].text, message);
        QCOMPARE(f->messages[0].detail, name);
        QCOMPARE(FormsFixture::readFile(name), std::string(OldText));
        QCOMPARE(QFileInfo(name).dir().entryList(QDir::NoDotAndDotDot | QDir::AllEntries),
                 QStringList{QStringLiteral("old.tbl")});
        QCOMPARE(f->form().FileName(), name);
        QCOMPARE(f->form().windowTitle(), QStringLiteral("Morvane -") + name);
    }

};

QTEST_MAIN(TestHostile)
#include "test_Hostile.moc"
