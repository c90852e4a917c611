// The editor window's fixed numbers: its size at 100 %, the ids of its
// child windows and popup commands, and the indexes of its skin images and
// indicator bitmaps.
#pragma once

#include <windows.h>

// Window size of the editor at 100 % (the skin bitmap itself is two rows
// shorter); at another size each is kitScaled to it.
constexpr int kEditorWidth = 506;
constexpr int kEditorHeight = 316;
constexpr int kEditorControlCount = 42;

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
