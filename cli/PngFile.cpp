#include "PngFile.h"

#include <zlib.h>

namespace {

void appendBigEndian(std::string &out, std::uint32_t value)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out += char((value >> shift) & 0xFF);
}

void appendChunk(std::string &out, const char type[4], const std::string &data)
{
    appendBigEndian(out, std::uint32_t(data.size()));
    const std::string body = std::string(type, 4) + data;
    out += body;
    appendBigEndian(out, std::uint32_t(crc32(0, reinterpret_cast<const Bytef *>(body.data()), uInt(body.size()))));
}

} // namespace

std::string GreyPng(int width, int height, const std::vector<std::uint8_t> &grey)
{
    // Each row starts with its filter, none.
    std::string rows;
    for (int y = 0; y < height; ++y) {
        rows += '\0';
        rows.append(reinterpret_cast<const char *>(grey.data()) + std::size_t(y) * width, std::size_t(width));
    }
    uLongf size = compressBound(uLong(rows.size()));
    std::string deflated(size, '\0');
    compress2(reinterpret_cast<Bytef *>(deflated.data()), &size, reinterpret_cast<const Bytef *>(rows.data()),
              uLong(rows.size()), Z_BEST_COMPRESSION);
    deflated.resize(size);

    std::string png("\x89PNG\r\n\x1A\n", 8);
    std::string header;
    appendBigEndian(header, std::uint32_t(width));
    appendBigEndian(header, std::uint32_t(height));
    header += std::string("\x08\x00\x00\x00\x00", 5);   // 8 bits, greyscale, deflate, no filter, not interlaced
    appendChunk(png, "IHDR", header);
    appendChunk(png, "IDAT", deflated);
    appendChunk(png, "IEND", {});
    return png;
}
