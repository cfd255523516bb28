#pragma once

#include <string>
#include <vector>

// The program's words and standard streams as the commands expect them on
// every system: the words in UTF-8, the streams carrying bytes unchanged (no
// 0A turned into 0D 0A on Windows, so encode's bytes arrive as made and the
// text is the same as on Linux).
class CommandLine
{
public:
    CommandLine(int argc, char **argv);
    ~CommandLine();
    CommandLine(const CommandLine &) = delete;
    CommandLine &operator=(const CommandLine &) = delete;

    // The words after the program's name.
    const std::vector<std::string> &words() const { return m_words; }

private:
    std::vector<std::string> m_words;
    unsigned m_consoleCodePage = 0;
};
