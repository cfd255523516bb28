#include "TextCodec.h"

#include "Cp1250.h"

namespace {

constexpr char32_t ControlPictures = 0x2400;
constexpr char32_t DeletePicture = 0x2421;
constexpr char32_t ReplacementMark = 0xFFFD;

char32_t decode(std::string_view sequence)
{
    const auto at = [&sequence](std::size_t i) { return char32_t(static_cast<unsigned char>(sequence[i])); };
    switch (sequence.size()) {
    case 1:
        return at(0);
    case 2:
        return (at(0) & 0x1F) << 6 | (at(1) & 0x3F);
    case 3:
        return (at(0) & 0x0F) << 12 | (at(1) & 0x3F) << 6 | (at(2) & 0x3F);
    default:
        return (at(0) & 0x07) << 18 | (at(1) & 0x3F) << 12 | (at(2) & 0x3F) << 6 | (at(3) & 0x3F);
    }
}

QString utf8ToDisplay(std::string_view bytes)
{
    QString text;
    text.reserve(qsizetype(bytes.size()));
    while (!bytes.empty()) {
        const std::size_t length = table::Utf8SequenceLength(bytes);
        char32_t c = length == 0 ? ReplacementMark : decode(bytes.substr(0, length));
        if (c < 0x20)
            c += ControlPictures;
        else if (c == 0x7F)
            c = DeletePicture;
        if (QChar::requiresSurrogates(c)) {
            text += QChar(QChar::highSurrogate(c));
            text += QChar(QChar::lowSurrogate(c));
        } else {
            text += QChar(char16_t(c));
        }
        bytes.remove_prefix(length == 0 ? 1 : length);
    }
    return text;
}

void appendUtf8(std::string &bytes, char32_t c)
{
    if (c < 0x80) {
        bytes += char(c);
    } else if (c < 0x800) {
        bytes += char(0xC0 | c >> 6);
        bytes += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        bytes += char(0xE0 | c >> 12);
        bytes += char(0x80 | (c >> 6 & 0x3F));
        bytes += char(0x80 | (c & 0x3F));
    } else {
        bytes += char(0xF0 | c >> 18);
        bytes += char(0x80 | (c >> 12 & 0x3F));
        bytes += char(0x80 | (c >> 6 & 0x3F));
        bytes += char(0x80 | (c & 0x3F));
    }
}

std::optional<std::string> utf8ToBytes(QStringView text)
{
    std::string bytes;
    bytes.reserve(std::size_t(text.size()));
    for (qsizetype i = 0; i < text.size(); ++i) {
        char32_t c = text[i].unicode();
        if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            c = QChar::surrogateToUcs4(text[i], text[i + 1]);
            ++i;
        } else if (QChar::isSurrogate(c))
            return std::nullopt;   // half a pair has no bytes
        if (c < 0x20 || c == 0x7F)
            return std::nullopt;   // controls are typed as their pictures
        if (c >= ControlPictures && c < ControlPictures + 0x20)
            c -= ControlPictures;
        else if (c == DeletePicture)
            c = 0x7F;
        appendUtf8(bytes, c);
    }
    return bytes;
}

} // namespace

namespace TextCodec {

QString toDisplay(std::string_view bytes, table::Encoding encoding)
{
    return encoding == table::Encoding::Utf8 ? utf8ToDisplay(bytes) : Cp1250::toDisplay(bytes);
}

std::optional<std::string> toBytes(QStringView text, table::Encoding encoding)
{
    return encoding == table::Encoding::Utf8 ? utf8ToBytes(text) : Cp1250::toBytes(text);
}

bool canEncode(QStringView text, table::Encoding encoding)
{
    return encoding == table::Encoding::Utf8 ? utf8ToBytes(text).has_value() : Cp1250::canEncode(text);
}

bool isEditable(std::string_view bytes, table::Encoding encoding)
{
    if (encoding == table::Encoding::Windows1250)
        return true;   // one to one over all 256 bytes
    // Besides bad bytes, a control picture written as its own three bytes
    // would come back as the control byte.
    return utf8ToBytes(utf8ToDisplay(bytes)) == bytes;
}

QString hexBytes(std::string_view bytes)
{
    static constexpr char Digits[] = "0123456789ABCDEF";
    QString text;
    text.reserve(qsizetype(bytes.size()) * 3);
    for (const char b : bytes) {
        if (!text.isEmpty())
            text += QLatin1Char(' ');
        text += QLatin1Char(Digits[static_cast<unsigned char>(b) >> 4]);
        text += QLatin1Char(Digits[static_cast<unsigned char>(b) & 0xF]);
    }
    return text;
}

} // namespace TextCodec
