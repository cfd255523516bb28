#pragma once

#include <cstdint>
#include <string>
#include <vector>

// A greyscale PNG (8 bits a pixel) of `width` by `height` pixels, row by
// row, as the file's bytes.
std::string GreyPng(int width, int height, const std::vector<std::uint8_t> &grey);
