/*
 * Loads the editor's skin at one size, frees it again and paints the background. loadEditorArt
 * fills an EditorArt record, whose entries sit at fixed indices, so the tables here must stay in
 * step with the index order their users expect. releaseEditorArt empties the record and must run
 * before another load into it, because loading overwrites the handles without freeing them.
 * paintEditorBackground only reads the record and must be given the scale it was loaded with.
 */
#include "editor/editor_art.h"

#include <cstdlib>

#include "controls/gdi_count.h"
#include "controls/kit.h"
#include "controls/module.h"

namespace {

// Runs parallel to kImageSizes: entry 3, kImgArrowPressed, is 15 by 21 there. Insert or move
// entries in both tables together.
constexpr int kImageIds[kEditorImageCount] = {
    kImgEditFace,     kImgThumbHorizontal, kImgButtonPressed, kImgArrowPressed, kImgSetupNormal,
    kImgSetupPressed, kImgButtonNormal,    kImgArrowNormal,   kImgMeterLit,     kImgMeterUnlit,
    kImgSmallButton,  kImgWideButtonNormal, kImgWideButtonPressed, kImgThumbTall, kImgThumbShort,
};

// Width and height of each image at 100 % (the larger sizes' images are
// each of these scaled).
constexpr int kImageSizes[kEditorImageCount][2] = {
    {40, 21}, {29, 16}, {76, 21}, {15, 21}, {61, 21}, {61, 21}, {76, 21}, {15, 21},
    {12, 152}, {12, 152}, {40, 21}, {50, 21}, {50, 21}, {16, 29}, {18, 13},
};

constexpr int kIndicatorIds[kIndicatorCount] = {kBmpLightOff, kBmpLightDarkRed, kBmpLightRed, kBmpLightGreen,
                                                kBmpLightYellow};

}  // namespace

void loadEditorArt(EditorArt& art, int scale) {
    // The 100 % art is used in place; the larger sizes' is stored packed
    // and unpacked here, into buffers the editor owns while the window exists.
    if (scale == 100) {
        art.background = loadSkinBitmap(moduleInstance, kSkinBackground, &art.palette);
        for (int i = 0; i < kEditorImageCount; ++i) art.images[i] = loadSkinImage(moduleInstance, kImageIds[i]);
    } else {
        // No palette is loaded on this path, so art.palette keeps the null it had.
        art.background = loadPackedSkinBitmap(moduleInstance, scaledSkinId(kSkinBackground, scale));
        for (int i = 0; i < kEditorImageCount; ++i) {
            art.ownedImages[i] = loadPackedSkinImage(moduleInstance, scaledSkinId(kImageIds[i], scale),
                                                 kitScaled(kImageSizes[i][0], scale),
                                                 kitScaled(kImageSizes[i][1], scale));
            art.images[i] = art.ownedImages[i];
        }
    }

    LOGFONTA logical = {};
    lstrcpynA(logical.lfFaceName, "Arial", LF_FACESIZE);
    // A positive height asks GDI for the cell height, internal leading included.
    logical.lfHeight = kitScaled(12, scale);
    logical.lfWeight = FW_NORMAL;
    art.font = gdiCreateFontIndirect(&logical);
    // Recorded before the fallback, since the stock font must not be counted as owned.
    art.fontOwned = art.font != nullptr;
    if (!art.font) art.font = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));

    for (int i = 0; i < kIndicatorCount; ++i)
        art.indicators[i] = scale == 100 ? gdiLoadBitmap(moduleInstance, kIndicatorIds[i])
                                     : loadPackedSkinBitmap(moduleInstance, scaledSkinId(kIndicatorIds[i], scale));
}

void releaseEditorArt(EditorArt& art) {
    gdiDeleteObject(art.background);
    art.background = nullptr;
    if (art.fontOwned) gdiDeleteObject(art.font);
    art.font = nullptr;
    art.fontOwned = false;
    gdiDeleteObject(art.palette);
    art.palette = nullptr;
    for (HBITMAP& bitmap : art.indicators) {
        gdiDeleteObject(bitmap);
        bitmap = nullptr;
    }
    for (int i = 0; i < kEditorImageCount; ++i) {
        // Only the unpacked copies are freed. At 100 % these entries are null, which free ignores,
        // and images[i] points at art used in place.
        free(art.ownedImages[i]);
        art.ownedImages[i] = nullptr;
        art.images[i] = nullptr;
    }
}

void paintEditorBackground(HDC dc, const EditorArt& art, int scale) {
    if (!art.background) return;
    ScopedMemoryDC memory(dc);
    if (!memory) return;
    // Declared after memory, so it is destroyed first, while the DC still exists.
    ScopedSelect keep(memory, art.background);
    const int width = kitScaled(kEditorWidth, scale), skinHeight = kitScaled(kSkinHeight, scale);
    BitBlt(dc, 0, 0, width, skinHeight, memory, 0, 0, SRCCOPY);
    // The window is two rows (at 100 %) taller than the skin: repeat its
    // last row so that the bottom edge shows no seam.
    for (int y = skinHeight; y < kitScaled(kEditorHeight, scale); ++y)
        BitBlt(dc, 0, y, width, 1, memory, 0, skinHeight - 1, SRCCOPY);
}
