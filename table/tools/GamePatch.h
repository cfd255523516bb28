#pragma once

#include <string>

namespace table {

class GameFile;

// A patch that turns the game file as it was opened (or read again) into
// the file with its changes, saved or not. Reads the file a piece at a time:
// IPS only about what changed, BPS the whole for its checksums. Raises
// TableError where IPS cannot say the change (see MakeIps).
std::string MakeIps(const GameFile &file);
std::string MakeBps(const GameFile &file);

} // namespace table
