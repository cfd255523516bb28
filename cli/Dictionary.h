#pragma once

#include "Arguments.h"

#include <string_view>

// morvane-tbl dictionary: texts for a table's free cells that make a script
// take fewer bytes.
extern const std::string_view DictionaryUsage;
int Dictionary(const Arguments &arguments);
