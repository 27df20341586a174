#pragma once
// The pane's commands as the player sends them: WM_COMMAND with the button's id. The ids are the
// plug-in's contract with the player, so the tests spell them here rather than take the plug-in's.
constexpr unsigned kPrintId = 2000;
constexpr unsigned kReplyId = 2001;
