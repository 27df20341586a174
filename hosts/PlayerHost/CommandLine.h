#pragma once
#include "Player.h"

#include <string>
#include <vector>

struct HostCommandLine
{
    HostOptions options;
    std::wstring scriptPath;
    std::string error; // set when the command line is bad
};

HostCommandLine ParseHostCommandLine(const std::vector<std::wstring>& args);
const char* HostUsage();
