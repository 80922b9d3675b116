// Ids of the resource tests' script, shared by the script and the tests.
#pragma once

#define IDB_BITS24 619
#define IDB_BITS8 620
#define IDB_BITS4 621
#define IDB_BITS1 622
#define IDI_TEST 374
#define IDC_TEST 332
#define IDR_KEYS 131
#define IDM_TEST 10
#define IDD_TEST 100
#define IDR_DATA 300
#define IDM_TEST_EX 11
#define IDD_TEST_EX 101

#define IDS_FIRST 16
#define IDS_HELLO 17
#define IDS_FRENCH 61470
#define IDS_ESCAPES 61471
#define IDS_JOINED 61472
#define IDS_EURO 61473
#define IDS_MISSING_IN_BLOCK 61474

#define ID_FILE_OPEN 100
#define ID_FILE_EXIT 57665
#define IDC_NAME 1001
#define IDC_LIST 1002

// The module's bitmap (resource_data/module.rc).
#define IDB_MODULE 705
