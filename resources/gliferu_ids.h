// Resource ids of the resource module Gliferu (Gliferu.rc).
#pragma once

// A picture is found by number alone, so each id here has to match the one its picture was built
// into the module with; the tests also use many of these ids as bare numbers.
#define IDI_DEFAULT 374

#define IDB_BOMB 608
#define IDB_CHECK_TICKED 609
#define IDB_CHECK_EMPTY 610
#define IDB_CHECK_TICKED_HOT 611
#define IDB_CHECK_EMPTY_HOT 612
#define IDB_GHOST_PATTERN 677
#define IDB_SEPARATOR 705
#define IDB_SPIN_LEFT_DOWN 812
#define IDB_SPIN_LEFT 813
#define IDB_SPIN_RIGHT_DOWN 814
#define IDB_SPIN_RIGHT 815
#define IDB_PLAY 907
#define IDB_PLAY_HOT 908
#define IDB_PAUSE 909
#define IDB_PAUSE_HOT 910
#define IDB_REWIND 911
#define IDB_REWIND_HOT 912
#define IDB_REWIND_CHECKED 913
#define IDB_STEP 914
#define IDB_STEP_HOT 915
#define IDB_STEP_CHECKED 916
#define IDB_PROFILER 961
