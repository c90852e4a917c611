// Shared by the kit tests: a visible parent window that records what its
// controls tell it, pictures of a control read back through WM_PRINTCLIENT,
// and 32-bit canvases and skins with known pixels.
#pragma once

#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "controls/gdi_count.h"
#include "controls/kit.h"
#include "controls/module.h"
#include "controls/skin.h"

struct Notification {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    WORD code() const { return HIWORD(wParam); }
    WORD id() const { return LOWORD(wParam); }
};

inline std::vector<Notification>& recordedNotifications() {
    static std::vector<Notification> list;
    return list;
}

// What the parent answers to BTNN_RBUTTONDOWN.
inline LRESULT& rightButtonAnswer() {
    static LRESULT answer = 0;
    return answer;
}

inline LRESULT CALLBACK kitTestParentProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_COMMAND || (message > WM_USER + 1000 && message < WM_USER + 3000)) {
        recordedNotifications().push_back({message, wParam, lParam});
        if (message == BTNN_RBUTTONDOWN) return rightButtonAnswer();
        return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

constexpr const char* kTestParentClass = "kitTestParent";

inline void ensureKitClasses() {
    static bool done = [] {
        moduleInstance = GetModuleHandleA(nullptr);
        registerKitClasses();
        registerGraphClass();
        WNDCLASSA parent = {};
        parent.lpfnWndProc = kitTestParentProc;
        parent.hInstance = moduleInstance;
        parent.hCursor = LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW));
        parent.lpszClassName = kTestParentClass;
        RegisterClassA(&parent);
        return true;
    }();
    (void)done;
}

inline void pumpMessages() {
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
}

// Pixels as 0xRRGGBB (the byte order of a 32-bit DIB, read as a number).
inline uint32_t rgb(int r, int g, int b) { return (r << 16) | (g << 8) | b; }

struct Picture {
    int width = 0, height = 0;
    std::vector<uint32_t> pixels;
    uint32_t at(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x] & 0xFFFFFF; }
};

// A memory context holding a 32-bit top-down DIB section whose pixels the
// test reads and writes directly.
class Canvas {
public:
    Canvas(int width, int height, uint32_t fill = 0) : width_(width), height_(height) {
        BITMAPINFO info = {};
        info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        info.bmiHeader.biWidth = width;
        info.bmiHeader.biHeight = -height;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        dc_ = gdiCreateCompatibleDC(nullptr);
        void* bits = nullptr;
        bitmap_ = gdiCreateDIBSection(dc_, &info, DIB_RGB_COLORS, &bits);
        bits_ = static_cast<uint32_t*>(bits);
        previous_ = gdiSelect(dc_, bitmap_);
        this->fill(fill);
    }
    ~Canvas() {
        gdiUnselect(dc_, previous_);
        gdiDeleteObject(bitmap_);
        gdiDeleteDC(dc_);
    }
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;
    HDC dc() const { return dc_; }
    // The DIB section, for use as a skin; take it out of the canvas first.
    HBITMAP bitmap() const { return bitmap_; }
    void unselect() {
        gdiUnselect(dc_, previous_);
        previous_ = nullptr;
    }
    void fill(uint32_t colour) {
        GdiFlush();
        for (int i = 0; i < width_ * height_; ++i) bits_[i] = colour;
    }
    void set(int x, int y, uint32_t colour) {
        GdiFlush();
        bits_[y * width_ + x] = colour;
    }
    uint32_t at(int x, int y) const {
        GdiFlush();
        return bits_[y * width_ + x] & 0xFFFFFF;
    }
    int width() const { return width_; }
    int height() const { return height_; }

private:
    int width_, height_;
    HDC dc_;
    HBITMAP bitmap_;
    HGDIOBJ previous_;
    uint32_t* bits_;
};

// What a control draws, through WM_PRINTCLIENT into a 32-bit canvas.
inline Picture printWindow(HWND window, uint32_t background = 0x123456) {
    RECT client;
    GetClientRect(window, &client);
    Picture picture;
    picture.width = client.right;
    picture.height = client.bottom;
    Canvas canvas(picture.width, picture.height, background);
    SendMessageA(window, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(canvas.dc()), PRF_CLIENT);
    GdiFlush();
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x) picture.pixels.push_back(canvas.at(x, y));
    return picture;
}

// A skin bitmap whose every pixel tells where it is: red = x & 0xFF,
// green = y & 0xFF, blue = 0x40.
class PatternSkin {
public:
    PatternSkin(int width = kSkinWidth, int height = kSkinHeight) : canvas_(width, height) {
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) canvas_.set(x, y, pixelAt(x, y));
        canvas_.unselect();
    }
    static uint32_t pixelAt(int x, int y) { return rgb(x & 0xFF, y & 0xFF, 0x40); }
    HBITMAP bitmap() const { return canvas_.bitmap(); }

private:
    Canvas canvas_;
};

// A SkinImage of one colour and transparency (word 0xTTBBGGRR).
inline std::vector<SkinImage> solidImage(int width, int height, uint32_t word) {
    return std::vector<SkinImage>(static_cast<size_t>(width) * height, word);
}

// Counts the WM_PAINT messages a window receives: a subclass of its window
// procedure for the counter's lifetime. Read count right after a message to
// see whether it painted before returning.
class PaintCounter {
public:
    explicit PaintCounter(HWND window) : window_(window) {
        SetPropA(window, kProperty, this);
        previous_ = reinterpret_cast<WNDPROC>(
            SetWindowLongPtrA(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&PaintCounter::procedure)));
    }
    ~PaintCounter() {
        if (!IsWindow(window_)) return;
        SetWindowLongPtrA(window_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(previous_));
        RemovePropA(window_, kProperty);
    }
    PaintCounter(const PaintCounter&) = delete;
    PaintCounter& operator=(const PaintCounter&) = delete;
    int count = 0;

private:
    static constexpr const char* kProperty = "kitTestPaintCounter";
    static LRESULT CALLBACK procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
        PaintCounter* self = static_cast<PaintCounter*>(GetPropA(window, kProperty));
        if (message == WM_PAINT) ++self->count;
        return CallWindowProcA(self->previous_, window, message, wParam, lParam);
    }
    HWND window_;
    WNDPROC previous_ = nullptr;
};

// One visible parent for the whole program (showing a top-level window under
// Wine takes a while); each test's controls are destroyed after it.
inline HWND sharedTestParent() {
    static HWND parent = nullptr;
    if (!parent || !IsWindow(parent)) {
        ensureKitClasses();
        parent = CreateWindowExA(0, kTestParentClass, "", WS_POPUP | WS_VISIBLE, 0, 0, kSkinWidth, kSkinHeight,
                                 nullptr, nullptr, moduleInstance, nullptr);
        pumpMessages();
    }
    return parent;
}

inline BOOL CALLBACK collectWindow(HWND window, LPARAM list) {
    reinterpret_cast<std::vector<HWND>*>(list)->push_back(window);
    return TRUE;
}

inline void destroyChildren(HWND parent) {
    std::vector<HWND> children;
    EnumChildWindows(parent, collectWindow, reinterpret_cast<LPARAM>(&children));
    for (HWND window : children)
        if (IsWindow(window) && GetParent(window) == parent) DestroyWindow(window);
}

class KitTest : public ::testing::Test {
protected:
    void SetUp() override {
        parent = sharedTestParent();
        ASSERT_NE(parent, nullptr);
        SetFocus(parent);
        pumpMessages();
        recordedNotifications().clear();
        rightButtonAnswer() = 0;
    }
    void TearDown() override {
        if (GetCapture()) ReleaseCapture();
        destroyChildren(parent);
        pumpMessages();
    }

    HWND child(const char* className, int id, int x, int y, int width, int height, DWORD style = 0,
               HBITMAP skin = nullptr, const char* text = "") {
        HWND window = CreateWindowExA(0, className, text, WS_CHILD | WS_VISIBLE | style, x, y, width, height,
                                      parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), moduleInstance,
                                      skin);
        EXPECT_NE(window, nullptr) << className;
        return window;
    }

    // The notifications recorded so far (posted ones are delivered first).
    std::vector<Notification> taken() {
        pumpMessages();
        std::vector<Notification> list = recordedNotifications();
        recordedNotifications().clear();
        return list;
    }

    std::vector<WORD> commandCodes() {
        std::vector<WORD> codes;
        for (const Notification& n : taken())
            if (n.message == WM_COMMAND) codes.push_back(n.code());
        return codes;
    }

    HWND parent = nullptr;
};
