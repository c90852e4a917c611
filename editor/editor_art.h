// The skin at one editor size: background and palette, the images the
// controls are handed, the readouts' font and the indicator bitmaps, loaded
// when the window opens or changes size and released with it.
#pragma once

#include <windows.h>

#include "controls/skin.h"
#include "editor/editor_ids.h"

struct EditorArt {
    HBITMAP background = nullptr;
    HPALETTE palette = nullptr;
    HFONT font = nullptr;
    bool fontOwned = false;
    HBITMAP indicators[kIndicatorCount] = {};
    const SkinImage* images[kEditorImageCount] = {};
    SkinImage* ownedImages[kEditorImageCount] = {};  // the unpacked images of a larger size
};

// Loads the art of size `scale` (percent); the font falls back to the
// system's when it cannot be made.
void loadEditorArt(EditorArt& art, int scale);
void releaseEditorArt(EditorArt& art);
// Paints the background of a window of size `scale` onto dc.
void paintEditorBackground(HDC dc, const EditorArt& art, int scale);
