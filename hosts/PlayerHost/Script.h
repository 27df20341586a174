#pragma once
// Steps a script gives the host instead of a person, one per line ('#' starts a comment):
//   open FILE | next | prev | hover | leave | press | print [SECONDS] | screenshot PATH | wait MS
//   expect-reply visible|hidden
#include "Player.h"

#include <string>
#include <vector>

struct ScriptStep
{
    int line = 0;
    std::string verb;
    std::string argument;
};

// False with a message for an unreadable file or an unknown or malformed step.
bool ParseScript(const std::string& text, std::vector<ScriptStep>& steps, std::string& error);
bool LoadScript(const std::wstring& path, std::vector<ScriptStep>& steps, std::string& error);

// Runs every step; the number of steps that did not do what they should.
int RunScript(Player& player, const std::vector<ScriptStep>& steps);
