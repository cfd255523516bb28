#pragma once

#include "model/TableError.h"

#include <optional>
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

// Why a table or a file could not be read or written, in the words the
// program's other messages use.
inline std::string ReasonOf(const table::TableError &error)
{
    const std::optional<table::FileProblem> problem = error.problem();
    if (!problem)
        return error.what();
    switch (*problem) {
    case table::FileProblem::NotFound:
        return "nie ma takiego pliku";
    case table::FileProblem::AccessDenied:
        return "brak dostępu do pliku";
    case table::FileProblem::DiskFull:
        return "dysk jest pełny";
    case table::FileProblem::InUse:
        return "plik jest używany przez inny program";
    case table::FileProblem::NotRegularFile:
        return "to nie jest zwykły plik, tylko folder, potok albo urządzenie";
    case table::FileProblem::Other:
        break;
    }
    return "błąd wejścia-wyjścia " + std::to_string(error.systemCode());
}

// The reason, after the name of the file it concerns.
inline std::string ErrorMessage(const table::TableError &error)
{
    return error.fileName().empty() ? ReasonOf(error) : error.fileName() + ": " + ReasonOf(error);
}
