#pragma once
#include <windows.h>

// The first design of the marker check, kept only as the benchmark's baseline:
// line reads of at most 1023 bytes and a fixed scan of all 1024 buffer
// positions with the chain and carry flag. It misses real markers; see the tests.
bool OriginalCheckMarkedFile(LPCWSTR url);
