// kitgallery: puts every kit control on the skin in its states and writes one
// PNG of them, to judge the artwork on real controls. Three panels show the
// editor's layout (at rest, in use, at the extremes); a fourth shows each
// button face, edit field and slider in every state side by side.
//
// Usage: kitgallery [OUT.png]   (default kit_gallery.png)
#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "controls/gate_graph.h"
#include "controls/gdi_count.h"
#include "controls/kit.h"
#include "controls/meter.h"
#include "controls/module.h"
#include "controls/push_button.h"
#include "controls/skin.h"
#include "tools/common/png.h"

namespace {

// Fills four panels with live control windows inside one popup window, then composes their picture
// in an off-screen DIB section and hands its bits to writePng. editorLayout and statesSheet create
// the controls through small helpers, which send each window its images and values and record it
// in its Panel. Drawing relies on those records: skins are laid down first, then printControl has
// each control paint into a bitmap of its own, and a panel's lights and titles go over its
// finished controls. Skin and font must outlive the windows they were given to.
constexpr int kHeader = 18;                   // caption strip above each panel
constexpr int kPanelWidth = kSkinWidth;
constexpr int kPanelHeight = kSkinHeight;
constexpr int kGalleryWidth = 2 * kPanelWidth + 6;
constexpr int kGalleryHeight = 2 * (kPanelHeight + kHeader) + 6;

// ---------------------------------------------------------------------------
// Controls and their states.

struct Placed {
    // A child of the panel's window, so destroying the gallery window ends it too.
    HWND window;
    // Several controls of one panel may ask for the focus, although Windows gives it to one at a
    // time: printControl moves the real focus just before it draws each control.
    bool focused;  // drawn with the focus
    bool pressed;  // drawn while the left button is held on it
};

struct Panel {
    const char* title;
    int x, y;  // of the panel's client area in the gallery picture
    HWND window;
    // Borrowed by the panel. The three editor panels share one bitmap, which main deletes once
    // after the windows are gone.
    HBITMAP skin;
    std::vector<Placed> controls;
    struct Light {
        int x, y, id;
    };
    // These are not windows. Each is a bitmap id with a place in the panel, so it has to be drawn
    // separately after the controls.
    std::vector<Light> lights;
};

const SkinImage* image(int id) { return loadSkinImage(moduleInstance, id); }

// Swallows what the controls send to their parent, including anything the simulated clicks of
// printControl set off. Both comparisons are strict, so the private range runs from WM_USER + 1001
// to WM_USER + 2999.
LRESULT CALLBACK panelProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // Notifications of the controls are of no interest here.
    if (message == WM_COMMAND || (message > WM_USER + 1000 && message < WM_USER + 3000)) return 0;
    return DefWindowProcA(window, message, wParam, lParam);
}

// Common path for every control. The skin travels as the creation parameter, where the control can
// read it during WM_CREATE; a meter gets null there. A control that cannot be created is reported
// and left out of the panel's list, so the picture is still made without it, and the helpers that
// get null back send it nothing.
HWND create(Panel& panel, const char* className, int id, int x, int y, int width, int height, DWORD style,
            const char* text, bool focused = false, bool pressed = false) {
    bool isMeter = strcmp(className, kMeterClass) == 0;
    DWORD tab = (strcmp(className, kPushButtonClass) == 0 || strcmp(className, kSliderClass) == 0 ||
                 strcmp(className, kEditClass) == 0)
                    ? WS_TABSTOP
                    : 0;
    // For a child window the menu argument carries the control's id, hence the cast from int
    // through INT_PTR to a handle.
    HWND window = CreateWindowExA(0, className, text, WS_CHILD | WS_VISIBLE | tab | style, x, y, width, height,
                                  panel.window, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), moduleInstance,
                                  isMeter ? nullptr : panel.skin);
    if (!window) {
        fprintf(stderr, "kitgallery: could not create %s\n", className);
        return nullptr;
    }
    // The order of creation is also the order in which main draws the controls, so where two
    // overlap the later one ends up on top.
    panel.controls.push_back({window, focused, pressed});
    return window;
}

// The face images and lit state are sent after creation, and disabling comes last. The pressed and
// focused flags do not touch the window here; they are only recorded for printControl.
HWND button(Panel& panel, int id, int x, int y, int width, const char* text, int normal = kImgButtonNormal,
            int pressedImage = kImgButtonPressed, DWORD style = 0, int lit = 0, bool focused = false,
            bool pressed = false, bool enabled = true) {
    HWND window = create(panel, kPushButtonClass, id, x, y, width, 21, style, text, focused, pressed);
    if (!window) return nullptr;
    SendMessageA(window, BTNM_SETIMAGES, reinterpret_cast<WPARAM>(image(normal)),
                 reinterpret_cast<LPARAM>(image(pressedImage)));
    SendMessageA(window, BTNM_SETLIT, lit, 0);
    if (!enabled) EnableWindow(window, FALSE);
    return window;
}

// Uses the stock GUI font, which belongs to the system and so needs no deletion, unlike the
// readout font that main creates.
HWND edit(Panel& panel, int id, int x, int y, DWORD style, const char* text, bool focused = false,
          bool enabled = true) {
    HWND window = create(panel, kEditClass, id, x, y, 40, 21, style, text, focused);
    if (!window) return nullptr;
    SendMessageA(window, WM_SETFONT, reinterpret_cast<WPARAM>(GetStockObject(DEFAULT_GUI_FONT)), 0);
    SendMessageA(window, EDFM_SETIMAGE, reinterpret_cast<WPARAM>(image(kImgEditFace)), 0);
    if (!enabled) EnableWindow(window, FALSE);
    return window;
}

// Filled by position, so the order of the fields matters. kDepth, for example, reads as id 10013
// at (83, 85), 23 by 172 pixels, style 1, range -401 to 0, tall thumb of default length, a tick
// step of 30, and the track left on.
struct SliderSetup {
    int id, x, y, width, height;
    DWORD style;
    int minimum, maximum;
    int thumb, thumbLength, tickStep;  // thumbLength / tickStep 0 = the slider's default
    bool track;
};

HWND slider(Panel& panel, const SliderSetup& s, int position, bool focused = false, bool enabled = true) {
    HWND window = create(panel, kSliderClass, s.id, s.x, s.y, s.width, s.height, s.style, "", focused);
    if (!window) return nullptr;
    SendMessageA(window, SLDM_SETTHUMBIMAGE, reinterpret_cast<WPARAM>(image(s.thumb)), 0);
    // Only departures from the slider's defaults are sent: a zero length or tick step sends no
    // message at all, and the track message is sent only to turn the track off.
    if (s.thumbLength) SendMessageA(window, SLDM_SETTHUMBLENGTH, s.thumbLength, 0);
    if (!s.track) SendMessageA(window, SLDM_SETTRACK, 0, 0);
    if (s.tickStep) SendMessageA(window, SLDM_SETTICKSTEP, s.tickStep, 0);
    // The range goes ahead of the position, so the position arrives when its limits are already in
    // place. A negative minimum such as -600 is sign-extended into the WPARAM and comes back
    // unchanged when converted to int.
    SendMessageA(window, SLDM_SETRANGE, static_cast<WPARAM>(s.minimum), static_cast<LPARAM>(s.maximum));
    SendMessageA(window, SLDM_SETPOS, static_cast<WPARAM>(position), 1);
    if (!enabled) EnableWindow(window, FALSE);
    return window;
}

// The editor's sliders.
const SliderSetup kThreshold = {10005, 33, 99, 18, 160, 1, -600, 0, kImgThumbShort, 13, 0, false};
const SliderSetup kDepth = {10013, 83, 85, 23, 172, 1, -401, 0, kImgThumbTall, 0, 30, true};
const SliderSetup kLowcut = {10001, 251, 52, 132, 20, 0, 0, 301, kImgThumbHorizontal, 0, 25, true};
const SliderSetup kHighcut = {10003, 251, 75, 132, 20, 0, 1, 301, kImgThumbHorizontal, 0, 25, true};
const SliderSetup kAttack = {10007, 251, 181, 132, 20, 0, 0, 9999, kImgThumbHorizontal, 0, 500, true};
const SliderSetup kHold = {10009, 251, 204, 132, 20, 0, 0, 2500, kImgThumbHorizontal, 0, 250, true};
const SliderSetup kRelease = {10011, 251, 227, 132, 20, 0, 5, 4000, kImgThumbHorizontal, 0, 500, true};
const SliderSetup kLookahead = {10022, 251, 250, 132, 20, 0, 0, 400, kImgThumbHorizontal, 0, 0, true};
const SliderSetup kOutput = {10019, 401, 85, 23, 172, 1, -300, 0, kImgThumbTall, 0, 0, true};

HWND meter(Panel& panel, int id, int x, int y, const std::vector<int>& levels) {
    HWND window = create(panel, kMeterClass, id, x, y, 12, 152, 0x9, "");
    if (!window) return nullptr;
    SendMessageA(window, MTRM_SETIMAGES, reinterpret_cast<WPARAM>(image(kImgMeterUnlit)),
                 reinterpret_cast<LPARAM>(image(kImgMeterLit)));
    SendMessageA(window, MTRM_SETRANGE, static_cast<WPARAM>(-600), 0);
    SendMessageA(window, MTRM_SETFALL, 20, 0);
    // The levels are sent one by one, so the meter passes through the whole history and is drawn
    // in its last state. The result of fallen(-90, 6) means seven messages: -90 and then -9999 six
    // times.
    for (int level : levels) SendMessageA(window, MTRM_SETLEVELS, static_cast<WPARAM>(level), 0);
    return window;
}

// The id, place and size are fixed, so a panel can hold one graph. The times are in the units of
// the matching sliders: the panel in use passes 125, 250, 1200 and 100 to both.
HWND graph(Panel& panel, int attack, int hold, int release, int lookahead, int duck) {
    HWND window = create(panel, kGraphClass, 10023, 144, 100, 144, 68, 0, "");
    if (!window) return nullptr;
    SendMessageA(window, GRFM_SETATTACK, attack, 1);
    SendMessageA(window, GRFM_SETHOLD, hold, 1);
    SendMessageA(window, GRFM_SETRELEASE, release, 1);
    SendMessageA(window, GRFM_SETLOOKAHEAD, lookahead, 1);
    SendMessageA(window, GRFM_SETDUCK, duck, 1);
    return window;
}

// The font is only lent to the control. main must keep it alive while the controls can still paint
// and delete it after they are destroyed.
HWND readout(Panel& panel, int id, int x, int y, const char* text, HFONT font) {
    HWND window = create(panel, kStaticTextClass, id, x, y, 52, 11, 0x101, text);
    if (window) SendMessageA(window, WM_SETFONT, reinterpret_cast<WPARAM>(font), 0);
    return window;
}

// A level that peaked at peak and has fallen for `updates` updates of silence.
std::vector<int> fallen(int peak, int updates) {
    std::vector<int> levels = {peak};
    for (int i = 0; i < updates; ++i) levels.push_back(-9999);
    return levels;
}

// Only the texts of the edit fields. The slider positions are given separately in editorLayout, so
// a changed value has to be changed in both places: "-31.5" belongs to Threshold position -315,
// and "250" to Hold position 250.
struct Values {
    const char* threshold; const char* depth; const char* lowcut; const char* highcut;
    const char* punchLevel; const char* punchTune; const char* attack; const char* hold; const char* release;
    const char* lookahead; const char* output;
};

// The editor's layout with one set of values and states.
void editorLayout(Panel& p, HFONT readoutFont, int stage) {
    // Exactly one flag is true for stages 0, 1 and 2. The chained choices below test rest, then
    // active, and take the extreme value for anything else.
    bool rest = stage == 0, active = stage == 1, extreme = stage == 2;
    button(p, 10100, 16, 16, 76, "Bypass", kImgButtonNormal, kImgButtonPressed, 0, active ? 1 : 0);
    button(p, 10101, 95, 16, 76, "Undo", kImgButtonNormal, kImgButtonPressed, 0, 0, false, active);
    HWND setup = button(p, 10102, 174, 16, 61, active ? "Setup B" : "Setup A", kImgSetupNormal, kImgSetupPressed,
                        0, 0, extreme);
    RECT setupInsets = {0, 0, 1, 0};
    // SendMessageA returns only after the control has handled the message, so a pointer to a local
    // RECT is valid for as long as the handler runs.
    if (setup) SendMessageA(setup, BTNM_SETINSETS, reinterpret_cast<WPARAM>(&setupInsets), 0);
    HWND arrow = button(p, 10103, 235, 16, 15, "", kImgArrowNormal, kImgArrowPressed, kButtonStyleArrow);
    RECT arrowInsets = {-2, 0, 0, 0};
    if (arrow) SendMessageA(arrow, BTNM_SETINSETS, reinterpret_cast<WPARAM>(&arrowInsets), 0);
    button(p, 10104, 253, 16, 76, "Reset", kImgButtonNormal, kImgButtonPressed, 0, 0, false, false, !extreme);
    button(p, 10105, 332, 16, 76, "Presets", kImgButtonNormal, kImgButtonPressed, kButtonStyleArrow, 0, false,
           extreme);
    button(p, 10106, 411, 16, 76, "Help", kImgButtonNormal, kImgButtonPressed, 0, 0, false, false, !extreme);

    // Levels are in tenths, like the Threshold slider. Where a meter peaks and then falls, the
    // readout below shows the peak: -90 and -60 go with "-9.0    -6.0".
    std::vector<int> inLeft = rest ? std::vector<int>{-9999} : active ? fallen(-90, 6) : std::vector<int>{0};
    std::vector<int> inRight = rest ? std::vector<int>{-9999} : active ? fallen(-60, 12) : fallen(-10, 3);
    meter(p, 10050, 21, 102, inLeft);
    meter(p, 10051, 51, 102, inRight);
    readout(p, 10052, 16, 85, rest ? "-Inf    -Inf" : active ? "-9.0    -6.0" : "0.0    -1.0", readoutFont);

    Values v = rest ? Values{"-60.0", "-Inf.", "OFF", "OFF", "0.0", "1000", "1.0", "10", "200", "0.0", "0.0"}
               : active
                   ? Values{"-31.5", "-20.0", "120", "8016", "6.0", "1000", "12.5", "250", "1200", "10.0", "-6.0"}
                   : Values{"0.0", "0.0", "20232", "20", "20.0", "16000", "999.9", "2500", "4000", "40.0", "-30.0"};

    edit(p, 10004, 20, 58, 0x87, v.threshold, active);
    // -600, -315 and 0 match the texts -60.0, -31.5 and 0.0. The frequency sliders have no such
    // plain relation: position 90 of Lowcut goes with 120, so text and position must be looked up
    // as a pair.
    slider(p, kThreshold, rest ? -600 : active ? -315 : 0);
    edit(p, 10012, 80, 58, 0x87, v.depth);
    slider(p, kDepth, rest ? -401 : active ? -200 : 0, extreme);
    edit(p, 10000, 189, 48, 0x87, v.lowcut);
    slider(p, kLowcut, rest ? 0 : active ? 90 : 301);
    edit(p, 10002, 189, 71, 0x87, v.highcut);
    slider(p, kHighcut, rest ? 301 : active ? 160 : 1);
    button(p, 10014, 297, 98, 40, active ? "Duck" : "Normal", kImgSmallButton, kImgSmallButton, 0, active ? 1 : 0);
    button(p, 10015, 341, 98, 40, rest ? "Off" : active ? "Wide" : "Tuned", kImgSmallButton, kImgSmallButton, 0,
           rest ? 0 : 1);
    edit(p, 10016, 325, 126, 0x87, v.punchLevel, false, !rest);
    // The last two arguments are focused and enabled, in that order. This field is enabled in the
    // extreme stage only, the one above in every stage but rest.
    edit(p, 10017, 325, 149, 0x86, v.punchTune, false, extreme);
    edit(p, 10006, 189, 177, 0x86, v.attack);
    slider(p, kAttack, rest ? 10 : active ? 125 : 9999, active);
    edit(p, 10008, 189, 200, 0x86, v.hold);
    slider(p, kHold, rest ? 10 : active ? 250 : 2500);
    edit(p, 10010, 189, 223, 0x86, v.release);
    slider(p, kRelease, rest ? 200 : active ? 1200 : 4000);
    edit(p, 10021, 189, 246, 0x87, v.lookahead);
    slider(p, kLookahead, rest ? 0 : active ? 100 : 400);

    // Only recorded here. The places are relative to the panel, and drawLightsAndTitles adds the
    // panel's own origin.
    p.lights.push_back({126, 98, active ? kBmpLightGreen : kBmpLightOff});
    p.lights.push_back({126, 129, extreme ? kBmpLightYellow : kBmpLightOff});
    p.lights.push_back({126, 161, rest ? kBmpLightRed : kBmpLightOff});
    if (rest) graph(p, 10, 10, 200, 0, 0);
    if (active) graph(p, 125, 250, 1200, 100, 1);
    if (extreme) graph(p, 0, 0, 0, 400, 0);

    edit(p, 10018, 392, 58, 0x87, v.output);
    slider(p, kOutput, rest ? 0 : active ? -60 : -300);
    button(p, 10020, 437, 58, 50, active ? "Sidech." : "Audio", kImgWideButtonNormal, kImgWideButtonPressed, 0,
           active ? 1 : 0);
    p.lights.push_back({440, 93, extreme ? kBmpLightRed : active ? kBmpLightDarkRed : kBmpLightOff});
    p.lights.push_back({470, 93, extreme ? kBmpLightRed : kBmpLightOff});
    std::vector<int> outLeft = rest ? std::vector<int>{-9999} : active ? fallen(-150, 2) : fallen(0, 8);
    std::vector<int> outRight = rest ? std::vector<int>{-9999} : active ? fallen(-240, 40) : std::vector<int>{-20};
    meter(p, 10054, 440, 102, outLeft);
    meter(p, 10055, 470, 102, outRight);
    readout(p, 10056, 435, 81, rest ? "-Inf    -Inf" : active ? "-15.0    -24.0" : "0.0    -2.0", readoutFont);
}

// Every face in every state, side by side.
void statesSheet(Panel& p) {
    struct Face {
        const char* caption;
        int width, normal, pressed;
        DWORD style;
    } faces[] = {
        {"Bypass", 76, kImgButtonNormal, kImgButtonPressed, 0},
        {"Presets", 76, kImgButtonNormal, kImgButtonPressed, kButtonStyleArrow},
        {"Setup A", 61, kImgSetupNormal, kImgSetupPressed, 0},
        {"", 15, kImgArrowNormal, kImgArrowPressed, kButtonStyleArrow},
        {"Duck", 40, kImgSmallButton, kImgSmallButton, 0},
        {"Audio", 50, kImgWideButtonNormal, kImgWideButtonPressed, 0},
        {"Glyph", 76, kImgButtonNormal, kImgButtonPressed, kButtonStyleSideGlyph},
    };
    // One counter runs through the whole sheet, so no two controls share an id: the buttons take
    // 20000 to 20041, the edit fields 20042 to 20047 and the sliders 20048 to 20053.
    int id = 20000;
    for (int row = 0; row < 7; ++row) {
        const Face& f = faces[row];
        int y = 20 + row * 25;
        for (int column = 0; column < 6; ++column) {
            int x = 8 + column * 83;
            // The columns must stay in step with kColumnTitles: 0 normal, 1 pressed, 2 lit, 3
            // focused, 4 disabled, 5 lit and disabled. Column 5 therefore appears in the test for
            // lit and also fails the one for enabled.
            bool pressed = column == 1, lit = column == 2 || column == 5, focused = column == 3;
            bool enabled = column < 4;
            button(p, id++, x, y, f.width, f.caption, f.normal, f.pressed, f.style, lit ? 1 : 0, focused, pressed,
                   enabled);
        }
    }
    // Continues below the seven button rows: 20 + 7 * 25 = 195. The sliders then follow at 222 and
    // 246.
    int y = 20 + 7 * 25;
    const char* texts[] = {"-60.0", "-31.5", "12.5", "-Inf.", "1000", "OFF"};
    for (int column = 0; column < 6; ++column)
        edit(p, id++, 8 + column * 83, y, 0x87, texts[column], column == 3, column < 4);

    // A copy of the Lowcut setup, changed in place for each slider. Changes carry over, so the
    // tick step set to 0 near the end must come last; it gives the final slider the default ticks.
    SliderSetup horizontal = kLowcut;
    horizontal.y = y + 27;
    int positions[] = {0, 150, 301};
    for (int i = 0; i < 3; ++i) {
        horizontal.id = id++;
        horizontal.x = 8 + i * 166;
        slider(p, horizontal, positions[i]);
    }
    horizontal.y += 24;
    horizontal.id = id++;
    horizontal.x = 8;
    slider(p, horizontal, 150, true);
    horizontal.id = id++;
    horizontal.x = 174;
    slider(p, horizontal, 150, false, false);
    horizontal.id = id++;
    horizontal.x = 340;
    horizontal.tickStep = 0;
    slider(p, horizontal, 75);
}

const char* const kColumnTitles[] = {"normal", "pressed", "lit", "focused", "disabled", "lit, disabled"};

// A flat bitmap in the colour of the plain bottom rows of the skin.
HBITMAP plainSkin(HBITMAP skin) {
    // The bitmap is made compatible with the screen because a fresh memory DC holds a monochrome
    // bitmap, and one made to match that would have no colours.
    ScopedWindowDC screen(nullptr);
    // This grey stands in when there is no skin to take a pixel from.
    COLORREF colour = RGB(200, 200, 200);
    if (skin) {
        ScopedMemoryDC source(screen);
        ScopedSelect keep(source, skin);
        colour = GetPixel(source, 250, kSkinHeight - 2);
    }
    HBITMAP plain = gdiCreateCompatibleBitmap(screen, kSkinWidth, kSkinHeight);
    ScopedMemoryDC target(screen);
    ScopedSelect keep(target, plain);
    ScopedGdiObject<HBRUSH> brush(gdiCreateSolidBrush(colour));
    RECT all = {0, 0, kSkinWidth, kSkinHeight};
    FillRect(target, &all, brush);
    // The caller owns the bitmap and has to delete it. main does so after the windows are
    // destroyed.
    return plain;
}

void drawLightsAndTitles(HDC dc, const Panel& panel, bool sheet) {
    ScopedMemoryDC source(dc);
    for (const Panel::Light& light : panel.lights) {
        // Declared before the selection on purpose: locals are destroyed in reverse order, so the
        // bitmap leaves the DC before it is deleted. A light whose bitmap does not load is
        // skipped.
        ScopedGdiObject<HBITMAP> bitmap(gdiLoadBitmap(moduleInstance, light.id));
        if (!bitmap) continue;
        ScopedSelect keep(source, bitmap);
        BitBlt(dc, panel.x + light.x, panel.y + light.y, 12, 9, source, 0, 0, SRCCOPY);
    }
    SetBkMode(dc, TRANSPARENT);
    ScopedSelect font(dc, GetStockObject(DEFAULT_GUI_FONT));
    SetTextColor(dc, RGB(230, 230, 230));
    // Lands in the strip above the panel, 15 pixels over its top edge (18 - 3). That works because
    // dc is the whole gallery picture and not the panel's window.
    TextOutA(dc, panel.x + 4, panel.y - kHeader + 3, panel.title, static_cast<int>(strlen(panel.title)));
    if (sheet) {
        SetTextColor(dc, RGB(40, 40, 40));
        for (int column = 0; column < 6; ++column)
            TextOutA(dc, panel.x + 8 + column * 83, panel.y + 4, kColumnTitles[column],
                     static_cast<int>(strlen(kColumnTitles[column])));
    }
}

// Draws a control the way it paints itself, with the state it is shown in.
void printControl(HDC dc, const Panel& panel, const Placed& placed, HWND neutral) {
    HWND window = placed.window;
    // Sends a real button-down message, so the control gets into its pressed state by its own
    // code. The matching button-up after the drawing lets it go before the next control has its
    // turn.
    if (placed.pressed) SendMessageA(window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(4, 4));
    // A control without the flag must lose the focus the one before it may have had, so the focus
    // goes to the neutral window.
    SetFocus(placed.focused || placed.pressed ? window : neutral);
    RECT rect;
    GetWindowRect(window, &rect);
    POINT corner = {rect.left, rect.top};
    // GetWindowRect gives screen coordinates. Converted to the panel's client area they are the
    // control's offset, to which the panel's place in the picture is added when copying.
    ScreenToClient(panel.window, &corner);
    int width = rect.right - rect.left, height = rect.bottom - rect.top;
    {
        ScopedMemoryDC memory(dc);
        ScopedGdiObject<HBITMAP> picture(gdiCreateCompatibleBitmap(dc, width, height));
        ScopedSelect keep(memory, picture);
        // Painting goes to a bitmap of the control's size, so its own coordinates start at (0, 0)
        // and it cannot draw outside its area. The picture therefore does not depend on what is
        // visible on the screen.
        SendMessageA(window, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(memory.get()), PRF_CLIENT);
        BitBlt(dc, panel.x + corner.x, panel.y + corner.y, width, height, memory, 0, 0, SRCCOPY);
    }
    if (placed.pressed) SendMessageA(window, WM_LBUTTONUP, 0, MAKELPARAM(4, 4));
}

}  // namespace

int main(int argc, char** argv) {
    const char* output = argc > 1 ? argv[1] : "kit_gallery.png";
    // Must be set before the classes are registered and before image() is first used, since the
    // helpers pass it on to load pictures and create windows.
    moduleInstance = GetModuleHandleA(nullptr);
    registerKitClasses();
    registerGraphClass();

    WNDCLASSA panelClass = {};
    panelClass.lpfnWndProc = panelProc;
    panelClass.hInstance = moduleInstance;
    panelClass.hCursor = LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW));
    panelClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(DKGRAY_BRUSH));
    panelClass.lpszClassName = "kitGalleryPanel";
    RegisterClassA(&panelClass);

    // Counted after the classes are registered and compared before they are unregistered, so
    // objects held by the registration itself do not show up as left over.
    long gdiAtStart = gdiLiveObjects();
    // A popup without caption or border, so its client area is the full gallery size and the
    // panels have the same coordinates in the window as in the picture.
    HWND main = CreateWindowExA(0, "kitGalleryPanel", "kit gallery", WS_POPUP | WS_VISIBLE, 0, 0, kGalleryWidth,
                                kGalleryHeight, nullptr, nullptr, moduleInstance, nullptr);
    if (!main) {
        fprintf(stderr, "kitgallery: no window\n");
        return 1;
    }

    HPALETTE palette = nullptr;
    HBITMAP skin = loadSkinBitmap(moduleInstance, kSkinBackground, &palette);
    if (!skin) fprintf(stderr, "kitgallery: no skin bitmap 103; controls are drawn without it\n");
    HBITMAP plain = plainSkin(skin);
    LOGFONTA readoutDescription = {};
    readoutDescription.lfHeight = 11;
    readoutDescription.lfWeight = FW_NORMAL;
    lstrcpynA(readoutDescription.lfFaceName, "Arial", LF_FACESIZE);
    HFONT readoutFont = gdiCreateFontIndirect(&readoutDescription);

    // The lower row starts after the first caption, the first panel, a gap of 6 and its own
    // caption: 2 * kHeader + kPanelHeight + 6.
    Panel panels[4] = {
        {"editor at rest: defaults, meters silent, sliders at their minimum", 0, kHeader, nullptr, skin, {}, {}},
        {"in use: Bypass/Duck/Wide/Sidech. lit, Undo pressed, Threshold and Attack focused, meters falling",
         kPanelWidth + 6, kHeader, nullptr, skin, {}, {}},
        {"extremes: sliders at maximum, meters full, Reset/Help/PunchLevel disabled, Presets pressed", 0,
         2 * kHeader + kPanelHeight + 6, nullptr, skin, {}, {}},
        {"states", kPanelWidth + 6, 2 * kHeader + kPanelHeight + 6, nullptr, plain, {}, {}},
    };
    for (int i = 0; i < 4; ++i) {
        Panel& p = panels[i];
        p.window = CreateWindowExA(0, "kitGalleryPanel", "", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, p.x, p.y,
                                   kPanelWidth, kPanelHeight, main, nullptr, moduleInstance, nullptr);
        if (i < 3)
            editorLayout(p, readoutFont, i);
        else
            statesSheet(p);
    }

    // Handles what creating the windows has queued, without waiting for more, so that the drawing
    // starts from settled controls.
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&message);

    // Compose the picture.
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = kGalleryWidth;
    // A negative height makes the rows run from the top down, as writePng expects. At 32 bits a
    // pixel the rows have no padding either, so the bits can be read as one plain array.
    info.bmiHeader.biHeight = -kGalleryHeight;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    bool written = false;
    {
        ScopedMemoryDC canvas(nullptr);
        void* bits = nullptr;
        ScopedGdiObject<HBITMAP> picture(gdiCreateDIBSection(canvas, &info, DIB_RGB_COLORS, &bits));
        ScopedSelect keep(canvas, picture);
        RECT all = {0, 0, kGalleryWidth, kGalleryHeight};
        FillRect(canvas, &all, static_cast<HBRUSH>(GetStockObject(DKGRAY_BRUSH)));
        for (int i = 0; i < 4; ++i) {
            Panel& p = panels[i];
            ScopedMemoryDC source(canvas.get());
            if (p.skin) {
                // A bitmap can be selected into only one DC at a time, and three panels share this
                // one, so the selection has to end with each turn of the loop.
                ScopedSelect skinKeep(source, p.skin);
                BitBlt(canvas, p.x, p.y, kPanelWidth, kPanelHeight, source, 0, 0, SRCCOPY);
            }
        }
        for (int i = 0; i < 4; ++i) {
            for (const Placed& placed : panels[i].controls) printControl(canvas, panels[i], placed, main);
            drawLightsAndTitles(canvas, panels[i], i == 3);
        }
        // GDI may hold drawing calls back in a batch. They must be carried out before the bits are
        // read directly.
        GdiFlush();
        // Has to happen inside this block, because the pixel memory belongs to the DIB section and
        // goes with it.
        written = writePng(output, static_cast<const uint32_t*>(bits), kGalleryWidth, kGalleryHeight);
    }

    // The windows go first, children included, since the controls were given the skin and the font
    // that are deleted next.
    DestroyWindow(main);
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&message);
    gdiDeleteObject(readoutFont);
    gdiDeleteObject(plain);
    gdiDeleteObject(skin);
    gdiDeleteObject(palette);
    long leaked = gdiLiveObjects() - gdiAtStart;
    unregisterGraphClass();
    unregisterKitClasses();

    if (!written) {
        fprintf(stderr, "kitgallery: could not write %s\n", output);
        return 1;
    }
    printf("kitgallery: wrote %s (%d x %d); GDI objects left over: %ld\n", output, kGalleryWidth, kGalleryHeight,
           leaked);
    // 0 means a picture and no left-over GDI objects, 2 a picture but a changed object count, and
    // 1 above a failure to make one.
    return leaked == 0 ? 0 : 2;
}
