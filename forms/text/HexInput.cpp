/*
 * Strips whitespace from typed hex, has the table library read the digits, and turns a fault's
 * position into a message; `problem` is written only on failure.
 */
#include "text/HexInput.h"

#include "text/HexDigits.h"

std::optional<std::string> BytesOfHex(const QString &hex, QString &problem)
{
    QString digits = hex;
    digits.removeIf([](QChar c) { return c.isSpace(); });
    // One byte for each character: what is not Latin-1 becomes "?", no digit.
    const QByteArray latin = digits.toLatin1();
    table::HexReading read = table::ReadHexBytes(std::string_view(latin.constData(), std::size_t(latin.size())));
    if (!read.fault)
        return std::move(read.bytes);
    // The fault indexes the text without spaces, so `digits` gives the character as typed, not its
    // "?"; an index at the end means a digit is missing.
    problem = *read.fault < std::size_t(digits.size())
                  ? QStringLiteral("„%1” nie jest cyfrą szesnastkową.").arg(digits.at(qsizetype(*read.fault)))
                  : QStringLiteral("Ostatni bajt ma jedną cyfrę.");
    return std::nullopt;
}
