#pragma once
// One step of a driver run: "click:I", "key:I", "move:I" or "size:I" for the driver window I,
// or "wait:MS", which only handles the windows' messages for MS milliseconds.
#include "DriverWindows.h"

#include <string>

struct STEPRESULT
{
    bool fOk = false;
    std::string szDetail; // "wa=2 at=COUNTER", "rect=...", or what went wrong
};

STEPRESULT RunStep(CDriverWindows& windows, const std::string& szStep);
