#include "launch/InstallationLookup.h"

#include <cstdio>
#include <cstring>

#include "kit/RegKey.h"

namespace {

const char c_szVendorKey[] = "Software\\Orbanek\\Vistrel";
const char c_szVersionKeyPrefix[] = "Software\\Orbanek\\Vistrel\\";

// Text of a string value (REG_SZ, or REG_EXPAND_SZ taken as stored: nothing is expanded, so
// the directory is what the installer wrote) that is stored with its terminator inside cbData
// bytes. Any other type, and anything missing, empty, larger than the buffer or unterminated,
// is refused rather than guessed at.
bool ReadTextValue(HKEY hkey, LPCSTR pszName, char* buf, DWORD cbData)
{
    DWORD dwType = 0;
    LONG lStatus = ::RegQueryValueExA(hkey, pszName, nullptr, &dwType,
                                      reinterpret_cast<LPBYTE>(buf), &cbData);
    if (lStatus != ERROR_SUCCESS || cbData == 0)
        return false;
    if (dwType != REG_SZ && dwType != REG_EXPAND_SZ)
        return false;
    if (!std::memchr(buf, '\0', cbData))
        return false;
    return buf[0] != '\0';
}

bool HasTwoRegistryViews()
{
#ifdef _WIN64
    return true;
#else
    BOOL bWow64 = FALSE;
    return ::IsWow64Process(::GetCurrentProcess(), &bWow64) && bWow64;
#endif
}

// Both keys of one lookup come from the view in which the vendor key was opened.
bool ReadInstallationDirInView(CRegKeyHolder& hkey, REGSAM samView, WCHAR (&wszBuffer)[255])
{
    char buf[1024];
    DWORD cbData = sizeof buf;
    // Without a version there is no version key: the vendor key itself must not stand in for it.
    if (!ReadTextValue(hkey, "CURRENTVERSION", buf, cbData))
        return false;
    hkey.Close();

    char RegistryLocation[1024];
    int cchLocation = std::snprintf(RegistryLocation, sizeof RegistryLocation, "%s%s",
                                    c_szVersionKeyPrefix, buf);
    if (cchLocation < 0 || static_cast<size_t>(cchLocation) >= sizeof RegistryLocation)
        return false;
    if (hkey.Open(HKEY_LOCAL_MACHINE, RegistryLocation, KEY_READ | samView) != ERROR_SUCCESS)
        return false;

    DWORD dwType = 0;
    cbData = 0;
    if (::RegQueryValueExA(hkey, "AppPath", nullptr, &dwType, nullptr, &cbData) != ERROR_SUCCESS)
        return false;
    if (cbData == 0 || cbData > sizeof buf)
        return false;
    if (!ReadTextValue(hkey, "AppPath", buf, cbData))
        return false;
    hkey.Close();

    int cchLength = static_cast<int>(std::strlen(buf)) + 1;
    return ::MultiByteToWideChar(CP_ACP, 0, buf, cchLength, wszBuffer, 255) != 0;
}

// The two-level lookup; false means the companion is not (usably) installed. Where the registry
// has two views, a 32-bit installer's keys sit in the one and a 64-bit installer's in the other:
// the 32-bit view is asked first, and a view that yields no directory (no vendor key, no version,
// no such version key, no usable AppPath: an uninstaller's leftovers) is passed over for the other.
bool ReadInstallationDir(WCHAR (&wszBuffer)[255])
{
    const REGSAM rgsamTwoViews[] = {KEY_WOW64_32KEY, KEY_WOW64_64KEY};
    const REGSAM rgsamOneView[] = {0};
    bool bTwoViews = HasTwoRegistryViews();
    const REGSAM* psamViews = bTwoViews ? rgsamTwoViews : rgsamOneView;
    size_t cViews = bTwoViews ? 2 : 1;

    for (size_t iView = 0; iView < cViews; ++iView) {
        CRegKeyHolder hkey;
        if (hkey.Open(HKEY_LOCAL_MACHINE, c_szVendorKey, KEY_READ | psamViews[iView]) != ERROR_SUCCESS)
            continue;
        if (ReadInstallationDirInView(hkey, psamViews[iView], wszBuffer))
            return true;
    }
    return false;
}

} // namespace

CComBSTR GetInstallationDir(HWND hwndOwner)
{
    WCHAR wszBuffer[255];
    if (!ReadInstallationDir(wszBuffer)) {
        ::MessageBoxA(hwndOwner, "Vistrel not installed", "", MB_OK);
        return CComBSTR();
    }
    // A failed allocation gives an empty result too, and the callers start nothing.
    return CComBSTR(wszBuffer);
}
