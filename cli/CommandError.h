#pragma once

#include <stdexcept>
#include <string>

// Ends a command with a message on standard error and an exit status:
// 2 for what the user asked wrongly (an option, a number, a missing file),
// 1 for what the command found wrong.
class CommandError : public std::runtime_error
{
public:
    CommandError(int status, const std::string &message)
        : std::runtime_error(message), m_status(status) {}

    int status() const { return m_status; }

private:
    int m_status;
};

inline constexpr int ExitProblems = 1;
inline constexpr int ExitUsage = 2;
