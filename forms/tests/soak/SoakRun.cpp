// The soak: its randomness, the windows it drives, and the run of its steps.

#include "Soak.h"

namespace soak {

// The random source starts from the seed, so a run can be repeated. The models that exist from the
// start get their testers here; those of windows made later are added by watchNewModels().
Soak::Soak(quint64 seed)
    : m_random(seed)
{
    const QDir corpus(QStringLiteral(MORVANE_CORPUS_DIR));
    // The folders must exist first, as QFile::copy() does not create them. "sub" also serves as a
    // folder to open by mistake and as a place to save in.
    QDir(m_f.dir.path()).mkpath(QStringLiteral("corpus"));
    QDir(m_f.dir.path()).mkpath(QStringLiteral("sub"));
    // Copies: a plain save writes next to the file opened.
    for (const QString &name : corpus.entryList({QStringLiteral("*.tbl")}, QDir::Files, QDir::Name)) {
        const QString copy = m_f.path(QStringLiteral("corpus/") + name);
        QFile::copy(corpus.filePath(name), copy);
        // The names arrive sorted, so m_tables has the same order in each run and a repeated seed
        // picks the same files.
        m_tables.append(copy);
    }
    using Mode = QAbstractItemModelTester::FailureReportingMode;
    m_testers.push_back(std::make_unique<QAbstractItemModelTester>(m_f.grid().model(), Mode::QtTest));
    m_testers.push_back(std::make_unique<QAbstractItemModelTester>(bookmarkEditor().bookmarks(), Mode::QtTest));
    m_testers.push_back(std::make_unique<QAbstractItemModelTester>(bookmarkEditor().Tablica->model(), Mode::QtTest));
}

// ---- Randomness

QChar Soak::randomChar(bool address)
{
    static const QString polish = QStringLiteral("ąćęłńóśźżĄĆĘŁŃÓŚŹŻ");
    // Draws again until a character is acceptable, so the caller always gets one that can be
    // typed.
    for (;;) {
        QChar c;
        // Five in ten are printable ASCII, three are Polish letters, and two are any byte read as
        // Windows-1250, control characters included.
        const int kind = between(0, 9);
        if (kind < 5)
            c = QChar(between(0x20, 0x7E));
        else if (kind < 8)
            c = polish[qsizetype(pick(std::size_t(polish.size())))];
        else
            c = windows1250(static_cast<char>(between(0, 255)));
        // CR and LF typed are Enter to a line edit, not text; ")" in an
        // address is refused as it is typed (the file format's limit).
        if (c == windows1250('\r') || c == windows1250('\n') || (address && c == u')'))
            continue;
        return c;
    }
}

QString Soak::randomText(int most, bool address)
{
    QString text;
    // At least one character, so a typing step never has an empty text.
    for (int n = between(1, most); n > 0; --n)
        text += randomChar(address);
    return text;
}

// Any bytes but a line feed, which becomes "n" so that the text stays on one line; a carriage
// return may still occur. Mostly up to 12 bytes, rarely up to 300.
std::string Soak::randomLineText()
{
    std::string text;
    for (int n = between(0, chance(0.05) ? 300 : 12); n > 0; --n) {
        char c = static_cast<char>(between(0, 255));
        if (c == '\n')
            c = 'n';
        text += c;
    }
    return text;
}

std::string Soak::randomTable()
{
    // About a fifth of the files are plain noise without any line structure, to try the reader on
    // input that is no table.
    if (chance(0.2)) {
        std::string bytes;
        for (int n = between(0, 3000); n > 0; --n)
            bytes += static_cast<char>(between(0, 255));
        return bytes;
    }
    static const char digits[] = "0123456789ABCDEFabcdef";
    // The subtraction leaves out the string's closing null, which sizeof counts: 23 bytes, 22
    // digits.
    const auto digit = [&] { return digits[pick(sizeof digits - 1)]; };
    std::string text;
    for (int n = between(0, 150); n > 0; --n) {
        std::string line;
        // Of twenty lines, eight on average are entries such as "4A=text", two begin with "/" or
        // "*", three with "(", one is blank or a space, one has a four-digit key, and five are
        // random text.
        switch (between(0, 19)) {
        case 0: case 1: case 2: case 3: case 4: case 5: case 6: case 7:
            line = std::string{digit(), digit(), '='} + randomLineText();
            break;
        case 8: case 9:
            line = std::string{chance(0.5) ? '/' : '*'} + (chance(0.5) ? "=" : "")
                   + std::string{digit(), digit()} + (chance(0.2) ? randomLineText() : "");
            break;
        case 10: case 11: case 12:
            line = "(" + randomLineText() + (chance(0.9) ? ")" : "") + randomLineText();
            break;
        case 13:
            line = chance(0.5) ? "" : " ";
            break;
        case 14:
            line = std::string{digit(), digit(), digit(), digit(), '='} + randomLineText();
            break;
        default:
            line = randomLineText();
            break;
        }
        // A stray carriage return may go anywhere in the line, its end included, hence the size
        // plus one.
        if (chance(0.03))
            line.insert(pick(line.size() + 1), 1, '\r');
        // Line endings are mixed within one file. n is 1 on the last line, which now and then gets
        // no ending.
        text += line + (n == 1 && chance(0.3) ? "" : chance(0.5) ? "\r\n" : "\n");
    }
    return text;
}

QString Soak::randomOpenName()
{
    const int kind = between(0, 19);
    if (kind == 0)
        return m_f.path(QStringLiteral("missing/nothing.tbl"));
    if (kind == 1)
        return m_f.path(QStringLiteral("sub"));   // a folder
    // Also taken when m_tables is empty, since there would be nothing to pick from below. A
    // generated file gets a new number and joins the list, so later steps can open it again, even
    // after a save has changed it.
    if (kind < 8 || m_tables.isEmpty()) {
        const QString name = m_f.path(QStringLiteral("generated%1.tab").arg(m_generated++));
        FormsFixture::writeFile(name, randomTable());
        m_tables.append(name);
        return name;
    }
    return m_tables[qsizetype(pick(std::size_t(m_tables.size())))];
}

QString Soak::randomSaveName()
{
    // Names with and without an extension, in capitals, with spaces and Polish letters, ending in
    // a dot, and one in a folder the constructor does not make, so that saving there fails.
    static const char *const names[] = {
        "a", "b.tbl", "c.tab", "Zażółć gęślą", "sub/d", "sub/e.tbl", "[*] f.TBL", "g.", "missing/h.tbl",
    };
    return m_f.path(QString::fromUtf8(names[pick(std::size(names))]));
}

// ---- Windows

bool Soak::activate(QWidget *window)
{
    // A user clicks on the window they mean.
    if (QApplication::activeWindow() == window)
        return true;
    // Activation arrives as an event, so it has to be settled before it can be checked.
    window->activateWindow();
    settle();
    if (QApplication::activeWindow() != window && QGuiApplication::focusWindow() == window->windowHandle()) {
        // The offscreen platform, having no window manager, leaves the focus
        // on a tool window that was hidden and shown again while no window
        // is active: a click on another window first moves it.
        QWidget *other = window == &form() ? static_cast<QWidget *>(&bookmarkEditor()) : &form();
        if (!other->isVisible())
            other = &deleteDialog();
        other->activateWindow();
        settle();
        window->activateWindow();
        settle();
    }
    return QApplication::activeWindow() == window
           || fault(QStringLiteral("%1 did not become active").arg(window->objectName()));
}

// processEvents() leaves the deletions asked for by deleteLater() waiting; the second call carries
// them out, so no dying widget is seen by the checks.
void Soak::settle()
{
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void Soak::sendKey(QWidget *to, int key, Qt::KeyboardModifiers modifiers)
{
    QTest::keyClick(to, Qt::Key(key), modifiers);
}

// The target is looked up anew for each character, because one key may open an editor or move the
// focus, and the next belongs there.
void Soak::typeText(const QString &text)
{
    for (const QChar c : text)
        FormsFixture::type(keyTarget(), QString(c));
}

void Soak::click(QWidget *widget, QPoint at)
{
    // A null point, the default, means the middle of the widget; the corner (0, 0) is null as well
    // and so cannot be clicked through this.
    QTest::mouseClick(widget, Qt::LeftButton, {}, at.isNull() ? widget->rect().center() : at);
}

// Reads the state afresh from the windows and their actions and changes nothing. run() uses it
// both for the starting point and for what a step led to.
State Soak::capture()
{
    TForm1 &f = form();
    State s;
    s.table.cells = cellsOf(f.grid());
    s.table.otherLines = f.OtherLines();
    s.table.bookmarks = bookmarkEditor().bookmarks()->list().list();
    s.undo = f.Snapshot();
    s.fileName = f.FileName();
    s.title = f.windowTitle();
    s.position = f.positionText();
    s.current = m_f.grid().currentIndex();
    s.undoEnabled = m_f.action("Cofnij1")->isEnabled();
    s.clearEnabled = m_f.action("Wyczysc1")->isEnabled();
    s.zoom = f.ZoomLevel;
    s.fontFamily = f.Tablica->font().family();
    s.fontPoints = f.Tablica->font().pointSize();
    s.encoding = f.encoding();
    s.byteOrderMark = f.byteOrderMark();
    s.bookmarksShown = bookmarkEditor().isVisible();
    s.deleteShown = deleteDialog().isVisible();
    // The tool windows are made on first use; until then the pointer is null, which counts as not
    // shown.
    s.entriesShown = entriesEditor() && entriesEditor()->isVisible();
    s.hiddenLinesShown = hiddenLines() && hiddenLines()->isVisible();
    return s;
}

// ---- The run

bool Soak::run(qint64 steps, const QDeadlineTimer &deadline)
{
    struct Weighted
    {
        int weight;
        const char *name;
        Action action;
    };
    // The weights add up to 124, so a menu command comes in about 30 steps of 124 and a resized
    // column in one.
    const Weighted actions[] = {
        {20, "type", &Soak::typeInGrid},      {18, "key", &Soak::keyInGrid},
        {10, "click", &Soak::clickCell},      {1, "resize", &Soak::resizeColumn},
        {30, "menu", &Soak::menuCommand},     {4, "drop", &Soak::dropFiles},
        {8, "delete", &Soak::deleteDialogStep}, {12, "bookmarks", &Soak::bookmarkStep},
        {6, "entries", &Soak::entriesStep},    {5, "tools", &Soak::toolsStep},
        {6, "game", &Soak::gameStep},         {4, "tiles", &Soak::tilesStep},
    };
    std::vector<int> weights;
    for (const Weighted &a : actions)
        weights.push_back(a.weight);
    std::discrete_distribution<std::size_t> choose(weights.begin(), weights.end());

    m_before = capture();
    // Ends at the number of steps or at the deadline, whichever comes first.
    for (m_step = 0; m_step < steps && !deadline.hasExpired(); ++m_step) {
        m_expected = m_before;
        // The flags excuse a part of the state for a single step; left standing, they would hide a
        // fault in the next one.
        m_positionFree = false;
        m_tilesGlyphStep = false;
        m_bookmarksFree = false;
        m_otherLinesFree = false;
        m_cellsFree = false;
        m_messages.clear();
        m_written.clear();
        m_f.messages.clear();

        const Weighted &a = actions[choose(m_random)];
        m_doing = QString::fromLatin1(a.name);
        (this->*a.action)();
        // Whatever the step left in the queue must take effect before the state is captured, or it
        // would show up as a fault of the following step.
        settle();
        m_f.openAnswers.clear();
        m_f.saveAnswers.clear();
        m_f.fontAnswers.clear();
        m_f.overwriteAnswers.clear();
        watchNewModels();

        if (options.trace)
            std::printf("soak: step %lld: %s\n", m_step, qPrintable(m_doing));
        m_recent.push_back(m_doing);
        if (m_recent.size() > 40)
            m_recent.pop_front();

        // The checks go from the state to the windows to the files written, and stop at the first
        // failure, so the report names the earliest one.
        const State actual = capture();
        if (!m_failed)
            compare(actual);
        if (!m_failed)
            checkInvariants();
        if (!m_failed)
            checkWindows();
        for (const QString &written : std::as_const(m_written))
            if (!m_failed)
                checkSaved(written);
        // The model testers fail the test without setting m_failed, so both are looked at.
        if (m_failed || QTest::currentTestFailed()) {
            std::printf("soak: seed %llu failed at step %lld (%s); the steps before it:\n",
                        static_cast<unsigned long long>(options.seed), m_step, qPrintable(m_doing));
            for (const QString &recent : m_recent)
                std::printf("  %s\n", qPrintable(recent));
            // Steps count from 0 but the setting is a number of steps: a failure at step 41 needs
            // 42 of them to come up again.
            std::printf("soak: repeat with MORVANE_SOAK_SEED=%llu MORVANE_SOAK_STEPS=%lld\n",
                        static_cast<unsigned long long>(options.seed), m_step + 1);
            std::fflush(stdout);
            return false;
        }
        // The next step starts from what was really found, so parts that were left free are not
        // carried on as guesses.
        m_before = actual;
        if (m_step % 1000 == 999) {
            std::printf("soak: %lld steps clean\n", m_step + 1);
            std::fflush(stdout);
        }
    }

    // Last, the window closes from its menu; the game file's changes, if
    // any, are let go.
    if (TForm9 *g = gameWindow())
        g->askSaveChanges = [](const QString &) { return QMessageBox::Discard; };
    // The game window's answer was fixed beforehand because its random one could be Cancel, which
    // might keep the window open and look like a fault.
    m_f.trigger("Koniec1");
    settle();
    return !form().isVisible() || fault(QStringLiteral("Zam&knij left the window open"));
}

} // namespace soak
