#include "win32/Process.h"

#include "win32/Pump.h"

namespace {

// A pipe whose one end the child inherits: the read end when the child reads.
bool MakePipe(CHandle* pRead, CHandle* pWrite, bool fChildReads, DWORD cbBuffer = 0)
{
    SECURITY_ATTRIBUTES sa = {sizeof(sa), nullptr, TRUE};
    if (!CreatePipe(pRead->Out(), pWrite->Out(), &sa, cbBuffer))
        return false;
    HANDLE hOurs = fChildReads ? pWrite->Get() : pRead->Get();
    return SetHandleInformation(hOurs, HANDLE_FLAG_INHERIT, 0) != FALSE;
}

// Appends what the pipe holds now, without waiting; false when the pipe is broken.
bool DrainPipe(HANDLE hPipe, std::string* pszOut)
{
    DWORD cbAvailable = 0;
    if (!hPipe || !PeekNamedPipe(hPipe, nullptr, 0, nullptr, &cbAvailable, nullptr))
        return false;
    while (cbAvailable > 0) {
        char rgch[4096];
        DWORD cbRead = 0;
        if (!ReadFile(hPipe, rgch, cbAvailable < sizeof(rgch) ? cbAvailable : sizeof(rgch), &cbRead, nullptr)
            || cbRead == 0)
            return false;
        pszOut->append(rgch, cbRead);
        cbAvailable -= cbRead;
    }
    return true;
}

bool JobDone(HANDLE hJob, ProcessResult* pResult)
{
    JOBOBJECT_BASIC_ACCOUNTING_INFORMATION acct = {};
    QueryInformationJobObject(hJob, JobObjectBasicAccountingInformation, &acct, sizeof acct, nullptr);
    pResult->processes = acct.TotalProcesses;
    return acct.ActiveProcesses == 0;
}

} // namespace

ProcessResult RunProcess(const std::wstring& commandLine, const RunOptions& options)
{
    ProcessResult result;
    CHandle outRead, outWrite, errRead, errWrite;
    STARTUPINFOW si = {};
    si.cb = sizeof si;
    if (options.captureOutput) {
        if (!MakePipe(&outRead, &outWrite, false, 1 << 16))
            return result;
        if (options.separateErrors && !MakePipe(&errRead, &errWrite, false, 1 << 16))
            return result;
        si.dwFlags = STARTF_USESTDHANDLES;
        si.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
        si.hStdOutput = outWrite.Get();
        si.hStdError = options.separateErrors ? errWrite.Get() : outWrite.Get();
    }
    CHandle job;
    if (options.wholeJob)
        job.Reset(CreateJobObjectW(nullptr, nullptr));
    PROCESS_INFORMATION pi = {};
    std::wstring mutableLine = commandLine;
    if (!CreateProcessW(nullptr, &mutableLine[0], nullptr, nullptr, options.captureOutput, job ? CREATE_SUSPENDED : 0,
                        nullptr, nullptr, &si, &pi))
        return result;
    result.started = true;
    CHandle process(pi.hProcess), thread(pi.hThread);
    if (job) {
        AssignProcessToJobObject(job.Get(), process.Get());
        ResumeThread(thread.Get());
    }
    outWrite.Reset();
    errWrite.Reset();

    HANDLE hProcess = process.Get();
    const DWORD dwStart = GetTickCount();
    bool fExited = false;
    for (;;) {
        DrainPipe(outRead.Get(), &result.output);
        DrainPipe(errRead.Get(), &result.errors);
        if (!fExited) {
            DWORD dwWait = options.pumpMessages ? MsgWaitForMultipleObjects(1, &hProcess, FALSE, 20, QS_ALLINPUT)
                                                : WaitForSingleObject(hProcess, 20);
            fExited = dwWait == WAIT_OBJECT_0;
        } else {
            Sleep(20);
        }
        if (options.pumpMessages)
            PumpFor(0);
        if (fExited && (!job || JobDone(job.Get(), &result))) {
            result.finished = true;
            break;
        }
        if (!fExited && options.whileRunning)
            options.whileRunning(pi.dwProcessId);
        if (GetTickCount() - dwStart > options.timeoutMs)
            break;
    }
    GetExitCodeProcess(hProcess, &result.exitCode);
    if (!result.finished) {
        if (job)
            TerminateJobObject(job.Get(), 0xDEAD);
        else
            TerminateProcess(hProcess, 0xDEAD);
        WaitForSingleObject(hProcess, 5000);
    }
    DrainPipe(outRead.Get(), &result.output);
    DrainPipe(errRead.Get(), &result.errors);
    return result;
}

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
    return WriteFile(m_input.Get(), sz.data(), static_cast<DWORD>(sz.size()), &cbWritten, nullptr)
           && cbWritten == sz.size();
}

bool CChildProcess::ReadAvailable() { return DrainPipe(m_output.Get(), &m_szBuffer); }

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
