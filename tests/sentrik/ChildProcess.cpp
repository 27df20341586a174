#include "ChildProcess.h"

namespace {

bool MakePipe(CHandle* pRead, CHandle* pWrite, bool fChildReads)
{
    SECURITY_ATTRIBUTES sa = {sizeof(sa), nullptr, TRUE};
    HANDLE hRead = nullptr, hWrite = nullptr;
    if (!CreatePipe(&hRead, &hWrite, &sa, 0))
        return false;
    pRead->Reset(hRead);
    pWrite->Reset(hWrite);
    // Only the child's end is inherited.
    HANDLE hOurs = fChildReads ? hWrite : hRead;
    return SetHandleInformation(hOurs, HANDLE_FLAG_INHERIT, 0);
}

} // namespace

std::wstring QuoteArgument(const std::wstring& wszArg)
{
    if (!wszArg.empty() && wszArg.find_first_of(L" \t\"") == std::wstring::npos)
        return wszArg;
    std::wstring wsz = L"\"";
    size_t cBackslashes = 0;
    for (wchar_t wch : wszArg) {
        if (wch == L'\\') {
            ++cBackslashes;
            continue;
        }
        wsz.append(wch == L'"' ? cBackslashes * 2 + 1 : cBackslashes, L'\\');
        cBackslashes = 0;
        wsz += wch;
    }
    wsz.append(cBackslashes * 2, L'\\');
    return wsz + L"\"";
}

CChildProcess::~CChildProcess()
{
    m_input.Reset();
    if (m_process && WaitForSingleObject(m_process.Get(), 5000) != WAIT_OBJECT_0)
        TerminateProcess(m_process.Get(), 255);
}

bool CChildProcess::Start(const std::wstring& wszProgram, const std::vector<std::wstring>& args,
                          std::string* pszError)
{
    CHandle childInput, childOutput;
    if (!MakePipe(&childInput, &m_input, true) || !MakePipe(&m_output, &childOutput, false)) {
        *pszError = "CreatePipe failed";
        return false;
    }
    std::wstring wszCommandLine = QuoteArgument(wszProgram);
    for (const std::wstring& wszArg : args)
        wszCommandLine += L" " + QuoteArgument(wszArg);

    STARTUPINFOW si = {};
    si.cb = sizeof(si);
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdInput = childInput.Get();
    si.hStdOutput = childOutput.Get();
    si.hStdError = childOutput.Get();
    PROCESS_INFORMATION pi = {};
    if (!CreateProcessW(wszProgram.c_str(), &wszCommandLine[0], nullptr, nullptr, TRUE, 0, nullptr, nullptr, &si,
                        &pi)) {
        *pszError = "CreateProcess failed: error " + std::to_string(GetLastError());
        return false;
    }
    CHandle thread(pi.hThread);
    m_process.Reset(pi.hProcess);
    m_dwId = pi.dwProcessId;
    return true;
}

bool CChildProcess::WriteLine(const std::string& szLine)
{
    std::string sz = szLine + "\n";
    DWORD cbWritten = 0;
    return WriteFile(m_input.Get(), sz.data(), static_cast<DWORD>(sz.size()), &cbWritten, nullptr) && cbWritten == sz.size();
}

bool CChildProcess::ReadAvailable()
{
    DWORD cbAvailable = 0;
    if (!PeekNamedPipe(m_output.Get(), nullptr, 0, nullptr, &cbAvailable, nullptr))
        return false;
    while (cbAvailable > 0) {
        char rgch[512];
        DWORD cbRead = 0;
        DWORD cbWant = cbAvailable < sizeof(rgch) ? cbAvailable : sizeof(rgch);
        if (!ReadFile(m_output.Get(), rgch, cbWant, &cbRead, nullptr) || cbRead == 0)
            return false;
        m_szBuffer.append(rgch, cbRead);
        cbAvailable -= cbRead;
    }
    return true;
}

bool CChildProcess::ReadLine(DWORD dwTimeoutMs, std::string* pszLine)
{
    const DWORD dwStart = GetTickCount();
    for (;;) {
        size_t ich = m_szBuffer.find('\n');
        if (ich != std::string::npos) {
            *pszLine = m_szBuffer.substr(0, ich);
            m_szBuffer.erase(0, ich + 1);
            if (!pszLine->empty() && pszLine->back() == '\r')
                pszLine->pop_back();
            return true;
        }
        if (!ReadAvailable() || GetTickCount() - dwStart >= dwTimeoutMs)
            return false;
        Sleep(10);
    }
}

bool CChildProcess::ReadToExit(DWORD dwTimeoutMs, std::string* pszOutput, DWORD* pdwExitCode)
{
    const DWORD dwStart = GetTickCount();
    bool fExited = false;
    while (!fExited) {
        fExited = WaitForSingleObject(m_process.Get(), 10) == WAIT_OBJECT_0;
        ReadAvailable();
        if (!fExited && GetTickCount() - dwStart >= dwTimeoutMs)
            return false;
    }
    ReadAvailable();
    *pszOutput = std::move(m_szBuffer);
    m_szBuffer.clear();
    return GetExitCodeProcess(m_process.Get(), pdwExitCode) != 0;
}
