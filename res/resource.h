// Resource identifiers of Pelquaro.exe (pelquaro.rc).
#pragma once

#define IDD_ABOUT 100
#define IDS_ABOUT_ITEM 101
#define IDD_MAIN 102
#define IDI_MAIN 128
#define IDC_REPORT 1000
#define IDC_PATH 1001
#define IDC_BROWSE 1002
#define IDC_CLEAR 1003

// System-menu command of the About item.
#define IDM_ABOUT 0x0010
