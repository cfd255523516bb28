#include "windows/Unit9.h"

#include "tools/GameFile.h"
#include "tools/ScriptText.h"
#include "widgets/GameFileView.h"
#include "TableDocument.h"
#include "text/DocumentCodec.h"
#include "text/TextCodec.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextCursor>

using TextCodec::byteCount;
using TextCodec::offsetText;

// The game file window's text: a string's or a selection's, typed over in
// the table's words and written in the room it had.

void TForm9::cursorMoved()
{
    showState();
    if (!m_file) {
        Tekst->clear();
        return;
    }
    // The same text set again would drop the editor's own undo and cursor.
    const QString text = QString::fromStdString(m_document.codec().decode(roomBytes(), table::Continuing).text);
    if (text != Tekst->toPlainText())
        Tekst->setPlainText(text);
    else
        textEdited();
}

void TForm9::showState()
{
    if (!m_file) {
        Stan->clear();
        return;
    }
    const QString selection = Widok->hasSelection() ? QStringLiteral("od %1, %2").arg(offsetText(Widok->selectionStart()),
                                                                                       byteCount(Widok->selectionSize()))
                                                    : QStringLiteral("brak");
    const table::FileString where = room();
    Stan->setText(QStringLiteral("Kursor: %1   Zaznaczenie: %2   Miejsce tekstu: od %3, %4")
                      .arg(offsetText(Widok->cursor()), selection, offsetText(where.start), byteCount(where.size)));
}

QString TForm9::lineBreakText() const
{
    const table::Codec &codec = m_document.codec();
    const QTextCursor cursor = Tekst->textCursor();
    const QString before = cursor.block().text().left(cursor.positionInBlock());
    QString labelled;
    for (const table::TableKey &key : codec.keys()) {
        if (!table::IsLineBreakKey(key))
            continue;
        const QString text = QString::fromStdString(table::KeyText(key));
        const QString label = text.chopped(1);
        // A line that ends with a break's label has its break: it only
        // needs its end.
        if (!label.isEmpty() && before.endsWith(label))
            return QStringLiteral("\n");
        if (labelled.isEmpty())
            labelled = text;
    }
    if (codec.encode("\n", table::Encoding::Utf8).ok() || labelled.isEmpty())
        return QStringLiteral("\n");
    return labelled;
}

std::string TForm9::typedText() const
{
    // Each line's end is a line break, "\n" typed is one as in the table's
    // texts, and a line that ends with a break's label has its break.
    return table::ScriptReader(m_document.codec(), table::Encoding::Utf8).roomText(Tekst->toPlainText().toStdString());
}

void TForm9::textEdited()
{
    if (!m_file) {
        Licznik->clear();
        Odczyt->clear();
        return;
    }
    const PlannedText plan = planText();
    const table::Placement &placement = plan.placement;
    if (!placement.unmapped.empty())
        Licznik->setText(plan.refusal);
    else if (!placement.fits())
        Licznik->setText(QStringLiteral("Tekst potrzebuje %1, miejsce ma %2: o %3 za dużo.")
                             .arg(QString::fromStdString(table::NeededBytes(placement)), byteCount(placement.room),
                                  byteCount(placement.needed - placement.room)));
    else
        Licznik->setText(QStringLiteral("Tekst zajmuje %1, miejsce ma %2, zostaje %3.")
                             .arg(byteCount(placement.needed), byteCount(placement.room),
                                  byteCount(placement.room - placement.needed)));
    Odczyt->setText(placement.unmapped.empty()
                        ? QStringLiteral("Odczyt: „%1”")
                              .arg(TextCodec::oneLine(m_document.codec().decode(plan.bytes, table::Continuing).text))
                        : QString());
}

table::FileString TForm9::room() const
{
    if (Widok->hasSelection())
        return {Widok->selectionStart(), Widok->selectionSize()};
    const std::size_t cursor = Widok->cursor();
    // A string written keeps the room it had, though its text now ends
    // sooner.
    if (auto kept = m_rooms.upper_bound(cursor); kept != m_rooms.begin()) {
        --kept;
        if (cursor < kept->first + kept->second)
            return {cursor, kept->first + kept->second - cursor};
    }
    return m_file->stringAt(m_document.codec(), cursor);
}

std::string TForm9::roomBytes() const
{
    if (Widok->hasSelection())
        return m_file->read(Widok->selectionStart(), Widok->selectionSize());
    std::string bytes = m_file->stringBytesAt(m_document.codec(), Widok->cursor());
    bytes.resize(std::min(bytes.size(), room().size));
    return bytes;
}

TForm9::PlannedText TForm9::planText() const
{
    PlannedText plan;
    const auto [start, size] = room();
    plan.start = start;
    plan.placement = m_file->place(m_document.codec(), typedText(), table::Encoding::Utf8, start, size);
    const table::Placement &placement = plan.placement;
    if (!placement.unmapped.empty()) {
        QStringList problems;
        for (const table::UnmappedCharacter &c : placement.unmapped)
            problems.append(TextCodec::unmappedNote(c));
        plan.refusal = problems.join(QLatin1Char(' '));
    } else if (!placement.fits()) {
        plan.refusal = QStringLiteral("Tekst potrzebuje %1, a miejsce od %2 ma %3.")
                           .arg(QString::fromStdString(table::NeededBytes(placement)), offsetText(start),
                                byteCount(placement.room));
    } else if (placement.decodedBack) {
        // Written, it would read as another text: what the user sees after
        // is what the game shows.
        plan.refusal = QStringLiteral("Te bajty czytane z powrotem dałyby inny tekst: „%1”.")
                           .arg(TextCodec::oneLine(*placement.decodedBack));
    }
    plan.bytes = placement.bytes;
    if (!plan.refusal.isEmpty() || !Widok->hasSelection() || plan.bytes.size() == size)
        return plan;
    // A selection is filled to its end with the table's space: old letters
    // left behind would show in the game.
    const table::Encoded space = m_document.codec().encode(" ", table::Encoding::Utf8);
    plan.fill = size - plan.bytes.size();
    if (!space.ok() || space.bytes.size() != 1) {
        plan.refusal = QStringLiteral("Tekst nie wypełnia zaznaczenia, a tablica nie ma jednobajtowej spacji, "
                                      "którą można by dopełnić resztę (%1).")
                           .arg(byteCount(plan.fill));
        return plan;
    }
    plan.bytes.append(plan.fill, space.bytes.front());
    return plan;
}

void TForm9::WpiszClick()
{
    if (!m_file)
        return;
    const PlannedText plan = planText();
    if (!plan.refusal.isEmpty()) {
        note(plan.refusal + QStringLiteral(" Nic nie zapisano."));
        return;
    }
    if (!Widok->hasSelection())
        keepRoom(plan.start, plan.placement.room);
    writeBytes(plan.start, plan.bytes, QStringLiteral("Wpisanie tekstu"));
    QString said = QStringLiteral("Tekst zajmuje %1, miejsce ma %2.")
                       .arg(byteCount(plan.placement.needed), byteCount(plan.placement.room));
    if (plan.fill > 0)
        said += QStringLiteral(" Resztę zaznaczenia (%1) wypełniono spacjami.").arg(byteCount(plan.fill));
    note(said);
}

void TForm9::keepRoom(std::size_t start, std::size_t size)
{
    // Rooms never overlap: a string written inside another's room is part
    // of that room already.
    auto next = m_rooms.lower_bound(start);
    if (next != m_rooms.begin() && std::prev(next)->first + std::prev(next)->second > start)
        return;
    while (next != m_rooms.end() && next->first < start + size)
        next = m_rooms.erase(next);
    m_rooms.emplace(start, size);
}

