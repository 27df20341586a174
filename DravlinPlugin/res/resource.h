#pragma once
// Resource ids of the plug-in DLL.
#define IDR_DRAVLINPLUGIN 101
#define IDS_FRIENDLYNAME 102
#define IDS_DESCRIPTION 103
#define IDB_REPLY_HOT 111
#define IDB_REPLY_NORMAL 112
