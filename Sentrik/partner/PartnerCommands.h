#pragma once
// The host's commands as they come through the partner's standard input, read on a thread of
// their own so that the partner's loop waits for them, for its host and for its messages at once.
#include "PartnerProtocol.h"

#include <deque>
#include <memory>
#include <mutex>
#include <vector>

class CCommandReader
{
public:
    CCommandReader() = default;
    CCommandReader(const CCommandReader&) = delete;
    CCommandReader& operator=(const CCommandReader&) = delete;

    // Starts reading the pipe; false when the thread could not start.
    bool Start(HANDLE hPipe);
    // Signalled whenever a command arrived or the pipe broke.
    HANDLE Event() const { return m_state ? m_state->hEvent : nullptr; }
    // The commands read so far, in order; false once the pipe broke and nothing more will come.
    bool Take(std::vector<SENTRIKPARTNERCOMMAND>* pCommands);

private:
    // Shared with the thread, which may still wait in ReadFile when the partner ends.
    struct STATE
    {
        ~STATE();
        HANDLE hPipe = nullptr;
        HANDLE hEvent = nullptr;
        std::mutex mutex;
        std::deque<SENTRIKPARTNERCOMMAND> commands;
        bool fBroken = false;
    };
    static DWORD WINAPI ReadLoop(void* pv);

    std::shared_ptr<STATE> m_state;
};
