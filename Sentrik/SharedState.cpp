#include "SharedState.h"

static_assert(sizeof(SENTRIKSHARED) == 3 * sizeof(HANDLE), "the shared fields are three handles, each handle-wide");

SENTRIKSHARED g_shared __attribute__((section(".Sentrik"), shared)) = {nullptr, nullptr, nullptr};
