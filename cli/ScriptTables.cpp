#include "ScriptTables.h"

#include "CommandTable.h"
#include "model/TableError.h"

std::function<std::shared_ptr<const table::Codec>(std::string_view)> TablesBeside(const std::string &scriptName)
{
    const std::size_t slash = scriptName.find_last_of("/\\");
    const std::string folder = slash == std::string::npos ? "" : scriptName.substr(0, slash + 1);
    return [folder](std::string_view name) -> std::shared_ptr<const table::Codec> {
        const bool absolute = name.starts_with('/') || name.starts_with('\\') || (name.size() > 1 && name[1] == ':');
        try {
            return std::make_shared<const table::Codec>(tableKeys(absolute ? std::string(name) : folder + std::string(name)));
        } catch (const table::TableError &) {
            return nullptr;
        }
    };
}
