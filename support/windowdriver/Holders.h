#pragma once
// The holders under the names their first users gave them; new code includes win32/Holder.h.
#include "win32/Holder.h"

// Owns the window it holds (the DLL's kit has a CWindow that does not).
using CWindow = COwnedWindow;
