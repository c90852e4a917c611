// GateEditor's life: the object the effect owns, the open and close
// sequences with the process-wide class registration, the main window's
// class and procedure, background painting, the meter timer and teardown.
#include "editor/gate_editor.h"

#include <commctrl.h>

#include <new>

#include "controls/kit.h"
#include "controls/module.h"
#include "plugin/gate_effect.h"
#include "presets/preset_library.h"  // kMsgGetPresetData

namespace {

// Editor windows open in this process, across all plug-in instances. Only
// user-interface threads touch it.
int openEditors = 0;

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

    loadEditorArt(art, scale);
    if (window) createControls();

    setLight(kIdClipLightL, kLightOff);
    setLight(kIdClipLightR, kLightOff);
    // What the lights show now; the next tick brings them to the counters.
    gate->editorMemory.clipShown[0] = gate->editorMemory.clipShown[1] = 0;

    openEditorLibrary(presets, window);

    setEditorSliderRanges(window);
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

void GateEditor::createControls() {
    createEditorControls({window, art.background, art.font, art.images, scale}, gate->bypassed(), session.activeSetupName());
}

void GateEditor::refreshControls(int id) { refreshEditorControls(window, *gate, id); }

void GateEditor::setLight(int id, int indicator) { setEditorLight(lights(), id, indicator); }

void GateEditor::refreshMeters() {
    if (!window) return;
    // Once the host has stopped processing this is what silence shows.
    showMeterReading(lights(), gate->takeMeterReading(GetTickCount()));
}

void GateEditor::updateClipLights() {
    for (int channel = 0; channel < 2; ++channel) {
        int32_t& shown = gate->editorMemory.clipShown[channel];
        if (gate->clipCountdown(channel, shown))
            showClipLight(lights(), channel, clipLightFor(shown));
    }
}

void GateEditor::destroyResources() {
    releaseEditorArt(art);
    releaseEditorLibrary(presets);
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
    paintEditorBackground(dc, art, scale);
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
