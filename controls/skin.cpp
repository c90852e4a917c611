// Skin resources and the drawing helpers the kit controls share.
#include "controls/skin.h"

#include <cstdlib>
#include <cstring>

#include "controls/gdi_count.h"
#include "controls/inflate.h"
#include "controls/kit_scale.h"

// The pixels stay in the module's own resource memory, so the caller never frees them and may use
// the pointer only while the module is loaded. No size comes back with it.
const SkinImage* loadSkinImage(HMODULE module, int id) {
    HRSRC found = FindResourceA(module, MAKEINTRESOURCEA(id), MAKEINTRESOURCEA(10));  // RT_RCDATA
    if (!found) return nullptr;
    HGLOBAL loaded = LoadResource(module, found);
    if (!loaded) return nullptr;
    return static_cast<const SkinImage*>(LockResource(loaded));
}

namespace {

// Entries in the colour table that follows a DIB header.
int colourTableEntries(const BITMAPINFOHEADER* header) {
    // Up to 8 bits, biClrUsed counts only when it is below the full size: an 8-bit image with 16
    // there has 16 entries, while 0 or 300 gives 256.
    if (header->biBitCount <= 8) {
        int full = 1 << header->biBitCount;
        if (header->biClrUsed != 0 && header->biClrUsed < static_cast<DWORD>(full))
            return static_cast<int>(header->biClrUsed);
        return full;
    }
    // With the plain 40-byte header the three colour masks follow it, each as wide as a table
    // entry, so they are skipped as 3 entries. Longer headers hold the masks themselves.
    if (header->biCompression == BI_BITFIELDS && header->biSize == sizeof(BITMAPINFOHEADER)) return 3;
    return static_cast<int>(header->biClrUsed);
}

}  // namespace

// Every read is checked against the end of the data and every write against
// the buffer, so a damaged resource decodes partly but never overruns.
void decodeRle8(const BYTE* data, size_t size, BYTE* out, int width, int height, int stride) {
    size_t at = 0;
    int x = 0, y = 0;
    // Each step takes a pair of bytes. Testing y here also covers a delta or end of line that
    // moved below the last row, before anything is written.
    while (at + 1 < size && y < height) {
        BYTE count = data[at], value = data[at + 1];
        at += 2;
        if (count > 0) {
            // x advances even past the right edge, so an overlong run is cut off there and does
            // not wrap into the next row. The bytes 05 07 write five pixels of value 7.
            for (int i = 0; i < count; ++i, ++x)
                if (x < width) out[y * stride + x] = value;
            continue;
        }
        if (value == 0) {  // end of line
            x = 0;
            ++y;
        } else if (value == 1) {  // end of bitmap
            break;
        } else if (value == 2) {  // delta
            if (at + 1 >= size) break;
            x += data[at];
            y += data[at + 1];
            at += 2;
        } else {  // absolute run, padded to an even length
            // value is at least 3 here, because 0 to 2 are the escapes above. For example, 00 03
            // 0A 0B 0C 00 writes three pixels and then skips the padding byte.
            for (int i = 0; i < value && at < size; ++i, ++x, ++at)
                if (x < width) out[y * stride + x] = data[at];
            if (value & 1) ++at;
        }
    }
}

HPALETTE createBitmapPalette(const BITMAPINFOHEADER* header, int* count) {
    // Cleared first, so every failure path reports zero entries.
    if (count) *count = 0;
    if (!header || header->biBitCount > 8) return nullptr;
    int entries = 1 << header->biBitCount;
    int present = colourTableEntries(header);
    // LOGPALETTE already contains one entry, so this leaves room for one more than is needed.
    size_t bytes = sizeof(LOGPALETTE) + sizeof(PALETTEENTRY) * entries;
    LOGPALETTE* logical = static_cast<LOGPALETTE*>(calloc(1, bytes));
    if (!logical) return nullptr;
    logical->palVersion = 0x300;
    logical->palNumEntries = static_cast<WORD>(entries);
    const RGBQUAD* table =
        reinterpret_cast<const RGBQUAD*>(reinterpret_cast<const BYTE*>(header) + header->biSize);
    // A table shorter than 2^bits (biClrUsed) leaves the remaining entries black.
    for (int i = 0; i < present && i < entries; ++i) {
        logical->palPalEntry[i].peRed = table[i].rgbRed;
        logical->palPalEntry[i].peGreen = table[i].rgbGreen;
        logical->palPalEntry[i].peBlue = table[i].rgbBlue;
        logical->palPalEntry[i].peFlags = 0;
    }
    HPALETTE palette = gdiCreatePalette(logical);
    free(logical);
    // Reports the full 2^bits and not the number of entries present: a 4-bit image with 10 colours
    // gives 16. The caller owns the returned palette.
    if (palette && count) *count = entries;
    return palette;
}

HBITMAP loadSkinBitmap(HMODULE module, int id, HPALETTE* palette) {
    if (palette) *palette = nullptr;
    HRSRC found = FindResourceA(module, MAKEINTRESOURCEA(id), MAKEINTRESOURCEA(2));  // RT_BITMAP
    if (!found) return nullptr;
    HGLOBAL loaded = LoadResource(module, found);
    if (!loaded) return nullptr;
    const BITMAPINFOHEADER* header = static_cast<const BITMAPINFOHEADER*>(LockResource(loaded));
    DWORD resourceSize = SizeofResource(module, found);
    // Needs at least a full BITMAPINFOHEADER, in the resource and by its own biSize, before any
    // later field is relied on. The shorter core header is refused.
    if (!header || resourceSize < sizeof(BITMAPINFOHEADER) || header->biSize < sizeof(BITMAPINFOHEADER))
        return nullptr;
    size_t tableBytes = sizeof(RGBQUAD) * colourTableEntries(header);
    size_t headerBytes = header->biSize + tableBytes;
    // Must come before the table is read or the pixel pointer is used. It also keeps resourceSize
    // - headerBytes from wrapping below zero when it is passed to the decoder.
    if (headerBytes > resourceSize) return nullptr;
    const BYTE* bits = reinterpret_cast<const BYTE*>(header) + headerBytes;

    HPALETTE made = createBitmapPalette(header, nullptr);
    if (palette)
        *palette = made;

    ScopedWindowDC screen(nullptr);
    HPALETTE previousPalette = nullptr;
    // The palette has to be realised before the bitmap is created, as the conversion to a palette
    // display uses the colours selected in this context.
    if (made && screen) {
        previousPalette = SelectPalette(screen, made, FALSE);
        RealizePalette(screen);
    }

    HBITMAP bitmap = nullptr;
    if (header->biCompression == BI_RLE8 && header->biBitCount == 8) {
        int width = header->biWidth;
        int height = header->biHeight < 0 ? -header->biHeight : header->biHeight;
        // Rows of a DIB are padded to 4 bytes: a width of 10 gives 13 & ~3 = 12.
        int stride = (width + 3) & ~3;
        // Zero filling gives pixels the data skips colour index 0. The extra byte keeps the
        // request above zero for a height of 0, and a width of 0 or less ends with no bitmap.
        BYTE* pixels = width > 0 ? static_cast<BYTE*>(calloc(static_cast<size_t>(stride) * height + 1, 1)) : nullptr;
        BYTE* copy = static_cast<BYTE*>(malloc(headerBytes));
        if (pixels && copy) {
            decodeRle8(bits, resourceSize - headerBytes, pixels, width, height, stride);
            // Header and colour table are copied because the resource itself must not be changed.
            // The copy is then marked uncompressed to match the decoded pixels.
            memcpy(copy, header, headerBytes);
            BITMAPINFOHEADER* plain = reinterpret_cast<BITMAPINFOHEADER*>(copy);
            plain->biCompression = BI_RGB;
            plain->biSizeImage = static_cast<DWORD>(stride) * height;
            bitmap = gdiCreateDIBitmap(screen, plain, CBM_INIT, pixels, reinterpret_cast<BITMAPINFO*>(copy),
                                       DIB_RGB_COLORS);
        }
        free(copy);
        free(pixels);
    } else {
        bitmap = gdiCreateDIBitmap(screen, header, CBM_INIT, bits, reinterpret_cast<const BITMAPINFO*>(header),
                                   DIB_RGB_COLORS);
    }

    // Goes before the deletions below, since a palette must not be deleted while it is selected in
    // a context.
    if (previousPalette && screen) SelectPalette(screen, previousPalette, FALSE);
    // On failure the palette is dropped and the out parameter cleared again, so a caller that gets
    // no bitmap has nothing to release.
    if (!bitmap && made) {
        gdiDeleteObject(made);
        made = nullptr;
        if (palette) *palette = nullptr;
    }
    // Without an out parameter nobody would own the palette.
    if (made && !palette) gdiDeleteObject(made);
    return bitmap;
}

uint8_t* loadPackedResource(HMODULE module, int id, size_t* size) {
    if (size) *size = 0;
    HRSRC found = FindResourceA(module, MAKEINTRESOURCEA(id), MAKEINTRESOURCEA(10));  // RT_RCDATA
    if (!found) return nullptr;
    HGLOBAL loaded = LoadResource(module, found);
    const uint8_t* data = loaded ? static_cast<const uint8_t*>(LockResource(loaded)) : nullptr;
    const size_t stored = SizeofResource(module, found);
    const size_t unpacked = packedSize(data, stored);
    if (unpacked == 0) return nullptr;
    uint8_t* out = static_cast<uint8_t*>(malloc(unpacked));
    if (!out) return nullptr;
    if (!unpack(data, stored, out, unpacked)) {
        free(out);
        return nullptr;
    }
    if (size) *size = unpacked;
    return out;
}

SkinImage* loadPackedSkinImage(HMODULE module, int id, int width, int height) {
    size_t size = 0;
    uint8_t* data = loadPackedResource(module, id, &size);
    if (data && (width <= 0 || height <= 0 || size != static_cast<size_t>(width) * height * 4)) {
        free(data);
        data = nullptr;
    }
    return reinterpret_cast<SkinImage*>(data);
}

HBITMAP loadPackedSkinBitmap(HMODULE module, int id) {
    size_t size = 0;
    uint8_t* dib = loadPackedResource(module, id, &size);
    if (!dib) return nullptr;
    HBITMAP bitmap = nullptr;
    const BITMAPINFOHEADER* header = reinterpret_cast<const BITMAPINFOHEADER*>(dib);
    if (size >= sizeof(BITMAPINFOHEADER) && header->biSize == sizeof(BITMAPINFOHEADER) && header->biBitCount == 24 &&
        header->biCompression == BI_RGB && header->biWidth > 0 && header->biHeight != 0) {
        const int height = header->biHeight < 0 ? -header->biHeight : header->biHeight;
        const size_t stride = (static_cast<size_t>(header->biWidth) * 3 + 3) & ~static_cast<size_t>(3);
        if (size - sizeof(BITMAPINFOHEADER) >= stride * height) {
            ScopedWindowDC screen(nullptr);
            bitmap = gdiCreateDIBitmap(screen, header, CBM_INIT, dib + sizeof(BITMAPINFOHEADER),
                                       reinterpret_cast<const BITMAPINFO*>(header), DIB_RGB_COLORS);
        }
    }
    free(dib);
    return bitmap;
}

namespace {

struct TintRegion {
    int left, top, right, bottom;  // inclusive, in the drawn rectangle
};

// Weight 0 gives the source and 256 the destination exactly. Source 200 over destination 100 at
// weight 128 gives 200 + (-100 * 128 >> 8) = 150.
inline uint8_t blendChannel(int source, int destination, int weight) {
    return static_cast<uint8_t>(source + (((destination - source) * weight) >> 8));
}

// Reads back the destination, composites width x height source pixels over
// it (the source walked with rowLength pixels per row) and writes it back.
void composite(HDC dc, int x, int y, int width, int height, const SkinImage* source, int rowLength, int fade,
               COLORREF tint, TintRegion region) {
    if (width <= 0 || height <= 0 || !source || !dc) return;
    uint32_t* pixels = static_cast<uint32_t*>(malloc(static_cast<size_t>(width) * height * 4));
    if (!pixels) return;

    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;  // top-down
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    info.bmiHeader.biSizeImage = static_cast<DWORD>(width) * height * 4;
    info.bmiHeader.biXPelsPerMeter = 1;
    info.bmiHeader.biYPelsPerMeter = 1;

    bool readBack = false;
    {
        ScopedMemoryDC memory(dc);
        ScopedGdiObject<HBITMAP> copy(gdiCreateCompatibleBitmap(dc, width, height));
        if (memory && copy) {
            {
                ScopedSelect keep(memory, copy);
                BitBlt(memory, 0, 0, width, height, dc, x, y, SRCCOPY);
            }
            // GetDIBits wants the bitmap out of every context.
            readBack = GetDIBits(memory, copy, 0, height, pixels, &info, DIB_RGB_COLORS) != 0;
        }
    }
    // Without the old pixels there is nothing to blend with, so the target is left untouched.
    if (!readBack) {
        free(pixels);
        return;
    }

    int k0 = tint & 0xFF, k1 = (tint >> 8) & 0xFF, k2 = (tint >> 16) & 0xFF, k3 = (tint >> 24) & 0xFF;
    // A tint without a divisor cannot scale anything: it is treated as none.
    bool tinted = tint != 0 && k3 != 0;

    for (int row = 0; row < height; ++row) {
        // The source steps by rowLength and the output by width, which lets a part be cut from a
        // wider image.
        const SkinImage* sourceRow = source + static_cast<size_t>(row) * rowLength;
        uint8_t* out = reinterpret_cast<uint8_t*>(pixels + static_cast<size_t>(row) * width);
        for (int column = 0; column < width; ++column, out += 4) {
            uint32_t word = sourceRow[column];
            int sr = word & 0xFF, sg = (word >> 8) & 0xFF, sb = (word >> 16) & 0xFF;
            int transparency = (word >> 24) & 0xFF;
            if (tinted && column >= region.left && column <= region.right && row >= region.top &&
                row <= region.bottom) {
                // The low three tint bytes are multipliers and the top byte is the common divisor.
                // With litTint, red 200 becomes 200 * 255 / 235 = 217, while red 240 would reach
                // 260 and is capped at 255.
                sr = sr * k0 / k3;
                sg = sg * k1 / k3;
                sb = sb * k2 / k3;
                if (sr > 255) sr = 255;
                if (sg > 255) sg = 255;
                if (sb > 255) sb = 255;
            }
            // fade is a floor for the transparency: at 192 an opaque pixel gets 192, one of 100
            // gets 216 and one of 255 stays 255. A fade of 255 is a special value for no fading;
            // the formula would make the image vanish.
            int t = fade == 255 ? transparency : fade + (255 - fade) * transparency / 255;
            // Adding 1 turns 255 into 256, which keeps the destination exactly, while 0 stays 0 so
            // that opaque pixels replace it fully.
            int weight = t != 0 ? t + 1 : 0;
            // The DIB stores blue first and SkinImage red first, so the outer channels swap here.
            out[0] = blendChannel(sb, out[0], weight);
            out[1] = blendChannel(sg, out[1], weight);
            out[2] = blendChannel(sr, out[2], weight);
        }
    }

    SetDIBitsToDevice(dc, x, y, width, height, 0, 0, 0, height, pixels, &info, DIB_RGB_COLORS);
    free(pixels);
}

}  // namespace

void blendSkinImage(HDC dc, int x, int y, int width, int height, const SkinImage* image, int fade,
                    COLORREF tint, int tintRegion, int scale) {
    const int one = kitScaled(1, scale), two = kitScaled(2, scale), three = kitScaled(3, scale);
    TintRegion region;
    if (tintRegion == 0)
        region = {0, 0, width - 1, height - 1};
    else if (tintRegion == 2)
        region = {one, one, width - three, height - three};
    else
        region = {two, two, width - two, height - two};
    composite(dc, x, y, width, height, image, width, fade, tint, region);
}

void blendSkinImagePart(HDC dc, int x, int y, int width, int height, int sourceX, int sourceY,
                        const SkinImage* image, int fade, COLORREF tint, int rowLength) {
    // Tested before the offset is added, because composite could not recognise a null pointer once
    // it has been moved.
    if (!image) return;
    // A rowLength of 0 means the source rows are as wide as the drawn part.
    if (rowLength == 0) rowLength = width;
    const SkinImage* start = image + static_cast<ptrdiff_t>(sourceY) * rowLength + sourceX;
    composite(dc, x, y, width, height, start, rowLength, fade, tint, {2, 2, width - 2, height - 2});
}

void drawKeyedBitmap(HDC dc, int x, int y, HBITMAP bitmap, int sourceX, int sourceY, int width, int height,
                     COLORREF keyColour) {
    if (!bitmap || !dc || width <= 0 || height <= 0) return;
    ScopedMemoryDC image(dc);
    ScopedMemoryDC mask(dc);
    ScopedMemoryDC work(dc);
    if (!image || !mask || !work) return;
    // Made from dc and not from the fresh memory context, which would give a monochrome bitmap.
    ScopedGdiObject<HBITMAP> imageBitmap(gdiCreateCompatibleBitmap(dc, width, height));
    // A bitmap compatible with a fresh memory context is monochrome.
    ScopedGdiObject<HBITMAP> maskBitmap(gdiCreateCompatibleBitmap(mask, width, height));
    ScopedGdiObject<HBITMAP> workBitmap(gdiCreateCompatibleBitmap(dc, width, height));
    if (!imageBitmap || !maskBitmap || !workBitmap) return;

    ScopedSelect imageKeep(image, imageBitmap);
    {
        // The caller's bitmap is selected only inside this block, which frees both it and the work
        // context for the steps below.
        ScopedSelect sourceKeep(work, bitmap);
        BitBlt(image, 0, 0, width, height, work, sourceX, sourceY, SRCCOPY);
    }

    ScopedSelect maskKeep(mask, maskBitmap);
    // In a copy from colour to monochrome, pixels equal to the source's background colour become 1
    // and the others 0.
    SetBkColor(image, keyColour);
    BitBlt(mask, 0, 0, width, height, image, 0, 0, SRCCOPY);  // key pixels -> 1

    ScopedSelect workKeep(work, workBitmap);
    BitBlt(work, 0, 0, width, height, dc, x, y, SRCCOPY);

    // In copies from the mask, 0 bits take the text colour and 1 bits the background colour. Black
    // and white make each AND clear or keep a pixel whole, so the key colour set above must be
    // replaced first.
    SetTextColor(image, RGB(0, 0, 0));
    SetBkColor(image, RGB(255, 255, 255));
    SetTextColor(work, RGB(0, 0, 0));
    SetBkColor(work, RGB(255, 255, 255));
    BitBlt(work, 0, 0, width, height, mask, 0, 0, SRCAND);     // target where the key was
    // Inverted, the mask now has 1 where the image shows, which the next AND needs to blacken the
    // key pixels.
    BitBlt(mask, 0, 0, width, height, nullptr, 0, 0, DSTINVERT);
    BitBlt(image, 0, 0, width, height, mask, 0, 0, SRCAND);    // image without the key pixels
    // At each pixel one of the two sides is black, so the OR joins them without mixing colours.
    BitBlt(work, 0, 0, width, height, image, 0, 0, SRCPAINT);

    BitBlt(dc, x, y, width, height, work, 0, 0, SRCCOPY);
}

void drawLine(HDC dc, int x1, int y1, int x2, int y2, COLORREF colour) {
    ScopedGdiObject<HPEN> pen(gdiCreatePen(PS_SOLID, 0, colour));
    if (!pen) return;
    ScopedSelect keep(dc, pen);
    MoveToEx(dc, x1, y1, nullptr);
    // LineTo leaves out the end point: from x 0 to x 10 it draws pixels 0 to 9.
    LineTo(dc, x2, y2);
}

void drawWideLine(HDC dc, int x1, int y1, int x2, int y2, COLORREF colour, int width) {
    if (width <= 1) {
        drawLine(dc, x1, y1, x2, y2, colour);
        return;
    }
    ScopedGdiObject<HPEN> pen(gdiCreatePen(PS_SOLID, 0, colour));
    if (!pen) return;
    ScopedSelect keep(dc, pen);
    const bool across = (x2 > x1 ? x2 - x1 : x1 - x2) >= (y2 > y1 ? y2 - y1 : y1 - y2);
    for (int k = 0; k < width; ++k) {
        const int dx = across ? 0 : k, dy = across ? k : 0;
        MoveToEx(dc, x1 + dx, y1 + dy, nullptr);
        LineTo(dc, x2 + dx, y2 + dy);
    }
}

namespace {

void frame(HDC dc, const RECT* rect, COLORREF topLeft, COLORREF bottomRight, int width) {
    for (int k = 0; k < (width < 1 ? 1 : width); ++k) {
        const RECT r = {rect->left + k, rect->top + k, rect->right - k, rect->bottom - k};
        drawLine(dc, r.left, r.top, r.right, r.top, topLeft);
        drawLine(dc, r.left, r.top, r.left, r.bottom, topLeft);
        drawLine(dc, r.left, r.bottom - 1, r.right, r.bottom - 1, bottomRight);
        drawLine(dc, r.right - 1, r.top, r.right - 1, r.bottom, bottomRight);
    }
}

}  // namespace

void drawFocusFrame(HDC dc, const RECT* rect, int width) { frame(dc, rect, 0x909090, 0x909090, width); }

void drawEditFocusFrame(HDC dc, const RECT* rect, int width) {
    frame(dc, rect, RGB(225, 0, 0), RGB(200, 0, 0), width);
}

void childRectInParent(HWND window, RECT* rect) {
    GetWindowRect(window, rect);
    HWND parent = GetParent(window);
    // Without a parent the rectangle stays in screen coordinates.
    if (!parent) return;
    POINT corner = {rect->left, rect->top};
    ScreenToClient(parent, &corner);
    // The size must be taken before left and top are overwritten.
    int width = rect->right - rect->left, height = rect->bottom - rect->top;
    rect->left = corner.x;
    rect->top = corner.y;
    rect->right = corner.x + width;
    rect->bottom = corner.y + height;
}

void paintSkinBehind(HWND window, HDC dc, HBITMAP skin) {
    if (!skin || !dc) return;
    RECT place;
    childRectInParent(window, &place);
    ScopedMemoryDC source(dc);
    if (!source) return;
    ScopedSelect keep(source, skin);
    // The skin is laid out in the parent's client coordinates, so a child at (40, 30) copies from
    // (40, 30) in the skin to its own (0, 0).
    BitBlt(dc, 0, 0, place.right - place.left, place.bottom - place.top, source, place.left, place.top, SRCCOPY);
}
