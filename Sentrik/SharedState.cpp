#include "SharedState.h"

static_assert(sizeof(SENTRIKSHARED) == 3 * sizeof(HANDLE), "the shared fields are three handles, each handle-wide");

// The linker makes the section shared between processes (Sentrik/CMakeLists.txt).
SENTRIKSHARED g_shared __attribute__((section(".Sentrik"))) = {nullptr, nullptr, nullptr};
