#include "StandinRecords.h"

#include <cstdlib>
#include <sstream>

#include "win32/Holder.h"
#include "win32/Text.h"

namespace {

std::string Unescape(const std::string& s)
{
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '%' && i + 2 < s.size()) {
            out += static_cast<char>(std::strtol(s.substr(i + 1, 2).c_str(), nullptr, 16));
            i += 2;
        } else {
            out += s[i];
        }
    }
    return out;
}

std::string ReadWholeFile(const std::wstring& path)
{
    CFile file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                           OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file)
        return std::string();
    std::string data;
    char buf[4096];
    DWORD cbRead = 0;
    while (ReadFile(file.Get(), buf, sizeof buf, &cbRead, nullptr) && cbRead > 0)
        data.append(buf, cbRead);
    return data;
}

} // namespace

std::wstring StandinStart::Arguments() const
{
    size_t i = 0;
    if (!cmdline.empty() && cmdline[0] == L'"') {
        size_t close = cmdline.find(L'"', 1);
        i = close == std::wstring::npos ? cmdline.size() : close + 1;
    } else {
        while (i < cmdline.size() && cmdline[i] != L' ' && cmdline[i] != L'\t')
            ++i;
    }
    if (i < cmdline.size() && (cmdline[i] == L' ' || cmdline[i] == L'\t'))
        ++i;
    return cmdline.substr(i);
}

std::vector<StandinStart> ReadStandinRecords(const std::wstring& path)
{
    std::vector<StandinStart> records;
    std::istringstream in(ReadWholeFile(path));
    std::string line;
    StandinStart current;
    bool open = false;
    while (std::getline(in, line)) {
        size_t blank = line.find(' ');
        std::string key = line.substr(0, blank);
        std::string value = blank == std::string::npos ? std::string() : Unescape(line.substr(blank + 1));
        if (key == "begin") {
            current = StandinStart();
            current.pid = static_cast<DWORD>(std::strtoul(value.c_str(), nullptr, 10));
            open = true;
        } else if (!open) {
            continue;
        } else if (key == "program") {
            current.program = Wide(value);
        } else if (key == "cmdline") {
            current.cmdline = Wide(value);
        } else if (key == "arg") {
            current.argv.push_back(Wide(value));
        } else if (key == "show") {
            current.show = std::atoi(value.c_str());
        } else if (key == "end") {
            records.push_back(current);
            open = false;
        }
    }
    return records;
}

std::vector<StandinStart> WaitForStandinRecords(const std::wstring& path, size_t count,
                                                DWORD timeoutMs)
{
    DWORD start = GetTickCount();
    for (;;) {
        std::vector<StandinStart> records = ReadStandinRecords(path);
        if (records.size() >= count || GetTickCount() - start >= timeoutMs)
            return records;
        Sleep(50);
    }
}
