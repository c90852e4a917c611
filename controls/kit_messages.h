// Message numbers of the control kit: messages to a control carry an M after
// the control's prefix, notifications from it an N. All are WM_USER offsets.
#pragma once

#include <windows.h>

// Push button
constexpr UINT BTNM_SETLIT = WM_USER + 1001;
constexpr UINT BTNM_GETLIT = WM_USER + 1002;
constexpr UINT BTNM_REDRAW = WM_USER + 1003;
constexpr UINT BTNM_SETDBLCLK = WM_USER + 1004;
constexpr UINT BTNM_SETGLYPH = WM_USER + 1005;
constexpr UINT BTNM_SETGLYPHKEY = WM_USER + 1006;
constexpr UINT BTNN_RBUTTONDOWN = WM_USER + 1007;
constexpr UINT BTNM_RELEASE = WM_USER + 1008;
constexpr UINT BTNM_SETIMAGES = WM_USER + 1009;
constexpr UINT BTNM_SETINSETS = WM_USER + 1010;
constexpr UINT BTNM_SETLITTINT = WM_USER + 1012;
// WM_COMMAND notification codes of push buttons
constexpr WORD BTNN_CLICKED = 0;
constexpr WORD BTNN_PRESSED = 1;
constexpr WORD BTNN_DBLPRESSED = 2;
constexpr WORD BTNN_ENTER = 3;
constexpr WORD BTNN_LEAVE = 4;

// Slider
constexpr UINT SLDM_GETPOS = WM_USER + 1101;
constexpr UINT SLDM_SETPOS = WM_USER + 1102;
constexpr UINT SLDM_SETRANGE = WM_USER + 1103;
constexpr UINT SLDN_POSCHANGED = WM_USER + 1105;
constexpr UINT SLDN_DBLCLK = WM_USER + 1106;
constexpr UINT SLDM_SETACCEL = WM_USER + 1107;
constexpr UINT SLDM_SETTICKSTEP = WM_USER + 1108;
constexpr UINT SLDM_SETPAGESTEP = WM_USER + 1109;
constexpr UINT SLDM_SETTICKOFFSET = WM_USER + 1110;
constexpr UINT SLDM_SETBITMAP = WM_USER + 1111;
constexpr UINT SLDM_SETTHUMBIMAGE = WM_USER + 1112;
constexpr UINT SLDN_ENDCHANGE = WM_USER + 1113;
constexpr UINT SLDM_SETTRACK = WM_USER + 1114;
constexpr UINT SLDM_SETTHUMBLENGTH = WM_USER + 1115;
// Sent when a press starts a drag and when the drag ends (release, lost
// capture or the slider's destruction), whether or not it moved: the owner
// brackets the drag's changes as one gesture.
constexpr UINT SLDN_BEGINDRAG = WM_USER + 1116;
constexpr UINT SLDN_ENDDRAG = WM_USER + 1117;

// Edit field
constexpr UINT EDFN_STEP = WM_USER + 1201;
constexpr UINT EDFM_SETACCEL = WM_USER + 1202;
constexpr UINT EDFM_SETOPTIONS = WM_USER + 1203;
constexpr UINT EDFM_SETIMAGE = WM_USER + 1206;
// Posted like EDFN_STEP (id in the low word, field in lParam) when a press
// starts a drag and when it ends; posted, so they arrive in order with the
// drag's steps.
constexpr UINT EDFN_BEGINDRAG = WM_USER + 1207;
constexpr UINT EDFN_ENDDRAG = WM_USER + 1208;
constexpr WORD EDFN_COMMIT = EN_CHANGE;  // WM_COMMAND code 0x300: inline text committed

// Meter
constexpr UINT MTRM_SETRANGE = WM_USER + 1601;
constexpr UINT MTRM_SETLEVELS = WM_USER + 1602;
constexpr UINT MTRM_GETHOLD = WM_USER + 1603;
constexpr UINT MTRM_RESETMAX = WM_USER + 1604;
constexpr UINT MTRM_GETMAX = WM_USER + 1605;
constexpr UINT MTRM_SETIMAGES = WM_USER + 1606;
constexpr UINT MTRM_SETFALL = WM_USER + 1607;

// Static image
constexpr UINT IMGM_SETBITMAP = WM_USER + 1850;
constexpr UINT IMGN_CLICKED = WM_USER + 1851;

// Gate graph
constexpr UINT GRFM_SETATTACK = WM_USER + 2201;
constexpr UINT GRFM_SETRELEASE = WM_USER + 2202;
constexpr UINT GRFM_SETHOLD = WM_USER + 2203;
constexpr UINT GRFM_SETDUCK = WM_USER + 2204;
constexpr UINT GRFM_SETLOOKAHEAD = WM_USER + 2205;

// Window class names. Fixed: they are registered in the host's process,
// where hosts, users' tools and other copies of the kit know the windows by
// them; they must never change.
constexpr const char* kPushButtonClass = "qv:PushButton";
constexpr const char* kSliderClass = "qv:Slider";
constexpr const char* kEditClass = "qv:Edit";
constexpr const char* kStaticTextClass = "qv:StaticText";
constexpr const char* kStaticImageClass = "qv:StaticImage";
constexpr const char* kStaticNoHitImageClass = "qv:StaticNoHitImage";
constexpr const char* kMeterClass = "qv:Meter";
constexpr const char* kGraphClass = "ru:ZevuGraph";
