// "ru:ZevuGraph": the picture of the gate's timing. A white gain envelope
// (rest level, attack ramp, hold plateau, release ramp, rest level) over a
// light blue pulse for the triggering event, moved right by the lookahead;
// attack, hold and release together fill the drawing area. Duck mode turns
// the picture upside down. Attack and lookahead count in the unit of which
// hold and release count tenths (the editor sends tenths of ms and ms).
#pragma once

#include <windows.h>

#include "controls/kit.h"

struct GateGraphState {
    int attack;
    int release;
    int hold;
    int duck;
    int lookahead;
    HBITMAP skin;
};

// The picture a new graph shows until its owner sends values: attack 1.0 ms,
// hold 10 ms, release 100 ms, no lookahead. The graph knows no parameters;
// the editor sends the current ones as soon as it has created the graph, so
// these are never the parameters' defaults (Release starts at 200 ms there).
constexpr int kGraphInitialAttack = 10;
constexpr int kGraphInitialHold = 10;
constexpr int kGraphInitialRelease = 100;
constexpr int kGraphInitialLookahead = 0;

// Margins of the drawing area inside the client rectangle.
constexpr int kGraphMarginX = 14;
constexpr int kGraphMarginY = 8;
constexpr COLORREF kGraphPulseColour = 0xCAB79D;  // RGB 157, 183, 202
constexpr COLORREF kGraphEnvelopeColour = 0xFFFFFF;

// The x positions and levels the graph draws for a client size and values:
// pulse start (left + delay), attack end, hold end and release end, all in
// client coordinates; restY and activeY are the two levels.
struct GateGraphGeometry {
    int left, delay, attackEnd, holdEnd, releaseEnd;
    int restY, activeY;
};
// scale: the editor's size in percent; the margins (14 and 8 pixels at 100 %) scale with it.
GateGraphGeometry gateGraphGeometry(const GateGraphState& values, int width, int height, int scale = 100);
