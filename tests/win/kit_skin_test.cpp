// Compositing arithmetic, key-colour copies, lines, frames and resource
// loading of the skin helpers, read back from 32-bit memory canvases.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "controls/gdi_count.h"
#include "controls/skin.h"
#include "kit_fixture.h"

namespace {

// The two colour layouts differ: a source word keeps red in its lowest byte with transparency T on
// top, while canvas values keep red in the highest of three bytes. Thus 0x0038220C reads back as
// 0x0C2238.
struct PixelCase {
    const char* what;
    uint32_t word;         // source pixel 0xTTBBGGRR
    uint32_t destination;  // 0xRRGGBB
    // 255 means no extra fading. Lower values make the image more transparent, so even an opaque
    // pixel lets the destination through.
    int fade;
    uint32_t expected;     // 0xRRGGBB
};

// Each channel is s + ((d - s) x (T + 1) >> 8), with T first raised by the fade. In the last row T
// is 64, so the weight is 65: red stays 128, green is 64 + (191 x 65 >> 8) = 112, and blue is 32 +
// (-32 x 65 >> 8) = 32 - 9 = 23. The shift rounds negative differences down, not toward zero.
const PixelCase kPixelCases[] = {
    {"fully transparent leaves the destination", 0xFF000000, 0x0AC81E, 255, 0x0AC81E},
    {"opaque replaces the destination exactly", 0x0038220C, 0xFFFFFF, 255, 0x0C2238},
    {"black shadow T=0xE6 over white is 25 darker", 0xE6000000, 0xFFFFFF, 255, 0xE6E6E6},
    {"T=1 weighs the destination 2/256", 0x01000000, 0xFFFFFF, 255, 0x010101},
    {"half transparent white over black rounds down", 0x80FFFFFF, 0x000000, 255, 0x7E7E7E},
    {"fade 160 lets 161/256 of white through opaque black", 0x00000000, 0xFFFFFF, 160, 0xA0A0A0},
    {"fade 160: negative difference shifts toward minus infinity", 0x00FFFFFF, 0x000000, 160, 0x5E5E5E},
    {"fade 192 raises T=128 to 223", 0x80000000, 0xFFFFFF, 192, 0xDFDFDF},
    {"fade 192 over a fully transparent pixel still transparent", 0xFF00FF00, 0x102030, 192, 0x102030},
    {"channels blend separately", 0x40204080, 0x80FF00, 255, 0x807017},
};

TEST(SkinCompositing, PixelArithmetic) {
    for (const PixelCase& c : kPixelCases) {
        // The image covers only the middle of three pixels, so a write too far to the left or
        // right shows up in a neighbour.
        Canvas canvas(3, 1, c.destination);
        SkinImage pixel = c.word;
        blendSkinImage(canvas.dc(), 1, 0, 1, 1, &pixel, c.fade, 0, 0);
        EXPECT_EQ(canvas.at(1, 0), c.expected) << c.what;
        EXPECT_EQ(canvas.at(0, 0), c.destination) << c.what << ": outside the image";
        EXPECT_EQ(canvas.at(2, 0), c.destination) << c.what << ": outside the image";
    }
}

// The tint's top byte is the common divisor and its lower three bytes scale red, green and blue.
// For 0x80FF0080 that gives red 200 x 128/128 = 200, green 0 and blue 200 x 255/128 = 398, capped
// at 255. Quotients are truncated, and a tint of 0 has to bypass the division. The black canvas
// also shows that an opaque unfaded pixel is copied exactly: a weight of 1/256 would turn 200 into
// 199.
TEST(SkinCompositing, TintScalesEachChannelAndSaturates) {
    struct TintCase {
        uint32_t word;
        COLORREF tint;
        uint32_t expected;
    } cases[] = {
        {0x00646464, litTint, rgb(108, 105, 51)},  // 100 x 255/235, x 248/235, x 120/235
        {0x00FAFAFA, litTint, rgb(255, 255, 127)}, // 271 and 263 saturate at 255
        {0x00C8C8C8, 0x80FF0080, rgb(200, 0, 255)},  // k0 = k3: unchanged; 0; 398 -> 255
        {0x00C8C8C8, 0, rgb(200, 200, 200)},       // no tint
    };
    for (const TintCase& c : cases) {
        Canvas canvas(5, 5, 0);
        std::vector<SkinImage> image = solidImage(5, 5, c.word);
        blendSkinImage(canvas.dc(), 0, 0, 5, 5, image.data(), 255, c.tint, 0);
        EXPECT_EQ(canvas.at(2, 2), c.expected) << std::hex << c.word << " tint " << c.tint;
    }
}

// Region 0 tints the whole face. Region 2 spares one pixel left and top and two right and bottom;
// regions 1 and 7 spare two left and top and one right and bottom. Spared pixels are still drawn,
// just untinted.
TEST(SkinCompositing, TintRegionsLeaveTheDocumentedBorders) {
    struct RegionCase {
        int region;
        int firstColumn, lastColumn, firstRow, lastRow;  // tinted, inclusive
    } cases[] = {
        {0, 0, 75, 0, 20},
        {2, 1, 73, 1, 18},
        {1, 2, 74, 2, 19},
        {7, 2, 74, 2, 19},
    };
    const uint32_t plain = rgb(100, 100, 100), warm = rgb(108, 105, 51);
    std::vector<SkinImage> face = solidImage(76, 21, 0x00646464);
    for (const RegionCase& c : cases) {
        Canvas canvas(76, 21, 0);
        blendSkinImage(canvas.dc(), 0, 0, 76, 21, face.data(), 255, litTint, c.region);
        // Row 10 and column 30 lie inside the tinted area of every case, so each scan crosses only
        // the two borders it is meant to check.
        for (int x = 0; x < 76; ++x) {
            bool inside = x >= c.firstColumn && x <= c.lastColumn;
            EXPECT_EQ(canvas.at(x, 10), inside ? warm : plain) << "region " << c.region << " column " << x;
        }
        for (int y = 0; y < 21; ++y) {
            bool inside = y >= c.firstRow && y <= c.lastRow;
            EXPECT_EQ(canvas.at(30, y), inside ? warm : plain) << "region " << c.region << " row " << y;
        }
    }
}

TEST(SkinCompositing, PartCopiesTheSourceRectangleAndTintsInsideTwoPixels) {
    // 8 x 6 image whose red channel is the column and green the row.
    std::vector<SkinImage> image;
    // Rows are stored one after another, top row first. The largest values, 140 and 100, fit in a
    // byte, so neither spills into the next channel and T stays 0, which is opaque.
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 8; ++x) image.push_back(static_cast<SkinImage>(x * 20 | (y * 20) << 8));
    Canvas canvas(20, 20, 0);
    // The last argument is the source row length, not a tint region. The part starts at column 4
    // of row 3, so its first pixel is (80, 60, 0); stepping by the drawn width of 3 instead of 8
    // would pick up wrong pixels on the second row.
    blendSkinImagePart(canvas.dc(), 10, 12, 3, 2, 4, 3, image.data(), 255, 0, 8);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) EXPECT_EQ(canvas.at(10 + x, 12 + y), rgb((4 + x) * 20, (3 + y) * 20, 0));
    // These are the first pixel right of the 3 x 2 part and the first one below it.
    EXPECT_EQ(canvas.at(13, 12), 0u);
    EXPECT_EQ(canvas.at(10, 14), 0u);

    // Row length 0 means the drawn width.
    SkinImage narrow[] = {0x000000FF, 0x0000FF00, 0x00FF0000, 0x00FFFFFF};
    Canvas second(2, 2, 0);
    blendSkinImagePart(second.dc(), 0, 0, 2, 2, 0, 0, narrow, 255, 0, 0);
    EXPECT_EQ(second.at(0, 0), rgb(255, 0, 0));
    EXPECT_EQ(second.at(1, 0), rgb(0, 255, 0));
    EXPECT_EQ(second.at(0, 1), rgb(0, 0, 255));
    EXPECT_EQ(second.at(1, 1), rgb(255, 255, 255));

    // The part's tint always spares two pixels left and top, one right and bottom.
    std::vector<SkinImage> face = solidImage(10, 10, 0x00646464);
    Canvas tinted(10, 10, 0);
    blendSkinImagePart(tinted.dc(), 0, 0, 10, 10, 0, 0, face.data(), 255, litTint, 0);
    EXPECT_EQ(tinted.at(1, 5), rgb(100, 100, 100));
    EXPECT_EQ(tinted.at(2, 5), rgb(108, 105, 51));
    EXPECT_EQ(tinted.at(8, 5), rgb(108, 105, 51));
    EXPECT_EQ(tinted.at(9, 5), rgb(100, 100, 100));
    EXPECT_EQ(tinted.at(5, 1), rgb(100, 100, 100));
    EXPECT_EQ(tinted.at(5, 8), rgb(108, 105, 51));
}

// The single source pixel is opaque black, so any drawing at all would change the canvas colour.
// The empty, negative and null cases must also leave the count of live GDI objects as it was.
TEST(SkinCompositing, NothingIsDrawnForEmptySizesOrNoImage) {
    SkinImage pixel = 0;
    Canvas canvas(4, 4, 0xABCDEF);
    long before = gdiLiveObjects();
    blendSkinImage(canvas.dc(), 0, 0, 0, 4, &pixel, 255, 0, 0);
    blendSkinImage(canvas.dc(), 0, 0, 4, -1, &pixel, 255, 0, 0);
    blendSkinImage(canvas.dc(), 0, 0, 4, 4, nullptr, 255, 0, 0);
    blendSkinImagePart(canvas.dc(), 0, 0, 4, 4, 0, 0, nullptr, 255, 0, 0);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) EXPECT_EQ(canvas.at(x, y), 0xABCDEFu);
    EXPECT_EQ(gdiLiveObjects(), before);
}

TEST(SkinDrawing, LineLeavesItsEndPointOut) {
    Canvas canvas(16, 8, 0);
    drawLine(canvas.dc(), 0, 5, 10, 5, RGB(255, 255, 255));
    for (int x = 0; x < 10; ++x) EXPECT_EQ(canvas.at(x, 5), 0xFFFFFFu) << x;
    EXPECT_EQ(canvas.at(10, 5), 0u);
    // The rows above and below stay black, so the line is one pixel thick.
    EXPECT_EQ(canvas.at(5, 4), 0u);
    EXPECT_EQ(canvas.at(5, 6), 0u);
}

TEST(SkinDrawing, FocusFramesOutlineTheRectangle) {
    // Right and bottom are exclusive, as usual for a RECT: the frame's last column is 9 and its
    // last row is 7.
    RECT rect = {2, 3, 10, 8};
    Canvas grey(12, 10, 0);
    drawFocusFrame(grey.dc(), &rect);
    for (int x = 2; x < 10; ++x) {
        EXPECT_EQ(grey.at(x, 3), 0x909090u) << x;
        EXPECT_EQ(grey.at(x, 7), 0x909090u) << x;
    }
    for (int y = 3; y < 8; ++y) {
        EXPECT_EQ(grey.at(2, y), 0x909090u) << y;
        EXPECT_EQ(grey.at(9, y), 0x909090u) << y;
    }
    // The first two probes lie just past the exclusive edges; the third shows that the inside is
    // not filled.
    EXPECT_EQ(grey.at(10, 3), 0u);
    EXPECT_EQ(grey.at(2, 8), 0u);
    EXPECT_EQ(grey.at(5, 5), 0u);

    Canvas red(12, 10, 0);
    drawEditFocusFrame(red.dc(), &rect);
    // The edit frame is lighter on the top and left than on the bottom and right. Probing mid-edge
    // leaves open which shade the shared corners take.
    EXPECT_EQ(red.at(5, 3), rgb(225, 0, 0));
    EXPECT_EQ(red.at(2, 5), rgb(225, 0, 0));
    EXPECT_EQ(red.at(5, 7), rgb(200, 0, 0));
    EXPECT_EQ(red.at(9, 5), rgb(200, 0, 0));
    EXPECT_EQ(red.at(5, 5), 0u);
}

TEST(SkinDrawing, KeyedBitmapLeavesKeyPixelsTransparent) {
    const uint32_t magenta = rgb(255, 0, 255);
    Canvas source(6, 3, rgb(10, 20, 30));
    source.set(2, 1, magenta);
    source.set(4, 2, magenta);
    source.set(3, 1, rgb(250, 0, 250));  // near the key is not the key
    // GDI allows a bitmap to be selected into only one device context at a time, so it has to
    // leave this canvas before it can be selected elsewhere.
    source.unselect();

    Canvas target(8, 6, rgb(90, 90, 90));
    long before = gdiLiveObjects();
    // Copy the 4 x 2 part at (2, 1) of the source to (3, 2).
    drawKeyedBitmap(target.dc(), 3, 2, source.bitmap(), 2, 1, 4, 2, RGB(255, 0, 255));
    EXPECT_EQ(gdiLiveObjects(), before);
    // A source pixel (x, y) lands on (x + 1, y + 1), so the copy covers columns 3 to 6 of rows 2
    // and 3. Source (3, 1), close to the key, must arrive at (4, 2) unchanged.
    EXPECT_EQ(target.at(3, 2), rgb(90, 90, 90)) << "key pixel (2, 1)";
    EXPECT_EQ(target.at(4, 2), rgb(250, 0, 250));
    EXPECT_EQ(target.at(5, 2), rgb(10, 20, 30));
    EXPECT_EQ(target.at(6, 2), rgb(10, 20, 30));
    EXPECT_EQ(target.at(5, 3), rgb(90, 90, 90)) << "key pixel (4, 2)";
    EXPECT_EQ(target.at(3, 3), rgb(10, 20, 30));
    EXPECT_EQ(target.at(7, 2), rgb(90, 90, 90)) << "outside the copy";
    EXPECT_EQ(target.at(3, 4), rgb(90, 90, 90)) << "outside the copy";

    drawKeyedBitmap(target.dc(), 0, 0, nullptr, 0, 0, 4, 4, 0);
    EXPECT_EQ(target.at(0, 0), rgb(90, 90, 90));
}

// Deriving from the fixture gives these tests a suite name of their own along with its parent
// window; the other suites here need no window.
class SkinWindowTest : public KitTest {};

TEST_F(SkinWindowTest, ChildRectangleAndSkinBehindAChild) {
    HWND window = child(kStaticTextClass, 7, 30, 40, 20, 10);
    RECT rect;
    childRectInParent(window, &rect);
    EXPECT_EQ(rect.left, 30);
    EXPECT_EQ(rect.top, 40);
    EXPECT_EQ(rect.right, 50);
    EXPECT_EQ(rect.bottom, 50);

    PatternSkin skin;
    Canvas canvas(20, 10, 0);
    paintSkinBehind(window, canvas.dc(), skin.bitmap());
    // The canvas origin stands for the child's corner at (30, 40) in the parent, so its last pixel
    // (19, 9) must match skin pixel (49, 49). Copying from the skin's own origin would fail here.
    EXPECT_EQ(canvas.at(0, 0), PatternSkin::pixelAt(30, 40));
    EXPECT_EQ(canvas.at(19, 9), PatternSkin::pixelAt(49, 49));
    paintSkinBehind(window, canvas.dc(), nullptr);  // null skin: no copy, no crash
}

TEST(SkinResources, MissingResourcesGiveNull) {
    HMODULE module = GetModuleHandleA(nullptr);
    EXPECT_EQ(loadSkinImage(module, 9999), nullptr);
    // Starting from a non-null value proves that a failed load clears the output itself.
    HPALETTE palette = reinterpret_cast<HPALETTE>(1);
    EXPECT_EQ(loadSkinBitmap(module, 9999, &palette), nullptr);
    EXPECT_EQ(palette, nullptr);
}

TEST(SkinResources, SkinBitmapLoadsAtItsSize) {
    HMODULE module = GetModuleHandleA(nullptr);
    long before = gdiLiveObjects();
    HPALETTE palette = nullptr;
    HBITMAP skin = loadSkinBitmap(module, kSkinBackground, &palette);
    if (!skin) GTEST_SKIP() << "skin resource 103 not in the resource script yet";
    BITMAP size = {};
    GetObjectA(skin, sizeof size, &size);
    EXPECT_EQ(size.bmWidth, kSkinWidth);
    EXPECT_EQ(size.bmHeight, kSkinHeight);
    EXPECT_EQ(palette, nullptr) << "24-bit skin has no palette";
    // The caller owns the loaded bitmap. The count can return to its start only if the loader also
    // released whatever it created along the way.
    gdiDeleteObject(skin);
    EXPECT_EQ(gdiLiveObjects(), before);
}

TEST(SkinResources, PaletteCopiesTheColourTable) {
    // The colour table follows the header directly, because the palette is built from a header
    // pointer alone.
    struct {
        BITMAPINFOHEADER header;
        RGBQUAD table[256];
    } dib = {};
    dib.header.biSize = sizeof(BITMAPINFOHEADER);
    dib.header.biWidth = 4;
    dib.header.biHeight = 4;
    dib.header.biPlanes = 1;
    dib.header.biBitCount = 4;
    // RGBQUAD stores blue, green, red, while PALETTEENTRY starts with red. Entry 5 is written as
    // 5, 10, 15 and must read back as red 15, green 10, blue 5.
    for (int i = 0; i < 16; ++i) dib.table[i] = {static_cast<BYTE>(i), static_cast<BYTE>(2 * i), static_cast<BYTE>(3 * i), 0};

    int count = -1;
    HPALETTE palette = createBitmapPalette(&dib.header, &count);
    ASSERT_NE(palette, nullptr);
    // With biClrUsed at 0, the table size follows from the bit depth: 2 to the power 4 is 16.
    EXPECT_EQ(count, 16);
    PALETTEENTRY entries[16] = {};
    EXPECT_EQ(GetPaletteEntries(palette, 0, 16, entries), 16u);
    EXPECT_EQ(entries[5].peRed, 15);
    EXPECT_EQ(entries[5].peGreen, 10);
    EXPECT_EQ(entries[5].peBlue, 5);
    gdiDeleteObject(palette);

    // A short table (biClrUsed) fills only its own entries.
    dib.header.biBitCount = 8;
    dib.header.biClrUsed = 3;
    palette = createBitmapPalette(&dib.header, &count);
    ASSERT_NE(palette, nullptr);
    EXPECT_EQ(count, 256);
    // Table slot 5 still holds red 15 from the loop above, so a 0 here shows that slots beyond
    // biClrUsed are not copied. The starting 1 shows that the entry was really fetched.
    PALETTEENTRY later = {1, 1, 1, 1};
    GetPaletteEntries(palette, 5, 1, &later);
    EXPECT_EQ(later.peRed, 0);
    gdiDeleteObject(palette);

    dib.header.biBitCount = 24;
    // A 24-bit image has no palette even though biClrUsed is still 3, and the count must drop to 0
    // rather than keep the earlier 256.
    EXPECT_EQ(createBitmapPalette(&dib.header, &count), nullptr);
    EXPECT_EQ(count, 0);
}

TEST(SkinResources, Rle8DecodesEveryKindOfRecord) {
    // Rows are padded to a multiple of 4 bytes, so 6 pixels take 8.
    const int width = 6, height = 4, stride = 8;
    const BYTE data[] = {
        3,    7,                  // run: 3 x 7
        0,    3,    1, 2, 3, 0,   // absolute run of 3, padded to 4 bytes
        0,    0,                  // end of line
        0,    2,    2, 1,         // delta: 2 right, 1 up (to x 2 of row 2)
        2,    9,                  // run: 2 x 9
        0,    0,                  // end of line (row 3)
        10,   5,                  // run longer than the row: clipped
        0,    1,                  // end of bitmap
        4,    4,                  // after the end: ignored
    };
    // The delta skips cells without giving them a value; starting from zero makes those gaps
    // comparable.
    BYTE out[stride * height] = {};
    decodeRle8(data, sizeof data, out, width, height, stride);
    const BYTE expected[stride * height] = {
        7, 7, 7, 1, 2, 3, 0, 0,  // row 0 (bottom)
        0, 0, 0, 0, 0, 0, 0, 0,  // row 1
        0, 0, 9, 9, 0, 0, 0, 0,  // row 2
        5, 5, 5, 5, 5, 5, 0, 0,  // row 3: clipped at the width
    };
    // Comparing the whole buffer includes the two padding bytes of each row, so a run of 10 that
    // spilled past column 5 would be caught.
    EXPECT_EQ(memcmp(out, expected, sizeof out), 0);

    // Truncated data stops without reading past its end.
    const BYTE cut[] = {0, 5, 1, 2};
    BYTE small[stride * height] = {};
    // The record promises five literal bytes but only two remain: both are written, then decoding
    // stops.
    decodeRle8(cut, sizeof cut, small, width, height, stride);
    EXPECT_EQ(small[0], 1);
    EXPECT_EQ(small[1], 2);
    EXPECT_EQ(small[2], 0);
}

}  // namespace
