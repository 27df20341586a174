#pragma once
// A program started with its standard input and output on pipes, read a line at a time.
#include "win32/Holder.h"

#include <string>
#include <vector>

class CChildProcess
{
public:
    CChildProcess() = default;
    CChildProcess(const CChildProcess&) = delete;
    CChildProcess& operator=(const CChildProcess&) = delete;
    ~CChildProcess();

    bool Start(const std::wstring& wszProgram, const std::vector<std::wstring>& args, std::string* pszError);
    DWORD Id() const { return m_dwId; }

    bool WriteLine(const std::string& szLine);
    // The program's input ends: it reads end of file.
    void CloseInput() { m_input.Reset(); }
    // False when the program ended or the time ran out before a whole line came.
    bool ReadLine(DWORD dwTimeoutMs, std::string* pszLine);
    // Everything the program still prints, until it ends; false when it outlives the timeout.
    bool ReadToExit(DWORD dwTimeoutMs, std::string* pszOutput, DWORD* pdwExitCode);

private:
    bool ReadAvailable();

    CHandle m_process;
    CHandle m_input;
    CHandle m_output;
    DWORD m_dwId = 0;
    std::string m_szBuffer;
};

std::wstring QuoteArgument(const std::wstring& wszArg);
