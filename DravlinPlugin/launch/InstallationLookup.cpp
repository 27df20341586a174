#include "plugin/PluginWindow.h"

#include <cstdio>
#include <cstring>

#include "kit/RegKey.h"

namespace {

const char kVendorKey[] = "Software\\Orbanek\\Vistrel";
const char kVersionKeyPrefix[] = "Software\\Orbanek\\Vistrel\\";

// Text of a value that is stored with its terminator inside cbData bytes; anything else
// (missing, empty, larger than the buffer, unterminated) is refused rather than guessed at.
bool ReadTextValue(HKEY hkey, LPCSTR pszName, char* buf, DWORD cbData)
{
    DWORD dwType = 0;
    LONG lStatus = ::RegQueryValueExA(hkey, pszName, nullptr, &dwType,
                                      reinterpret_cast<LPBYTE>(buf), &cbData);
    if (lStatus != ERROR_SUCCESS || cbData == 0)
        return false;
    if (!std::memchr(buf, '\0', cbData))
        return false;
    return buf[0] != '\0';
}

// The two-level lookup; false means the companion is not (usably) installed.
bool ReadInstallationDir(WCHAR (&wszBuffer)[255])
{
    char buf[1024];
    DWORD cbData = sizeof buf;
    CRegKeyHolder hkey;
    if (hkey.Open(HKEY_LOCAL_MACHINE, kVendorKey, KEY_READ) != ERROR_SUCCESS)
        return false;
    // Without a version there is no version key: the vendor key itself must not stand in for it.
    if (!ReadTextValue(hkey, "CURRENTVERSION", buf, cbData))
        return false;
    hkey.Close();

    char RegistryLocation[1024];
    int cchLocation = std::snprintf(RegistryLocation, sizeof RegistryLocation, "%s%s",
                                    kVersionKeyPrefix, buf);
    if (cchLocation < 0 || static_cast<size_t>(cchLocation) >= sizeof RegistryLocation)
        return false;
    if (hkey.Open(HKEY_LOCAL_MACHINE, RegistryLocation, KEY_READ) != ERROR_SUCCESS)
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

}  // namespace

CComBSTR CPluginWindow::GetInstallationDir()
{
    WCHAR wszBuffer[255];
    if (!ReadInstallationDir(wszBuffer)) {
        ::MessageBoxA(m_hWnd, "Vistrel not installed", "", MB_OK);
        return CComBSTR();
    }
    // A failed allocation gives an empty result too, and the callers start nothing.
    return CComBSTR(wszBuffer);
}
