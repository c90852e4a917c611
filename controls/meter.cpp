// The kit's level meter: ballistics on each update, and a picture kept in an
// off-screen context for the meter's lifetime (it repaints 20 times a second).
#include "controls/meter.h"

#include <cmath>

#include "controls/control_proc.h"
#include "controls/gdi_count.h"

namespace {

// Pixels of the scale for a level: floor(level * length / range + 0.5), the
// product in integers and the division in floating point.
int scaled(const MeterState* state, int level, int length) {
    if (state->top == state->bottom) return 0;  // no scale to map onto
    long long product = static_cast<long long>(level - state->bottom) * length;
    double pixels = std::floor(static_cast<double>(product) / (state->top - state->bottom) + 0.5);
    if (pixels > 1e6) return 1000000;
    if (pixels < -1e6) return -1000000;
    return static_cast<int>(pixels);
}

void updateLevels(MeterState* state, int a, int b) {
    if (!state->ballistics) {
        state->levelA = a;
        state->levelB = b;
        return;
    }
    state->levelA -= state->fall;
    state->levelB -= state->fall;
    if (state->holdCountA != 0) --state->holdCountA; else state->holdA -= kMeterHoldFall;
    if (state->holdCountB != 0) --state->holdCountB; else state->holdB -= kMeterHoldFall;
    if (a > state->levelA) state->levelA = a;
    if (b > state->levelB) state->levelB = b;
    if (a > state->maxA) state->maxA = a;
    if (b > state->maxB) state->maxB = b;
    if (state->levelA > state->holdA) {
        state->holdA = state->levelA;
        state->holdCountA = kMeterHoldUpdates;
    }
    if (state->levelB > state->holdB) {
        state->holdB = state->levelB;
        state->holdCountB = kMeterHoldUpdates;
    }
}

// Lit rows of litImage over the unlit picture, source and destination at the
// same place; never outside the image.
void lightRows(HDC dc, const MeterState* state, int width, int height, int row, int rows) {
    if (row < 0) {
        rows += row;
        row = 0;
    }
    if (row + rows > height) rows = height - row;
    blendSkinImagePart(dc, 0, row, width, rows, 0, row, state->litImage, 255, 0, width);
}

void lightColumns(HDC dc, const MeterState* state, int width, int height, int column, int columns) {
    if (column < 0) {
        columns += column;
        column = 0;
    }
    if (column + columns > width) columns = width - column;
    blendSkinImagePart(dc, column, 0, columns, height, column, 0, state->litImage, 255, 0, width);
}

// Rows at the top and the bottom that never light, and the hold marker's
// height: 2 pixels each at 100 %, scaled to the editor's size.
int meterInset(HWND window) { return kitScaled(2, kitScaleOf(window)); }

void drawVertical(HWND window, HDC dc, const MeterState* state, int width, int height) {
    const int inset = meterInset(window);
    int c = height - 2 * inset;
    int f = scaled(state, state->levelA, c);
    int g = state->inverted ? f : c - f;
    if (g < 0) g = 0;
    if (state->split) {
        if (state->levelA < 0)
            lightRows(dc, state, width, height, 77, g - 75);
        else
            lightRows(dc, state, width, height, g + 2, c - g - 75);
    } else if (g < c) {
        lightRows(dc, state, width, height, g + inset, c - g);
    }
    if (state->ballistics) {
        int h = scaled(state, state->holdA, c);
        int gh = state->inverted ? h : c - h;
        if (gh < 0) gh = 0;
        if (gh < c) lightRows(dc, state, width, height, gh + inset, inset);
    }
}

void drawHorizontal(HDC dc, const MeterState* state, int width, int height) {
    if (state->needle) {
        int g = scaled(state, state->levelA, width - 7);
        if (g >= -2 && g < width - 4) lightColumns(dc, state, width, height, g + 2, 3);
        return;
    }
    int f = scaled(state, state->levelA, width - 4);
    if (f < 0) f = 0;
    if (f > width - 4) f = width - 4;  // a full-scale level shows a full bar
    if (f > 0) lightColumns(dc, state, width, height, 0, f + 2);
}

// The rows (vertical) or columns (horizontal) that decide the picture: the
// lit bar's edge and the hold strip's place. Equal keys draw equal pixels.
struct PictureKey {
    int bar;
    int hold;
};

PictureKey pictureKey(HWND window, const MeterState* state) {
    RECT client;
    GetClientRect(window, &client);
    PictureKey key = {0, 0};
    if (state->vertical) {
        const int c = client.bottom - 2 * meterInset(window);
        key.bar = scaled(state, state->levelA, c);
        key.hold = state->ballistics ? scaled(state, state->holdA, c) : 0;
    } else if (state->needle) {
        key.bar = scaled(state, state->levelA, client.right - 7);
    } else {
        key.bar = scaled(state, state->levelA, client.right - 4);
    }
    // Everything beyond either end of the scale draws alike.
    const int limit = state->vertical ? client.bottom : client.right;
    if (key.bar < -limit) key.bar = -limit;
    if (key.bar > limit) key.bar = limit;
    if (key.hold < -limit) key.hold = -limit;
    if (key.hold > limit) key.hold = limit;
    return key;
}

// Brings the off-screen picture up to date and copies it to target. shown is
// the part of the window a WM_PAINT repaints, null when the picture goes to
// another context (WM_PRINTCLIENT): only what reaches the window itself may
// be recorded as shown.
void paintMeter(HWND window, MeterState* state, HDC target, const RECT* shown) {
    if (!target) return;
    RECT client;
    GetClientRect(window, &client);
    int width = client.right, height = client.bottom;
    if (width <= 0 || height <= 0) return;
    if (!state->bufferContext) {
        state->bufferContext = gdiCreateCompatibleDC(target);
        if (!state->bufferContext) return;
        state->bufferBitmap = gdiCreateCompatibleBitmap(target, width, height);
        if (!state->bufferBitmap) {
            gdiDeleteDC(state->bufferContext);
            state->bufferContext = nullptr;
            return;
        }
        state->bufferPrevious = gdiSelect(state->bufferContext, state->bufferBitmap);
    }
    HDC dc = state->bufferContext;
    const PictureKey key = pictureKey(window, state);
    if (shown) {
        const bool whole = shown->left <= 0 && shown->top <= 0 && shown->right >= width && shown->bottom >= height;
        const bool unchanged = state->shownValid && key.bar == state->shownBar && key.hold == state->shownHold;
        if (whole) {
            state->shownBar = key.bar;
            state->shownHold = key.hold;
            state->shownValid = true;
        } else if (!unchanged) {
            // Part of the window now shows the new picture and the rest the
            // old one: the next update must repaint.
            state->shownValid = false;
        }
    }
    if (state->unlitImage && state->litImage) {
        blendSkinImage(dc, 0, 0, width, height, state->unlitImage, 255, 0, 0);
        if (state->vertical)
            drawVertical(window, dc, state, width, height);
        else
            drawHorizontal(dc, state, width, height);
    }
    BitBlt(target, 0, 0, width, height, dc, 0, 0, SRCCOPY);
}

void releaseBuffer(MeterState* state) {
    if (state->bufferContext) {
        gdiUnselect(state->bufferContext, state->bufferPrevious);
        gdiDeleteDC(state->bufferContext);
    }
    gdiDeleteObject(state->bufferBitmap);
    state->bufferContext = nullptr;
    state->bufferBitmap = nullptr;
}

void writeThrough(WPARAM pointerA, LPARAM pointerB, int a, int b) {
    if (int* out = reinterpret_cast<int*>(pointerA)) *out = a;
    if (int* out = reinterpret_cast<int*>(pointerB)) *out = b;
}

void initialise(HWND window, MeterState* state, LPARAM) {
    DWORD style = static_cast<DWORD>(GetWindowLongPtrA(window, GWL_STYLE));
    state->levelA = state->levelB = kMeterSilence;
    state->bottom = 0;
    state->top = 100;
    state->holdA = state->holdB = kMeterSilence;
    state->maxA = state->maxB = kMeterSilence;
    state->vertical = (style & kMeterStyleVertical) ? 1 : 0;
    state->inverted = (style & kMeterStyleInverted) ? 1 : 0;
    state->ballistics = (style & kMeterStyleBallistics) ? 1 : 0;
    state->split = (style & kMeterStyleSplit) ? 1 : 0;
    state->needle = (style & kMeterStyleNeedle) ? 1 : 0;
    state->fall = kMeterDefaultFall;
}

void release(HWND, MeterState* state) { releaseBuffer(state); }

LRESULT handleMessage(HWND window, MeterState* state, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case MTRM_SETRANGE:
        state->bottom = static_cast<int>(wParam);
        state->top = static_cast<int>(lParam);
        state->shownValid = false;
        return 0;
    case MTRM_SETLEVELS: {
        updateLevels(state, static_cast<int>(wParam), static_cast<int>(lParam));
        // Twenty updates a second, mostly with nothing new to show: repaint
        // only when the picture changes.
        const PictureKey key = pictureKey(window, state);
        if (state->split || !state->shownValid || key.bar != state->shownBar || key.hold != state->shownHold)
            kitInvalidate(window, true);
        return 0;
    }
    case MTRM_GETHOLD:
        writeThrough(wParam, lParam, state->holdA, state->holdB);
        return 0;
    case MTRM_RESETMAX:
        state->maxA = state->maxB = kMeterSilence;
        return 0;
    case MTRM_GETMAX:
        writeThrough(wParam, lParam, state->maxA, state->maxB);
        return 0;
    case MTRM_SETIMAGES:
        state->unlitImage = reinterpret_cast<const SkinImage*>(wParam);
        state->litImage = reinterpret_cast<const SkinImage*>(lParam);
        state->shownValid = false;
        return 0;
    case MTRM_SETFALL:
        state->fall = static_cast<int>(wParam);
        return 0;
    default:
        return DefWindowProcA(window, message, wParam, lParam);
    }
}

// The picture lives in the record's own off-screen context, so the meter
// paints by itself rather than through a fresh double buffer.
const KitControlClass<MeterState> kMeter = {initialise, release, nullptr, paintMeter, handleMessage};

}  // namespace

LRESULT CALLBACK meterWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return kitControlProc(kMeter, window, message, wParam, lParam);
}
