#pragma once
// Finds the UI plug-ins the way the player does: through its registry list.
#include <windows.h>
#include <string>
#include <vector>

struct PluginEntry
{
    std::wstring clsidText; // the key name under UIPlugins
    CLSID clsid{};
    DWORD capabilities = 0;
    std::wstring friendlyName; // resolved text
    std::wstring description;  // resolved text
    std::wstring serverPath;   // InprocServer32 of the class, empty when unregistered

    bool IsSettingsArea() const;
};

inline constexpr const wchar_t* kUIPluginsKey = L"SOFTWARE\\Microsoft\\MediaPlayer\\UIPlugins";

std::vector<PluginEntry> FindUIPlugins();

// Resolves "res://<dll>/RT_STRING/#<id>" from the registered server DLL; other text is returned as is.
std::wstring ResolvePluginText(const std::wstring& value, const std::wstring& serverPath);

std::wstring ReadClassServerPath(const std::wstring& clsidText);
