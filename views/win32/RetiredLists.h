// Lists whose page has gone. Wine's list view frees its rows in time that
// grows faster than their count (50,000 rows 0.5 s, 200,000 rows 4.7 s), so
// a page that goes leaves its ordinary list behind, hidden and out of the
// window tree, and a timer empties it a slice at a time while no input is
// waiting, then destroys it. Should the process end first, the system frees the list.
#pragma once

#include <windows.h>

// The window to create a list under that may be retired, before it is moved
// to its page. A list view sends its notifications all its life to the
// window it was created under; once that is a destroyed page, each one
// (a retired list sends one for every row it deletes) is looked up in
// Wine's server in vain: 20,000 rows took 1.7 s to free instead of 0.07 s.
// This window lives as long as the process. Of a list's notifications it
// passes on, unchanged, to the list's page only those the page's commands
// act on (a header click, a key, a right click), until the list is retired;
// every other one it answers itself with its default, 0.
HWND ListNotificationWindow();

// Takes list over: hidden, moved out of the window tree and emptied in the
// background. A list that cannot get its timer is destroyed at once.
void RetireList(HWND list);

// Rows that retired lists still hold, over all of them.
unsigned long long RetiredRowCount();

// Empties and destroys retired lists at once until they hold at most
// maxRows rows in total (0: every one), the largest first. For a load,
// which needs the memory they hold.
void FinishRetiredLists(unsigned long long maxRows = 0);

// The rows retired lists may keep while another file is loaded: beyond it
// FinishRetiredLists runs first. 50,000 rows cost some 0.5 s to free here.
constexpr unsigned long long kRetiredRowsKeptOnLoad = 50000;
