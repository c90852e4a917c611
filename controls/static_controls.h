// "qv:StaticText" (a centred caption on the skin that reports clicks with
// WM_COMMAND code 0), "qv:StaticImage" (a bitmap resource that reports clicks
// with IMGN_CLICKED) and "qv:StaticNoHitImage" (the same bitmap, no reports).
#pragma once

#include <windows.h>

#include "controls/kit.h"

struct StaticTextState {
    HBITMAP skin;
    HFONT font;  // WM_SETFONT; null = the stock DEFAULT_GUI_FONT
};

// Bitmap id of a static image that shows nothing.
constexpr int kNoStaticBitmap = -1;

struct StaticImageState {
    HBITMAP skin;  // received, not drawn
    int bitmapId;  // bitmap resource id, kNoStaticBitmap = none
};
