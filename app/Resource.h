// Resource identifiers shared by the resource script and the code.
#pragma once

#define IDR_MAINMENU 101

#define ID_FILE_OPEN 40001
#define ID_FILE_QUIT 40002
#define ID_HELP_ABOUT 40004
