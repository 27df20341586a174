#pragma once
#include <windows.h>

#include <cstddef>

#include "MarkerSearch.h"

// How the marker check reads. CheckMarkedFile uses the defaults; tests and the benchmark choose
// the filter, the block size and the block's place in its page.
struct MarkerReadSettings
{
    MarkerFilter filter;
    size_t cbBlock;       // bytes asked of each read; 0: chosen by the file's size
    size_t ibBlockOffset; // the block starts this many bytes past a page boundary (below 4088)
};

MarkerReadSettings DefaultMarkerReadSettings();
// The bytes asked of each read when the settings leave it to the file's size.
size_t DefaultMarkerBlock(unsigned long long cbFile);
bool CheckMarkedFileWith(LPCWSTR url, const MarkerReadSettings& settings);
