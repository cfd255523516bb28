// The soak: the tools (preview, relative search, check) and the game file window.

#include "Soak.h"

#include "tools/ScriptText.h"

#include <QPlainTextEdit>

namespace soak {

// ---- The tools: preview, relative search, table check

void Soak::toolsStep()
{
    TForm6 *p = preview();
    TForm7 *r = relativeSearch();
    TForm8 *c = tableCheck();
    const int which = between(0, 2);
    QWidget *window = which == 0 ? static_cast<QWidget *>(p) : which == 1 ? static_cast<QWidget *>(r) : c;
    if (!window || !window->isVisible()) {
        command(commandNamed(which == 0 ? "Podglad1" : which == 1 ? "Szukaniewzgledne1" : "Sprawdztablice1"), false);
        return;
    }
    if (chance(0.1)) {
        m_doing += QLatin1Char(' ') + window->objectName() + QStringLiteral(" closed");
        window->close();
        return;
    }
    if (!activate(window))
        return;
    m_doing += QLatin1Char(' ') + window->objectName();
    if (which == 0) {
        switch (between(0, 4)) {
        case 0:
            m_doing += QStringLiteral(" bytes");
            click(p->Bajty);
            p->Bajty->selectAll();
            typeText(QString::number(between(0, 0xFFFFFF), 16) + (chance(0.3) ? QStringLiteral(" zz") : QString()));
            return;
        case 1:
            m_doing += QStringLiteral(" text");
            click(p->Tekst);
            typeText(randomText(6));
            return;
        case 2:
            m_doing += QStringLiteral(" file");
            click(p->OtworzPlik);
            return;
        default:
            m_doing += QStringLiteral(" step");
            click(chance(0.5) ? p->Wstecz : p->Naprzod);
            return;
        }
    }
    if (which == 1) {
        switch (between(0, 4)) {
        case 0:
            m_doing += QStringLiteral(" file");
            click(r->OtworzPlik);
            return;
        case 1: {
            static const char *const words[] = {"abc", "HELLO", "ab", "zzz", "Ala", "the"};
            m_doing += QStringLiteral(" word");
            click(r->Slowo);
            r->Slowo->selectAll();
            typeText(QString::fromLatin1(words[pick(std::size(words))]));
            return;
        }
        case 2:
            m_doing += QStringLiteral(" search");
            click(r->Szukaj);
            return;
        default:
            // A hit chosen and applied writes its alphabet into the cells,
            // with a snapshot for undo: checked by the invariants only.
            if (r->Trafienia->topLevelItemCount() == 0)
                return;
            m_doing += QStringLiteral(" apply");
            r->Trafienia->setCurrentItem(r->Trafienia->topLevelItem(int(pick(std::size_t(r->Trafienia->topLevelItemCount())))));
            click(r->Zastosuj);
            m_cellsFree = true;
            return;
        }
    }
    if (chance(0.5)) {
        m_doing += QStringLiteral(" check");
        click(c->Sprawdz);
    } else if (c->Problemy->count() > 0) {
        // Choosing a problem selects its cell.
        m_doing += QStringLiteral(" choose");
        c->Problemy->setCurrentRow(int(pick(std::size_t(c->Problemy->count()))));
        m_positionFree = true;
    }
}

// ---- The game file window

QString Soak::randomGameName()
{
    const int kind = between(0, 19);
    if (kind == 0)
        return m_f.path(QStringLiteral("missing/game.bin"));
    if (kind == 1)
        return m_f.path(QStringLiteral("sub"));   // a folder
    if (kind == 2) {
        FormsFixture::writeFile(m_f.path(QStringLiteral("empty.bin")), "");
        return m_f.path(QStringLiteral("empty.bin"));
    }
    if (m_games.size() < 3 || kind < 5) {
        const QString name = m_f.path(QStringLiteral("game%1.bin").arg(m_games.size()));
        std::string bytes;
        for (int n = between(1, chance(0.2) ? 70000 : 3000); n > 0; --n)
            bytes += static_cast<char>(chance(0.5) ? between(0x20, 0x7E) : between(0, 255));
        FormsFixture::writeFile(name, bytes);
        if (!m_games.contains(name))
            m_games.append(name);
        return name;
    }
    return m_games[qsizetype(pick(std::size_t(m_games.size())))];
}

// The tiles: a file opened, its layout changed, a glyph clicked or typed
// over, the glyphs recognised and applied. What reaches the cells is checked
// by the invariants only.
void Soak::tilesStep()
{
    TForm10 *t = tilesWindow();
    if (!t || !t->isVisible()) {
        command(commandNamed("Kafelki1"), false);
        return;
    }
    if (chance(0.1)) {
        m_doing += QStringLiteral(" Form10 closed");
        t->close();
        return;
    }
    if (!activate(t))
        return;
    m_doing += QStringLiteral(" Form10");
    m_positionFree = true;
    m_cellsFree = true;
    m_otherLinesFree = true;   // with a two-byte first key, entries are written
    switch (between(0, 6)) {
    case 0:
        m_doing += QStringLiteral(" file");
        return click(t->OtworzPlik);
    case 1:
        m_doing += QStringLiteral(" layout");
        t->Format->setCurrentIndex(int(pick(std::size_t(t->Format->count()))));
        t->Rozmiar->setCurrentIndex(int(pick(std::size_t(t->Rozmiar->count()))));
        return click(chance(0.5) ? t->BajtDalej : t->KafelekWstecz);
    case 2:
        m_doing += QStringLiteral(" key");
        click(t->PierwszyKlucz);
        t->PierwszyKlucz->selectAll();
        return typeText(QString::number(between(0, 0x1FF), 16));
    case 3:
    case 4: {
        if (t->Widok->visibleCount() == 0)
            return;
        const std::size_t glyph = t->Widok->firstVisible() + pick(t->Widok->visibleCount());
        m_doing += QStringLiteral(" glyph %1").arg(glyph);
        click(t->Widok->viewport(), t->Widok->glyphRect(glyph).center());
        // A glyph of a two-byte key shows its entry among the entries.
        if (const auto key = t->keyOf(glyph); key && key->size() == 2)
            m_expected.entriesShown = true;
        // The click selects the glyph's cell and a character typed writes it
        // and selects the next: the read-out took one of them at some point
        // between, which is not followed here until the next selection.
        m_readOutUnknown = true;
        m_tilesGlyphStep = true;
        if (chance(0.5))
            typeText(randomText(1));
        return;
    }
    default:
        m_doing += QStringLiteral(" recognise");
        click(t->Rozpoznaj);
        if (t->Zastosuj->isEnabled() && chance(0.7)) {
            if (const auto key = t->keyOf(0); key && key->size() == 2)
                m_undoMayHoldEntries = true;
            click(t->Zastosuj);
        }
        return;
    }
}

void Soak::gameStep()
{
    TForm9 *g = gameWindow();
    if (!g || !g->isVisible()) {
        command(commandNamed("Plikgry1"), false);
        return;
    }
    if (!activate(g))
        return;
    m_doing += QStringLiteral(" Form9");
    const table::GameFile *file = g->file();
    if (!file || chance(0.08)) {
        m_doing += QStringLiteral(" file");
        click(g->OtworzPlik);
        return checkGame();
    }
    const std::string before = file->read(0, file->size());
    // Cut by another program and not read again: the steps are driven, not
    // foretold.
    if (before.size() != file->size())
        m_gameKnown = false;
    std::string expected = before;
    bool changes = false;   // the step may push one change
    switch (between(0, 12)) {
    case 0:
    case 1: {
        // Hex typed at an address gone to: one byte.
        const std::size_t at = pick(file->size());
        const char byte = static_cast<char>(between(0, 255));
        const QString digits = QString::fromStdString(table::HexBytes(std::string(1, byte)));
        m_doing += QStringLiteral(" hex %1 at %2").arg(digits).arg(at);
        // Keys typed in the view are hex digits once its hex column is clicked.
        click(g->Widok->viewport(), QPoint(12 * g->Widok->fontMetrics().horizontalAdvance(QLatin1Char('0')), 2));
        click(g->Adres);
        g->Adres->selectAll();
        typeText(QStringLiteral("$%1").arg(at, 0, 16));
        sendKey(keyTarget(), Qt::Key_Return, {});
        if (keyTarget() != g->Widok)
            return static_cast<void>(fault(QStringLiteral("going to an address left the keyboard off the view")));
        typeText(digits);
        if (m_gameKnown)
            expected[at] = byte;
        changes = true;
        break;
    }
    case 2: {
        // Keys that move and select in the view.
        static const std::pair<int, Qt::KeyboardModifiers> keys[] = {
            {Qt::Key_Left, Qt::NoModifier},      {Qt::Key_Right, Qt::ShiftModifier}, {Qt::Key_Down, Qt::NoModifier},
            {Qt::Key_Up, Qt::ShiftModifier},     {Qt::Key_PageDown, Qt::NoModifier}, {Qt::Key_PageUp, Qt::ShiftModifier},
            {Qt::Key_End, Qt::ShiftModifier},    {Qt::Key_Home, Qt::NoModifier},     {Qt::Key_End, Qt::ControlModifier},
            {Qt::Key_Home, Qt::ControlModifier},
        };
        m_doing += QStringLiteral(" keys");
        click(g->Widok->viewport(), QPoint(between(0, g->Widok->viewport()->width() - 1),
                                           between(0, g->Widok->viewport()->height() - 1)));
        for (int n = between(1, 6); n > 0; --n) {
            const auto &[key, modifiers] = keys[pick(std::size(keys))];
            sendKey(keyTarget(), key, modifiers);
        }
        break;
    }
    case 3:
    case 4: {
        // A text of the table's own characters, or any, over the selection
        // or the string at the cursor, under the room rule.
        const table::Codec codec = tableCodec(form().document().document());
        // A string keeps the room it had, which the window remembers.
        const table::FileString room = g->room();
        std::string bytes;
        for (int n = between(0, 8); n > 0; --n)
            bytes += static_cast<char>(between(0, 255));
        const QString text = chance(0.7) ? QString::fromStdString(codec.decode(bytes, {.stopAtEnd = false, .unmapped = {}}).text)
                                         : randomText(6);
        m_doing += QStringLiteral(" text \"%1\" at %2+%3").arg(TextCodec::oneLine(text.toStdString())).arg(room.start).arg(room.size);
        click(g->Tekst);
        g->Tekst->selectAll();
        // Each line's end with Enter, which gives the table's line break.
        const QStringList lines = text.split(QLatin1Char('\n'));
        for (qsizetype i = 0; i < lines.size(); ++i) {
            if (i > 0)
                sendKey(keyTarget(), Qt::Key_Return, {});
            typeText(lines[i]);
        }
        // What the typing left in the editor: control characters are not typed.
        const QString typed = g->Tekst->toPlainText();
        sendKey(keyTarget(), Qt::Key_Return, Qt::ControlModifier);
        if (!m_gameKnown)
            break;
        const table::Placement placement =
            table::PlaceText(codec, table::ScriptReader(codec, table::Encoding::Utf8).roomText(typed.toStdString()),
                             table::Encoding::Utf8, std::string_view(before).substr(room.start, room.size));
        // Bytes that would read back as another text are not written; a
        // selection's rest takes the table's one-byte space, or nothing is.
        std::string written = placement.bytes;
        const table::Encoded space = codec.encode(" ", table::Encoding::Utf8);
        const bool filled = !g->Widok->hasSelection() || written.size() >= room.size
                            || (space.ok() && space.bytes.size() == 1);
        if (filled && g->Widok->hasSelection())
            written.resize(room.size, space.bytes.empty() ? '\0' : space.bytes.front());
        if (placement.fits() && !placement.decodedBack && filled)
            expected.replace(room.start, written.size(), written);
        changes = true;
        break;
    }
    case 5:
        m_doing += QStringLiteral(" undo");
        click(g->Widok->viewport());
        sendKey(keyTarget(), Qt::Key_Z, Qt::ControlModifier);
        if (m_gameKnown && m_gameAt > 0)
            expected = m_gameHistory[--m_gameAt];
        break;
    case 6:
        m_doing += QStringLiteral(" redo");
        click(g->Widok->viewport());
        sendKey(keyTarget(), Qt::Key_Y, Qt::ControlModifier);
        if (m_gameKnown && m_gameAt + 1 < m_gameHistory.size())
            expected = m_gameHistory[++m_gameAt];
        break;
    case 7: {
        m_doing += QStringLiteral(" save");
        const bool same = file->onDisk() == table::GameFile::OnDisk::Same;
        const QString name = QString::fromStdString(file->name());
        click(g->Widok->viewport());
        sendKey(keyTarget(), Qt::Key_S, Qt::ControlModifier);
        if (m_gameKnown && same) {
            if (FormsFixture::readFile(name) != before)
                return static_cast<void>(fault(QStringLiteral("the save wrote other bytes than the window holds")));
            if (g->isWindowModified() || !g->undoStack()->isClean())
                return static_cast<void>(fault(QStringLiteral("saved, but still marked unsaved")));
        }
        break;
    }
    case 8:
    case 9: {
        // Found bytes are the bytes looked for: some of the file's own, while
        // another program has not cut it all away.
        if (before.empty())
            break;
        const bool hex = chance(0.5);
        const std::string needle = before.substr(pick(before.size()), std::size_t(between(1, 3)));
        const table::Codec codec = tableCodec(form().document().document());
        const QString typed = hex ? TextCodec::hexBytes(needle) : TextCodec::oneLine(codec.decode(needle, {.stopAtEnd = false, .unmapped = {}}).text);
        m_doing += QStringLiteral(" find %1 \"%2\"").arg(hex ? QStringLiteral("hex") : QStringLiteral("text"), typed);
        click(g->Szukane);
        g->Szukane->selectAll();
        typeText(typed);
        click(hex ? g->SzukajBajtow : g->SzukajTekstu);
        const table::Encoded encoded =
            codec.encode(g->Szukane->text().replace(QChar(0x21B5), QLatin1Char('\n')).toStdString(), table::Encoding::Utf8);
        // A text with no bytes is no search: the hits are the last ones.
        if (!hex && !encoded.unmapped.empty())
            break;
        const std::string sought = hex ? needle : encoded.bytes;
        for (const std::size_t hit : g->hits())
            if (file->read(hit, sought.size()) != sought)
                return static_cast<void>(fault(QStringLiteral("a hit at %1 holds other bytes (typed \"%2\")").arg(hit).arg(g->Szukane->text())));
        if (hex && m_gameKnown && g->hits().empty())
            return static_cast<void>(fault(QStringLiteral("bytes taken from the file were not found")));
        break;
    }
    case 10: {
        // Another program rewrites the file, or cuts it.
        const QString name = QString::fromStdString(file->name());
        std::string bytes;
        for (int n = between(0, int(before.size()) + 100); n > 0; --n)
            bytes += static_cast<char>(between(0, 255));
        m_doing += QStringLiteral(" rewritten by another program to %1 bytes").arg(bytes.size());
        FormsFixture::writeFile(name, bytes);
        m_gameKnown = false;
        QTest::qWait(20);   // the system's notice of the change comes when it comes
        g->Widok->grab();
        return checkGame();
    }
    case 11: {
        // A character typed in the view's text column: its bytes through the
        // table at the cursor, if it has an entry and fits before the end.
        const int charWidth = g->Widok->fontMetrics().horizontalAdvance(QLatin1Char('0'));
        const int textX = charWidth / 2 + 10 * charWidth + (3 * g->Widok->bytesPerRow() + 1) * charWidth;
        click(g->Widok->viewport(), QPoint(textX + between(0, 20) * charWidth, between(0, g->Widok->viewport()->height() - 1)));
        const std::size_t at = g->Widok->cursor();
        const QString typed = chance(0.8) ? QString(QChar(between(0x20, 0x7E))) : randomText(1).left(1);
        m_doing += QStringLiteral(" text column \"%1\" at %2").arg(typed).arg(at);
        if (typed.isEmpty() || !typed.front().isPrint())
            break;
        const table::Codec codec = tableCodec(form().document().document());
        const table::Encoded encoded = codec.encode(typed.toStdString(), table::Encoding::Utf8);
        typeText(typed);
        if (m_gameKnown && g->Widok->typesText() && encoded.unmapped.empty() && encoded.bytes.size() <= before.size() - at)
            expected.replace(at, encoded.bytes.size(), encoded.bytes);
        changes = true;
        break;
    }
    default:
        m_doing += QStringLiteral(" reload");
        click(g->Wczytaj);
        return checkGame();
    }
    if (changes && m_gameKnown && expected != before) {
        m_gameHistory.resize(m_gameAt + 1);
        m_gameHistory.push_back(expected);
        ++m_gameAt;
    }
    if (m_gameKnown && g->file() == file && file->onDisk() == table::GameFile::OnDisk::Same) {
        const std::string actual = file->read(0, file->size());
        if (actual != expected) {
            const std::size_t at = std::size_t(std::ranges::mismatch(actual, expected).in1 - actual.begin());
            return static_cast<void>(fault(QStringLiteral("the window holds other bytes than the step gives (%4 %5), from %1: %2, not %3")
                                               .arg(at).arg(g->Tekst->toPlainText()).arg(g->Uwagi->text())
                                               .arg(TextCodec::hexBytes(std::string_view(actual).substr(at, 8)),
                                                    TextCodec::hexBytes(std::string_view(expected).substr(at, 8)))));
        }
    }
    checkGame();
}

void Soak::checkGame()
{
    TForm9 *g = gameWindow();
    if (!g || m_failed)
        return;
    const table::GameFile *file = g->file();
    if (!file)
        return;
    if (g->isWindowModified() != !g->undoStack()->isClean())
        return static_cast<void>(fault(QStringLiteral("the title's unsaved mark is not the undo stack's")));
    const bool same = file->onDisk() == table::GameFile::OnDisk::Same;
    // Read afresh, the file starts the history again.
    if (g->undoStack()->count() == 0 && same) {
        m_gameHistory = {file->read(0, file->size())};
        m_gameAt = 0;
        m_gameKnown = true;
    }
    if (!m_gameKnown || !same)
        return;
    if (g->undoStack()->index() != int(m_gameAt) || g->undoStack()->count() != int(m_gameHistory.size() - 1))
        return static_cast<void>(fault(QStringLiteral("the undo stack is at %1 of %2, the changes at %3 of %4")
                                           .arg(g->undoStack()->index()).arg(g->undoStack()->count())
                                           .arg(m_gameAt).arg(m_gameHistory.size() - 1)));
    const std::string bytes = file->read(0, file->size());
    const std::string disk = FormsFixture::readFile(QString::fromStdString(file->name()));
    if (bytes != m_gameHistory[m_gameAt])
        return static_cast<void>(fault(QStringLiteral("the window holds other bytes than its changes give")));
    for (std::size_t at = 0; at < bytes.size(); ++at)
        if (file->isChanged(at) != (bytes[at] != disk[at]))
            return static_cast<void>(fault(QStringLiteral("byte %1 is marked otherwise than it differs from the disk").arg(at)));
    // The view shows the bytes of its top row.
    const std::size_t top = g->Widok->topOffset();
    const QString row = g->Widok->rowText(0);
    const QString hex = TextCodec::hexBytes(std::string_view(bytes).substr(std::min(top, bytes.size()), std::size_t(g->Widok->bytesPerRow())));
    if (!row.contains(QStringLiteral("  ") + hex + QStringLiteral("  ")))
        fault(QStringLiteral("the view's top row \"%1\" shows other bytes than %2").arg(row, hex));
}

} // namespace soak
