// What the editor's main window holds: the table of its 42 child windows
// with their classes, ids, places, styles and set-up, and the refresh of the
// controls from the effect's control values.
#include "editor/editor_layout.h"

#include <cstdio>

#include "controls/edit_field.h"
#include "controls/kit_messages.h"
#include "controls/meter.h"
#include "controls/module.h"
#include "controls/push_button.h"
#include "controls/slider.h"
#include "editor/editor_format.h"
#include "plugin/gate_effect.h"

namespace {

enum ControlKind : int { kKindButton, kKindSlider, kKindEdit, kKindMeter, kKindReadout, kKindLight, kKindGraph };

constexpr int kNoImage = -1;

// Set-up a control gets after its creation, beyond what every control of its
// kind gets. Zero tick step and thumb length leave the slider's defaults.
struct ControlLook {
    int image;         // buttons: normal face; sliders: thumb image
    int pressedImage;  // buttons: pressed face
    bool hasInsets;    // buttons: focus-frame insets
    RECT insets;
    int tickStep;      // sliders: tick-mark interval in control units
    bool accelerated;  // sliders: accelerated drag
    int thumbLength;   // sliders: thumb length in pixels
    bool noTrack;      // sliders: no track line
    int replacedImage = kNoImage;  // sliders: a thumb image sent first, then replaced by image
};

constexpr RECT kNoInsets = {0, 0, 0, 0};
constexpr ControlLook kPlainLook = {kNoImage, kNoImage, false, kNoInsets, 0, false, 0, false};
constexpr ControlLook kSetupLook = {kImageSetupNormal, kImageSetupPressed, true, {0, 0, 1, 0}, 0, false, 0, false};
constexpr ControlLook kArrowLook = {kImageArrowNormal, kImageArrowPressed, true, {-2, 0, 0, 0}, 0, false, 0, false};
constexpr ControlLook kSmallLook = {kImageSmallButton, kImageSmallButton, false, kNoInsets, 0, false, 0, false};
constexpr ControlLook kWideLook = {kImageWideNormal, kImageWidePressed, false, kNoInsets, 0, false, 0, false};
constexpr ControlLook kThresholdThumb = {kImageThumbShort, kNoImage, false, kNoInsets, 0, false, 13, true,
                                         kImageThumbTall};
constexpr ControlLook kDepthThumb = {kImageThumbTall, kNoImage, false, kNoInsets, 30, false, 0, false};
constexpr ControlLook kOutputThumb = {kImageThumbTall, kNoImage, false, kNoInsets, 0, false, 0, false};
constexpr ControlLook kFilterThumb = {kImageThumbHorizontal, kNoImage, false, kNoInsets, 25, false, 0, false};
constexpr ControlLook kLongTimeThumb = {kImageThumbHorizontal, kNoImage, false, kNoInsets, 500, true, 0, false};
constexpr ControlLook kHoldThumb = {kImageThumbHorizontal, kNoImage, false, kNoInsets, 250, true, 0, false};
constexpr ControlLook kLookaheadThumb = {kImageThumbHorizontal, kNoImage, false, kNoInsets, 0, false, 0, false};

// Style bits of the edit fields that the field itself does not read; they
// are kept so that the fields' window style stays what it always was.
constexpr DWORD kEditUnreadBits = 0x84;
constexpr DWORD kPlainDragField = kEditNoAcceleration | kEditRightAligned | kEditUnreadBits;  // 0x87
constexpr DWORD kAcceleratedField = kEditRightAligned | kEditUnreadBits;                        // 0x86
constexpr DWORD kLevelMeter = kMeterStyleVertical | kMeterStyleBallistics;                     // 0x9
// The kit's static text always centres and reports clicks; the bits say so
// in the system's terms.
constexpr DWORD kReadoutStyle = SS_NOTIFY | SS_CENTER;  // 0x101
constexpr DWORD kLightStyle = SS_BITMAP | SS_NOTIFY;

struct ControlEntry {
    ControlKind kind;
    int id;
    int x, y, width, height;
    DWORD kitStyle;  // the kit's own style bits (or the STATIC styles of a light)
    const char* text;
    ControlLook look;
};

// Creation order is the tab order and the z-order: keep it.
constexpr ControlEntry kControls[] = {
    {kKindButton, kIdBypassButton, 16, 16, 76, 21, 0, "Bypass", kPlainLook},
    {kKindButton, kIdUndoButton, 95, 16, 76, 21, 0, "Undo", kPlainLook},
    {kKindButton, kIdSetupButton, 174, 16, 61, 21, 0, nullptr, kSetupLook},
    {kKindButton, kIdSetupArrow, 235, 16, 15, 21, kButtonStyleArrow, nullptr, kArrowLook},
    {kKindButton, kIdResetButton, 253, 16, 76, 21, 0, "Reset", kPlainLook},
    {kKindButton, kIdPresetsButton, 332, 16, 76, 21, kButtonStyleArrow, "Presets", kPlainLook},
    {kKindButton, kIdHelpButton, 411, 16, 76, 21, 0, "Help", kPlainLook},
    {kKindMeter, kIdMeterSidechainL, 21, 102, 12, 152, kLevelMeter, nullptr, kPlainLook},
    {kKindMeter, kIdMeterSidechainR, 51, 102, 12, 152, kLevelMeter, nullptr, kPlainLook},
    {kKindReadout, kIdReadoutSidechain, 16, 85, 52, 11, kReadoutStyle, nullptr, kPlainLook},
    {kKindEdit, kIdThresholdEdit, 20, 58, 40, 21, kPlainDragField, nullptr, kPlainLook},
    {kKindSlider, kIdThresholdSlider, 33, 99, 18, 160, kSliderVertical, nullptr, kThresholdThumb},
    {kKindEdit, kIdDepthEdit, 80, 58, 40, 21, kPlainDragField, nullptr, kPlainLook},
    {kKindSlider, kIdDepthSlider, 83, 85, 23, 172, kSliderVertical, nullptr, kDepthThumb},
    {kKindEdit, kIdLowcutEdit, 189, 48, 40, 21, kPlainDragField, nullptr, kPlainLook},
    {kKindSlider, kIdLowcutSlider, 251, 52, 132, 20, 0, nullptr, kFilterThumb},
    {kKindEdit, kIdHighcutEdit, 189, 71, 40, 21, kPlainDragField, nullptr, kPlainLook},
    {kKindSlider, kIdHighcutSlider, 251, 75, 132, 20, 0, nullptr, kFilterThumb},
    {kKindButton, kIdDuckButton, 297, 98, 40, 21, 0, "Duck", kSmallLook},
    {kKindButton, kIdPunchModeButton, 341, 98, 40, 21, 0, "Off", kSmallLook},
    {kKindEdit, kIdPunchLevelEdit, 325, 126, 40, 21, kPlainDragField, nullptr, kPlainLook},
    {kKindEdit, kIdPunchTuneEdit, 325, 149, 40, 21, kAcceleratedField, nullptr, kPlainLook},
    {kKindEdit, kIdAttackEdit, 189, 177, 40, 21, kAcceleratedField, nullptr, kPlainLook},
    {kKindSlider, kIdAttackSlider, 251, 181, 132, 20, 0, nullptr, kLongTimeThumb},
    {kKindEdit, kIdHoldEdit, 189, 200, 40, 21, kAcceleratedField, nullptr, kPlainLook},
    {kKindSlider, kIdHoldSlider, 251, 204, 132, 20, 0, nullptr, kHoldThumb},
    {kKindEdit, kIdReleaseEdit, 189, 223, 40, 21, kAcceleratedField, nullptr, kPlainLook},
    {kKindSlider, kIdReleaseSlider, 251, 227, 132, 20, 0, nullptr, kLongTimeThumb},
    {kKindEdit, kIdLookaheadEdit, 189, 246, 40, 21, kPlainDragField, nullptr, kPlainLook},
    {kKindSlider, kIdLookaheadSlider, 251, 250, 132, 20, 0, nullptr, kLookaheadThumb},
    {kKindLight, kIdGateOpenLight, 126, 98, 12, 9, kLightStyle, nullptr, kPlainLook},
    {kKindLight, kIdGateMovingLight, 126, 129, 12, 9, kLightStyle, nullptr, kPlainLook},
    {kKindLight, kIdGateClosedLight, 126, 161, 12, 9, kLightStyle, nullptr, kPlainLook},
    {kKindGraph, kIdGraph, 144, 100, 144, 68, 0, nullptr, kPlainLook},
    {kKindEdit, kIdOutputEdit, 392, 58, 40, 21, kPlainDragField, nullptr, kPlainLook},
    {kKindSlider, kIdOutputSlider, 401, 85, 23, 172, kSliderVertical, nullptr, kOutputThumb},
    {kKindButton, kIdListenButton, 437, 58, 50, 21, 0, nullptr, kWideLook},
    {kKindLight, kIdClipLightL, 440, 93, 12, 9, kLightStyle, nullptr, kPlainLook},
    {kKindLight, kIdClipLightR, 470, 93, 12, 9, kLightStyle, nullptr, kPlainLook},
    {kKindMeter, kIdMeterOutputL, 440, 102, 12, 152, kLevelMeter, nullptr, kPlainLook},
    {kKindMeter, kIdMeterOutputR, 470, 102, 12, 152, kLevelMeter, nullptr, kPlainLook},
    {kKindReadout, kIdReadoutOutput, 435, 81, 52, 11, kReadoutStyle, nullptr, kPlainLook},
};
static_assert(sizeof(kControls) / sizeof(kControls[0]) == kEditorControlCount, "the editor has 42 child windows");

const char* className(ControlKind kind) {
    switch (kind) {
    case kKindButton: return kPushButtonClass;
    case kKindSlider: return kSliderClass;
    case kKindEdit: return kEditClass;
    case kKindMeter: return kMeterClass;
    case kKindReadout: return kStaticTextClass;
    case kKindLight: return "STATIC";
    case kKindGraph: return kGraphClass;
    }
    return "STATIC";
}

constexpr const char* kReadoutStart = "-Inf    -Inf";

// Enables a field, repainting it at once when its state changes.
void enableField(HWND field, bool enabled) {
    if (!field || (IsWindowEnabled(field) != FALSE) == enabled) return;
    EnableWindow(field, enabled ? TRUE : FALSE);
    InvalidateRect(field, nullptr, FALSE);
    UpdateWindow(field);
}

}  // namespace

int editorControlId(int index) {
    return index >= 0 && index < kEditorControlCount ? kControls[index].id : 0;
}

void scaledControlRects(int scale, RECT (&rects)[kEditorControlCount]) {
    // Position and length along each axis (0: x, 1: y), at 100 % and scaled.
    int base[kEditorControlCount][2][2];
    int out[kEditorControlCount][2][2];
    for (int i = 0; i < kEditorControlCount; ++i) {
        const ControlEntry& e = kControls[i];
        base[i][0][0] = e.x;
        base[i][0][1] = e.width;
        base[i][1][0] = e.y;
        base[i][1][1] = e.height;
        for (int axis = 0; axis < 2; ++axis)
            for (int k = 0; k < 2; ++k) out[i][axis][k] = kitScaled(base[i][axis][k], scale);
    }
    // Rounding each number on its own can open a gap between controls that
    // touch, or make them overlap: the smaller one is put back against the
    // larger. Three passes settle any chain of such pairs.
    bool moved[kEditorControlCount] = {};
    for (int pass = 0; pass < 3; ++pass) {
        for (int a = 0; a < kEditorControlCount; ++a) {
            for (int b = a + 1; b < kEditorControlCount; ++b) {
                const long long areaA = (long long)base[a][0][1] * base[a][1][1];
                const long long areaB = (long long)base[b][0][1] * base[b][1][1];
                const int small = areaA <= areaB ? a : b, large = small == a ? b : a;
                for (int axis = 0; axis < 2; ++axis) {
                    const int other = 1 - axis;
                    const bool across = base[a][other][0] < base[b][other][0] + base[b][other][1] &&
                                        base[b][other][0] < base[a][other][0] + base[a][other][1];
                    if (!across) continue;
                    const int before = out[small][axis][0];
                    if (base[small][axis][0] + base[small][axis][1] == base[large][axis][0])
                        out[small][axis][0] = out[large][axis][0] - out[small][axis][1];
                    else if (base[large][axis][0] + base[large][axis][1] == base[small][axis][0])
                        out[small][axis][0] = out[large][axis][0] + out[large][axis][1];
                    if (out[small][axis][0] != before) moved[small] = true;
                }
            }
        }
    }
    // Such a move can close a gap to a third control: that one (the one not
    // moved, else the smaller) steps away until the gap is a pixel again.
    for (int pass = 0; pass < 3; ++pass) {
        for (int a = 0; a < kEditorControlCount; ++a) {
            for (int b = a + 1; b < kEditorControlCount; ++b) {
                for (int axis = 0; axis < 2; ++axis) {
                    const int other = 1 - axis;
                    const bool across = base[a][other][0] < base[b][other][0] + base[b][other][1] &&
                                        base[b][other][0] < base[a][other][0] + base[a][other][1];
                    if (!across) continue;
                    // first: the one before the other along the axis at 100 %.
                    const bool aFirst = base[a][axis][0] < base[b][axis][0];
                    const int first = aFirst ? a : b, second = aFirst ? b : a;
                    const int gap100 = base[second][axis][0] - (base[first][axis][0] + base[first][axis][1]);
                    const int gap = out[second][axis][0] - (out[first][axis][0] + out[first][axis][1]);
                    if (gap100 <= 0 || gap > 0) continue;
                    int mover;
                    if (moved[a] != moved[b])
                        mover = moved[a] ? b : a;
                    else
                        mover = (long long)base[a][0][1] * base[a][1][1] <= (long long)base[b][0][1] * base[b][1][1]
                                    ? a
                                    : b;
                    out[mover][axis][0] += mover == second ? 1 - gap : gap - 1;
                    moved[mover] = true;
                }
            }
        }
    }
    for (int i = 0; i < kEditorControlCount; ++i)
        rects[i] = {out[i][0][0], out[i][1][0], out[i][0][0] + out[i][0][1], out[i][1][0] + out[i][1][1]};
}

void createEditorControls(const EditorSkin& skin, bool bypassed, const char* setupName) {
    const SkinImage* const* images = skin.images;
    RECT places[kEditorControlCount];
    scaledControlRects(skin.scale, places);
    int index = 0;
    for (const ControlEntry& entry : kControls) {
        const RECT& place = places[index++];
        DWORD style = WS_CHILD | WS_VISIBLE | entry.kitStyle;
        if (entry.kind == kKindButton || entry.kind == kKindSlider || entry.kind == kKindEdit) style |= WS_TABSTOP;
        // Meters and the system's static windows draw without the skin.
        void* parameter = (entry.kind == kKindMeter || entry.kind == kKindLight) ? nullptr : skin.background;
        HWND control = CreateWindowExA(0, className(entry.kind), "", style, place.left, place.top,
                                       place.right - place.left, place.bottom - place.top, skin.window,
                                       reinterpret_cast<HMENU>((INT_PTR)entry.id), moduleInstance, parameter);
        if (!control) continue;

        switch (entry.kind) {
        case kKindButton:
            SendMessageA(control, BTNM_SETIMAGES, (WPARAM)images[kImageButtonNormal],
                         (LPARAM)images[kImageButtonPressed]);
            break;
        case kKindEdit:
            SendMessageA(control, WM_SETFONT, (WPARAM)GetStockObject(DEFAULT_GUI_FONT), 0);
            SendMessageA(control, EDFM_SETIMAGE, (WPARAM)images[kImageEditFace], 0);
            break;
        case kKindMeter:
            SendMessageA(control, MTRM_SETIMAGES, (WPARAM)images[kImageMeterUnlit], (LPARAM)images[kImageMeterLit]);
            SendMessageA(control, MTRM_SETRANGE, (WPARAM)-600, 0);
            SendMessageA(control, MTRM_SETFALL, 20, 0);
            break;
        case kKindReadout:
            SendMessageA(control, WM_SETFONT, (WPARAM)skin.font, 0);
            SetWindowTextA(control, kReadoutStart);
            break;
        default:
            break;
        }

        const ControlLook& look = entry.look;
        if (entry.kind == kKindButton && look.image != kNoImage)
            SendMessageA(control, BTNM_SETIMAGES, (WPARAM)images[look.image], (LPARAM)images[look.pressedImage]);
        if (look.hasInsets) SendMessageA(control, BTNM_SETINSETS, (WPARAM)&look.insets, 0);
        if (entry.kind == kKindSlider) {
            if (look.replacedImage != kNoImage)
                SendMessageA(control, SLDM_SETTHUMBIMAGE, (WPARAM)images[look.replacedImage], 0);
            if (look.image != kNoImage) SendMessageA(control, SLDM_SETTHUMBIMAGE, (WPARAM)images[look.image], 0);
            if (look.tickStep != 0) SendMessageA(control, SLDM_SETTICKSTEP, (WPARAM)look.tickStep, 0);
            if (look.accelerated) SendMessageA(control, SLDM_SETACCEL, 1, 0);
            if (look.thumbLength != 0) SendMessageA(control, SLDM_SETTHUMBLENGTH, (WPARAM)look.thumbLength, 0);
            if (look.noTrack) SendMessageA(control, SLDM_SETTRACK, 0, 0);
        }
        // What the effect holds: the bypass state and the current setup.
        if (entry.id == kIdBypassButton) SendMessageA(control, BTNM_SETLIT, bypassed ? 1 : 0, 0);
        if (entry.id == kIdSetupButton) SetWindowTextA(control, setupName);
        // A button repaints at once on a new caption: set it once its faces
        // are final, or the first picture shows the wrong face until the
        // next repaint.
        if (entry.kind == kKindButton && entry.text) SetWindowTextA(control, entry.text);
    }
}

void setEditorSliderRanges(HWND window) {
    int previous = 0;
    for (;;) {
        const ParameterControls* next = nullptr;
        for (const ParameterControls& c : kParameterControls)
            if (c.slider > previous && (!next || c.slider < next->slider)) next = &c;
        if (!next) break;
        previous = next->slider;
        const ParamInfo& p = kParamTable[next->parameter];
        if (HWND slider = GetDlgItem(window, next->slider))
            SendMessageA(slider, SLDM_SETRANGE, (WPARAM)p.minValue, (LPARAM)p.maxValue);
    }
}

void updatePunchControls(HWND window, int32_t punchMode) {
    enableField(GetDlgItem(window, kIdPunchLevelEdit), punchMode != kPunchOff);
    enableField(GetDlgItem(window, kIdPunchTuneEdit), punchMode == kPunchTuned);
}

void refreshEditorControls(HWND window, const GateEffect& gate, int id) {
    if (!window) return;
    updatePunchControls(window, gate.getControl(kPunchMode));
    HWND graph = GetDlgItem(window, kIdGraph);
    bool graphChanged = false;
    for (const ParameterControls& c : kParameterControls) {
        if (id != 0 && id != c.field && id != c.slider) continue;
        const int32_t k = gate.getControl(c.parameter);
        if (c.slider != 0)
            if (HWND slider = GetDlgItem(window, c.slider)) SendMessageA(slider, SLDM_SETPOS, (WPARAM)k, 1);
        if (c.graphMessage != 0) {
            if (graph) SendMessageA(graph, c.graphMessage, (WPARAM)k, 1);
            graphChanged = true;
        }
        if (HWND field = GetDlgItem(window, c.field)) {
            char text[32];
            formatControlText(c.parameter, k, text, sizeof(text));
            SetWindowTextA(field, text);
        }
    }
    if (graphChanged && graph) {
        InvalidateRect(graph, nullptr, FALSE);
        UpdateWindow(graph);
    }
}
