// Resource ids shared by didedudu.rc and the Windows code.
// Plain #defines only: the resource compiler reads this file too.
#ifndef DIDEDUDU_RESOURCES_RESOURCE_H_
#define DIDEDUDU_RESOURCES_RESOURCE_H_

// Tray animation: 21 frames with consecutive ids; the first is also the
// window class icon and the icon shown while a client is connected.
#define IDI_FRAME_FIRST 181
#define IDI_FRAME_LAST 201
#define IDI_FRAME_COUNT (IDI_FRAME_LAST - IDI_FRAME_FIRST + 1)
#define IDI_ABOUT 204  // 64x64, About box

// Menu and accelerator table share this id.
#define IDC_DIDEDUDU 109

// Commands of the tray menu (WM_COMMAND low word).
#define IDM_ABOUT 104
#define IDM_EXIT 105
#define IDM_SETTINGS 132

// Dialogs.
#define IDD_ABOUTBOX 103
#define IDD_SETTINGS 139

// String table.
#define IDS_APP_TITLE 103   // "didedudu": window title
#define IDS_CLASS_NAME 109  // "DIDEDUDU": main window class name

// The embedded data set: custom resource type "binary".
#define IDR_EQDATA 130
#define EQDATA_RESOURCE_TYPE "binary"

// Settings dialog controls.
#define IDC_USE_MXP 1000
#define IDC_LOCAL_PORT 1004
#define IDC_ITEM_COMMAND 1005
#define IDC_QEQ_COMMAND 1006
#define IDC_POPS_COMMAND 1007
#define IDC_LOADS_COMMAND 1008
#define IDC_USE_CLIPBOARD 1009
#define IDC_DETAIL_COMMAND 1010
#define IDC_GAME_SERVER 1011
#define IDC_GAME_PORT 1012
#define IDC_USE_TLS 1013
#define IDC_KEEP_LINK 1014
#define IDC_GAME_COMPRESSION 1015

// About box controls.
#define IDC_ABOUT_VERSION 1020
#define IDC_ABOUT_DESCRIPTION 1021
#define IDC_ABOUT_ICON 1022
#define IDC_ABOUT_CREDIT 1023

#ifndef IDC_STATIC
#define IDC_STATIC (-1)
#endif

#endif  // DIDEDUDU_RESOURCES_RESOURCE_H_
