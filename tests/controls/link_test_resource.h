/*
 * Distinct integer identifiers, 300 to 306, for a dialog and its controls.
 */
#pragma once

#define IDD_LINK_TEST 300
#define IDC_LEFT 301
#define IDC_CENTRE 302
#define IDC_RIGHT 303
#define IDC_CENTRE_IMAGE 304
#define IDC_EMPTY 305
#define IDC_BORDERED 306
