/*
 * Turns what the user types into a place in the file and moves the view there. An address is
 * parsed and checked against the file size; a search becomes either plain bytes for findBytes()
 * or, when case is ignored, a list of byte choices per character for findPattern(). Both hand
 * their hits to showHits(), which fills m_hits and m_hitSizes, two vectors with one shared row
 * index, and the list beside them. nextHit() then walks those vectors from the cursor, without
 * searching again.
 */
#include "windows/Unit9.h"

#include "tools/GameFile.h"
#include "widgets/GameFileView.h"
#include "text/HexInput.h"
#include "TableDocument.h"
#include "text/DocumentCodec.h"
#include "text/TextCodec.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>

using TextCodec::byteCount;
using TextCodec::offsetText;

// The game file window's ways to a place: an address, absolute or from the
// cursor, and every place of a text or of bytes, one after another.

namespace {

// "$1F00", "0x1F00", "1F00"; "+10", "-10" from `cursor`. Hexadecimal, as
// the view's offsets are.
std::optional<std::size_t> addressOf(QString text, std::size_t cursor)
{
    text = text.trimmed();
    // A sign makes the number relative, and bare digits are hexadecimal too: with the cursor at
    // $20, “10” gives $10, “+10” gives $30 and “-10” gives $10.
    int sign = 0;
    if (text.startsWith(QLatin1Char('+')) || text.startsWith(QLatin1Char('-'))) {
        sign = text.startsWith(QLatin1Char('+')) ? 1 : -1;
        text = text.mid(1).trimmed();
    }
    if (text.startsWith(QLatin1Char('$')))
        text.remove(0, 1);
    else if (text.startsWith(QStringLiteral("0x"), Qt::CaseInsensitive))
        text.remove(0, 2);
    bool ok = false;
    const qulonglong number = text.toULongLong(&ok, 16);
    if (!ok)
        return std::nullopt;
    if (sign == 0)
        return std::size_t(number);
    // Going below zero or past the top of size_t gives the largest value instead of wrapping
    // round: “-10” from cursor 8 is 16 bytes back, more than 8. IdzClick() then reports a place
    // outside the file without printing that value.
    if (sign < 0)
        return number > cursor ? std::size_t(-1) : cursor - std::size_t(number);
    return number > std::size_t(-1) - cursor ? std::size_t(-1) : cursor + std::size_t(number);
}

} // namespace

void TForm9::IdzClick()
{
    if (!m_file)
        return;
    const std::optional<std::size_t> offset = addressOf(Adres->text(), Widok->cursor());
    if (!offset) {
        note(QStringLiteral("„%1” nie jest adresem szesnastkowym (na przykład $1F00, albo +10 czy -10 od kursora).")
                 .arg(Adres->text()));
        return;
    }
    if (*offset >= m_file->size()) {
        note(*offset == std::size_t(-1)
                 ? QStringLiteral("Ten adres leży poza plikiem (plik ma %1).").arg(byteCount(m_file->size()))
                 : QStringLiteral("Adres %1 leży poza plikiem (plik ma %2).")
                       .arg(offsetText(*offset), byteCount(m_file->size())));
        return;
    }
    note({});
    Widok->setCursor(*offset);
    Widok->setFocus();
}

void TForm9::SzukajTekstuClick()
{
    if (!m_file)
        return;
    const std::string text = Szukane->text().replace(QChar(0x21B5), QLatin1Char('\n')).toStdString();
    if (text.empty()) {
        showHits({});
        note(QStringLiteral("Wpisz tekst do znalezienia."));
        return;
    }
    const table::Codec &codec = m_document.codec();
    const auto unmapped = [&](const table::UnmappedCharacter &c) {
        // showHits() writes its own note, so the reason has to be written after it.
        showHits({});
        note(QStringLiteral("Znak %1 („%2”) nie ma wpisu w tablicy: takiego tekstu w pliku nie ma jak zapisać.")
                 .arg(c.character + 1)
                 .arg(TextCodec::oneLine(c.text)));
    };
    const QString typed = QString::fromStdString(text);
    // Text with no case, such as digits, has one spelling and takes the plain way.
    if (!BezWielkosci->isChecked() || typed.toLower() == typed.toUpper()) {
        const table::Encoded encoded = codec.encode(text, table::Encoding::Utf8);
        if (!encoded.unmapped.empty())
            return unmapped(encoded.unmapped.front());
        return findBytes(encoded.bytes);
    }
    // Letter by letter, each as the table writes it in either case.
    table::GameFile::Pattern pattern;
    const QString lower = typed.toLower();
    std::size_t character = 0;
    for (qsizetype at = 0; at < lower.size(); ++character) {
        // A surrogate pair is taken whole, since half of one is no character to encode;
        // `character` thus counts characters, not UTF-16 units.
        const qsizetype length = lower[at].isHighSurrogate() && at + 1 < lower.size() ? 2 : 1;
        const QString letter = lower.mid(at, length);
        at += length;
        std::vector<std::string> ways;
        for (const QString &form : {letter, letter.toUpper()}) {
            const table::Encoded encoded = codec.encode(form.toStdString(), table::Encoding::Utf8);
            // A form the table lacks is passed over, and equal bytes are kept once: “a” may give
            // two ways, “1” gives one. The search is given up when neither form can be written.
            if (encoded.ok() && std::find(ways.begin(), ways.end(), encoded.bytes) == ways.end())
                ways.push_back(encoded.bytes);
        }
        if (ways.empty())
            return unmapped({0, character, letter.toStdString()});
        pattern.push_back(std::move(ways));
    }
    findPattern(pattern);
}

void TForm9::SzukajBajtowClick()
{
    if (!m_file)
        return;
    QString problem;
    const auto bytes = BytesOfHex(Szukane->text(), problem);
    if (!bytes || bytes->empty()) {
        showHits({});
        note(bytes ? QStringLiteral("Wpisz bajty do znalezienia, np. 41 42 FF.") : problem);
        return;
    }
    findBytes(*bytes);
}

void TForm9::findBytes(const std::string &bytes)
{
    std::vector<std::pair<std::size_t, std::size_t>> hits;
    for (const std::size_t hit : m_file->find(bytes, MaxHits))
        hits.emplace_back(hit, bytes.size());
    showHits(std::move(hits));
}

void TForm9::findPattern(const table::GameFile::Pattern &pattern)
{
    // Each hit comes with its own length, as the two cases of a letter may take different numbers
    // of bytes.
    showHits(m_file->findAny(pattern, MaxHits));
}

void TForm9::showHits(std::vector<std::pair<std::size_t, std::size_t>> hits)
{
    m_hits.clear();
    m_hitSizes.clear();
    QStringList rows;
    rows.reserve(int(hits.size()));
    for (const auto &[hit, size] : hits) {
        m_hits.push_back(hit);
        m_hitSizes.push_back(size);
        // Asks for 24 bytes beyond the hit, so that like hits can be told apart by what follows
        // them.
        rows.append(offsetText(hit) + QStringLiteral("  ")
                    + TextCodec::oneLine(m_document.codec().decode(m_file->read(hit, size + 24), table::Continuing).text));
    }
    // Blocked down to the end of the function, so setCurrentRow(0) sends no signal either and the
    // view is moved by the select() call below.
    const QSignalBlocker quiet(Trafienia);
    Trafienia->clear();
    Trafienia->addItems(rows);
    note(m_hits.empty()                ? QStringLiteral("Nie znaleziono.")
         : m_hits.size() == MaxHits ? QStringLiteral("Trafienia: pierwsze %1.").arg(MaxHits)
                                      : QStringLiteral("Trafienia: %1.").arg(m_hits.size()));
    if (!m_hits.empty()) {
        Trafienia->setCurrentRow(0);
        Widok->select(m_hits.front(), m_hitSizes.front());
    }
}

void TForm9::nextHit(int step)
{
    if (m_hits.empty()) {
        note(QStringLiteral("Nie ma trafień: najpierw coś wyszukaj (Ctrl+F)."));
        return;
    }
    // From the cursor, so that a hit passed by hand is not found again.
    const std::size_t cursor = Widok->cursor();
    std::size_t row = 0;
    // Both searches need m_hits in ascending order. With hits at 10, 50 and 90 and the cursor on
    // 50, forward gives row 2 and backward row 0; from 90 forward wraps to row 0, and from 10
    // backward to row 2.
    if (step > 0) {
        const auto after = std::upper_bound(m_hits.begin(), m_hits.end(), cursor);
        row = after == m_hits.end() ? 0 : std::size_t(after - m_hits.begin());
    } else {
        const auto before = std::lower_bound(m_hits.begin(), m_hits.end(), cursor);
        row = before == m_hits.begin() ? m_hits.size() - 1 : std::size_t(before - m_hits.begin()) - 1;
    }
    note(QStringLiteral("Trafienie %1 z %2.").arg(row + 1).arg(m_hits.size()));
    {
        const QSignalBlocker quiet(Trafienia);
        Trafienia->setCurrentRow(int(row));
    }
    Widok->select(m_hits[row], m_hitSizes[row]);
    Widok->setFocus();
}
