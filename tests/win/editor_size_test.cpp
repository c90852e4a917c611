// The editor at each of its sizes, through the real DLL, in a host that is
// aware of the display's scale (scripts/wine-dpi-run.sh runs this program
// again at 144 and 192 dpi): effEditGetRect and
// the window, all 42 controls at their scaled places (the same as the ones
// the skin's art was drawn around), meters and lights drawn at the size, a
// slider drag and an edit field's double click by real mouse input at
// scaled points, and the size menu on the background with the host asked
// for (or refusing) the new size.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>

#include <psapi.h>

#include "controls/edit_field.h"
#include "controls/gdi_count.h"
#include "controls/kit.h"
#include "controls/kit_scale.h"
#include "controls/skin.h"
#include "editor_fixture.h"
#include "presetui_driver.h"

using namespace editortest;

namespace {

constexpr const char* kSizeKey = "Software\\Corvane\\qv Gate";

// The host is aware of the display's scale: it sees device pixels.
const bool dpiAware = [] {
    typedef BOOL(WINAPI * AwareProc)();
    AwareProc aware = reinterpret_cast<AwareProc>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("user32.dll"), "SetProcessDPIAware")));
    return aware && aware();
}();

// The size that following the display gives here.
int followSize() { return editorSizeForDpi(displayDpiOf(nullptr)); }

// The user's size choice for a test, and what was there before afterwards.
class SizeChoice {
public:
    explicit SizeChoice(int percent) {
        HKEY key = nullptr;
        if (RegOpenKeyExA(HKEY_CURRENT_USER, kSizeKey, 0, KEY_QUERY_VALUE, &key) == ERROR_SUCCESS) {
            DWORD type = 0, bytes = sizeof(saved);
            had = RegQueryValueExA(key, "EditorSize", nullptr, &type, (BYTE*)&saved, &bytes) == ERROR_SUCCESS;
            RegCloseKey(key);
        }
        set(percent);
    }
    ~SizeChoice() {
        if (had)
            set((int)saved);
        else
            remove();
    }
    static void set(int percent) {
        HKEY key = nullptr;
        ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExA(HKEY_CURRENT_USER, kSizeKey, 0, nullptr, 0, KEY_SET_VALUE, nullptr,
                                                 &key, nullptr));
        DWORD value = (DWORD)percent;
        RegSetValueExA(key, "EditorSize", 0, REG_DWORD, (const BYTE*)&value, sizeof(value));
        RegCloseKey(key);
    }
    static void remove() {
        HKEY key = nullptr;
        if (RegOpenKeyExA(HKEY_CURRENT_USER, kSizeKey, 0, KEY_SET_VALUE, &key) != ERROR_SUCCESS) return;
        RegDeleteValueA(key, "EditorSize");
        RegCloseKey(key);
    }
    static int read() {
        HKEY key = nullptr;
        DWORD value = 0, type = 0, bytes = sizeof(value);
        if (RegOpenKeyExA(HKEY_CURRENT_USER, kSizeKey, 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS) return -1;
        LONG result = RegQueryValueExA(key, "EditorSize", nullptr, &type, (BYTE*)&value, &bytes);
        RegCloseKey(key);
        return result == ERROR_SUCCESS && type == REG_DWORD ? (int)value : -1;
    }

private:
    bool had = false;
    DWORD saved = 0;
};

// The host's frame (and the window it sits in) large enough for the editor,
// so that every point of it can be clicked.
void fitFrame(HWND frame, int width, int height) {
    width = std::max(width, kitScaled(506, 200));
    height = std::max(height, kitScaled(316, 200));
    HWND top = GetParent(frame);
    SetWindowPos(top, nullptr, 100, 100, width + 8, height + 8, SWP_NOZORDER | SWP_NOACTIVATE);
    SetWindowPos(frame, nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    pump();
}

RECT childRect(HWND child) {
    RECT r;
    GetWindowRect(child, &r);
    MapWindowPoints(nullptr, GetParent(child), reinterpret_cast<POINT*>(&r), 2);
    return r;
}

std::string describe(const RECT& r) {
    char text[64];
    std::snprintf(text, sizeof text, "(%ld, %ld, %ld x %ld)", r.left, r.top, r.right - r.left, r.bottom - r.top);
    return text;
}

// The names resources/make_skin.py gives the controls, by control id.
const std::map<std::string, int>& artNames() {
    static const std::map<std::string, int> names = {
        {"bypass", kIdBypassButton},          {"undo", kIdUndoButton},
        {"setup", kIdSetupButton},            {"setup_arrow", kIdSetupArrow},
        {"reset", kIdResetButton},            {"presets", kIdPresetsButton},
        {"help", kIdHelpButton},              {"meter_in_l", kIdMeterSidechainL},
        {"meter_in_r", kIdMeterSidechainR},   {"readout_in", kIdReadoutSidechain},
        {"threshold", kIdThresholdEdit},      {"threshold_slider", kIdThresholdSlider},
        {"depth", kIdDepthEdit},              {"depth_slider", kIdDepthSlider},
        {"lowcut", kIdLowcutEdit},            {"lowcut_slider", kIdLowcutSlider},
        {"highcut", kIdHighcutEdit},          {"highcut_slider", kIdHighcutSlider},
        {"duck", kIdDuckButton},              {"punch_mode", kIdPunchModeButton},
        {"punch_level", kIdPunchLevelEdit},   {"punch_tune", kIdPunchTuneEdit},
        {"attack", kIdAttackEdit},            {"attack_slider", kIdAttackSlider},
        {"hold", kIdHoldEdit},                {"hold_slider", kIdHoldSlider},
        {"release", kIdReleaseEdit},          {"release_slider", kIdReleaseSlider},
        {"lookahead", kIdLookaheadEdit},      {"lookahead_slider", kIdLookaheadSlider},
        {"light_open", kIdGateOpenLight},     {"light_moving", kIdGateMovingLight},
        {"light_closed", kIdGateClosedLight}, {"graph", kIdGraph},
        {"output", kIdOutputEdit},            {"output_slider", kIdOutputSlider},
        {"listen", kIdListenButton},          {"clip_l", kIdClipLightL},
        {"clip_r", kIdClipLightR},            {"meter_out_l", kIdMeterOutputL},
        {"meter_out_r", kIdMeterOutputR},     {"readout_out", kIdReadoutOutput},
    };
    return names;
}

// resources/preview/layout.txt: the rectangles the art was drawn around, by
// size and control id. The test runs in <build>/bin, three levels below the
// source tree's build folder; the path is the source's, as Wine sees it.
std::map<int, std::map<int, RECT>> artLayout() {
    std::map<int, std::map<int, RECT>> layout;
    std::ifstream file(GATE_SOURCE_DIR "/resources/preview/layout.txt");
    std::string line;
    int size = 0;
    while (std::getline(file, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream in(line);
        std::string word;
        in >> word;
        if (word == "size") {
            in >> size;
            continue;
        }
        long x, y, w, h;
        in >> x >> y >> w >> h;
        auto id = artNames().find(word);
        if (id != artNames().end()) layout[size][id->second] = {x, y, x + w, y + h};
    }
    return layout;
}

// Gap between two rectangles along x and y (negative: they overlap by that much).
void gaps(const RECT& a, const RECT& b, long* gx, long* gy) {
    *gx = std::max(b.left - a.right, a.left - b.right);
    *gy = std::max(b.top - a.bottom, a.top - b.bottom);
}

// One real mouse event at a screen point.
void mouseAt(POINT screen, DWORD flags) {
    INPUT input = {};
    input.type = INPUT_MOUSE;
    input.mi.dx = (LONG)((screen.x * 65536LL + GetSystemMetrics(SM_CXSCREEN) / 2) / GetSystemMetrics(SM_CXSCREEN));
    input.mi.dy = (LONG)((screen.y * 65536LL + GetSystemMetrics(SM_CYSCREEN) / 2) / GetSystemMetrics(SM_CYSCREEN));
    input.mi.dwFlags = flags | MOUSEEVENTF_ABSOLUTE | MOUSEEVENTF_MOVE;
    SendInput(1, &input, sizeof(input));
    pump();
    Sleep(5);
    pump();
}

POINT onScreen(HWND window, int x, int y) {
    POINT p = {x, y};
    ClientToScreen(window, &p);
    return p;
}

// The picture a window shows, as 0x00RRGGBB words row by row.
std::vector<uint32_t> capture(HWND window, int* width, int* height) {
    RECT client;
    GetClientRect(window, &client);
    *width = client.right;
    *height = client.bottom;
    std::vector<uint32_t> pixels((size_t)*width * *height);
    HDC dc = GetDC(window);
    HDC memory = CreateCompatibleDC(dc);
    HBITMAP bitmap = CreateCompatibleBitmap(dc, *width, *height);
    HGDIOBJ old = SelectObject(memory, bitmap);
    BitBlt(memory, 0, 0, *width, *height, dc, 0, 0, SRCCOPY);
    SelectObject(memory, old);
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = *width;
    info.bmiHeader.biHeight = -*height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    GetDIBits(memory, bitmap, 0, *height, pixels.data(), &info, DIB_RGB_COLORS);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(window, dc);
    for (uint32_t& p : pixels) p &= 0xFFFFFF;
    return pixels;
}

// The pixels of a bitmap resource of the DLL, as capture() gives them.
std::vector<uint32_t> bitmapPixels(int id, int* width, int* height) {
    HMODULE dll = GetModuleHandleA("CorvaneqvGate.dll");
    HBITMAP bitmap = id < 1000 ? LoadBitmapA(dll, MAKEINTRESOURCEA(id)) : loadPackedSkinBitmap(dll, id);
    BITMAP size = {};
    GetObjectA(bitmap, sizeof size, &size);
    *width = size.bmWidth;
    *height = size.bmHeight;
    std::vector<uint32_t> pixels((size_t)*width * *height);
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = *width;
    info.bmiHeader.biHeight = -*height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    HDC dc = GetDC(nullptr);
    GetDIBits(dc, bitmap, 0, *height, pixels.data(), &info, DIB_RGB_COLORS);
    ReleaseDC(nullptr, dc);
    DeleteObject(bitmap);
    for (uint32_t& p : pixels) p &= 0xFFFFFF;
    return pixels;
}

// A skin image of the DLL as 0x00RRGGBB (its opaque pixels as the screen shows them).
uint32_t imagePixel(const SkinImage* image, int width, int x, int y) {
    const uint32_t w = image[(size_t)y * width + x];
    return ((w & 0xFF) << 16) | (w & 0xFF00) | ((w >> 16) & 0xFF);
}

class EditorSize : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override {
        hostSizing() = HostSizing();
        automations().clear();
    }
    void TearDown() override { hostSizing() = HostSizing(); }
    int px(int v) const { return kitScaled(v, GetParam()); }
};

}  // namespace

TEST_P(EditorSize, WindowAndEveryControlAtTheScaledPlaces) {
    const int size = GetParam();
    SizeChoice choice(size);
    Instance plugin;
    ERect* rect = nullptr;
    ASSERT_EQ(1, plugin.dispatch(effEditGetRect, 0, 0, &rect));
    ASSERT_NE(nullptr, rect);
    EXPECT_EQ(px(506), rect->right - rect->left);
    EXPECT_EQ(px(316), rect->bottom - rect->top);
    ASSERT_TRUE(plugin.openEditor());
    RECT client;
    GetClientRect(plugin.main, &client);
    EXPECT_EQ(px(506), client.right);
    EXPECT_EQ(px(316), client.bottom);
    ASSERT_EQ(1, plugin.dispatch(effEditGetRect, 0, 0, &rect));
    EXPECT_EQ(px(506), rect->right);
    EXPECT_EQ(px(316), rect->bottom);

    RECT expected[kEditorControlCount], base[kEditorControlCount];
    scaledControlRects(size, expected);
    scaledControlRects(100, base);
    const std::map<int, RECT> art = artLayout()[size];
    ASSERT_EQ((size_t)kEditorControlCount, art.size()) << "resources/preview/layout.txt lacks size " << size;
    for (int i = 0; i < kEditorControlCount; ++i) {
        const int id = editorControlId(i);
        HWND child = plugin.control(id);
        ASSERT_NE(nullptr, child) << id;
        const RECT shown = childRect(child);
        EXPECT_TRUE(EqualRect(&shown, &expected[i])) << id << " at " << describe(shown) << ", not "
                                                      << describe(expected[i]);
        EXPECT_TRUE(EqualRect(&shown, &art.at(id))) << id << " at " << describe(shown) << ", the art's "
                                                     << describe(art.at(id));
        // Lengths: the 100 % ones scaled, each on its own.
        EXPECT_EQ(px(base[i].right - base[i].left), shown.right - shown.left) << id;
        EXPECT_EQ(px(base[i].bottom - base[i].top), shown.bottom - shown.top) << id;
    }
    // Nothing overlaps, touches or parts that does not at 100 %.
    for (int a = 0; a < kEditorControlCount; ++a) {
        for (int b = a + 1; b < kEditorControlCount; ++b) {
            long gx0, gy0, gx1, gy1;
            gaps(base[a], base[b], &gx0, &gy0);
            gaps(expected[a], expected[b], &gx1, &gy1);
            const int ia = editorControlId(a), ib = editorControlId(b);
            EXPECT_EQ(gx0 < 0 && gy0 < 0, gx1 < 0 && gy1 < 0) << "overlap of " << ia << " and " << ib;
            if (gy0 < 0) {
                EXPECT_EQ(gx0 == 0, gx1 == 0) << ia << " and " << ib << " touching along x";
                EXPECT_EQ(gx0 > 0, gx1 > 0) << ia << " and " << ib << " apart along x";
            }
            if (gx0 < 0) {
                EXPECT_EQ(gy0 == 0, gy1 == 0) << ia << " and " << ib << " touching along y";
                EXPECT_EQ(gy0 > 0, gy1 > 0) << ia << " and " << ib << " apart along y";
            }
        }
    }
}

TEST_P(EditorSize, MetersAndLightsDrawnAtTheSize) {
    const int size = GetParam();
    SizeChoice choice(size);
    Instance plugin;
    ASSERT_TRUE(plugin.openEditor());
    fitFrame(plugin.frame, px(506), px(316));
    // Half scale on both channels: -6.0 dB everywhere (the gate is open).
    std::vector<float> left(512, 0.5f), right(512, 0.5f), outL(512), outR(512);
    float* ins[2] = {left.data(), right.data()};
    float* outs[2] = {outL.data(), outR.data()};
    plugin.dispatch(effMainsChanged, 0, 1);
    // The first block opens the gate, the second finds it open.
    plugin.effect->processReplacing(plugin.effect, ins, outs, 512);
    plugin.tick();
    plugin.effect->processReplacing(plugin.effect, ins, outs, 512);
    plugin.tick();
    pump();

    HMODULE dll = GetModuleHandleA("CorvaneqvGate.dll");
    SkinImage* packedLit = size == 100 ? nullptr : loadPackedSkinImage(dll, scaledSkinId(kImgMeterLit, size), px(12), px(152));
    SkinImage* packedUnlit =
        size == 100 ? nullptr : loadPackedSkinImage(dll, scaledSkinId(kImgMeterUnlit, size), px(12), px(152));
    const SkinImage* lit = size == 100 ? loadSkinImage(dll, kImgMeterLit) : packedLit;
    const SkinImage* unlit = size == 100 ? loadSkinImage(dll, kImgMeterUnlit) : packedUnlit;
    struct Free {
        SkinImage* a;
        SkinImage* b;
        ~Free() {
            free(a);
            free(b);
        }
    } freeLater{packedLit, packedUnlit};
    ASSERT_TRUE(lit && unlit);
    for (int id : {kIdMeterSidechainL, kIdMeterSidechainR, kIdMeterOutputL, kIdMeterOutputR}) {
        int w = 0, h = 0;
        std::vector<uint32_t> shown = capture(plugin.control(id), &w, &h);
        ASSERT_EQ(px(12), w);
        ASSERT_EQ(px(152), h);
        const int inset = px(2), c = h - 2 * inset;
        const int f = (int)std::floor((-60.0 + 600.0) * c / 600.0 + 0.5);
        const int firstLit = inset + (c - f);
        int wrong = 0, firstWrong = -1;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const bool on = y >= firstLit && y < inset + c;
                if (shown[(size_t)y * w + x] != imagePixel(on ? lit : unlit, w, x, y)) {
                    if (firstWrong < 0) firstWrong = y;
                    ++wrong;
                }
            }
        EXPECT_EQ(0, wrong) << "meter " << id << ": first wrong row " << firstWrong << ", lit from " << firstLit;
    }
    // The gate-open light shows the green light of this size, the closed one the dark one.
    for (auto light : {std::make_pair((int)kIdGateOpenLight, (int)kBmpLightGreen),
                       std::make_pair((int)kIdGateClosedLight, (int)kBmpLightOff)}) {
        int w = 0, h = 0, bw = 0, bh = 0;
        std::vector<uint32_t> shown = capture(plugin.control(light.first), &w, &h);
        std::vector<uint32_t> bitmap = bitmapPixels(scaledSkinId(light.second, size), &bw, &bh);
        EXPECT_EQ(px(12), bw);
        EXPECT_EQ(px(9), bh);
        ASSERT_EQ(bw, w);
        ASSERT_EQ(bh, h);
        EXPECT_TRUE(shown == bitmap) << "light " << light.first;
    }
}

TEST_P(EditorSize, SliderDragAndFieldDoubleClickByRealInput) {
    const int size = GetParam();
    SizeChoice choice(size);
    Instance plugin;
    ASSERT_TRUE(plugin.openEditor());
    fitFrame(plugin.frame, px(506), px(316));
    SetForegroundWindow(GetAncestor(plugin.frame, GA_ROOT));

    // Lowcut at 0: the thumb's grip starts at the slider's left. A press
    // 10 pixels (at 100 %) into the grip and a drag of 20 pixels right.
    HWND slider = plugin.control(kIdLowcutSlider);
    ASSERT_EQ(0, plugin.value(kLowcut));
    const POINT press = onScreen(slider, px(10), px(8));
    EXPECT_EQ(slider, WindowFromPoint(press));
    mouseAt(press, 0);
    mouseAt(press, MOUSEEVENTF_LEFTDOWN);
    for (int step = 1; step <= 4; ++step) mouseAt({press.x + px(5 * step), press.y}, 0);
    mouseAt({press.x + px(20), press.y}, MOUSEEVENTF_LEFTUP);
    pump();
    EXPECT_EQ(20, plugin.value(kLowcut));
    // The press was on the grip: the pointer is put back on the thumb, 12
    // pixels (at 100 %) into it, halfway down less 2.
    RECT frame;
    GetWindowRect(slider, &frame);
    RECT client;
    GetClientRect(slider, &client);
    const int length = client.right - px(29);
    const int thumb = (int)((20LL * length + 301 / 2) / 301);
    POINT pointer;
    GetCursorPos(&pointer);
    EXPECT_EQ(frame.left + thumb + px(12), pointer.x);
    EXPECT_EQ((frame.top + frame.bottom) / 2 - px(2), pointer.y);

    // A double click in the Attack field opens the typing box over it, at
    // the scaled inset.
    HWND field = plugin.control(kIdAttackEdit);
    const POINT middle = onScreen(field, px(20), px(10));
    EXPECT_EQ(field, WindowFromPoint(middle));
    mouseAt(middle, 0);
    mouseAt(middle, MOUSEEVENTF_LEFTDOWN);
    mouseAt(middle, MOUSEEVENTF_LEFTUP);
    mouseAt(middle, MOUSEEVENTF_LEFTDOWN);
    mouseAt(middle, MOUSEEVENTF_LEFTUP);
    HWND box = GetDlgItem(field, kInlineEditId);
    ASSERT_NE(nullptr, box);
    const RECT boxRect = childRect(box);
    GetClientRect(field, &client);
    EXPECT_EQ(px(2), boxRect.left);
    EXPECT_EQ(px(2), boxRect.top);
    EXPECT_EQ(client.right - px(2), boxRect.right);
    EXPECT_EQ(client.bottom - px(2), boxRect.bottom);
    SetWindowTextA(box, "2.5");
    SendMessageA(box, WM_KEYDOWN, VK_RETURN, 0);
    pump();
    EXPECT_EQ(25, plugin.value(kAttack));
    mouseAt({0, 0}, 0);
}

TEST_P(EditorSize, EveryCaptionAndValueFitsItsControl) {
    const int size = GetParam();
    HDC screen = GetDC(nullptr);
    if (size == 100 && GetDeviceCaps(screen, LOGPIXELSY) != 96) {
        ReleaseDC(nullptr, screen);
        GTEST_SKIP() << "100 % keeps the kit's font rule of other displays";
    }
    HFONT made = nullptr;
    HFONT font = kitTextFontFor(screen, &made, size);
    HGDIOBJ old = SelectObject(screen, font);
    struct Case {
        int width, height;  // the control at 100 %
        bool arrow;         // a drop-down arrow at the right
        bool field;         // an edit field (else a push button)
        std::vector<const char*> texts;
    };
    const Case cases[] = {
        {76, 21, false, false, {"Bypass", "Undo", "Reset", "Help"}},
        {76, 21, true, false, {"Presets"}},
        {61, 21, false, false, {"Setup A", "Setup B"}},
        {40, 21, false, false, {"Normal", "Duck", "Off", "Wide", "Tuned"}},
        {50, 21, false, false, {"Audio", "Sidech."}},
        {40, 21, false, true, {"-60.0", "-Inf.", "999.9", "16000", "20000", "OFF", "-30.0", "2500"}},
    };
    for (const Case& c : cases) {
        for (const char* text : c.texts) {
            SIZE extent = {};
            GetTextExtentPoint32A(screen, text, (int)strlen(text), &extent);
            // The text rectangles of controls/push_button.cpp and edit_field.cpp.
            auto down = [size](int v) { return kitScaledDown(v, size); };
            int room = c.field ? px(c.width) - 2 * down(3) - down(2) : px(c.width) - 2 * down(2);
            if (c.arrow) room -= px(3) + px(7) + px(4);
            EXPECT_LE(extent.cx, room) << '"' << text << "\" at " << size << " %";
            const int tall = c.field ? px(c.height) - 2 * down(3) : px(c.height) - 2 * down(2) - px(1);
            EXPECT_LE(extent.cy, tall + 2) << '"' << text << "\" at " << size << " %";
        }
    }
    SelectObject(screen, old);
    if (made) DeleteObject(made);
    ReleaseDC(nullptr, screen);
}

INSTANTIATE_TEST_SUITE_P(Sizes, EditorSize, ::testing::ValuesIn(kSkinSizes),
                         [](const ::testing::TestParamInfo<int>& info) { return std::to_string(info.param); });

namespace {

// The size menu, opened by a right click at a client point of the editor
// (by real input); `keys` answer it. Returns the menu as describeMenu
// gives it, empty when no menu came up.
std::string sizeMenu(Instance& plugin, POINT at, std::vector<UINT> keys) {
    std::string shown;
    presetui::Script script(60);
    script.onMenu([&shown](HMENU menu) { shown = presetui::describeMenu(presetui::readMenu(menu)); });
    script.keys(keys);
    script.start();
    const POINT screen = onScreen(plugin.main, at.x, at.y);
    mouseAt(screen, 0);
    mouseAt(screen, MOUSEEVENTF_RIGHTDOWN);
    mouseAt(screen, MOUSEEVENTF_RIGHTUP);
    for (int i = 0; i < 20 && !script.finished(); ++i) {
        Sleep(10);
        pump();
    }
    script.stop();
    if (!presetui::menuWindows().empty()) EndMenu();
    pump();
    return shown;
}

// Keys that choose the n-th entry (0: "Follow the display", 1: 100 %, ...)
// of the "Editor size" submenu.
std::vector<UINT> chooseSize(int n) {
    std::vector<UINT> keys = {VK_DOWN, VK_RIGHT};
    for (int i = 0; i < n; ++i) keys.push_back(VK_DOWN);
    keys.push_back(VK_RETURN);
    return keys;
}

class SizeMenu : public ::testing::Test {
protected:
    void SetUp() override {
        hostSizing() = HostSizing();
        SizeChoice::remove();
    }
    void TearDown() override { hostSizing() = HostSizing(); }
    SizeChoice choice{0};
};

const char* kFollowing =
    "Editor size{*Follow the display|-|100 %|125 %|150 %|175 %|200 %}";

}  // namespace

TEST(EditorSizeDisplay, TheHostSeesTheDisplaysScale) {
    EXPECT_TRUE(dpiAware);
    const char* expected = std::getenv("GATE_EXPECT_DPI");
    const int dpi = expected ? std::atoi(expected) : 96;
    EXPECT_EQ(dpi, displayDpiOf(nullptr));
    // Following the display, the editor opens at the size for it.
    Instance plugin;
    ERect* rect = nullptr;
    plugin.dispatch(effEditGetRect, 0, 0, &rect);
    EXPECT_EQ(kitScaled(506, editorSizeForDpi(dpi)), rect->right);
    ASSERT_TRUE(plugin.openEditor());
    EXPECT_EQ(dpi, displayDpiOf(plugin.main));
    RECT client;
    GetClientRect(plugin.main, &client);
    EXPECT_EQ(kitScaled(506, editorSizeForDpi(dpi)), client.right);
    EXPECT_EQ(kitScaled(316, editorSizeForDpi(dpi)), client.bottom);
}

TEST_F(SizeMenu, RightClickOnTheBackgroundOnly) {
    Instance plugin;
    ASSERT_TRUE(plugin.openEditor());
    fitFrame(plugin.frame, 506, 316);
    SetForegroundWindow(GetAncestor(plugin.frame, GA_ROOT));
    hostSizing().canSize = true;
    // The background between the meters' scale and the Depth slider.
    EXPECT_EQ(kFollowing, sizeMenu(plugin, {5, 150}, {VK_ESCAPE, VK_ESCAPE}));
    // Controls keep their right clicks: an edit field, the graph, a slider, a meter.
    for (int id : {kIdAttackEdit, kIdGraph, kIdLowcutSlider, kIdMeterOutputL}) {
        RECT r = childRect(plugin.control(id));
        EXPECT_EQ("", sizeMenu(plugin, {(r.left + r.right) / 2, (r.top + r.bottom) / 2}, {VK_ESCAPE}))
            << "a right click on " << id;
    }
    EXPECT_TRUE(hostSizing().requests.empty());
    EXPECT_EQ(-1, SizeChoice::read());  // nothing chosen, nothing written
}

TEST_F(SizeMenu, AChosenSizeIsRememberedAndTheHostAskedForIt) {
    if (followSize() == 150) SizeChoice::set(100);  // so that 150 % is a change
    Instance plugin;
    hostSizing().canSize = true;
    ASSERT_TRUE(plugin.openEditor());
    fitFrame(plugin.frame, 506, 316);
    SetForegroundWindow(GetAncestor(plugin.frame, GA_ROOT));
    plugin.gate()->setControl(kThreshold, -250);
    plugin.idle();

    sizeMenu(plugin, {5, 150}, chooseSize(3));  // 150 %
    EXPECT_EQ(150, SizeChoice::read());
    ASSERT_EQ(1u, hostSizing().requests.size());
    EXPECT_EQ(759, hostSizing().requests[0].first);
    EXPECT_EQ(474, hostSizing().requests[0].second);
    // A host that asks for the editor's rectangle while it resizes hears the new size.
    ASSERT_EQ(1u, hostSizing().rectsInside.size());
    EXPECT_EQ(759, hostSizing().rectsInside[0].first);
    EXPECT_EQ(474, hostSizing().rectsInside[0].second);
    ERect* rect = nullptr;
    plugin.dispatch(effEditGetRect, 0, 0, &rect);
    EXPECT_EQ(759, rect->right);
    EXPECT_EQ(474, rect->bottom);
    RECT client;
    GetClientRect(plugin.main, &client);
    EXPECT_EQ(759, client.right);
    EXPECT_EQ(474, client.bottom);
    // The controls are made anew at the size and show the same values.
    RECT expected[kEditorControlCount];
    scaledControlRects(150, expected);
    for (int i = 0; i < kEditorControlCount; ++i) {
        const RECT shown = childRect(plugin.control(editorControlId(i)));
        EXPECT_TRUE(EqualRect(&shown, &expected[i])) << editorControlId(i);
    }
    EXPECT_EQ("-25.0", plugin.text(kIdThresholdEdit));
    EXPECT_EQ(-250, (int)SendMessageA(plugin.control(kIdThresholdSlider), SLDM_GETPOS, 0, 0));
    EXPECT_EQ("Editor size{Follow the display|-|100 %|125 %|*150 %|175 %|200 %}",
              sizeMenu(plugin, {5, 230}, {VK_ESCAPE, VK_ESCAPE}));
    plugin.tick(3);  // the meters and lights keep working

    // Another instance opens at the remembered size.
    Instance second;
    ASSERT_TRUE(second.openEditor());
    GetClientRect(second.main, &client);
    EXPECT_EQ(759, client.right);

    // Back to following the display.
    sizeMenu(plugin, {5, 230}, chooseSize(0));
    EXPECT_EQ(0, SizeChoice::read());
    GetClientRect(plugin.main, &client);
    EXPECT_EQ(kitScaled(506, followSize()), client.right);
    EXPECT_EQ(kitScaled(316, followSize()), client.bottom);
}

TEST_F(SizeMenu, AHostThatCannotOrWillNotResizeGetsTheSizeAtTheNextOpen) {
    for (bool canSize : {false, true}) {
        SizeChoice::set(100);
        hostSizing() = HostSizing();
        hostSizing().canSize = canSize;
        hostSizing().accept = false;  // refuses when it can
        Instance plugin;
        ASSERT_TRUE(plugin.openEditor());
        fitFrame(plugin.frame, 506, 316);
        SetForegroundWindow(GetAncestor(plugin.frame, GA_ROOT));
        // A host that cannot resize is told at once; one that can is asked.
        EXPECT_EQ(canSize ? "Editor size{Follow the display|-|*100 %|125 %|150 %|175 %|200 %}"
                          : "Editor size{Follow the display|-|*100 %|125 %|150 %|175 %|200 %|-|"
                            "~A new size shows when the editor is next opened}",
                  sizeMenu(plugin, {5, 150}, {VK_ESCAPE, VK_ESCAPE}))
            << canSize;
        sizeMenu(plugin, {5, 150}, chooseSize(5));  // 200 %
        EXPECT_EQ(200, SizeChoice::read());
        EXPECT_EQ(canSize ? 1u : 0u, hostSizing().requests.size());
        if (canSize) {
            ASSERT_EQ(1u, hostSizing().rectsInside.size());
            EXPECT_EQ(1012, hostSizing().rectsInside[0].first);  // asked for, then refused
        }
        RECT client;
        GetClientRect(plugin.main, &client);
        EXPECT_EQ(506, client.right) << canSize;
        ERect* rect = nullptr;
        plugin.dispatch(effEditGetRect, 0, 0, &rect);
        EXPECT_EQ(506, rect->right);
        EXPECT_EQ("Editor size{Follow the display|-|100 %|125 %|150 %|175 %|*200 %|-|"
                  "~A new size shows when the editor is next opened}",
                  sizeMenu(plugin, {5, 150}, {VK_ESCAPE, VK_ESCAPE}));
        plugin.closeEditor();
        plugin.dispatch(effEditGetRect, 0, 0, &rect);
        EXPECT_EQ(1012, rect->right);
        EXPECT_EQ(632, rect->bottom);
        ASSERT_TRUE(plugin.openEditor());
        GetClientRect(plugin.main, &client);
        EXPECT_EQ(1012, client.right);
        EXPECT_EQ(632, client.bottom);
    }
}

TEST_F(SizeMenu, FollowsTheDisplaysScaleWhileOpen) {
    Instance plugin;
    hostSizing().canSize = true;
    ASSERT_TRUE(plugin.openEditor());
    RECT client;
    GetClientRect(plugin.main, &client);
    EXPECT_EQ(kitScaled(506, followSize()), client.right);
    // The host passes on its frame's move to a monitor at 144 dpi, then 120 dpi.
    SendMessageA(plugin.main, 0x02E0 /* WM_DPICHANGED */, MAKEWPARAM(144, 144), 0);
    GetClientRect(plugin.main, &client);
    EXPECT_EQ(759, client.right);
    EXPECT_EQ(474, client.bottom);
    SendMessageA(plugin.main, 0x02E0, MAKEWPARAM(120, 120), 0);
    GetClientRect(plugin.main, &client);
    EXPECT_EQ(633, client.right);  // 125 %
    SendMessageA(plugin.main, 0x02E0, MAKEWPARAM(110, 110), 0);
    GetClientRect(plugin.main, &client);
    EXPECT_EQ(506, client.right);  // nearest at or below
    ASSERT_EQ(followSize() == 150 ? 2u : 3u, hostSizing().requests.size());
    // A chosen size stays, whatever the display does.
    const size_t asked = hostSizing().requests.size();
    SizeChoice::set(175);
    SendMessageA(plugin.main, 0x02E0, MAKEWPARAM(192, 192), 0);
    GetClientRect(plugin.main, &client);
    EXPECT_EQ(506, client.right);
    EXPECT_EQ(asked, hostSizing().requests.size());
    // What the host reported held for that opening: the next one follows
    // the display the window is on.
    SizeChoice::remove();
    plugin.closeEditor();
    ASSERT_TRUE(plugin.openEditor());
    GetClientRect(plugin.main, &client);
    EXPECT_EQ(kitScaled(506, followSize()), client.right);
}

TEST_F(SizeMenu, AScaleChangeAfterTheParentsIsReadFromTheWindow) {
    Instance plugin;
    hostSizing().canSize = true;
    ASSERT_TRUE(plugin.openEditor());
    const int other = followSize() == 200 ? 100 : 200;
    SendMessageA(plugin.main, 0x02E0 /* WM_DPICHANGED */, MAKEWPARAM(other * 96 / 100, other * 96 / 100), 0);
    RECT client;
    GetClientRect(plugin.main, &client);
    EXPECT_EQ(kitScaled(506, other), client.right);
    // Per-monitor hosts' child windows hear of a change after their
    // parent: the editor asks the system for its window's scale.
    SendMessageA(plugin.main, 0x02E3 /* WM_DPICHANGED_AFTERPARENT */, 0, 0);
    GetClientRect(plugin.main, &client);
    EXPECT_EQ(kitScaled(506, followSize()), client.right);
    EXPECT_EQ(kitScaled(316, followSize()), client.bottom);
    EXPECT_EQ(2u, hostSizing().requests.size());
}

TEST_F(SizeMenu, AnOpeningAtAnotherSizeThanTheHostWasToldAsksForIt) {
    SizeChoice::set(100);
    Instance plugin;
    hostSizing().canSize = true;
    ERect* rect = nullptr;
    plugin.dispatch(effEditGetRect, 0, 0, &rect);
    EXPECT_EQ(506, rect->right);
    // Another editor changed the choice before this one opened.
    SizeChoice::set(150);
    ASSERT_TRUE(plugin.openEditor());
    ASSERT_EQ(1u, hostSizing().requests.size());
    EXPECT_EQ(759, hostSizing().requests[0].first);
    EXPECT_EQ(474, hostSizing().requests[0].second);
    // Told once: a reopening at the same size asks nothing.
    plugin.closeEditor();
    plugin.dispatch(effEditGetRect, 0, 0, &rect);
    ASSERT_TRUE(plugin.openEditor());
    EXPECT_EQ(1u, hostSizing().requests.size());
}

TEST(EditorSizeRules, SizeForTheDisplaysScale) {
    const int cases[][2] = {{72, 100}, {96, 100}, {119, 100}, {120, 125}, {143, 125}, {144, 150},
                            {167, 150}, {168, 175}, {191, 175}, {192, 200}, {288, 200}};
    for (const auto& c : cases) EXPECT_EQ(c[1], editorSizeForDpi(c[0])) << c[0] << " dpi";
}

TEST(EditorSizeResources, ChangingTheSizeWhileOpenLeavesNothingBehind) {
    SizeChoice choice(0);
    SizeChoice::remove();
    hostSizing() = HostSizing();
    hostSizing().canSize = true;
    Instance plugin(false);  // the effect in this program, whose GDI objects are counted
    ASSERT_TRUE(plugin.openEditor());
    plugin.tick(2);
    plugin.closeEditor();
    const long gdiBefore = gdiLiveObjects();
    ASSERT_TRUE(plugin.openEditor());
    auto children = [&plugin]() {
        int n = 0;
        for (HWND c = GetWindow(plugin.main, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) ++n;
        return n;
    };
    PROCESS_MEMORY_COUNTERS_EX before = {}, after = {};
    before.cb = after.cb = sizeof(before);
    const int dpis[] = {192, 144, 120, 168, 96};
    size_t changes = 0;
    int shown = followSize();
    for (int round = 0; round < 25; ++round) {
        if (round == 5)
            K32GetProcessMemoryInfo(GetCurrentProcess(), reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&before),
                                    sizeof(before));
        const int dpi = dpis[round % 5];
        if (editorSizeForDpi(dpi) != shown) ++changes;
        shown = editorSizeForDpi(dpi);
        SendMessageA(plugin.main, 0x02E0 /* WM_DPICHANGED */, MAKEWPARAM(dpi, dpi), 0);
        plugin.tick();
        pump();
        EXPECT_EQ(kEditorControlCount, children()) << dpi;
        RECT client;
        GetClientRect(plugin.main, &client);
        EXPECT_EQ(kitScaled(506, editorSizeForDpi(dpi)), client.right) << dpi;
    }
    K32GetProcessMemoryInfo(GetCurrentProcess(), reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&after), sizeof(after));
    EXPECT_EQ(changes, hostSizing().requests.size());
    plugin.closeEditor();
    EXPECT_EQ(gdiBefore, gdiLiveObjects());
    // Each 200 % window unpacks about 0.3 MB of images: twenty rounds that
    // kept them would show.
    EXPECT_LT((long long)after.PrivateUsage - (long long)before.PrivateUsage, 1024 * 1024)
        << before.PrivateUsage << " -> " << after.PrivateUsage;
    EXPECT_EQ(0, GateEditor::openCount());
}
