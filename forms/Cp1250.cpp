#include "Cp1250.h"

#include "Unicode.h"

namespace {

constexpr char16_t ControlPictures = 0x2400;
constexpr char16_t DeletePicture = 0x2421;

} // namespace

namespace Cp1250 {

QChar toChar(unsigned char byte)
{
    if (byte < 0x20)
        return QChar(char16_t(ControlPictures + byte));
    if (byte == 0x7F)
        return QChar(DeletePicture);
    return QChar(char16_t(table::Cp1250ToUnicode(byte)));
}

std::optional<unsigned char> toByte(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= ControlPictures && u < ControlPictures + 0x20)
        return static_cast<unsigned char>(u - ControlPictures);
    if (u == DeletePicture)
        return 0x7F;
    // The raw control characters have pictures in their place.
    if (u < 0x20 || u == 0x7F)
        return std::nullopt;
    return table::UnicodeToCp1250(u);
}

QString toDisplay(std::string_view bytes)
{
    QString text(qsizetype(bytes.size()), Qt::Uninitialized);
    QChar *out = text.data();
    for (const char b : bytes)
        *out++ = toChar(static_cast<unsigned char>(b));
    return text;
}

std::optional<std::string> toBytes(QStringView text)
{
    std::string bytes;
    bytes.reserve(std::size_t(text.size()));
    for (const QChar c : text) {
        const auto b = toByte(c);
        if (!b)
            return std::nullopt;
        bytes.push_back(static_cast<char>(*b));
    }
    return bytes;
}

bool canEncode(QStringView text)
{
    for (const QChar c : text)
        if (!toByte(c))
            return false;
    return true;
}

} // namespace Cp1250
