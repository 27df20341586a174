#include "CommandLine.h"
#include "Log.h"
#include "Player.h"
#include "Script.h"

#include <shellapi.h>

#include <cstdio>

#include "win32/Com.h"
#include "win32/Holder.h"

namespace {

std::vector<std::wstring> Arguments()
{
    std::vector<std::wstring> args;
    int argc = 0;
    CLocal<LPWSTR*> argv(CommandLineToArgvW(GetCommandLineW(), &argc));
    if (!argv) return args;
    for (int i = 1; i < argc; ++i) args.emplace_back(argv.Get()[i]);
    return args;
}

int Interactive()
{
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    return 0;
}

int Run()
{
    HostCommandLine commandLine = ParseHostCommandLine(Arguments());
    if (!commandLine.error.empty()) {
        fprintf(stderr, "PlayerHost: %s\n%s", commandLine.error.c_str(), HostUsage());
        return 2;
    }
    std::vector<ScriptStep> steps;
    bool scripted = !commandLine.scriptPath.empty();
    if (scripted) {
        std::string error;
        if (!LoadScript(commandLine.scriptPath, steps, error)) {
            fprintf(stderr, "PlayerHost: %s\n%s", error.c_str(), HostUsage());
            return 2;
        }
        commandLine.options.topmost = true;
        commandLine.options.answerMessageBoxes = true;
    }
    if (!ApplyDpiAwareness(commandLine.options.dpiAwareness)) {
        HostLog("the system refused DPI awareness %s (error %lu)", DpiAwarenessName(commandLine.options.dpiAwareness),
                GetLastError());
        return 3;
    }
    CComApartment apartment;
    if (FAILED(apartment.Result())) {
        HostLog("CoInitializeEx failed: %s", HresultText(apartment.Result()).c_str());
        return 3;
    }
    Player player;
    HRESULT hr = player.Start(commandLine.options);
    if (FAILED(hr)) {
        HostLog("cannot start: %s", HresultText(hr).c_str());
        return 3;
    }
    int rc = scripted ? (RunScript(player, steps) == 0 ? 0 : 1) : Interactive();
    player.Shutdown();
    HostLog("closed");
    return rc;
}

} // namespace

int main()
{
    try {
        return Run();
    } catch (...) {
        fprintf(stderr, "PlayerHost: unexpected failure\n");
        return 3;
    }
}
