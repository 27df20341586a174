#include "OriginalMarkerCheck.h"

#include <sys/stat.h>
#include <cstdio>
#include <string>

namespace {

constexpr char kMarker[] = "$dravlin";
constexpr int cbLine = 1024;
constexpr long long MarkerSizeLimit = 314572800LL;

std::string ToThreadAnsi(LPCWSTR url)
{
    const int cch = WideCharToMultiByte(CP_THREAD_ACP, 0, url, -1, nullptr, 0, nullptr, nullptr);
    if (cch <= 0)
        return std::string();
    std::string str(static_cast<size_t>(cch), '\0');
    WideCharToMultiByte(CP_THREAD_ACP, 0, url, -1, &str[0], cch, nullptr, nullptr);
    str.resize(static_cast<size_t>(cch) - 1);
    return str;
}

} // namespace

bool OriginalCheckMarkedFile(LPCWSTR url)
{
    if (!url)
        return false;
    const std::string strStatPath = ToThreadAnsi(url);
    if (strStatPath.empty())
        return false;
    struct _stat64 fileStat;
    if (_stat64(strStatPath.c_str(), &fileStat) == 0 && fileStat.st_size > MarkerSizeLimit)
        return false;
    const std::string strOpenPath = ToThreadAnsi(url);
    FILE* pFile = fopen(strOpenPath.c_str(), "rb");
    if (!pFile)
        return false;

    char line[cbLine] = {};
    bool fFound = false;
    bool fCarry = false;
    while (fgets(line, cbLine, pFile)) {
        int iPos = 0;
        while (iPos < cbLine) {
            if (line[iPos] != kMarker[0] && !fCarry) {
                fCarry = false;
                ++iPos;
                continue;
            }
            bool fEndOfBuffer = false;
            bool fComplete = false;
            for (int iChar = 1; iChar < 8; ++iChar) {
                ++iPos;
                if (iPos >= cbLine) {
                    fCarry = true;
                    fEndOfBuffer = true;
                    break;
                }
                const bool fMatch = iChar < 7 ? (line[iPos] == kMarker[iChar] || fCarry) : line[iPos] == kMarker[iChar];
                if (!fMatch)
                    break;
                fComplete = iChar == 7;
            }
            if (fEndOfBuffer)
                break;
            if (fComplete) {
                fFound = true;
                break;
            }
            ++iPos;
        }
    }
    fclose(pFile);
    return fFound;
}
