#include "HexInput.h"

std::optional<std::string> BytesOfHex(const QString &hex, QString &problem)
{
    std::string bytes;
    int high = -1;
    for (const QChar c : hex) {
        if (c.isSpace())
            continue;
        const int digit = QStringLiteral("0123456789abcdef").indexOf(c.toLower());
        if (digit < 0) {
            problem = QStringLiteral("„%1” nie jest cyfrą szesnastkową.").arg(c);
            return std::nullopt;
        }
        if (high < 0) {
            high = digit;
        } else {
            bytes += static_cast<char>(high * 16 + digit);
            high = -1;
        }
    }
    if (high >= 0) {
        problem = QStringLiteral("Ostatni bajt ma jedną cyfrę.");
        return std::nullopt;
    }
    return bytes;
}
