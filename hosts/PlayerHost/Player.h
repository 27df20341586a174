#pragma once
// The player stand-in: a top-level window with transport controls, a core, and one pane area
// per settings-area UI plug-in found in the registry.
#include "DpiAwareness.h"
#include "PlayerCore.h"
#include "PluginSlot.h"

#include "win32/Holder.h"

#include <memory>
#include <string>
#include <vector>

struct HostOptions
{
    bool wineCore = false;
    // Wine's core sends no events, so the panes are re-created on each item change unless this is off.
    bool recreatePaneOnChange = true;
    bool topmost = false;
    // For runs without a person: message boxes are logged and answered OK.
    bool answerMessageBoxes = false;
    std::vector<std::wstring> playlist;
    int paneWidth = 0; // 0: the plug-in's DefaultWidth / DefaultHeight
    int paneHeight = 0;
    double durationSeconds = 120.0;
    HostDpiAwareness dpiAwareness = HostDpiAwareness::Default;
};

struct LoadedPlugin
{
    COwnedWindow area; // declared first: the plug-in's pane goes before the area that holds it
    std::unique_ptr<PluginSlot> slot;
};

class Player
{
public:
    Player() = default;
    Player(const Player&) = delete;
    Player& operator=(const Player&) = delete;
    ~Player() { Shutdown(); }

    HRESULT Start(const HostOptions& options);
    void Shutdown();

    void ReloadPlugins();
    HRESULT Open(const std::wstring& path);
    bool Next();
    bool Previous();
    bool SetCurrent(size_t index);
    void SetPosition(double seconds);
    // WM_COMMAND with the Print control id to every pane, at the given position.
    void Print(double seconds);

    HWND Window() const { return m_window.Get(); }
    HWND FirstPane() const;
    HWND ReplyButton() const;
    const std::vector<std::unique_ptr<LoadedPlugin>>& Plugins() const { return m_plugins; }
    PlayerCore* Core() const { return m_core.get(); }
    const std::vector<std::wstring>& Playlist() const { return m_playlist; }
    size_t CurrentIndex() const { return m_current; }
    int ReloadCount() const { return m_reloads; }
    double Position() const { return m_position; }

    // The X server shows a window some time after Wine maps it: waits (pumping) until two captures
    // of the window 100 ms apart agree, at most maxMs.
    bool WaitUntilDrawn(DWORD maxMs = 3000) const;

private:
    static LRESULT CALLBACK WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT HandleMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    HRESULT CreateMainWindow();
    void CreateControls(HWND hwnd);
    void LoadPlugins();
    void UnloadPlugins();
    HRESULT OpenPane(LoadedPlugin& plugin);
    void Layout();
    void ShowStatus();
    void OnCommand(WORD id);
    void OnOpenDialog();

    HostOptions m_options;
    std::unique_ptr<PlayerCore> m_core;
    COwnedWindow m_window;
    std::vector<std::unique_ptr<LoadedPlugin>> m_plugins;
    std::vector<std::wstring> m_playlist;
    size_t m_current = 0;
    double m_position = 0.0;
    UINT m_addRemoveMessage = 0;
    int m_reloads = 0;
    UINT_PTR m_boxTimer = 0;
    HWND m_status = nullptr;
    HWND m_list = nullptr;
    HWND m_slider = nullptr;
};
