// The editor's window life as hosts drive it: size, open, close and reopen,
// two instances sharing the window classes, host-side changes reaching the
// controls, the first-tick initialisation, and no leaks over many cycles.
#include "editor_fixture.h"

#include <psapi.h>

#include "controls/gdi_count.h"

using namespace editortest;

namespace {

// A window class is registered per module, so the same name can be present for the DLL and absent
// for the test program. The filled WNDCLASSA is discarded; the return value alone matters.
bool classRegistered(HINSTANCE module, const char* name) {
    WNDCLASSA info;
    return GetClassInfoA(module, name, &info) != FALSE;
}

// GetModuleHandleA finds a module that is already loaded and neither loads it nor adds a
// reference. For an absent DLL it returns null, which GetClassInfoA takes to mean the system's own
// classes.
HINSTANCE dllModule() { return GetModuleHandleA("CorvaneqvGate.dll"); }

const char* const kAllClasses[] = {kEditorWindowClass, kPushButtonClass,       kSliderClass, kEditClass,
                                   kStaticTextClass,   kStaticImageClass,      kStaticNoHitImageClass,
                                   kMeterClass,        kGraphClass};

// The LPARAM carries the address of the caller's int. Returning TRUE keeps the enumeration going;
// FALSE would end it after the first window.
BOOL CALLBACK countWindow(HWND, LPARAM data) {
    ++*reinterpret_cast<int*>(data);
    return TRUE;
}

// EnumChildWindows descends into children of children, so this counts all descendants, not just
// the direct children.
int countChildren(HWND parent) {
    int count = 0;
    EnumChildWindows(parent, countWindow, reinterpret_cast<LPARAM>(&count));
    return count;
}

// EnumThreadWindows skips child windows, so this complements countChildren: it would notice a
// popup or other top-level window left behind on this thread.
int countThreadWindows() {
    int count = 0;
    EnumThreadWindows(GetCurrentThreadId(), countWindow, reinterpret_cast<LPARAM>(&count));
    return count;
}

}  // namespace

TEST(EditorLifecycle, RectIsFixedBeforeAndAfterOpening) {
    Instance plugin;
    ASSERT_NE(nullptr, plugin.effect);
    EXPECT_TRUE(plugin.effect->flags & effFlagsHasEditor);
    // Round 0 asks for the rectangle before any window exists and opens the editor at its end;
    // round 1 asks again with the window open and expects the same 506 by 316.
    for (int round = 0; round < 2; ++round) {
        ERect* rect = nullptr;
        EXPECT_EQ(1, plugin.dispatch(effEditGetRect, 0, 0, &rect));
        ASSERT_NE(nullptr, rect);
        EXPECT_EQ(0, rect->top);
        EXPECT_EQ(0, rect->left);
        EXPECT_EQ(316, rect->bottom);
        EXPECT_EQ(506, rect->right);
        if (round == 0) {
            ASSERT_TRUE(plugin.openEditor());
        }
    }
    RECT client;
    GetClientRect(plugin.main, &client);
    EXPECT_EQ(506, client.right);
    EXPECT_EQ(316, client.bottom);
    // WS_POPUP is in the mask but not in the expected value, so the check also demands that this
    // style is absent.
    EXPECT_EQ(WS_CHILD | WS_VISIBLE, GetWindowLongA(plugin.main, GWL_STYLE) & (WS_CHILD | WS_VISIBLE | WS_POPUP));
}

TEST(EditorLifecycle, TwoInstancesShareTheClassesUntilTheLastCloses) {
    Instance a, b;
    HINSTANCE module = dllModule();
    ASSERT_NE(nullptr, module);
    // Registration is shared by the whole process, so this start condition holds only if earlier
    // tests closed every editor they opened.
    for (const char* name : kAllClasses) EXPECT_FALSE(classRegistered(module, name)) << name;

    ASSERT_TRUE(a.openEditor());
    ASSERT_TRUE(b.openEditor());
    for (const char* name : kAllClasses) EXPECT_TRUE(classRegistered(module, name)) << name;

    a.closeEditor();
    // The other editor keeps its classes and keeps working.
    for (const char* name : kAllClasses) EXPECT_TRUE(classRegistered(module, name)) << name;
    // Threshold runs linearly from -60.0 dB at 0 to 0 dB at 1: 0.5 gives -60 + 0.5 * 60 = -30.0.
    // The text follows only once b.idle() has run.
    b.gate()->setParameter(kThreshold, 0.5f);
    b.idle();
    EXPECT_EQ("-30.0", b.text(kIdThresholdEdit));
    b.command(kIdBypassButton, BTNN_CLICKED);
    EXPECT_EQ(1, b.gate()->engine().shared.bypass.load());

    b.closeEditor();
    for (const char* name : kAllClasses) EXPECT_FALSE(classRegistered(module, name)) << name;

    // A later open registers them again.
    ASSERT_TRUE(a.openEditor());
    for (const char* name : kAllClasses) EXPECT_TRUE(classRegistered(module, name)) << name;
    EXPECT_NE(nullptr, a.control(kIdThresholdSlider));
}

TEST(EditorLifecycle, HostChangesShowAfterTheNextIdle) {
    Instance plugin;
    ASSERT_TRUE(plugin.openEditor());
    EXPECT_EQ("-60.0", plugin.text(kIdThresholdEdit));
    plugin.effect->setParameter(plugin.effect, kThreshold, 0.75f);  // -15.0 dB
    plugin.effect->setParameter(plugin.effect, kDuck, 1.0f);
    EXPECT_EQ("-60.0", plugin.text(kIdThresholdEdit));  // not before the idle
    plugin.idle();
    EXPECT_EQ("-15.0", plugin.text(kIdThresholdEdit));
    // The slider counts in tenths of a decibel, so -15.0 dB is position -150.
    EXPECT_EQ(-150, (int)SendMessageA(plugin.control(kIdThresholdSlider), SLDM_GETPOS, 0, 0));
    EXPECT_EQ("Duck", plugin.text(kIdDuckButton));

    // A change made while the window is closed shows at the next open.
    plugin.closeEditor();
    plugin.effect->setParameter(plugin.effect, kRelease, 0.0f);
    ASSERT_TRUE(plugin.openEditor());
    EXPECT_EQ("5", plugin.text(kIdReleaseEdit));
    // Copying host-side values into the controls must not come back to the host as edits, neither
    // at an idle nor at a reopen.
    EXPECT_TRUE(automations().empty());
}

TEST(EditorLifecycle, FirstTickRunsOncePerEditorObject) {
    Instance plugin;
    GateEffect* g = plugin.gate();
    // A value other than the default -60.0 dB (-600 in tenths), so the snapshots checked below can
    // only have come from the first tick.
    g->setControl(kThreshold, -250);
    ASSERT_TRUE(plugin.openEditor());
    // Focus on Bypass moves to the Threshold slider at the first tick.
    SetFocus(plugin.control(kIdBypassButton));
    plugin.tick();
    EXPECT_EQ(-250, g->editorMemory.undoControls[kThreshold]);
    EXPECT_EQ(-250, g->editorMemory.otherSetup[kThreshold]);
    EXPECT_EQ(kUndoTagCommand, g->editorMemory.undoTag);
    EXPECT_EQ(plugin.control(kIdThresholdSlider), GetFocus());

    // Neither a second tick nor a reopen repeats it.
    g->setControl(kThreshold, -100);
    plugin.tick();
    plugin.closeEditor();
    ASSERT_TRUE(plugin.openEditor());
    SetFocus(plugin.control(kIdBypassButton));
    plugin.tick();
    EXPECT_EQ(-250, g->editorMemory.otherSetup[kThreshold]);
    EXPECT_EQ(-250, g->editorMemory.undoControls[kThreshold]);
    EXPECT_EQ(plugin.control(kIdBypassButton), GetFocus());
}

TEST(EditorLifecycle, ClosingTheEffectWithTheEditorOpenTakesTheWindowDown) {
    HWND main = nullptr;
    {
        Instance plugin;
        ASSERT_TRUE(plugin.openEditor());
        // The handle is copied out because plugin is gone by the time IsWindow needs it.
        main = plugin.main;
        plugin.main = nullptr;  // the host forgets effEditClose
    }
    EXPECT_FALSE(IsWindow(main));
    EXPECT_FALSE(classRegistered(dllModule(), kEditorWindowClass));
}

TEST(EditorLifecycle, HundredOpenCloseCyclesLeakNothing) {
    Instance plugin(false);  // counters of the test program's own copy
    ASSERT_NE(nullptr, plugin.effect);
    // ASSERT_TRUE returns from the lambda only, not from the test, so a failed open is recorded
    // but does not stop the loops that call it.
    auto cycle = [&plugin]() {
        ASSERT_TRUE(plugin.openEditor(false));
        plugin.tick(2);
        plugin.idle();
        pump();
        plugin.closeEditor();
    };
    cycle();  // first use: HTML-free, but fonts and classes warm up here
    const long gdiBefore = gdiLiveObjects();
    const int windowsBefore = countThreadWindows();
    PROCESS_MEMORY_COUNTERS_EX before = {};
    before.cb = sizeof(before);
    for (int i = 0; i < 10; ++i) cycle();
    // The memory baseline is taken after eleven cycles, while the GDI and window baselines follow
    // the first. The size passed is that of the EX structure, which is what gets PrivateUsage
    // filled in.
    K32GetProcessMemoryInfo(GetCurrentProcess(), reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&before), sizeof(before));
    long gdiPeak = 0;
    for (int i = 0; i < 100; ++i) {
        ASSERT_TRUE(plugin.openEditor(false));
        if (i == 0) {
            gdiPeak = gdiLiveObjects();
            // All descendants of the editor window are counted, so adding or removing a control
            // changes this number.
            EXPECT_EQ(42, countChildren(plugin.main));
        }
        plugin.tick(2);
        plugin.closeEditor();
        EXPECT_EQ(0, countChildren(plugin.frame));
    }
    PROCESS_MEMORY_COUNTERS_EX after = {};
    after.cb = sizeof(after);
    K32GetProcessMemoryInfo(GetCurrentProcess(), reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&after), sizeof(after));
    EXPECT_GT(gdiPeak, gdiBefore);  // the counters do see the open window
    EXPECT_EQ(gdiBefore, gdiLiveObjects());
    // Checked per kind as well, because one kind at +1 and another at -1 would cancel out in the
    // total.
    for (int kind = 0; kind < kGdiKindCount; ++kind) EXPECT_EQ(0, gdiLiveObjects((GdiKind)kind)) << "kind " << kind;
    EXPECT_EQ(windowsBefore, countThreadWindows());
    // The limit is 524288 bytes over 100 cycles, about 5 KB each. The casts to a signed type
    // matter: if usage shrank, the unsigned difference would wrap to a huge value and fail.
    EXPECT_LT((long long)after.PrivateUsage - (long long)before.PrivateUsage, 512 * 1024)
        << before.PrivateUsage << " -> " << after.PrivateUsage;
    EXPECT_EQ(0, GateEditor::openCount());
}

TEST(EditorLifecycle, BackgroundFillsTheWholeWindowWithoutASeam) {
    Instance plugin;
    ASSERT_TRUE(plugin.openEditor());
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = kEditorWidth;
    // A negative height makes the bitmap top-down, so row y starts at y * kEditorWidth; at 32 bits
    // per pixel the rows have no padding.
    info.bmiHeader.biHeight = -kEditorHeight;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP canvas = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    ASSERT_NE(nullptr, canvas);
    HGDIOBJ old = SelectObject(dc, canvas);
    uint32_t* pixels = static_cast<uint32_t*>(bits);
    // Magenta marks pixels the erase did not reach. Comparisons below mask off the top byte, which
    // GDI does not maintain as a colour.
    for (int i = 0; i < kEditorWidth * kEditorHeight; ++i) pixels[i] = 0xFF00FF;
    EXPECT_EQ(1, SendMessageA(plugin.main, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0));
    // GDI may batch its drawing, so it has to be flushed before the bits are read directly.
    GdiFlush();
    int unpainted = 0, seam = 0;
    for (int y = 0; y < kEditorHeight; ++y)
        for (int x = 0; x < kEditorWidth; ++x) {
            const uint32_t p = pixels[y * kEditorWidth + x] & 0xFFFFFF;
            if (p == 0xFF00FF) ++unpainted;
            if (y >= 314 && p != (pixels[313 * kEditorWidth + x] & 0xFFFFFF)) ++seam;
        }
    EXPECT_EQ(0, unpainted);
    EXPECT_EQ(0, seam);  // the two rows below the skin repeat its last row
    // A bitmap cannot be deleted while it is selected into a DC, so the old one goes back first.
    SelectObject(dc, old);
    DeleteObject(canvas);
    DeleteDC(dc);
}

TEST(EditorLifecycle, StrayCloseAndRepeatedOpenKeepTheCount) {
    Instance a, b;
    ASSERT_TRUE(a.openEditor());
    // If this close were counted, it would use up a's open and unregister the classes under a live
    // editor.
    b.dispatch(effEditClose);  // never opened
    EXPECT_TRUE(classRegistered(dllModule(), kEditorWindowClass));
    ASSERT_TRUE(a.openEditor());  // again, without a close in between
    // With 42 controls the frame has 43 descendants and the editor window 42, a difference of 1. A
    // second complete editor window would make it 86 - 42 = 44.
    EXPECT_EQ(1, countChildren(a.frame) - countChildren(a.main));  // one editor window
    a.closeEditor();
    // One close is enough after two opens, so the repeated open must not have raised the count.
    EXPECT_FALSE(classRegistered(dllModule(), kEditorWindowClass));
    a.dispatch(effEditClose);  // a second close
    // Had the second close pushed the count below zero, this open would start from a wrong number;
    // a working control shows it did not.
    ASSERT_TRUE(b.openEditor());
    EXPECT_NE(nullptr, b.control(kIdThresholdSlider));
}

TEST(EditorLifecycle, HostDestroyingItsFrameFirst) {
    Instance plugin;
    ASSERT_TRUE(plugin.openEditor(false));
    HWND main = plugin.main;
    DestroyWindow(plugin.frame);  // the editor window goes with it
    // The old handle is dead, and the reopen below needs a living parent.
    plugin.frame = createHostFrame();
    EXPECT_FALSE(IsWindow(main));
    plugin.closeEditor();  // a late effEditClose still ends the open count
    EXPECT_FALSE(classRegistered(dllModule(), kEditorWindowClass));
    ASSERT_TRUE(plugin.openEditor());
    EXPECT_EQ("-60.0", plugin.text(kIdThresholdEdit));
}

TEST(EditorLifecycle, FirstEraseInsideAToolWindowRepaintsEverythingOnce) {
    struct Case {
        DWORD exStyle;
        bool repaint;
    };
    // The plain popup is the control case: only the tool window, and there only the first erase,
    // may leave the editor invalid.
    for (const Case& c : {Case{WS_EX_TOOLWINDOW, true}, Case{0, false}}) {
        Instance plugin;
        // Kept to the end of the program: destroying a visible top-level
        // window takes seconds under Wine.
        HWND tool = CreateWindowExA(c.exStyle, "editorTestFrame", "", WS_POPUP | WS_VISIBLE, 0, 0, 506, 316, nullptr,
                                    nullptr, GetModuleHandleA(nullptr), nullptr);
        // Puts the tool window above the frame, so the editor has it as an ancestor by the time it
        // opens.
        SetParent(plugin.frame, tool);
        ASSERT_TRUE(plugin.openEditor());
        HDC dc = CreateCompatibleDC(nullptr);
        for (int erase = 0; erase < 2; ++erase) {
            // Clears what opening or the previous erase left pending, so any update region found
            // below comes from this erase alone.
            ValidateRect(plugin.main, nullptr);
            SendMessageA(plugin.main, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0);
            RECT pending = {};
            // FALSE keeps GetUpdateRect from sending a WM_ERASEBKGND of its own, which would upset
            // the count of erases.
            const bool invalid = GetUpdateRect(plugin.main, &pending, FALSE) != FALSE;
            EXPECT_EQ(c.repaint && erase == 0, invalid) << c.exStyle << " erase " << erase;
            if (invalid) {
                EXPECT_EQ(506, pending.right - pending.left);
            }
        }
        DeleteDC(dc);
        plugin.closeEditor();
        // Detaches the frame from the tool window, which outlives this round.
        SetParent(plugin.frame, nullptr);
    }
}
