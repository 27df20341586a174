/*
 * Sentrik: a global hook on returning window messages that tells one listener
 * window about window activations and about moves of one chosen window.
 *
 * The library and the programs built with it (the monitor, the partner, the tests) take the
 * interface from the SDK's header, with the functions declared plain: the library defines them,
 * and the programs load the DLL and resolve the exports with GetProcAddress.
 */
#pragma once

#define SENTRIK_API
#include "sdk/include/Sentrik.h"
