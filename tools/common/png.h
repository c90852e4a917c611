// PNG files for the tools' pictures (kitgallery, gatehost editor --screenshot):
// 8-bit RGB in stored (uncompressed) deflate blocks, so no compression library
// is needed.
#pragma once

#include <cstdint>

// pixels: width * height words 0x00RRGGBB, top row first, which is what a
// 32-bit top-down DIB section holds. Returns false if the file cannot be
// written completely.
bool writePng(const char* path, const uint32_t* pixels, int width, int height);
