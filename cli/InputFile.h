#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// A file's bytes, read only. A regular file is mapped, so that a game image
// of any size costs no copy and only the pages used are read; anything else
// (a pipe, a device) is read whole.
class InputFile
{
public:
    // Raises CommandError (exit status 2) naming the file and the reason.
    explicit InputFile(const std::string &name);
    ~InputFile();
    InputFile(const InputFile &) = delete;
    InputFile &operator=(const InputFile &) = delete;

    std::string_view bytes() const { return m_bytes; }

private:
    void *m_map = nullptr;
    std::size_t m_mapSize = 0;
    std::string m_read;
    std::string_view m_bytes;
};
