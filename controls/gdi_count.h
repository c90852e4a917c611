// Counted GDI calls and scope guards. Wine's GetGuiResources answers 0 for
// everything, so the kit, the editor and the presets code create and delete
// every GDI object through these wrappers; the live counts they keep show a
// leak in a test on Wine exactly as on Windows. The counters are always
// compiled in: one atomic add per object is noise next to the GDI call.
//
// Rules for code that draws:
//  - Create with a gdi* function below (gdiCreateCompatibleDC,
//    gdiCreateCompatibleBitmap, gdiCreatePen, gdiCreateFontIndirect, ...), never
//    with the plain API, and free with gdiDeleteDC / gdiDeleteObject /
//    gdiReleaseDC. A failed creation (null) is not counted.
//  - Prefer the guards, which free on every path out of a scope:
//        ScopedMemoryDC memory(target);              // CreateCompatibleDC .. DeleteDC
//        ScopedGdiObject<HBITMAP> bitmap(gdiCreateCompatibleBitmap(target, w, h));
//        ScopedSelect keep(memory, bitmap);          // SelectObject .. restore
//        ScopedWindowDC screen(nullptr);             // GetDC .. ReleaseDC
//        ScopedPaint paint(window);                  // BeginPaint .. EndPaint
//    Guards are destroyed in reverse order of declaration, so declare the
//    context first, then the objects, then the selections: the selection is
//    undone before the object is deleted and the object before the context.
//  - Long-lived objects (a meter's off-screen buffer, the editor's fonts and
//    skin bitmap) use the gdi* functions directly and free them in WM_DESTROY
//    or the window's teardown.
//  - gdiLiveObjects() is the sum of all kinds: compare it before and after a
//    piece of work in a test. Selections and paint contexts count too, so an
//    unrestored SelectObject or a missing EndPaint shows as well.
#pragma once

#include <windows.h>

enum GdiKind : int {
    kGdiMemoryDC,   // CreateCompatibleDC / DeleteDC
    kGdiWindowDC,   // GetDC / ReleaseDC
    kGdiPaintDC,    // BeginPaint / EndPaint
    kGdiBitmap,
    kGdiPen,
    kGdiBrush,
    kGdiFont,
    kGdiPalette,
    kGdiRegion,
    kGdiSelection,  // ScopedSelect / gdiSelect not yet restored
    kGdiKindCount
};

// Live objects of every kind together, or of one kind.
long gdiLiveObjects();
long gdiLiveObjects(GdiKind kind);

// For code that gets an object from elsewhere and must hand it in counted
// (or the reverse); the wrappers below call these themselves.
void gdiCountCreated(GdiKind kind);
void gdiCountDeleted(GdiKind kind);

HDC gdiCreateCompatibleDC(HDC dc);
BOOL gdiDeleteDC(HDC dc);
HDC gdiGetDC(HWND window);
int gdiReleaseDC(HWND window, HDC dc);
HDC gdiBeginPaint(HWND window, PAINTSTRUCT* paint);
void gdiEndPaint(HWND window, const PAINTSTRUCT* paint);

HBITMAP gdiCreateCompatibleBitmap(HDC dc, int width, int height);
HBITMAP gdiCreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel, const void* bits);
HBITMAP gdiCreateDIBitmap(HDC dc, const BITMAPINFOHEADER* header, DWORD init, const void* bits,
                          const BITMAPINFO* info, UINT usage);
HBITMAP gdiCreateDIBSection(HDC dc, const BITMAPINFO* info, UINT usage, void** bits);
HBITMAP gdiLoadBitmap(HINSTANCE module, int id);  // LoadImageA(IMAGE_BITMAP), no flags
HPEN gdiCreatePen(int style, int width, COLORREF colour);
HBRUSH gdiCreateSolidBrush(COLORREF colour);
HFONT gdiCreateFontIndirect(const LOGFONTA* font);
HPALETTE gdiCreatePalette(const LOGPALETTE* palette);
HRGN gdiCreateRectRgn(int left, int top, int right, int bottom);

// Deletes a pen, brush, font, bitmap, palette or region and counts it by its
// own type. Null is ignored. Stock objects must not be passed.
BOOL gdiDeleteObject(HGDIOBJ object);

// SelectObject that counts one live selection; gdiUnselect puts the previous
// object back and ends it. Prefer ScopedSelect. Not for regions (selecting a
// region copies it and returns no previous object) nor palettes (SelectPalette).
HGDIOBJ gdiSelect(HDC dc, HGDIOBJ object);
void gdiUnselect(HDC dc, HGDIOBJ previous);

// Owns a created GDI object (pen, brush, font, bitmap, palette, region) and
// deletes it at the end of the scope.
template <typename Handle>
class ScopedGdiObject {
public:
    explicit ScopedGdiObject(Handle handle = nullptr) : handle_(handle) {}
    ~ScopedGdiObject() { gdiDeleteObject(handle_); }
    ScopedGdiObject(const ScopedGdiObject&) = delete;
    ScopedGdiObject& operator=(const ScopedGdiObject&) = delete;
    Handle get() const { return handle_; }
    operator Handle() const { return handle_; }
    explicit operator bool() const { return handle_ != nullptr; }
    // Gives up ownership: the caller deletes the object (with gdiDeleteObject).
    Handle release() {
        Handle handle = handle_;
        handle_ = nullptr;
        return handle;
    }
    void reset(Handle handle = nullptr) {
        gdiDeleteObject(handle_);
        handle_ = handle;
    }

private:
    Handle handle_;
};

// A memory device context compatible with another (null = the screen).
class ScopedMemoryDC {
public:
    explicit ScopedMemoryDC(HDC compatibleWith) : dc_(gdiCreateCompatibleDC(compatibleWith)) {}
    ~ScopedMemoryDC() {
        if (dc_) gdiDeleteDC(dc_);
    }
    ScopedMemoryDC(const ScopedMemoryDC&) = delete;
    ScopedMemoryDC& operator=(const ScopedMemoryDC&) = delete;
    HDC get() const { return dc_; }
    operator HDC() const { return dc_; }
    explicit operator bool() const { return dc_ != nullptr; }

private:
    HDC dc_;
};

// GetDC .. ReleaseDC (null window = the screen).
class ScopedWindowDC {
public:
    explicit ScopedWindowDC(HWND window) : window_(window), dc_(gdiGetDC(window)) {}
    ~ScopedWindowDC() {
        if (dc_) gdiReleaseDC(window_, dc_);
    }
    ScopedWindowDC(const ScopedWindowDC&) = delete;
    ScopedWindowDC& operator=(const ScopedWindowDC&) = delete;
    HDC get() const { return dc_; }
    operator HDC() const { return dc_; }
    explicit operator bool() const { return dc_ != nullptr; }

private:
    HWND window_;
    HDC dc_;
};

// BeginPaint .. EndPaint for a WM_PAINT handler.
class ScopedPaint {
public:
    explicit ScopedPaint(HWND window) : window_(window) { dc_ = gdiBeginPaint(window, &paint_); }
    ~ScopedPaint() { gdiEndPaint(window_, &paint_); }
    ScopedPaint(const ScopedPaint&) = delete;
    ScopedPaint& operator=(const ScopedPaint&) = delete;
    HDC get() const { return dc_; }
    operator HDC() const { return dc_; }
    const PAINTSTRUCT& info() const { return paint_; }

private:
    HWND window_;
    HDC dc_;
    PAINTSTRUCT paint_;
};

// Selects an object into a context and puts the previous one back at the end
// of the scope. Selecting into a null context or a null object does nothing.
class ScopedSelect {
public:
    ScopedSelect(HDC dc, HGDIOBJ object) : dc_(dc), previous_(nullptr) {
        if (dc_ && object) previous_ = gdiSelect(dc_, object);
        if (!previous_) dc_ = nullptr;
    }
    ~ScopedSelect() {
        if (dc_) gdiUnselect(dc_, previous_);
    }
    ScopedSelect(const ScopedSelect&) = delete;
    ScopedSelect& operator=(const ScopedSelect&) = delete;

private:
    HDC dc_;
    HGDIOBJ previous_;
};
