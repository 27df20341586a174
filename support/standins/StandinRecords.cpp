#include "StandinRecords.h"

#include <cstdlib>
#include <sstream>

namespace {

std::wstring FromUtf8(const std::string& s)
{
    if (s.empty())
        return std::wstring();
    int cch = MultiByteToWideChar(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), nullptr, 0);
    std::wstring w(static_cast<size_t>(cch), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), &w[0], cch);
    return w;
}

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
    HANDLE h = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                           OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return std::string();
    std::string data;
    char buf[4096];
    DWORD cbRead = 0;
    while (ReadFile(h, buf, sizeof buf, &cbRead, nullptr) && cbRead > 0)
        data.append(buf, cbRead);
    CloseHandle(h);
    return data;
}

}  // namespace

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
            current.program = FromUtf8(value);
        } else if (key == "cmdline") {
            current.cmdline = FromUtf8(value);
        } else if (key == "arg") {
            current.argv.push_back(FromUtf8(value));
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
