// Skin resources and the drawing helpers every kit control shares: loading
// the background bitmap and the raw 32-bit images, compositing them with
// transparency, tint and fade, key-colour copies, lines and focus frames.
#pragma once

#include <windows.h>

#include <cstdint>

// Raw pixels 0xTTBBGGRR (T = transparency, 0 opaque), row by row from the top,
// no header; width and height are those of the control that draws it.
typedef uint32_t SkinImage;

// Warm tint of lit buttons and active thumbs: red x255/235, green x248/235,
// blue x120/235 (divisor in the top byte).
constexpr COLORREF litTint = 0xEB78F8FF;

// Skin resource ids.
enum SkinResourceId : int {
    kSkinBackground = 103,
    kImgEditFace = 118,
    kImgThumbHorizontal = 119,
    kImgButtonPressed = 120,
    kImgArrowPressed = 121,
    kImgSetupNormal = 122,
    kImgSetupPressed = 123,
    kImgButtonNormal = 124,
    kImgArrowNormal = 125,
    kImgMeterLit = 128,
    kImgMeterUnlit = 129,
    kImgSmallButton = 130,
    kImgWideButtonNormal = 135,
    kImgWideButtonPressed = 137,
    kImgThumbTall = 139,
    kImgThumbShort = 140,
    kBmpLightOff = 111,
    kBmpLightDarkRed = 112,
    kBmpLightRed = 113,
    kBmpLightGreen = 141,
    kBmpLightYellow = 142,
    kBmpSideGlyph = 7500,
};

constexpr int kSkinWidth = 506;
constexpr int kSkinHeight = 314;
// The editor's sizes in percent; the artwork exists at each.
constexpr int kSkinSizes[] = {100, 125, 150, 175, 200};
constexpr int kSkinSizeCount = 5;

const SkinImage* loadSkinImage(HMODULE module, int id);
HBITMAP loadSkinBitmap(HMODULE module, int id, HPALETTE* palette);
HPALETTE createBitmapPalette(const BITMAPINFOHEADER* header, int* count);

// scale: the editor's size in percent; the tint region's untinted border
// (one or two pixels at 100 %) scales with it.
void blendSkinImage(HDC dc, int x, int y, int width, int height, const SkinImage* image, int fade,
                    COLORREF tint, int tintRegion, int scale = 100);
void blendSkinImagePart(HDC dc, int x, int y, int width, int height, int sourceX, int sourceY,
                        const SkinImage* image, int fade, COLORREF tint, int rowLength);
void drawKeyedBitmap(HDC dc, int x, int y, HBITMAP bitmap, int sourceX, int sourceY, int width, int height,
                     COLORREF keyColour);
void drawLine(HDC dc, int x1, int y1, int x2, int y2, COLORREF colour);
// drawLine widened to width pixels: copies one pixel apart below a line that
// runs more across than down, right of one that runs more down.
void drawWideLine(HDC dc, int x1, int y1, int x2, int y2, COLORREF colour, int width);
// The frames are width pixels thick (1 at 100 %), growing inward.
void drawFocusFrame(HDC dc, const RECT* rect, int width = 1);
void drawEditFocusFrame(HDC dc, const RECT* rect, int width = 1);

// Resource id of a skin bitmap or image at an editor size: the 100 % id
// itself, else size x 100 + id (15103: the skin at 150 %).
constexpr int scaledSkinId(int id, int scale) { return scale == 100 ? id : scale * 100 + id; }

// The art of the larger sizes is stored packed (RCDATA, controls/inflate.h).
// loadPackedResource: the unpacked bytes in a buffer the caller frees with
// free(), and their count; null when the resource is missing or damaged.
uint8_t* loadPackedResource(HMODULE module, int id, size_t* size);
// A packed skin image of width x height pixels (its size checked), freed
// with free().
SkinImage* loadPackedSkinImage(HMODULE module, int id, int width, int height);
// A packed 24-bit bitmap (its packed DIB), made compatible with the screen
// like loadSkinBitmap does; deleted with gdiDeleteObject.
HBITMAP loadPackedSkinBitmap(HMODULE module, int id);
void childRectInParent(HWND window, RECT* rect);

// Copies the part of the skin under a child window into dc at (0, 0): how a
// kit control paints its background. Does nothing for a null skin.
void paintSkinBehind(HWND window, HDC dc, HBITMAP skin);

// The skin bitmap is selected into a memory context only for the moment of a
// copy (a bitmap can sit in one context at a time): owners must not keep it
// selected anywhere while the controls paint.

// Standard RLE8 decoding (runs, end of line, end of bitmap, delta, absolute
// runs padded to an even length) into a zeroed bottom-up buffer of height rows
// of stride bytes; what loadSkinBitmap does with a BI_RLE8 resource. Reads stop
// at the end of the data and writes outside width x height are dropped.
void decodeRle8(const BYTE* data, size_t size, BYTE* out, int width, int height, int stride);
