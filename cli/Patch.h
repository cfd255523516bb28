#pragma once

#include "Arguments.h"

#include <string_view>

// patch: an IPS or BPS patch from one file to another.
extern const std::string_view PatchUsage;
int PatchCommand(const Arguments &arguments);
