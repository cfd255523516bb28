#include "CommandLine.h"

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <cstdio>
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <shellapi.h>

namespace {

std::string utf8(const wchar_t *text)
{
    const int size = ::WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    std::string result(std::size_t(size > 0 ? size : 1), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, text, -1, result.data(), size, nullptr, nullptr);
    result.pop_back();   // the terminating NUL
    return result;
}

} // namespace

// argv holds the words in the console's code page, which loses every letter
// it lacks; the system keeps them in UTF-16.
CommandLine::CommandLine(int, char **)
{
    int count = 0;
    if (wchar_t **words = ::CommandLineToArgvW(::GetCommandLineW(), &count)) {
        for (int i = 1; i < count; ++i)
            m_words.push_back(utf8(words[i]));
        ::LocalFree(words);
    }
    ::_setmode(::_fileno(stdin), _O_BINARY);
    ::_setmode(::_fileno(stdout), _O_BINARY);
    ::_setmode(::_fileno(stderr), _O_BINARY);
    // A console shows the UTF-8 text for as long as the program runs; the
    // console's own code page comes back when it ends.
    if (::GetConsoleOutputCP() != 0) {
        m_consoleCodePage = ::GetConsoleOutputCP();
        ::SetConsoleOutputCP(CP_UTF8);
    }
}

CommandLine::~CommandLine()
{
    std::fflush(stdout);
    std::fflush(stderr);
    if (m_consoleCodePage != 0)
        ::SetConsoleOutputCP(m_consoleCodePage);
}

#else

CommandLine::CommandLine(int argc, char **argv) : m_words(argv + 1, argv + argc)
{
}

CommandLine::~CommandLine() = default;

#endif
