// GateEditor's life: the object the effect owns, the open and close
// sequences with the process-wide class registration, the main window's
// class and procedure, background painting, the meter timer and teardown.
#include "editor/gate_editor.h"

#include <commctrl.h>

#include <cstdlib>
#include <new>

#include "controls/gdi_count.h"
#include "controls/kit.h"
#include "controls/module.h"
#include "plugin/gate_effect.h"
#include "presets/preset_dialogs.h"
#include "presets/preset_library.h"

namespace {

// Editor windows open in this process, across all plug-in instances. Only
// user-interface threads touch it.
int openEditors = 0;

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

LRESULT CALLBACK editorWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    GateEditor* editor = reinterpret_cast<GateEditor*>(GetWindowLongPtrA(window, GWLP_USERDATA));
    if (!editor) return DefWindowProcA(window, message, wParam, lParam);
    // A host may close the effect from inside a call the editor makes: it
    // is deleted once this returns.
    EffectHold hold(editor->getEffect());
    return editor->handleMessage(window, message, wParam, lParam);
}

void registerEditorClass() {
    WNDCLASSA windowClass = {};
    windowClass.style = 0;
    windowClass.lpfnWndProc = editorWindowProc;
    windowClass.cbClsExtra = 0;
    windowClass.cbWndExtra = 0;
    windowClass.hInstance = moduleInstance;
    windowClass.hIcon = nullptr;
    windowClass.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    windowClass.hbrBackground = GetSysColorBrush(COLOR_BTNFACE);
    windowClass.lpszMenuName = nullptr;
    windowClass.lpszClassName = kEditorWindowClass;
    RegisterClassA(&windowClass);  // a failure shows as a window that cannot be created
}

// Scale changes of the display (Windows 8.1 and 10 define them).
constexpr UINT kWmDpiChanged = 0x02E0;
constexpr UINT kWmDpiChangedAfterParent = 0x02E3;

bool isToolWindow(HWND window) {
    return window && (GetWindowLongPtrA(window, GWL_EXSTYLE) & WS_EX_TOOLWINDOW) != 0;
}

}  // namespace

AEffEditor* createGateEditor(GateEffect* effect) { return new (std::nothrow) GateEditor(effect); }

GateEditor::GateEditor(GateEffect* effect) : AEffEditor(effect), gate(effect), firstTick(true), session(*effect) {}

GateEditor::~GateEditor() {
    // A host that closes the effect with the editor still open (some do)
    // would leave a window whose procedure reaches a freed object.
    if (opened) close();
}

int GateEditor::openCount() { return openEditors; }

bool GateEditor::getRect(ERect** out) {
    // Closed: the size the next open gives (the user's choice, else the
    // display's scale as the screen has it).
    if (!window) {
        scale = wantedSize(nullptr);
        updateRect();
    }
    reportedScale = scale;
    if (out) *out = &rect;
    return true;
}

void GateEditor::updateRect() {
    rect.top = 0;
    rect.left = 0;
    rect.bottom = static_cast<int16_t>(kitScaled(kEditorHeight, scale));
    rect.right = static_cast<int16_t>(kitScaled(kEditorWidth, scale));
}

void GateEditor::loadSkin() {
    // The 100 % art is used in place; the larger sizes' is stored packed
    // and unpacked here, into buffers the editor owns while the window exists.
    if (scale == 100) {
        background = loadSkinBitmap(moduleInstance, kSkinBackground, &palette);
        for (int i = 0; i < kEditorImageCount; ++i) images[i] = loadSkinImage(moduleInstance, kImageIds[i]);
    } else {
        background = loadPackedSkinBitmap(moduleInstance, scaledSkinId(kSkinBackground, scale));
        for (int i = 0; i < kEditorImageCount; ++i) {
            ownedImages[i] = loadPackedSkinImage(moduleInstance, scaledSkinId(kImageIds[i], scale),
                                                 kitScaled(kImageSizes[i][0], scale),
                                                 kitScaled(kImageSizes[i][1], scale));
            images[i] = ownedImages[i];
        }
    }

    LOGFONTA logical = {};
    lstrcpynA(logical.lfFaceName, "Arial", LF_FACESIZE);
    logical.lfHeight = kitScaled(12, scale);
    logical.lfWeight = FW_NORMAL;
    font = gdiCreateFontIndirect(&logical);
    fontOwned = font != nullptr;
    if (!font) font = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));

    for (int i = 0; i < kIndicatorCount; ++i)
        indicators[i] = scale == 100 ? gdiLoadBitmap(moduleInstance, kIndicatorIds[i])
                                     : loadPackedSkinBitmap(moduleInstance, scaledSkinId(kIndicatorIds[i], scale));
}

void GateEditor::releaseSkin() {
    gdiDeleteObject(background);
    background = nullptr;
    if (fontOwned) gdiDeleteObject(font);
    font = nullptr;
    fontOwned = false;
    gdiDeleteObject(palette);
    palette = nullptr;
    for (HBITMAP& bitmap : indicators) {
        gdiDeleteObject(bitmap);
        bitmap = nullptr;
    }
    for (int i = 0; i < kEditorImageCount; ++i) {
        free(ownedImages[i]);
        ownedImages[i] = nullptr;
        images[i] = nullptr;
    }
}

bool GateEditor::open(void* parentWindow) {
    // A second open without a close would leave the first window behind and
    // count this editor twice.
    if (opened) close();
    opened = true;
    systemWindow = parentWindow;
    if (++openEditors == 1) {
        InitCommonControls();
        registerEditorClass();
        registerKitClasses();
        registerGraphClass();
    }

    followedDpi = 0;  // a scale change heard while open holds for that opening only
    scale = wantedSize(static_cast<HWND>(parentWindow));
    updateRect();
    window = CreateWindowExA(0, kEditorWindowClass, "Window", WS_CHILD | WS_VISIBLE, 0, 0, rect.right, rect.bottom,
                             static_cast<HWND>(parentWindow), nullptr, moduleInstance, nullptr);
    if (window) {
        SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
        kitSetScale(window, scale);
    }
    session.setWindowOpen(window != nullptr);

    loadSkin();
    if (window) createControls();

    setLight(kIdClipLightL, kLightOff);
    setLight(kIdClipLightR, kLightOff);
    // What the lights show now; the next tick brings them to the counters.
    gate->editorMemory.clipShown[0] = gate->editorMemory.clipShown[1] = 0;

    library = new (std::nothrow) PresetLibrary(moduleInstance, window, kPresetDisplayName);
    if (library) {
        library->findAndLoadLibrary(kPresetIdentity, kLibraryFileName);
        library->model().setCurrentPresetId(-1);
    }

    setSliderRanges();
    refreshControls(0);
    refreshMeters();
    if (window) SetTimer(window, kMeterTimerId, kMeterTimerMs, nullptr);
    firstPaint = true;
    // The host sized its frame from effEditGetRect; the window on this
    // display came out at another size.
    if (window && reportedScale != 0 && reportedScale != scale && hostCanResize()) {
        reportedScale = scale;
        gate->sizeWindow(rect.right, rect.bottom);
    }
    return true;
}

void GateEditor::close() {
    // Only an open editor counts: a stray close must not unregister the
    // classes under another instance's open window.
    if (!opened) return;
    opened = false;
    if (window) {
        DestroyWindow(window);  // WM_DESTROY releases everything made at open
        window = nullptr;
        session.setWindowOpen(false);
    }
    endAllGestures();
    // Without a window (a failed creation) the resources are still ours.
    destroyResources();
    if (--openEditors == 0) {
        UnregisterClassA(kEditorWindowClass, moduleInstance);
        unregisterKitClasses();
        unregisterGraphClass();
    }
    systemWindow = nullptr;
}

void GateEditor::idle() {
    if (updateFlag.exchange(0, std::memory_order_relaxed)) update();
}

void GateEditor::update() { refreshControls(0); }

void GateEditor::postUpdate() { updateFlag.store(1, std::memory_order_relaxed); }

void GateEditor::destroyResources() {
    releaseSkin();
    if (presetsMenuClosed) {
        // The presets menu or one of the preset dialogs runs further up the
        // stack and still works on the library: end the dialogs, and leave
        // the library to runPresetsMenu, which releases it once they return.
        if (library) endPresetDialogs(*library);
        *presetsMenuClosed = true;
        presetsMenuClosed = nullptr;
    } else {
        delete library;
    }
    library = nullptr;
}

LRESULT GateEditor::onEraseBackground(HDC dc) {
    if (firstPaint) {
        firstPaint = false;
        // Inside a tool-window frame the first paint can come out partial;
        // one full repaint fixes it.
        HWND parent = GetParent(window);
        HWND grandparent = parent ? GetParent(parent) : nullptr;
        HWND greatGrandparent = grandparent ? GetParent(grandparent) : nullptr;
        if (isToolWindow(parent) || isToolWindow(grandparent) || isToolWindow(greatGrandparent))
            InvalidateRect(window, nullptr, TRUE);
    }
    if (background) {
        ScopedMemoryDC memory(dc);
        if (memory) {
            ScopedSelect keep(memory, background);
            const int width = kitScaled(kEditorWidth, scale), skinHeight = kitScaled(kSkinHeight, scale);
            BitBlt(dc, 0, 0, width, skinHeight, memory, 0, 0, SRCCOPY);
            // The window is two rows (at 100 %) taller than the skin: repeat
            // its last row so that the bottom edge shows no seam.
            for (int y = skinHeight; y < kitScaled(kEditorHeight, scale); ++y)
                BitBlt(dc, 0, y, width, 1, memory, 0, skinHeight - 1, SRCCOPY);
        }
    }
    return 1;
}

void GateEditor::onTimer() {
    endIdleRuns();
    updateClipLights();
    if (firstTick) onFirstTick();
    refreshMeters();
    // A latency change made without a gesture (undo, a setup switch) or by
    // the host reaches the host from here, if no dispatcher call did it yet.
    gate->reportLatencyChange();
}

LRESULT GateEditor::handleMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_ERASEBKGND:
        return onEraseBackground(reinterpret_cast<HDC>(wParam));
    case WM_TIMER:
        if (wParam != kMeterTimerId) break;
        onTimer();
        return 0;
    case WM_DESTROY:
        KillTimer(hwnd, kMeterTimerId);
        kitClearScale(hwnd);
        endAllGestures();  // a drag or run cut off by the window's end
        destroyResources();
        break;
    case WM_NCDESTROY:
        // Also reached when the host destroys its frame before effEditClose:
        // the handle must not be destroyed a second time (it may be reused).
        SetWindowLongPtrA(hwnd, GWLP_USERDATA, 0);
        window = nullptr;
        session.setWindowOpen(false);
        break;
    case WM_COMMAND:
        if (onCommand(LOWORD(wParam), HIWORD(wParam), reinterpret_cast<HWND>(lParam))) return 0;
        break;
    case SLDN_POSCHANGED:
        return onSliderChanged(static_cast<int32_t>(wParam), reinterpret_cast<HWND>(lParam));
    case SLDN_DBLCLK:
        return onSliderDoubleClick(static_cast<int>(wParam));
    case SLDN_BEGINDRAG:
        holdGesture(GetDlgCtrlID(reinterpret_cast<HWND>(lParam)));
        return 0;
    case SLDN_ENDDRAG:
        releaseGesture(GetDlgCtrlID(reinterpret_cast<HWND>(lParam)));
        return 0;
    case EDFN_BEGINDRAG:
        holdGesture(LOWORD(wParam));
        return 0;
    case EDFN_ENDDRAG:
        releaseGesture(LOWORD(wParam));
        return 0;
    case EDFN_STEP:
        return onEditStep(static_cast<int16_t>(HIWORD(wParam)), reinterpret_cast<HWND>(lParam));
    case kMsgGetPresetData:
        return onGetPresetData(wParam);
    case WM_LBUTTONDOWN:
        // A click on the panel itself abandons a typed value.
        if (activeInlineEdit) DestroyWindow(activeInlineEdit);
        break;
    case WM_RBUTTONUP:
        // Only the background: every control takes its own clicks.
        runSizeMenu(static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam)));
        return 0;
    case kWmDpiChanged:
        // The host passes on its frame's scale change (wParam: the new dpi).
        followDisplay(LOWORD(wParam));
        return 0;
    case kWmDpiChangedAfterParent:
        followDisplay(displayDpiOf(hwnd));
        return 0;
    default:
        break;
    }
    return DefWindowProcA(hwnd, message, wParam, lParam);
}
