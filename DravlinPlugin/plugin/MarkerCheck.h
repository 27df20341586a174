#pragma once
#include <windows.h>

// True when url names a local disk file of at most 314,572,800 bytes whose
// bytes contain "$dravlin". Never throws; logs nothing.
bool CheckMarkedFile(LPCWSTR url);
