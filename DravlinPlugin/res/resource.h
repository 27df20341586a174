#pragma once
// Resource ids of the plug-in DLL.
#define IDR_DRAVLINPLUGIN 101
#define IDS_FRIENDLYNAME 102
#define IDS_DESCRIPTION 103
// The Reply button's faces, drawn for 100 %, 150 % and 200 % (make_bitmaps.py).
#define IDB_REPLY_HOT 111
#define IDB_REPLY_NORMAL 112
#define IDB_REPLY_HOT_150 113
#define IDB_REPLY_NORMAL_150 114
#define IDB_REPLY_HOT_200 115
#define IDB_REPLY_NORMAL_200 116
