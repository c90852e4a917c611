// The plug-in's editor: one skinned window inside the host's frame, 506 x 316
// at 100 % and as large as 200 % (editor_size.cpp), holding the parameter
// controls, meters, lights and command row, and the preset library while the
// window exists. The GateEditor object lives as long as its effect; the
// window comes and goes with effEditOpen/effEditClose. The class keeps the
// window and routes to the session (plugin/editor_session.h) and to the
// units of the window's parts: its art (editor_art.h), controls
// (editor_layout.h), meters and lights (editor_meters.h), menus and help
// (editor_menus.h) and the preset library (editor_presets.h).
#pragma once

#include <windows.h>

#include <cstdint>

#include "editor/editor_art.h"
#include "editor/editor_format.h"
#include "editor/editor_ids.h"
#include "editor/editor_layout.h"
#include "editor/editor_meters.h"
#include "editor/editor_presets.h"
#include "plugin/audio_effect.h"
#include "plugin/editor_session.h"
#include "plugin/identity.h"  // kEditorWindowClass
#include "plugin/parameters.h"

class GateEffect;

constexpr UINT_PTR kMeterTimerId = 1;
constexpr UINT kMeterTimerMs = 50;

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

    LRESULT handleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

    HWND mainWindow() const { return window; }
    // The size the window has (or, closed, would open at), in percent.
    int size() const { return scale; }

    // Open windows of all editors in the process (the classes are registered
    // while this is above 0).
    static int openCount();

private:
    // The controls and the meters and lights, handed to their units with
    // the handles these need.
    void createControls();
    void refreshControls(int id);
    void refreshMeters();
    void updateClipLights();
    void setLight(int id, int indicator);
    void destroyResources();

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
    void onFirstTick();
    bool onCommand(int id, int code, HWND control);
    LRESULT onSliderChanged(int32_t value, HWND slider);
    LRESULT onSliderDoubleClick(int id);
    LRESULT onEditStep(int16_t step, HWND field);
    void onEditCommit(int id, HWND field);
    void onParameterButton(int id);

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

    EditorLights lights() const { return {window, art.font, art.indicators}; }
    HWND item(int id) const { return GetDlgItem(window, id); }
    int32_t controlOfId(int id) const;

    HWND window = nullptr;
    GateEffect* gate = nullptr;
    EditorLibrary presets;  // the library while the window exists (editor_presets.h)
    EditorArt art;          // the skin at the window's size (editor_art.h)
    bool opened = false;    // between open and close, even when the window failed
    bool firstTick = true;
    bool firstPaint = false;
    EditorSession session;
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
// The editor factory the library entry registers with the effect
// (setGateEditorFactory): a new editor attached to the effect, or null.
AEffEditor* createGateEditor(GateEffect* effect);
