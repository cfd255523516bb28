#include "io/FileAccess.h"

namespace table {

void FileFailure(FileProblem problem, long code, const std::string &name)
{
    throw TableError(problem, code, name);
}

bool MappedFile::copy(std::size_t offset, std::size_t size, char *to) const
{
    if (size == 0)
        return offset <= m_size;
    // The size asked first spares the signal in all but a race with the
    // program that cuts the file; the guard covers that race.
    if (offset > m_size || size > m_size - offset || offset + size > sizeNow())
        return false;
    return GuardedCopy(to, static_cast<const char *>(m_view) + offset, size);
}

} // namespace table
