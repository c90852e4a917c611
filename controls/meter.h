// "qv:Meter": a level column that reveals a lit SkinImage over an unlit one
// up to the current level, with fall-back ballistics, a peak-hold marker and
// running maxima. Levels are plain integers on the owner's scale
// (MTRM_SETRANGE); the editor feeds tenths of dB from -600 to 0.
#pragma once

#include <windows.h>

#include "controls/kit.h"
#include "controls/skin.h"

// Style bits read at creation.
constexpr DWORD kMeterStyleVertical = 0x1;
constexpr DWORD kMeterStyleInverted = 0x2;    // the lit length grows as the level falls
constexpr DWORD kMeterStyleBallistics = 0x8;  // fall-back, peak hold, maxima, hold marker
constexpr DWORD kMeterStyleSplit = 0x10;
constexpr DWORD kMeterStyleNeedle = 0x40;     // horizontal meters only

constexpr int kMeterSilence = -9999;  // level, hold and maximum of nothing
constexpr int kMeterHoldUpdates = 30; // updates a peak is held before it falls
constexpr int kMeterHoldFall = 30;    // fall of the hold value per update after that
constexpr int kMeterDefaultFall = 20;

struct MeterState {
    HBITMAP bufferBitmap;  // off-screen picture, made at the first paint
    HDC bufferContext;
    int levelA, levelB;
    int bottom, top;
    int holdA, holdB;
    int maxA, maxB;
    int holdCountA, holdCountB;
    int vertical;
    int inverted;
    int ballistics;
    int split;
    int needle;
    int fall;
    const SkinImage* unlitImage;
    const SkinImage* litImage;
    HGDIOBJ bufferPrevious;  // what bufferContext held before bufferBitmap
    // What the window last showed, as the rows or columns the picture is made
    // of: an update that would draw the same pixels skips the repaint. Only a
    // WM_PAINT of the whole window records it.
    bool shownValid;
    int shownBar, shownHold;
};
