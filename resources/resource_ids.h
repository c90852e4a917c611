/* Numeric ids of the plug-in's resources and of the controls and commands in
   its dialog templates and menu. Plain #defines so that both the resource
   compiler and C++ code can include this file. */
#ifndef CORVANEQV_GATE_RESOURCE_IDS_H
#define CORVANEQV_GATE_RESOURCE_IDS_H

/* Skin background and raw skin images (RCDATA); the kit also names these in
   controls/skin.h. */
#define IDB_SKIN_BACKGROUND         103
#define IDR_IMG_EDIT_FACE           118
#define IDR_IMG_THUMB_HORIZONTAL    119
#define IDR_IMG_BUTTON_PRESSED      120
#define IDR_IMG_ARROW_PRESSED       121
#define IDR_IMG_SETUP_NORMAL        122
#define IDR_IMG_SETUP_PRESSED       123
#define IDR_IMG_BUTTON_NORMAL       124
#define IDR_IMG_ARROW_NORMAL        125
#define IDR_IMG_METER_LIT           128
#define IDR_IMG_METER_UNLIT         129
#define IDR_IMG_SMALL_BUTTON        130
#define IDR_IMG_WIDE_BUTTON_NORMAL  135
#define IDR_IMG_WIDE_BUTTON_PRESSED 137
#define IDR_IMG_THUMB_TALL          139
#define IDR_IMG_THUMB_SHORT         140

/* Indicator lights, 12 x 9 bitmaps. */
#define IDB_LIGHT_OFF               111
#define IDB_LIGHT_DARK_RED          112
#define IDB_LIGHT_RED               113
#define IDB_LIGHT_GREEN             141
#define IDB_LIGHT_YELLOW            142

/* Side glyph of a push button with style value 0x2 (magenta key). */
#define IDB_SIDE_GLYPH              7500

/* Icons of the Preset Manager's tree and window. */
#define IDI_PLUGIN                  506
#define IDI_PRESET                  231
#define IDI_FOLDER_OPEN             235
#define IDI_FOLDER_CLOSED           236

/* Dialog templates. */
#define IDD_PRESET_MANAGER          503
#define IDD_ADD_PRESET              504
#define IDD_RENAME_PRESET           505
#define IDD_NEW_BANK                506

/* Menu of the Preset Manager's tree (first popup: the right-click menu). */
#define IDM_PRESET_MANAGER          511

/* Controls of the Preset Manager (503). IDOK (1) is its Save button. */
#define IDC_PM_IMPORT               1500
#define IDC_PM_ADD                  1501
#define IDC_PM_RENAME               1502
#define IDC_PM_UPDATE               1503
#define IDC_PM_DELETE               1504
#define IDC_PM_TREE                 1510
#define IDC_PM_EXPORT               1512
#define IDC_PM_CANCEL               1514

/* Fields of the name dialogs (504, 505, 506). IDOK (1) and IDCANCEL (2) are
   their buttons. */
#define IDC_NAME_FIELD              1511
#define IDC_BANK_FIELD              1513

/* Commands of the right-click menu; the same numbers as the buttons. */
#define IDM_PM_ADD                  1501
#define IDM_PM_UPDATE               1503
#define IDM_PM_RENAME               1502
#define IDM_PM_DELETE               1504

/* Commands of the "Move Preset" submenu, built at run time. */
#define IDM_MOVE_TO_ROOT            5000
#define IDM_MOVE_TO_NEW_BANK        5001

#endif
