// The Preset Manager and the name dialogs at the display's scale: they are
// dialog resources, which the system lays out in its own font's units, so
// they grow with the display; this checks that they stay legible and that
// no caption is cut at 96 dpi and, run through scripts/wine-dpi-run.sh, at
// 144 and 192 dpi. With GATE_SHOT_DIR set, each dialog is also written there
// as a BMP to look at.
#include <gtest/gtest.h>
#include <windows.h>

#include <commctrl.h>

#include <cstdlib>
#include <string>

#include "presetui_driver.h"

using namespace presetui;

namespace {

const bool dpiAware = [] {
    typedef BOOL(WINAPI * AwareProc)();
    AwareProc aware = reinterpret_cast<AwareProc>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("user32.dll"), "SetProcessDPIAware")));
    return aware && aware();
}();

int screenDpi() {
    HDC screen = GetDC(nullptr);
    const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
    return dpi;
}

std::string shownText(HWND window) {
    std::string text = windowText(window), out;
    for (size_t i = 0; i < text.size(); ++i)
        if (text[i] != '&' || (i + 1 < text.size() && text[i + 1] == '&' && ++i)) out += text[i];
    return out;
}

void writeBmp(HWND window, const std::string& name) {
    const char* folder = std::getenv("GATE_SHOT_DIR");
    if (!folder) return;
    RECT r;
    GetWindowRect(window, &r);
    const int w = r.right - r.left, h = r.bottom - r.top;
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, w, h);
    HGDIOBJ old = SelectObject(memory, bitmap);
    BitBlt(memory, 0, 0, w, h, screen, r.left, r.top, SRCCOPY);
    SelectObject(memory, old);
    BITMAPINFOHEADER info = {sizeof(BITMAPINFOHEADER), w, -h, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
    const int stride = (w * 3 + 3) & ~3;
    std::string pixels((size_t)stride * h, '\0');
    GetDIBits(memory, bitmap, 0, h, &pixels[0], reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    BITMAPFILEHEADER file = {0x4D42, (DWORD)(sizeof(BITMAPFILEHEADER) + sizeof(info) + pixels.size()), 0, 0,
                             (DWORD)(sizeof(BITMAPFILEHEADER) + sizeof(info))};
    const std::string path = std::string(folder) + "\\" + name + "-" + std::to_string(screenDpi()) + ".bmp";
    if (FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fwrite(&file, sizeof file, 1, f);
        std::fwrite(&info, sizeof info, 1, f);
        std::fwrite(pixels.data(), 1, pixels.size(), f);
        std::fclose(f);
    }
}

// The dialog lies on the screen; its font grew with the display; every
// caption of a button or a label fits its control, and every field is tall
// enough for a line of its font.
void expectLegible(HWND dialog, const std::string& name) {
    // The dialogs centre on their owner, here a stand-in window off the
    // screen: brought onto it to be looked at.
    SetWindowPos(dialog, HWND_TOP, 20, 20, 0, 0, SWP_NOSIZE | SWP_NOACTIVATE);
    RedrawWindow(dialog, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN | RDW_FRAME);
    writeBmp(dialog, name);
    const int dpi = screenDpi();
    RECT frame;
    GetWindowRect(dialog, &frame);
    EXPECT_LE(frame.right - frame.left, GetSystemMetrics(SM_CXSCREEN)) << name;
    EXPECT_LE(frame.bottom - frame.top, GetSystemMetrics(SM_CYSCREEN)) << name;

    HFONT font = reinterpret_cast<HFONT>(SendMessageA(dialog, WM_GETFONT, 0, 0));
    HDC dc = GetDC(dialog);
    HGDIOBJ old = SelectObject(dc, font);
    TEXTMETRICA metrics = {};
    GetTextMetricsA(dc, &metrics);
    // A line of 8-point text: 13 pixels or so at 96 dpi, in proportion above.
    EXPECT_GE(metrics.tmHeight * 96, 11 * dpi) << name << ": text " << metrics.tmHeight << " pixels high at " << dpi;
    RECT client;
    GetClientRect(dialog, &client);
    int checked = 0;
    for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        if (!IsWindowVisible(child)) continue;
        char kind[32] = {};
        GetClassNameA(child, kind, sizeof kind);
        RECT place;
        GetWindowRect(child, &place);
        MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&place), 2);
        EXPECT_TRUE(place.left >= 0 && place.top >= 0 && place.right <= client.right && place.bottom <= client.bottom)
            << name << ": " << kind << " \"" << windowText(child) << "\" outside the dialog";
        const std::string text = shownText(child);
        const std::string cls = kind;
        if ((cls == "Button" || cls == "Static") && !text.empty()) {
            RECT need = {0, 0, 0, 0};
            DrawTextA(dc, text.c_str(), -1, &need, DT_CALCRECT | DT_SINGLELINE);
            // A push button's frame and a little air on each side.
            const int margin = cls == "Button" ? 2 * GetSystemMetrics(SM_CXEDGE) + 2 : 0;
            EXPECT_LE(need.right + margin, place.right - place.left) << name << ": \"" << text << "\" is cut";
            EXPECT_LE(need.bottom, place.bottom - place.top) << name << ": \"" << text << "\" is cut";
            ++checked;
        } else if (cls == "Edit" || cls == "ComboBox") {
            EXPECT_GE(place.bottom - place.top, metrics.tmHeight + 2) << name << ": " << cls << " too low";
            ++checked;
        }
    }
    EXPECT_GT(checked, 1) << name;
    SelectObject(dc, old);
    ReleaseDC(dialog, dc);
}

class PresetDialogScale : public PresetUiTest {};

}  // namespace

TEST_F(PresetDialogScale, ManagerAndNameDialogsStayLegibleAndUncut) {
    EXPECT_TRUE(dpiAware);
    const char* expected = std::getenv("GATE_EXPECT_DPI");
    EXPECT_EQ(expected ? std::atoi(expected) : 96, screenDpi());
    library->model().presets().clear();
    add("Kick", "Drums");
    add("Vocal", "");
    library->model().sortPresets();
    const std::string title = std::string(kPresetDisplayName) + " Preset Manager";
    Script script;
    script.onDialog(title, [&](HWND dialog) {
              expectLegible(dialog, "preset-manager");
              TreeView_SelectItem(tree(), findNode(tree(), "Kick"));
              press(dialog, IDC_PM_ADD);
          })
        .onDialog("Add ru:Zevu preset",
                  [&](HWND dialog) {
                      expectLegible(dialog, "add-preset");
                      press(dialog, IDCANCEL);
                  })
        .then([&]() { return !findDialog("Add ru:Zevu preset"); })
        .then([&]() {
            press(manager(), IDC_PM_RENAME);
            return true;
        })
        .onDialog("Rename ru:Zevu preset",
                  [&](HWND dialog) {
                      expectLegible(dialog, "rename-preset");
                      press(dialog, IDCANCEL);
                  })
        .then([&]() { return !findDialog("Rename ru:Zevu preset"); })
        .then([&]() {
            press(manager(), IDC_PM_CANCEL);
            return true;
        });
    boxes.answers = {IDNO};
    runManager(script);
}
