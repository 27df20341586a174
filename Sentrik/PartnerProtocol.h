/*
 * The 32-bit library and its 64-bit partner program, SentrikPartner.exe.
 *
 * A global hook reaches only processes of its own bitness. On 64-bit Windows the 32-bit
 * library's SetCBTHook therefore starts the partner, which sets the x64 library's hook
 * towards the same listener:
 *
 *   SentrikPartner.exe --listener 0xHWND --host PID --follow 0xHWND --shared 0xADDRESS --pipe NAME
 *
 * --shared is where the host's 32-bit library keeps its shared section: the partner reads its
 * listener and most recent window there, follows what its host stores, and ends once another
 * host replaced or cleared the listener.
 *
 * --pipe names the channel: a named pipe that the library creates as its only instance, under a
 * name that cannot be foreseen (SENTRIK_PARTNER_PIPE_PREFIX, the host's process id and 128 random
 * bits), with handles that no process inherits. The partner connects to it; the library lets in
 * only the process it started (the client's process id), and the partner serves only a pipe whose
 * server is its host. The library sends the commands below; the partner answers each LISTEN, once
 * obeyed, with SENTRIK_PARTNER_OBEYED. When the host ends or closes the pipe the partner ends too.
 * Window handles travel as their 32 significant bits.
 */
#pragma once

#include <windows.h>

#define SENTRIK_PARTNER_PROGRAM L"SentrikPartner.exe"

/* One command, eight bytes in the pipe. */
struct SENTRIKPARTNERCOMMAND
{
    DWORD dwCommand;
    DWORD dwValue;
};

/* dwValue: the new listener. */
#define SENTRIK_PARTNER_LISTEN 1u
/* dwValue: the new most recent window. */
#define SENTRIK_PARTNER_FOLLOW 2u
/* Clears the partner's hook and ends it. */
#define SENTRIK_PARTNER_END 3u
/* The partner's answer; dwValue: how many commands it has obeyed since it connected. */
#define SENTRIK_PARTNER_OBEYED 4u

#define SENTRIK_PARTNER_PIPE_PREFIX L"\\\\.\\pipe\\Sentrik-"

/* Exit codes of the partner. */
#define SENTRIK_PARTNER_EXIT_SERVED 0
#define SENTRIK_PARTNER_EXIT_NO_HOOK 1
#define SENTRIK_PARTNER_EXIT_BAD_ARGUMENTS 2
#define SENTRIK_PARTNER_EXIT_NOT_FROM_HOST 3
