#include "text/TextCodec.h"

#include "text/Figures.h"
#include "text/HexDigits.h"
#include "text/Unicode.h"

namespace {

constexpr char32_t ControlPictures = 0x2400;
constexpr char32_t DeletePicture = 0x2421;
constexpr char32_t ReplacementMark = 0xFFFD;

// The next character of `bytes`, taken off them: one byte in Windows-1250,
// one sequence in UTF-8 (a replacement mark for a byte that begins none).
char32_t takeCharacter(std::string_view &bytes, table::Encoding encoding)
{
    if (encoding == table::Encoding::Windows1250) {
        const auto byte = static_cast<unsigned char>(bytes.front());
        bytes.remove_prefix(1);
        return table::Cp1250ToUnicode(byte);
    }
    const std::size_t length = table::Utf8SequenceLength(bytes);
    const char32_t c = length == 0 ? ReplacementMark : table::DecodeUtf8(bytes.substr(0, length));
    bytes.remove_prefix(length == 0 ? 1 : length);
    return c;
}

// The bytes of one character, appended; false when it has none.
bool appendCharacter(std::string &bytes, char32_t c, table::Encoding encoding)
{
    if (encoding == table::Encoding::Utf8) {
        table::AppendUtf8(bytes, c);
        return true;
    }
    const auto byte = table::UnicodeToCp1250(c);
    if (byte)
        bytes += static_cast<char>(*byte);
    return byte.has_value();
}

} // namespace

namespace TextCodec {

QString toDisplay(std::string_view bytes, table::Encoding encoding)
{
    QString text;
    text.reserve(qsizetype(bytes.size()));
    while (!bytes.empty()) {
        char32_t c = takeCharacter(bytes, encoding);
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
    }
    return text;
}

std::optional<std::string> toBytes(QStringView text, table::Encoding encoding)
{
    std::string bytes;
    bytes.reserve(std::size_t(text.size()));
    for (qsizetype i = 0; i < text.size(); ++i) {
        char32_t c = text[i].unicode();
        if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            c = QChar::surrogateToUcs4(text[i], text[i + 1]);
            ++i;
        } else if (QChar::isSurrogate(c)) {
            return std::nullopt;   // half a pair has no bytes
        }
        if (c < 0x20 || c == 0x7F)
            return std::nullopt;   // controls are typed as their pictures
        if (c >= ControlPictures && c < ControlPictures + 0x20)
            c -= ControlPictures;
        else if (c == DeletePicture)
            c = 0x7F;
        if (!appendCharacter(bytes, c, encoding))
            return std::nullopt;
    }
    return bytes;
}

bool canEncode(QStringView text, table::Encoding encoding)
{
    return toBytes(text, encoding).has_value();
}

bool isEditable(std::string_view bytes, table::Encoding encoding)
{
    if (encoding == table::Encoding::Windows1250)
        return true;   // one to one over all 256 bytes
    // Besides bad bytes, a control picture written as its own three bytes
    // would come back as the control byte.
    return toBytes(toDisplay(bytes, encoding), encoding) == bytes;
}

QString hexBytes(std::string_view bytes)
{
    return QString::fromStdString(table::HexBytes(bytes, " "));
}

QString hexByte(std::uint8_t byte)
{
    return QString::fromStdString(table::HexNumber(byte, 2));
}

QString hexOffset(std::uint64_t offset)
{
    return QString::fromStdString(table::HexNumber(offset, 8));
}

QString offsetText(std::uint64_t offset)
{
    return QString::fromStdString(table::OffsetText(offset));
}

QString byteCount(std::uint64_t n)
{
    return QString::fromStdString(table::ByteCount(n));
}

QString oneLine(const std::string &utf8)
{
    return QString::fromUtf8(utf8).replace(QLatin1Char('\n'), QChar(0x21B5));
}

QString unmappedNote(const table::UnmappedCharacter &character)
{
    return QStringLiteral("Znak %1 („%2”) nie ma wpisu w tablicy.").arg(character.character + 1).arg(oneLine(character.text));
}

QString decodedBackNote(const std::string &utf8)
{
    return QStringLiteral("Te bajty czytane z powrotem dają inny tekst: „%1”.").arg(oneLine(utf8));
}

} // namespace TextCodec
