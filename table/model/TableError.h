#pragma once

#include <optional>
#include <stdexcept>
#include <string>

namespace table {

// What the system said was wrong with a file. Each front words it in its own
// language; the system's own number (errno, or GetLastError() on Windows)
// goes with it, for Other above all.
enum class FileProblem
{
    NotFound,
    AccessDenied,
    DiskFull,
    InUse,            // another program holds it
    NotRegularFile,   // a folder, a pipe, a device
    Other,
};

// The one error the table code raises. Either a file's problem, as values
// (problem(), systemCode()), or a text the table code has worded itself
// (what(): "'x' is not a valid integer value", a tool's Polish reason).
// fileName() names the file it concerns, empty when there is none.
class TableError : public std::runtime_error
{
public:
    explicit TableError(const std::string &message, std::string fileName = {})
        : std::runtime_error(message), m_fileName(std::move(fileName)) {}
    // what() is then for a developer's log only, never for the user.
    TableError(FileProblem problem, long systemCode, std::string fileName)
        : std::runtime_error("file problem " + std::to_string(int(problem)) + ", system code "
                             + std::to_string(systemCode)),
          m_fileName(std::move(fileName)), m_problem(problem), m_systemCode(systemCode) {}

    const std::string &fileName() const { return m_fileName; }
    // None for an error worded by the table code.
    std::optional<FileProblem> problem() const { return m_problem; }
    long systemCode() const { return m_systemCode; }

private:
    std::string m_fileName;
    std::optional<FileProblem> m_problem;
    long m_systemCode = 0;
};

} // namespace table
