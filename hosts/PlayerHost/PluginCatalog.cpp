#include "PluginCatalog.h"

#include <objbase.h>

#include <cwchar>
#include <cwctype>

#include "win32/Registry.h"

namespace {

bool StartsWithNoCase(const std::wstring& s, const wchar_t* prefix)
{
    size_t n = wcslen(prefix);
    return s.size() >= n && _wcsnicmp(s.c_str(), prefix, n) == 0;
}

} // namespace

bool PluginEntry::IsSettingsArea() const
{
    return (capabilities & 0x7) == 0x4;
}

std::wstring ReadClassServerPath(const std::wstring& clsidText)
{
    CRegKey key = OpenKey(HKEY_CLASSES_ROOT, L"CLSID\\" + clsidText + L"\\InprocServer32");
    if (!key) return {};
    return ReadString(key.Get(), nullptr);
}

std::wstring ResolvePluginText(const std::wstring& value, const std::wstring& serverPath)
{
    // The player resolves the reference against the class's own server, not a DLL search.
    if (!StartsWithNoCase(value, L"res://")) return value;
    size_t hash = value.rfind(L"/#");
    if (hash == std::wstring::npos || serverPath.empty()) return value;
    UINT id = static_cast<UINT>(wcstoul(value.c_str() + hash + 2, nullptr, 10));
    CModule module(LoadLibraryExW(serverPath.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE));
    if (!module.Get()) return value;
    wchar_t buffer[512] = L"";
    int n = LoadStringW(module.Get(), id, buffer, 512);
    if (n <= 0) return value;
    return std::wstring(buffer, n);
}

std::vector<PluginEntry> FindUIPlugins()
{
    std::vector<PluginEntry> plugins;
    CRegKey list = OpenKey(HKEY_LOCAL_MACHINE, kUIPluginsKey);
    if (!list) return plugins;
    for (DWORD index = 0;; ++index) {
        wchar_t name[128];
        DWORD cch = 128;
        LONG status = RegEnumKeyExW(list.Get(), index, name, &cch, nullptr, nullptr, nullptr, nullptr);
        if (status == ERROR_NO_MORE_ITEMS) break;
        if (status != ERROR_SUCCESS) continue;
        CRegKey item = OpenKey(list.Get(), name);
        if (!item) continue;
        PluginEntry entry;
        entry.clsidText = name;
        if (FAILED(CLSIDFromString(name, &entry.clsid))) continue;
        entry.capabilities = ReadDword(item.Get(), L"Capabilities");
        entry.serverPath = ReadClassServerPath(entry.clsidText);
        entry.friendlyName = ResolvePluginText(ReadString(item.Get(), L"FriendlyName"), entry.serverPath);
        entry.description = ResolvePluginText(ReadString(item.Get(), L"Description"), entry.serverPath);
        plugins.push_back(std::move(entry));
    }
    return plugins;
}
