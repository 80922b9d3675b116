// Resource ids of the editing interfaces' own resources (Qz2UI.rc): read
// by the script and by the library's code.
#pragma once

// ---------------------------------------------------------------- dialog templates
// Parameter panels (child dialogs)
#define IDD_CURVE_PANEL 102
#define IDD_ANIMATION_PANEL 103
#define IDD_OBJECT_PANEL 131
#define IDD_VECTOR_PANEL 132
#define IDD_FLOAT_PANEL 133
#define IDD_INTEGER_PANEL 134
#define IDD_STRING_PANEL 135
#define IDD_VECTOR2D_PANEL 137
#define IDD_BOOLEAN_PANEL 138
#define IDD_MESSAGE_PANEL 140
#define IDD_COLOR_PANEL 141
#define IDD_BOX_PANEL 143
#define IDD_SYNCHRO_PANEL 148
#define IDD_ATTRIBUTE_PANEL 150
#define IDD_STRUCTURE_PANEL 151
#define IDD_ENUM_PANEL 152
#define IDD_PERCENTAGE_PANEL 153
#define IDD_ANGLE_PANEL 154
#define IDD_FILTERED_OBJECT_PANEL 155
#define IDD_FLAGS_PANEL 156
#define IDD_KEY_PANEL 157
#define IDD_SCRIPT_PANEL 158
#define IDD_MATRIX_PANEL 159
#define IDD_OBJECT_ARRAY_PANEL 358
// Modal dialogs
#define IDD_PATH_EDITOR 101
#define IDD_AUTO_PATH 170
#define IDD_ANIMATION_LIST 237
#define IDD_ANIMATION_SYNCHRO 258
#define IDD_OPERATION_EDITOR 355
#define IDD_KEYBOARD_MAPPER 356
#define IDD_JOYSTICK_MAPPER 357

// ---------------------------------------------------------------- menus
#define IDR_CURVE_POINT_MENU 142
// A menu command arrives in the low word of WM_COMMAND's wParam, so a new id must stay within 16
// bits; 32771 is 0x8003, which turns negative if stored in a signed short.
#define ID_CURVE_LINEAR 32771
#define ID_CURVE_DELETE 32772
#define ID_CURVE_TCB 32773

// ---------------------------------------------------------------- bitmaps
#define IDB_GRID_ON 106
// The numbers of a picture pair need not be neighbours (grid on is 106, off is 149), so code has
// to pick by name and not add an offset.
#define IDB_OK_UP 107
// The order within a set varies: here focus (108) precedes down (109), while the create-node set
// has down (111) before focus (112). CBitmapButton::LoadBitmaps expects up, down, focus, so ids
// passed in rising order would show the focus picture on a pressed OK button.
#define IDB_OK_FOCUS 108
#define IDB_OK_DOWN 109
#define IDB_CREATE_NODE_UP 110
#define IDB_CREATE_NODE_DOWN 111
#define IDB_CREATE_NODE_FOCUS 112
#define IDB_PAN_FOCUS 113
#define IDB_PAN_DOWN 114
#define IDB_ENLARGE_IN 136
// 139, 145 and 146 are repeated as literals in Panels.h (kPickBitmap, kFoldedBitmap,
// kUnfoldedBitmap); renumber both places together.
#define IDB_PICK 139
#define IDB_FOLDED 145
#define IDB_UNFOLDED 146
#define IDB_ENLARGE_OUT 147
#define IDB_GRID_OFF 149
#define IDB_PAN_UP 160
#define IDB_LINK1_UP 163
// Link 1 comes before link 2 here, but kToolLink2 (3126) comes before kToolLink1 (3127), so
// deriving one from the other by offset would swap the pictures.
#define IDB_LINK1_DOWN 164
#define IDB_LINK1_FOCUS 165
#define IDB_LINK2_UP 166
#define IDB_LINK2_DOWN 167
#define IDB_LINK2_FOCUS 168
#define IDB_ADD_UP 245
#define IDB_ADD_FOCUS 246
#define IDB_ADD_DOWN 247
#define IDB_REMOVE_UP 254
#define IDB_REMOVE_FOCUS 255
#define IDB_REMOVE_DOWN 256
#define IDB_OPCANCEL_DOWN 617
#define IDB_OPCANCEL_UP 618
#define IDB_OPOK_UP 619
#define IDB_OPOK_DOWN 620
#define IDB_MOVE_NODE_UP 699
#define IDB_MOVE_NODE_FOCUS 700
#define IDB_MOVE_NODE_DOWN 701
#define IDB_ZOOM_UP 836
#define IDB_ZOOM_FOCUS 837
#define IDB_ZOOM_DOWN 838
#define IDB_OBSTACLE_FOCUS 839
#define IDB_OBSTACLE_DOWN 840
#define IDB_OBSTACLE_UP 841
#define IDB_CANCEL_UP 842
#define IDB_CANCEL_FOCUS 843
#define IDB_CANCEL_DOWN 844
#define IDB_DELETE_LINK_UP 845
#define IDB_DELETE_LINK_DOWN 846
#define IDB_DELETE_LINK_FOCUS 847
#define IDB_DELETE_NODE_UP 848
#define IDB_DELETE_NODE_DOWN 849
#define IDB_DELETE_NODE_FOCUS 850
// The node list's 11 x 11 images: expand images (empty, collapsed,
// expanded) and cell images (the same three, a letter A, a crossed A).
#define IDB_TREE_EXPAND 900
#define IDB_TREE_CELLS 901
