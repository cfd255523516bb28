#pragma once

#include "codec/Codec.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>

// The tables a script's "#ADDTBL" lines name, each read from its file
// relative to the script's folder (as Atlas reads them); null for one that
// cannot be read.
std::function<std::shared_ptr<const table::Codec>(std::string_view)> TablesBeside(const std::string &scriptName);
