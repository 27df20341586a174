#pragma once
// The one window class of the kit: registered for this module on the first window's creation,
// and unregistered by the module once its last object and window object are gone.
#include <windows.h>

namespace kit {
LPCSTR RegisterDefaultWindowClass();
// Fails, harmlessly, while a window of the class still exists.
void UnregisterDefaultWindowClass();
} // namespace kit
