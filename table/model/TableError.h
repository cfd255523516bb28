#pragma once

#include <stdexcept>
#include <string>

namespace table {

// The one error the table code raises. what() is the message the user is
// shown ("File not found", "Disk full", "I/O error 5"...); fileName() names
// the file it concerns, empty when there is none.
class TableError : public std::runtime_error
{
public:
    explicit TableError(const std::string &message, std::string fileName = {})
        : std::runtime_error(message), m_fileName(std::move(fileName)) {}

    const std::string &fileName() const { return m_fileName; }

private:
    std::string m_fileName;
};

} // namespace table
