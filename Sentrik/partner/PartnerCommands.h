#pragma once
// The host's commands as they come through the channel, read on a thread of their own so that the
// partner's loop waits for them, for its host and for its messages at once; and the partner's
// answers, written from the loop. The pipe is opened for overlapped use: on one handle a read
// that waits would hold up every write.
#include "PartnerProtocol.h"
#include "win32/Holder.h"

#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class CCommandReader
{
public:
    CCommandReader() = default;
    CCommandReader(const CCommandReader&) = delete;
    CCommandReader& operator=(const CCommandReader&) = delete;

    // Connects to the host's pipe, waiting a while for it to be free; false when it cannot.
    bool Connect(const std::wstring& wszPipe);
    HANDLE Pipe() const { return m_state ? m_state->pipe.Get() : nullptr; }
    // Starts reading the pipe; false when the thread could not start.
    bool Start();
    // Signalled whenever a command arrived or the pipe broke.
    HANDLE Event() const { return m_state ? m_state->event.Get() : nullptr; }
    // The commands read so far, in order; false once the pipe broke and nothing more will come.
    bool Take(std::vector<SENTRIKPARTNERCOMMAND>* pCommands);
    // Tells the host how many commands were obeyed; false when the pipe broke.
    bool Answer(DWORD cObeyed);

private:
    // Shared with the thread, which may still wait for the pipe when the partner ends.
    struct STATE
    {
        CFile pipe;
        CHandle event;
        std::mutex mutex;
        std::deque<SENTRIKPARTNERCOMMAND> commands;
        bool fBroken = false;
    };
    static DWORD WINAPI ReadLoop(void* pv);

    std::shared_ptr<STATE> m_state;
};
