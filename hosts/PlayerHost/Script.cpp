#include "Script.h"

#include "Capture.h"
#include "Log.h"
#include "MouseInput.h"

#include <cstdio>
#include <cstdlib>
#include <sstream>

#include "win32/Holder.h"
#include "win32/Pump.h"

namespace {

struct VerbRule
{
    const char* verb;
    int minArgs;
    int maxArgs;
};

constexpr VerbRule kVerbs[] = {
    {"open", 1, 1},
    {"next", 0, 0},
    {"prev", 0, 0},
    {"hover", 0, 0},
    {"leave", 0, 0},
    {"press", 0, 0},
    {"print", 0, 1},
    {"wait", 1, 1},
    {"screenshot", 1, 1},
    {"expect-reply", 1, 1},
};

const VerbRule* FindVerb(const std::string& verb)
{
    for (const auto& rule : kVerbs)
        if (verb == rule.verb) return &rule;
    return nullptr;
}

bool IsNumber(const std::string& text)
{
    if (text.empty()) return false;
    char* end = nullptr;
    strtod(text.c_str(), &end);
    return end && *end == '\0';
}

bool CheckArgument(const ScriptStep& step, std::string& error)
{
    if ((step.verb == "wait" || step.verb == "print") && !step.argument.empty() && !IsNumber(step.argument)) {
        error = "a number is expected after " + step.verb;
        return false;
    }
    if (step.verb == "expect-reply" && step.argument != "visible" && step.argument != "hidden") {
        error = "expect-reply takes visible or hidden";
        return false;
    }
    return true;
}

std::string Trim(const std::string& s)
{
    size_t b = s.find_first_not_of(" \t\r\n");
    if (b == std::string::npos) return {};
    size_t e = s.find_last_not_of(" \t\r\n");
    return s.substr(b, e - b + 1);
}

bool ReplyShown(HWND reply)
{
    return reply && (GetWindowLongW(reply, GWL_STYLE) & WS_VISIBLE) != 0;
}

class Runner
{
public:
    explicit Runner(Player& player) : m_player(player) {}

    bool Run(const ScriptStep& step)
    {
        const std::string& v = step.verb;
        if (v == "open") return Result(SUCCEEDED(m_player.Open(Wide(step.argument))), "the file could not be made current");
        if (v == "next") return Result(m_player.Next(), "the playlist is empty");
        if (v == "prev") return Result(m_player.Previous(), "the playlist is empty");
        if (v == "hover") return Hover();
        if (v == "leave") return Leave();
        if (v == "press") return Press();
        if (v == "print") return Print(step.argument);
        if (v == "wait") return Wait(step.argument);
        if (v == "screenshot") return Screenshot(step.argument);
        if (v == "expect-reply") return ExpectReply(step.argument == "visible");
        return false;
    }

private:
    bool Result(bool ok, const char* why)
    {
        if (!ok) HostLog("  FAILED: %s", why);
        PumpFor(50);
        return ok;
    }

    bool Hover()
    {
        HWND reply = m_player.ReplyButton();
        if (!reply) return Result(false, "no Reply button to move over");
        POINT at;
        if (!VisibleCentre(reply, at)) return Result(false, "the Reply button has no visible area");
        m_player.WaitUntilDrawn();
        HostLog("  mouse to (%ld, %ld) over the Reply button", at.x, at.y);
        bool ok = MoveMouseTo(at);
        PumpFor(300);
        return Result(ok, "the cursor could not be moved");
    }

    bool Leave()
    {
        RECT rc;
        GetWindowRect(m_player.Window(), &rc);
        POINT away{rc.left + 20, rc.top + 60};
        HostLog("  mouse to (%ld, %ld), off the pane", away.x, away.y);
        bool ok = MoveMouseTo(away);
        PumpFor(300);
        return Result(ok, "the cursor could not be moved");
    }

    bool Press()
    {
        HWND reply = m_player.ReplyButton();
        if (!reply) return Result(false, "no Reply button to press");
        if (!ReplyShown(reply)) HostLog("  note: the Reply button is hidden");
        HostLog("  left button down and up on the Reply button");
        bool ok = ClickWindow(reply);
        PumpFor(300);
        return Result(ok, "the Reply button has no visible area");
    }

    bool Print(const std::string& argument)
    {
        double seconds = argument.empty() ? m_player.Position() : strtod(argument.c_str(), nullptr);
        if (!m_player.FirstPane()) return Result(false, "no plug-in pane to command");
        m_player.Print(seconds);
        PumpFor(300);
        return true;
    }

    bool Wait(const std::string& argument)
    {
        PumpFor(static_cast<DWORD>(strtod(argument.c_str(), nullptr)));
        return true;
    }

    bool Screenshot(const std::string& argument)
    {
        std::wstring path = WinePath(argument);
        HWND hwnd = m_player.Window();
        SetWindowPos(hwnd, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        if (!m_player.WaitUntilDrawn()) HostLog("  note: the window kept changing while it was captured");
        Pixels pixels;
        if (!CaptureWindow(hwnd, pixels)) return Result(false, "the window could not be captured");
        if (!WritePng(path, pixels)) return Result(false, "the PNG file could not be written");
        HostLog("  %dx%d PNG written to %s", pixels.width, pixels.height, Utf8(path).c_str());
        return true;
    }

    bool ExpectReply(bool visible)
    {
        PumpFor(50);
        HWND reply = m_player.ReplyButton();
        if (!reply) return Result(false, "no Reply button exists");
        bool shown = ReplyShown(reply);
        HostLog("  Reply is %s, expected %s", shown ? "visible" : "hidden", visible ? "visible" : "hidden");
        return Result(shown == visible, "Reply is not as expected");
    }

    Player& m_player;
};

} // namespace

bool ParseScript(const std::string& text, std::vector<ScriptStep>& steps, std::string& error)
{
    std::istringstream in(text);
    std::string raw;
    int number = 0;
    while (std::getline(in, raw)) {
        ++number;
        std::string line = Trim(raw.substr(0, raw.find('#')));
        if (line.empty()) continue;
        ScriptStep step;
        step.line = number;
        size_t space = line.find_first_of(" \t");
        step.verb = line.substr(0, space);
        if (space != std::string::npos) step.argument = Trim(line.substr(space));
        const VerbRule* rule = FindVerb(step.verb);
        std::string where = "line " + std::to_string(number) + ": ";
        if (!rule) {
            error = where + "unknown step \"" + step.verb + "\"";
            return false;
        }
        int args = step.argument.empty() ? 0 : 1;
        if (args < rule->minArgs || args > rule->maxArgs) {
            error = where + "\"" + step.verb + "\" takes " + (rule->maxArgs ? "an argument" : "no argument");
            return false;
        }
        if (!CheckArgument(step, error)) {
            error = where + error;
            return false;
        }
        steps.push_back(step);
    }
    return true;
}

bool LoadScript(const std::wstring& path, std::vector<ScriptStep>& steps, std::string& error)
{
    CStdioFile file(_wfopen(WinePath(path).c_str(), L"rb"));
    if (!file) {
        error = "cannot read the script " + Utf8(path);
        return false;
    }
    std::string text;
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, file.Get())) > 0) text.append(buffer, n);
    return ParseScript(text, steps, error);
}

int RunScript(Player& player, const std::vector<ScriptStep>& steps)
{
    Runner runner(player);
    int failures = 0;
    for (const auto& step : steps) {
        HostLog("step %d: %s%s%s", step.line, step.verb.c_str(), step.argument.empty() ? "" : " ",
                step.argument.c_str());
        if (!runner.Run(step)) ++failures;
    }
    HostLog("script done: %u step(s), %d failed", static_cast<unsigned>(steps.size()), failures);
    return failures;
}
