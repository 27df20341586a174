#include "SharedState.h"

static_assert(sizeof(SENTRIKSHARED) == 3 * sizeof(DWORD), "the shared fields are three 32-bit handles");

SENTRIKSHARED g_shared __attribute__((section(".Sentrik"), shared)) = { nullptr, nullptr, nullptr };
