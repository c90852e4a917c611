// A stand-in skin for control tests: a 32-bit bitmap of one known colour, so
// that whatever a control copies from its skin can be recognised in its pixels.
#pragma once

#include <windows.h>

#include <cstdint>

#include "controls/gdi_count.h"
#include "controls/skin.h"

inline HBITMAP makeSolidSkin(COLORREF colour, int width, int height) {
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HBITMAP skin = gdiCreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits);
    if (!skin) return nullptr;
    const uint32_t pixel = (GetRValue(colour) << 16) | (GetGValue(colour) << 8) | GetBValue(colour);
    uint32_t* p = static_cast<uint32_t*>(bits);
    for (int i = 0; i < width * height; ++i) p[i] = pixel;
    return skin;
}

// A solid skin the size of the editor's, owned for a test's lifetime. pixel()
// is the colour as a 32-bit DIB reads back (0xRRGGBB).
class SolidSkin {
public:
    explicit SolidSkin(COLORREF colour) : colour_(colour), bitmap_(makeSolidSkin(colour, kSkinWidth, kSkinHeight)) {}
    ~SolidSkin() { gdiDeleteObject(bitmap_); }
    SolidSkin(const SolidSkin&) = delete;
    SolidSkin& operator=(const SolidSkin&) = delete;
    HBITMAP bitmap() const { return bitmap_; }
    uint32_t pixel() const {
        return (GetRValue(colour_) << 16) | (GetGValue(colour_) << 8) | GetBValue(colour_);
    }

private:
    COLORREF colour_;
    HBITMAP bitmap_;
};
