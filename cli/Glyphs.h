#pragma once

#include "Arguments.h"

#include <string_view>

// morvane-tbl glyphs: a game's font in a file, its glyphs recognised, as
// table lines.
extern const std::string_view GlyphsUsage;
int Glyphs(const Arguments &arguments);
