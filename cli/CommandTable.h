#pragma once

#include "codec/Codec.h"

#include <string>
#include <vector>

// A table's keys as the codec takes them, each once, with their texts in
// UTF-8: read as a save would read the file, but with no document around it.
std::vector<table::TableKey> tableKeys(const std::string &name);
