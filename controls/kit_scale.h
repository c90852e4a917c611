// The editor's sizes as the kit sees them. A control's metrics (insets,
// thumb and tick lengths, frame and line widths, text) are given in pixels
// at 100 %; the window that owns the controls names its size in percent in
// a window property, and each control scales its metrics by it when it
// draws or hit-tests. A parent without the property is at 100 %.
#pragma once

#include <windows.h>

// Name of the owner window's property that holds its size in percent.
constexpr const char* kKitScaleProperty = "qvKitScale";
constexpr int kKitScaleDefault = 100;

// v pixels at 100 % at scale percent: floor(v * scale / 100 + 0.5), and
// symmetric about 0 (-v gives the negation). At 100 % it is v itself.
constexpr int kitScaled(int v, int scale) {
    return v < 0 ? -kitScaled(-v, scale) : static_cast<int>((static_cast<long long>(v) * scale + 50) / 100);
}

// The same rounded down: the insets of text, so that text, which grows with
// its font a little faster than the size, still fits at every size.
constexpr int kitScaledDown(int v, int scale) {
    return v < 0 ? -kitScaledDown(-v, scale) : static_cast<int>(static_cast<long long>(v) * scale / 100);
}

// The size of the window that owns control (its parent), in percent.
int kitScaleOf(HWND control);
// Names the size of an owner window for the controls it holds.
void kitSetScale(HWND owner, int scale);
void kitClearScale(HWND owner);

// A pointer movement in device pixels turned into pixels at 100 %, the unit
// in which drags step: the remainder carries over to the next movement, so
// that slow drags at a large size still step.
int kitUnscaledDelta(int devicePixels, int scale, int* remainder);
