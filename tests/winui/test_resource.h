/*
 * Numeric ids of the dialogs and controls that the winui tests use.
 */
#pragma once

#define IDD_WINUI_TEST 200
#define IDC_TEXT 201
#define IDC_CHECK 202
#define IDC_COMBO 203
#define IDC_PLAIN 204
#define IDD_MISSING 299
