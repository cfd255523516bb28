#include "FileAccess.h"

#include "TableError.h"

namespace table {

void FileFailure(FileProblem problem, long code, const std::string &name)
{
    switch (problem) {
    case FileProblem::NotFound:
        throw TableError("File not found", name);
    case FileProblem::AccessDenied:
        throw TableError("File access denied", name);
    case FileProblem::DiskFull:
        throw TableError("Disk full", name);
    case FileProblem::InUse:
        throw TableError("File in use by another program", name);
    case FileProblem::NotRegularFile:
        throw TableError("Not a regular file", name);
    case FileProblem::Other:
        break;
    }
    throw TableError("I/O error " + std::to_string(code), name);
}

} // namespace table
