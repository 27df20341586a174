#pragma once
// Started programs: run to their end with their output collected (RunProcess), or held and talked
// to a line at a time over pipes (CChildProcess).
#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "win32/Holder.h"

struct RunOptions
{
    DWORD timeoutMs = 60000;
    // Standard output and error collected (error apart with separateErrors); without it the program
    // inherits no handle and writes where this process writes.
    bool captureOutput = true;
    bool separateErrors = false;
    // This thread's messages are pumped while it waits (a window of the caller's may be asked).
    bool pumpMessages = false;
    // The program runs in a job of its own, and the run ends only when every process of the job has.
    bool wholeJob = false;
    // Called with the process id about every 20 ms until the program ends.
    std::function<void(DWORD)> whileRunning;
};

struct ProcessResult
{
    bool started = false;
    bool finished = false; // ended within the time (with wholeJob: every process of the job)
    DWORD exitCode = 0xFFFFFFFF;
    DWORD processes = 0; // with wholeJob: how many processes the job held in all
    std::string output;  // standard output, and standard error unless separateErrors
    std::string errors;
};

// Runs the command line; a program that outlives the timeout is ended (its job with it).
ProcessResult RunProcess(const std::wstring& commandLine, const RunOptions& options = {});

// An argument as the platform's command-line rules read it back as itself.
std::wstring QuoteArgument(const std::wstring& wszArg);

// A program started with its standard input and output on pipes, read a line at a time.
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
