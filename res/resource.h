// Resource ids shared by the resource script and the program. Plain
// #defines only: the resource compiler reads this file too.
#pragma once

#define IDD_INFO 100
#define IDS_INFO_MENU 101
#define IDD_MAIN 102
#define IDI_APP 128

// System menu command: a multiple of 16 below 0xF000, so it never collides
// with the system's own SC_* commands (the low four bits belong to the system).
#define IDM_INFO 0x0010

#define IDC_RESULT 1000
#define IDC_SIZE_COMBO 1001
#define IDC_TEST_COMBO 1002
#define IDC_PAUSE 1003
#define IDC_LINK 1004
#define IDC_CREDIT 1005
#define IDC_TEST_LABEL 1006
