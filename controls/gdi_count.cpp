// Counted wrappers of the GDI calls that create and free objects.
#include "controls/gdi_count.h"

#include <atomic>

namespace {

// Keeps one atomic count of live objects per kind beside the GDI calls that make and free them.
// Creating wrappers pass their result through counted, which adds one for a handle that is not
// null; deleting wrappers subtract once the call has succeeded. The counters start at zero as
// static storage and use relaxed order, so a sum taken while other threads draw is not a snapshot
// of one moment.
std::atomic<long> liveCounts[kGdiKindCount];

GdiKind kindOfObject(HGDIOBJ object) {
    // An unlisted type, or the 0 that GetObjectType gives for an invalid handle, becomes
    // kGdiKindCount, which the range checks in the counting functions ignore.
    switch (GetObjectType(object)) {
    case OBJ_BITMAP: return kGdiBitmap;
    case OBJ_PEN:
    case OBJ_EXTPEN: return kGdiPen;
    case OBJ_BRUSH: return kGdiBrush;
    case OBJ_FONT: return kGdiFont;
    case OBJ_PAL: return kGdiPalette;
    case OBJ_REGION: return kGdiRegion;
    default: return kGdiKindCount;
    }
}

template <typename Handle>
Handle counted(Handle handle, GdiKind kind) {
    // The handle passes through unchanged, so a failed call still reaches the caller as null.
    if (handle) gdiCountCreated(kind);
    return handle;
}

}  // namespace

long gdiLiveObjects() {
    long total = 0;
    for (const auto& count : liveCounts) total += count.load(std::memory_order_relaxed);
    return total;
}

long gdiLiveObjects(GdiKind kind) {
    if (kind < 0 || kind >= kGdiKindCount) return 0;
    return liveCounts[kind].load(std::memory_order_relaxed);
}

void gdiCountCreated(GdiKind kind) {
    if (kind >= 0 && kind < kGdiKindCount) liveCounts[kind].fetch_add(1, std::memory_order_relaxed);
}

void gdiCountDeleted(GdiKind kind) {
    if (kind >= 0 && kind < kGdiKindCount) liveCounts[kind].fetch_sub(1, std::memory_order_relaxed);
}

HDC gdiCreateCompatibleDC(HDC dc) { return counted(CreateCompatibleDC(dc), kGdiMemoryDC); }

BOOL gdiDeleteDC(HDC dc) {
    if (!dc) return FALSE;
    BOOL done = DeleteDC(dc);
    // A failed delete keeps its count, so the object still shows as live.
    if (done) gdiCountDeleted(kGdiMemoryDC);
    return done;
}

HDC gdiGetDC(HWND window) { return counted(GetDC(window), kGdiWindowDC); }

int gdiReleaseDC(HWND window, HDC dc) {
    if (!dc) return 0;
    int done = ReleaseDC(window, dc);
    if (done) gdiCountDeleted(kGdiWindowDC);
    return done;
}

HDC gdiBeginPaint(HWND window, PAINTSTRUCT* paint) {
    HDC dc = BeginPaint(window, paint);
    // A failed BeginPaint may leave the structure unfilled; gdiEndPaint reads this field to decide
    // whether a context was counted.
    if (!dc) paint->hdc = nullptr;
    return counted(dc, kGdiPaintDC);
}

void gdiEndPaint(HWND window, const PAINTSTRUCT* paint) {
    // EndPaint must run even when BeginPaint gave no context (it shows the caret).
    EndPaint(window, paint);
    if (paint->hdc) gdiCountDeleted(kGdiPaintDC);
}

HBITMAP gdiCreateCompatibleBitmap(HDC dc, int width, int height) {
    return counted(CreateCompatibleBitmap(dc, width, height), kGdiBitmap);
}

HBITMAP gdiCreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel, const void* bits) {
    return counted(CreateBitmap(width, height, planes, bitsPerPixel, bits), kGdiBitmap);
}

HBITMAP gdiCreateDIBitmap(HDC dc, const BITMAPINFOHEADER* header, DWORD init, const void* bits,
                          const BITMAPINFO* info, UINT usage) {
    return counted(CreateDIBitmap(dc, header, init, bits, info, usage), kGdiBitmap);
}

HBITMAP gdiCreateDIBSection(HDC dc, const BITMAPINFO* info, UINT usage, void** bits) {
    // With no file mapping given, the system allocates the pixel memory and frees it when the
    // bitmap is deleted.
    return counted(CreateDIBSection(dc, info, usage, bits, nullptr, 0), kGdiBitmap);
}

HBITMAP gdiLoadBitmap(HINSTANCE module, int id) {
    // Without LR_SHARED each call loads a separate bitmap, which the caller must delete.
    return counted(static_cast<HBITMAP>(LoadImageA(module, MAKEINTRESOURCEA(id), IMAGE_BITMAP, 0, 0, 0)),
                   kGdiBitmap);
}

HPEN gdiCreatePen(int style, int width, COLORREF colour) {
    return counted(CreatePen(style, width, colour), kGdiPen);
}

HBRUSH gdiCreateSolidBrush(COLORREF colour) { return counted(CreateSolidBrush(colour), kGdiBrush); }

HFONT gdiCreateFontIndirect(const LOGFONTA* font) { return counted(CreateFontIndirectA(font), kGdiFont); }

HPALETTE gdiCreatePalette(const LOGPALETTE* palette) { return counted(CreatePalette(palette), kGdiPalette); }

HRGN gdiCreateRectRgn(int left, int top, int right, int bottom) {
    return counted(CreateRectRgn(left, top, right, bottom), kGdiRegion);
}

BOOL gdiDeleteObject(HGDIOBJ object) {
    if (!object) return FALSE;
    // The type must be read before the delete, because the handle is invalid afterwards.
    GdiKind kind = kindOfObject(object);
    BOOL done = DeleteObject(object);
    if (done) gdiCountDeleted(kind);
    return done;
}

HGDIOBJ gdiSelect(HDC dc, HGDIOBJ object) {
    HGDIOBJ previous = SelectObject(dc, object);
    // Both failure results become null, so callers need one test and nothing is counted for them.
    if (previous == HGDI_ERROR) previous = nullptr;
    if (previous) gdiCountCreated(kGdiSelection);
    return previous;
}

void gdiUnselect(HDC dc, HGDIOBJ previous) {
    // A null previous means gdiSelect counted nothing, so subtracting here would push the count
    // below the true number.
    if (!dc || !previous) return;
    SelectObject(dc, previous);
    gdiCountDeleted(kGdiSelection);
}
