#pragma once

#include "Arguments.h"

#include <string_view>

// pointers: where a file holds pointers to given offsets.
extern const std::string_view PointersUsage;
int PointersCommand(const Arguments &arguments);

// dump --pointers: the strings a pointer table points to, as a script.
int DumpThroughPointersCommand(const Arguments &arguments);
