// The plug-in's editor: one skinned window inside the host's frame, 506 x 316
// at 100 % and as large as 200 % (editor_size.cpp), holding the parameter controls, meters, lights and command row, and
// the preset library while the window exists. The GateEditor object lives as
// long as its effect; the window comes and goes with effEditOpen/effEditClose.
#pragma once

#include <windows.h>

#include <cstdint>

#include "controls/skin.h"
#include "plugin/audio_effect.h"
#include "plugin/editor_session.h"
#include "plugin/identity.h"  // kEditorWindowClass
#include "plugin/parameters.h"

class GateEffect;
class PresetLibrary;

// Window size of the editor at 100 % (the skin bitmap itself is two rows
// shorter); at another size each is kitScaled to it.
constexpr int kEditorWidth = 506;
constexpr int kEditorHeight = 316;
constexpr int kEditorControlCount = 42;

constexpr UINT_PTR kMeterTimerId = 1;
constexpr UINT kMeterTimerMs = 50;

// Control ids of the main window's children.
enum EditorControlId : int {
    kIdLowcutEdit = 10000,
    kIdLowcutSlider = 10001,
    kIdHighcutEdit = 10002,
    kIdHighcutSlider = 10003,
    kIdThresholdEdit = 10004,
    kIdThresholdSlider = 10005,
    kIdAttackEdit = 10006,
    kIdAttackSlider = 10007,
    kIdHoldEdit = 10008,
    kIdHoldSlider = 10009,
    kIdReleaseEdit = 10010,
    kIdReleaseSlider = 10011,
    kIdDepthEdit = 10012,
    kIdDepthSlider = 10013,
    kIdDuckButton = 10014,
    kIdPunchModeButton = 10015,
    kIdPunchLevelEdit = 10016,
    kIdPunchTuneEdit = 10017,
    kIdOutputEdit = 10018,
    kIdOutputSlider = 10019,
    kIdListenButton = 10020,
    kIdLookaheadEdit = 10021,
    kIdLookaheadSlider = 10022,
    kIdGraph = 10023,
    kIdMeterSidechainL = 10050,
    kIdMeterSidechainR = 10051,
    kIdReadoutSidechain = 10052,
    kIdMeterOutputL = 10054,
    kIdMeterOutputR = 10055,
    kIdReadoutOutput = 10056,
    kIdBypassButton = 10100,
    kIdUndoButton = 10101,
    kIdSetupButton = 10102,
    kIdSetupArrow = 10103,
    kIdResetButton = 10104,
    kIdPresetsButton = 10105,
    kIdHelpButton = 10106,
    kIdClipLightL = 1020,
    kIdClipLightR = 1021,
    kIdGateOpenLight = 1022,
    kIdGateMovingLight = 1023,
    kIdGateClosedLight = 1024,
};

// Menu command ids of the setup popup. (The presets popup's own two items,
// 10500 "Preset Manager..." and 10501 "Add Preset...", are kCmdPresetManager
// and kCmdAddPreset of presets/preset_library.h.)
enum SetupMenuCommand : int {
    kMenuSetupA = 10502,
    kMenuSetupB = 10503,
    kMenuCopyToOther = 10504,
    kMenuCopyFromOther = 10505,
};

// Editor-side indicator bitmaps, in the order the editor keeps them.
enum IndicatorIndex : int { kLightOff, kLightDarkRed, kLightRed, kLightGreen, kLightYellow, kIndicatorCount };

// The skin images the editor hands to its controls.
enum EditorImageIndex : int {
    kImageEditFace,
    kImageThumbHorizontal,
    kImageButtonPressed,
    kImageArrowPressed,
    kImageSetupNormal,
    kImageSetupPressed,
    kImageButtonNormal,
    kImageArrowNormal,
    kImageMeterLit,
    kImageMeterUnlit,
    kImageSmallButton,
    kImageWideNormal,
    kImageWidePressed,
    kImageThumbTall,
    kImageThumbShort,
    kEditorImageCount
};

class GateEditor : public AEffEditor {
public:
    explicit GateEditor(GateEffect* effect);
    ~GateEditor() override;

    bool getRect(ERect** rect) override;
    bool open(void* parentWindow) override;
    void close() override;
    void idle() override;
    void update() override;
    void postUpdate() override;
    // Clamps a value into the range of the parameter behind a control id and
    // applies it with a host report; ids of no parameter are ignored.
    virtual void setControlValue(int id, int32_t value);

    // Records the undo step for an edit of control id (EditorSession::markUndo).
    void markUndo(int32_t id);
    // Ends every gesture still open towards the host (window closing).
    void endAllGestures();
    // Brings the controls of one id (0 = all) in line with the control values.
    void refreshControls(int id);
    void refreshMeters();
    void setSliderRanges();
    void updatePunchControls();

    LRESULT handleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

    HWND mainWindow() const { return window; }
    // The size the window has (or, closed, would open at), in percent.
    int size() const { return scale; }

    // Open windows of all editors in the process (the classes are registered
    // while this is above 0).
    static int openCount();

private:
    void createControls();
    void destroyResources();
    // The skin at the current size: background, palette, images, the
    // readouts' font and the indicator bitmaps; and their release.
    void loadSkin();
    void releaseSkin();

    // Sizes (editor_size.cpp).
    void updateRect();
    int wantedSize(HWND parent) const;
    bool hostCanResize();
    void changeSize(int percent);
    void rebuildAt(int percent);
    void followDisplay(int dpi);
    void runSizeMenu(int x, int y);
    LRESULT onEraseBackground(HDC dc);
    void onTimer();
    void updateClipLights();
    void onFirstTick();
    bool onCommand(int id, int code, HWND control);
    LRESULT onSliderChanged(int32_t value, HWND slider);
    LRESULT onSliderDoubleClick(int id);
    LRESULT onEditStep(int16_t step, HWND field);
    void onEditCommit(int id, HWND field);
    void onParameterButton(int id);
    void onReadoutClick(int id);
    void onClipLightClick();

    // Command row.
    void toggleBypass();
    void undo();
    void switchSetup();
    void runSetupMenu();
    void selectSetup(int32_t setup);
    void copyFromOtherSetup();
    void resetControls();
    void runPresetsMenu();
    void applyPresetData(const char* text);
    void showHelp();
    LRESULT onGetPresetData(WPARAM wParam);

    // Gestures towards the host (editor_binding.cpp): the session's, with
    // the clock and the focus of this window system.
    void holdGesture(int id);
    void releaseGesture(int id);
    void applyValue(int id, int32_t value, int kind);
    void endIdleRuns();
    void applyOnce(int id, int32_t value);

    void setLight(int id, int indicator);
    HWND item(int id) const { return GetDlgItem(window, id); }
    int32_t controlOfId(int id) const;

    HWND window = nullptr;
    GateEffect* gate = nullptr;
    PresetLibrary* library = nullptr;
    // While runPresetsMenu runs: its flag that the window closed meanwhile;
    // the library then passes to it instead of being released here.
    bool* presetsMenuClosed = nullptr;
    HBITMAP background = nullptr;
    HPALETTE palette = nullptr;
    HFONT font = nullptr;
    bool fontOwned = false;
    HBITMAP indicators[kIndicatorCount] = {};
    bool opened = false;  // between open and close, even when the window failed
    bool firstTick = true;
    bool firstPaint = false;
    const SkinImage* images[kEditorImageCount] = {};
    EditorSession session;
    SkinImage* ownedImages[kEditorImageCount] = {};  // the unpacked images of a larger size
    int scale = 100;     // size of the window in percent (kSkinSizes)
    ERect rect = {0, 0, (int16_t)kEditorHeight, (int16_t)kEditorWidth};  // what effEditGetRect hands out
    int followedDpi = 0;  // the display's dpi reported by a scale change during this opening (0: none)
    enum ResizeAnswer : int { kResizeUnknown, kResizeYes, kResizeNo };
    int resizeAnswer = kResizeUnknown;  // the host's canDo "sizeWindow"
    int reportedScale = 0;              // the size effEditGetRect last handed out (0: never asked)
};

// The user's choice of editor size in HKEY_CURRENT_USER\Software\Corvane\qv
// Gate, value EditorSize (REG_DWORD percent): 0 when absent, 0 or not one of
// the sizes (follow the display).
int readEditorSizeChoice();
bool writeEditorSizeChoice(int percent);
// Dots per inch of the display a window is on (GetDpiForWindow where the
// system has it, else the screen's LOGPIXELSX).
int displayDpiOf(HWND window);
// The largest editor size at or below a display's scale (100 at most 96 dpi).
int editorSizeForDpi(int dpi);
// Client rectangles (left, top, right, bottom) of the 42 controls at a size,
// in creation order: each position and length kitScaled on its own, then
// controls that touch at 100 % put back against each other (the smaller one
// moves), so that nothing overlaps or leaves a gap that 100 % does not have.
void scaledControlRects(int scale, RECT (&rects)[kEditorControlCount]);
// The control ids in creation order.
int editorControlId(int index);

// The editor factory the library entry registers with the effect
// (setGateEditorFactory): a new editor attached to the effect, or null.
AEffEditor* createGateEditor(GateEffect* effect);

// The controls of one parameter: its edit field (a button for a choice), its
// slider if it has one, and the graph message that shows its value.
struct ParameterControls {
    int32_t parameter;
    int field;
    int slider;         // 0: none; otherwise field + 1
    UINT graphMessage;  // 0: not shown in the graph
};
// One row per parameter, in the order refreshControls updates them.
extern const ParameterControls kParameterControls[kNumParams];

// The row of a control id (either id of a field/slider pair) or of a
// parameter; null for none.
const ParameterControls* controlsOfId(int id);
const ParameterControls* controlsOfParameter(int32_t index);
// Parameter index behind a control id (either id of an edit/slider pair), or
// -1 for an id of no parameter.
int32_t parameterOfControlId(int id);
// The edit field or button id of a parameter (its slider, if any, is one higher).
int controlIdOfParameter(int32_t index);
bool isSliderId(int id);
// The id of a parameter's edit field (not a button, not a slider).
bool isEditFieldId(int id);
// The Reset and double-click default of a parameter.
int32_t editorDefault(int32_t index);

// "-Inf." at or below floor, else the tenths as "[-]units.tenth": -600 -> "-60.0".
void formatTenths(int32_t value, int32_t floor, char* text, size_t capacity);
// The control value a typed edit-field text gives for control id `id`
// (parseControlText of its parameter; no clamping, that happens in
// setControlValue); 0 for an id of no edit field.
int32_t editTextToControl(int id, const char* text);
// Tenths of dB of a peak magnitude: -9999 for silence.
int32_t peakToTenths(float peak);
// Two meter maxima as one readout text, the gap filled with blanks so that the
// pair fills about 47 pixels in font on the window's device context.
void formatMeterPair(HWND window, HFONT font, int32_t a, int32_t b, char* text, size_t capacity);
// The help file path: beside the folder named by the registry value
// "PluginPath", else beside the registered module path ("InProcserver32"),
// else beside the plug-in module itself; empty when none of them is known.
void findHelpFile(char* path, size_t capacity);
