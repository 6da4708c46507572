// Resource identifiers of the lists' find and Go to Address dialogs, shared
// by the program's resource script and the views.
#pragma once

#define IDD_FIND 201
#define IDC_FIND_TEXT 1001
#define IDC_FIND_MATCH_CASE 1002

#define IDD_GOTO_ADDRESS 202
#define IDC_GOTO_ADDRESS 1003
#define IDC_GOTO_RESULT 1004

// Commands of the list's context menu.
#define ID_LIST_COPY 40101
#define ID_LIST_SELECT_ALL 40102
#define ID_LIST_COPY_WITH_NAMES 40103
#define ID_LIST_DEMANGLE 40104
#define ID_LIST_GO_TO_ADDRESS 40105
