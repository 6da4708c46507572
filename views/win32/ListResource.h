// Resource identifiers of the lists' Find, Go to Address and Resolve Addresses dialogs and the
// memory map's Set Capacity, shared
// by the program's resource script and the views.
#pragma once

#define IDD_FIND 201
#define IDC_FIND_TEXT 1001
#define IDC_FIND_MATCH_CASE 1002

#define IDD_GOTO_ADDRESS 202
#define IDC_GOTO_ADDRESS 1003
#define IDC_GOTO_RESULT 1004

#define IDD_RESOLVE_ADDRESSES 203
#define IDC_RESOLVE_TEXT 1005
#define IDC_RESOLVE_SUMMARY 1006
#define IDC_RESOLVE_LIST 1007
#define IDC_RESOLVE_LABEL 1008

// The memory map's Set Capacity.
#define IDD_REGION_CAPACITY 204
#define IDC_CAPACITY_REGION 1009
#define IDC_CAPACITY_TEXT 1010
#define IDC_CAPACITY_RESULT 1011

// Commands of a list (views/win32/ListCommandTable.h): its context menu's
// items and its keys.
#define ID_LIST_COPY 40101
#define ID_LIST_SELECT_ALL 40102
#define ID_LIST_COPY_WITH_NAMES 40103
#define ID_LIST_DEMANGLE 40104
#define ID_LIST_GO_TO_ADDRESS 40105
#define ID_LIST_FIND 40106
#define ID_LIST_FIND_NEXT 40107
#define ID_LIST_FIND_PREVIOUS 40108
#define ID_LIST_RESOLVE_ADDRESSES 40109
// A page's own commands from here on.
#define ID_LIST_FIRST_PAGE_COMMAND 40200
// Show Disassembly at a row's address (the lists with addresses of a file
// with code), and the Disassembly page's Enter and Backspace.
#define ID_LIST_SHOW_DISASSEMBLY 40201
#define ID_DISASSEMBLY_FOLLOW 40202
#define ID_DISASSEMBLY_BACK 40203
#define ID_DISASSEMBLY_BACK_ALT 40204
