// A seeded soak of the windows. From one seed it runs a long random sequence
// of what a user does: typing Windows-1250 text into cells, every navigation
// and editing key, every menu command by its action and by its shortcut, the
// delete-cells dialog, the bookmark editor, zoom and font, opening and saving
// (through the dialogs' seams) the project's corpus, generated tables and
// random bytes, and dropping files on the window. The game file window is
// driven too: files opened, hex and text typed, undo, redo, saves, searches,
// and the file rewritten or cut by another program meanwhile.
//
// Before each step the soak reads what the windows hold; it predicts the
// step's outcome from that with the table library, and afterwards compares
// everything: cells, undo snapshot, other lines, bookmarks, file name, title,
// read-out, menu states, zoom, font, the windows shown and the boxes shown.
// After every step the labels must be untouched, every model must agree
// with what it shows (QAbstractItemModelTester on each), the editor must be
// open on the current cell, and every file saved must load back to the
// same table.
//
// A run is repeated from its seed and lengthened by its step count or time:
//   MORVANE_SOAK_SEED    or -seed N      (default: from the clock)
//   MORVANE_SOAK_STEPS   or -steps N     (default 1000)
//   MORVANE_SOAK_SECONDS or -seconds N   stop after N seconds (default: none)
//   MORVANE_SOAK_TRACE=1 or -trace       print every step as it runs

#include "soak/Soak.h"

#include <QApplication>
#include <QElapsedTimer>

#include <cstdio>
#include <cstdlib>

using soak::options;

namespace soak {

Options options;

} // namespace soak

// ---- The test

class TestSoak : public QObject
{
    Q_OBJECT

private slots:
    void soak()
    {
        std::printf("soak: seed %llu, %lld steps%s\n", static_cast<unsigned long long>(options.seed), options.steps,
                    options.seconds > 0 ? qPrintable(QStringLiteral(" or %1 s").arg(options.seconds)) : "");
        std::fflush(stdout);
        QElapsedTimer clock;
        clock.start();
        soak::Soak soak(options.seed);
        const QDeadlineTimer deadline = options.seconds > 0 ? QDeadlineTimer(options.seconds * 1000)
                                                            : QDeadlineTimer(QDeadlineTimer::Forever);
        const bool clean = soak.run(options.steps, deadline);
        std::printf("soak: seed %llu, %lld steps %s in %.1f s\n", static_cast<unsigned long long>(options.seed),
                    soak.stepsRun(), clean ? "clean" : "with a fault", double(clock.elapsed()) / 1000);
        std::fflush(stdout);
        QVERIFY(clean);
    }
};

namespace {

// Takes the soak's own arguments out of argv, leaving Qt Test's.
void readOptions(int &argc, char **argv)
{
    const auto number = [](const char *text) { return std::strtoll(text, nullptr, 10); };
    options.seed = quint64(QDateTime::currentMSecsSinceEpoch());
    if (const char *seed = std::getenv("MORVANE_SOAK_SEED"))
        options.seed = std::strtoull(seed, nullptr, 10);
    if (const char *steps = std::getenv("MORVANE_SOAK_STEPS"))
        options.steps = number(steps);
    if (const char *seconds = std::getenv("MORVANE_SOAK_SECONDS"))
        options.seconds = number(seconds);
    options.trace = qEnvironmentVariable("MORVANE_SOAK_TRACE") == QLatin1String("1");
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg(argv[i]);
        if (arg == "-trace")
            options.trace = true;
        else if (i + 1 < argc && arg == "-seed")
            options.seed = std::strtoull(argv[++i], nullptr, 10);
        else if (i + 1 < argc && arg == "-steps")
            options.steps = number(argv[++i]);
        else if (i + 1 < argc && arg == "-seconds")
            options.seconds = number(argv[++i]);
        else
            argv[kept++] = argv[i];
    }
    argc = kept;
}

} // namespace

int main(int argc, char *argv[])
{
    // Line by line, so that the soak's lines and Qt's warnings come in the
    // order they happened.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    readOptions(argc, argv);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Qt Test ends a test function after five minutes; a long soak is bounded
    // by its own time or step count (and ctest's time limit).
    if (qEnvironmentVariableIsEmpty("QTEST_FUNCTION_TIMEOUT"))
        qputenv("QTEST_FUNCTION_TIMEOUT",
                QByteArray::number(options.seconds > 0 ? (options.seconds + 300) * 1000 : qint64(24) * 3600 * 1000));
    QApplication app(argc, argv);
    QTEST_SET_MAIN_SOURCE_PATH
    TestSoak test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_Soak.moc"
