// What the kit's window classes share: registration, the per-window state
// record in window word 0, double-buffered painting over the skin, the text
// font rule, notifications to the parent, and the kit's two module globals.
#pragma once

#include <windows.h>

#include <cstdlib>
#include <type_traits>

#include "controls/kit_messages.h"
#include "controls/kit_scale.h"

// The inline text box an edit field has open (null when none; at most one at
// a time) and the font made for it. Sliders and edit fields ignore the mouse
// wheel while activeInlineEdit is not null.
extern HWND activeInlineEdit;
extern HFONT inlineEditFont;

// Window procedures of the kit classes.
LRESULT CALLBACK pushButtonWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK sliderWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK editFieldWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK staticTextWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK staticImageWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK staticNoHitImageWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK meterWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK gateGraphWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Registers "qv:PushButton", "qv:Slider", "qv:Edit", "qv:StaticText",
// "qv:StaticImage", "qv:StaticNoHitImage" and "qv:Meter" in that order with
// moduleInstance. A failed registration is ignored; the result is how many
// classes were registered by this call (the caller need not look at it).
int registerKitClasses();
void unregisterKitClasses();
// The same for "ru:ZevuGraph"; the result is 1 when it was registered.
int registerGraphClass();
void unregisterGraphClass();

// State record in window word 0, made and freed by kitControlProc
// (controls/control_proc.h): kitCreateRecord at WM_CREATE (a zeroed record,
// stored in word 0; null when out of memory), kitFreeRecord at WM_DESTROY.
// Records are plain data, so zeroing them is their reset.
template <typename Record>
Record* kitCreateRecord(HWND window) {
    static_assert(std::is_trivially_copyable<Record>::value, "kit records are plain data");
    Record* record = static_cast<Record*>(calloc(1, sizeof(Record)));
    if (record) SetWindowLongPtrA(window, 0, reinterpret_cast<LONG_PTR>(record));
    return record;
}

template <typename Record>
Record* kitRecord(HWND window) {
    return reinterpret_cast<Record*>(GetWindowLongPtrA(window, 0));
}

void kitFreeRecord(HWND window);

// The skin bitmap passed as the creation parameter (lpCreateParams).
HBITMAP kitSkinFromCreate(LPARAM createLParam);

// Invalidates the whole control without erasing; with repaintNow it is
// painted before the call returns.
void kitInvalidate(HWND window, bool repaintNow);

// Double-buffered painting: draw receives a memory context holding a bitmap
// of the client size; the result goes to target with one BitBlt.
typedef void (*KitDrawFunction)(HWND window, HDC buffer, int width, int height);
void kitPaintBuffered(HWND window, HDC target, KitDrawFunction draw);

// The kit's text font for dc: at 100 % the stock DEFAULT_GUI_FONT when the
// device has 96 pixels per logical inch, else an "Arial" font of height 14
// and weight 400 made here (also when dc is null). At another size, the stock
// font's face at its 96-dpi height scaled to the size (rounded down). *made receives the
// made font, which the caller deletes with gdiDeleteObject, or null for the
// stock font.
HFONT kitTextFontFor(HDC dc, HFONT* made, int scale = kKitScaleDefault);

// Selects the kit's text font (kitTextFontFor) into dc for the scope,
// deleting a made font afterwards. With a font given (a control's
// WM_SETFONT), that font is used instead.
class KitTextFont {
public:
    explicit KitTextFont(HDC dc, HFONT chosen = nullptr, int scale = kKitScaleDefault);
    ~KitTextFont();
    KitTextFont(const KitTextFont&) = delete;
    KitTextFont& operator=(const KitTextFont&) = delete;

private:
    HDC dc_;
    HFONT made_;
    HGDIOBJ previous_;
};

// WM_COMMAND to the parent: id in the low word, code in the high word, the
// control's window as lParam. Send returns the parent's answer.
LRESULT kitSendCommand(HWND control, WORD code);
void kitPostCommand(HWND control, WORD code);
