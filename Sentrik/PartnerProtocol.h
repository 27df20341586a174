/*
 * The 32-bit library and its 64-bit partner program, SentrikPartner.exe.
 *
 * A global hook reaches only processes of its own bitness. On 64-bit Windows the 32-bit
 * library's SetCBTHook therefore starts the partner, which sets the x64 library's hook
 * towards the same listener:
 *
 *   SentrikPartner.exe --listener 0xHWND --host PID --follow 0xHWND --shared 0xADDRESS
 *
 * --shared is where the host's 32-bit library keeps its shared section: the partner reads its
 * listener there and ends once another host replaced or cleared it.
 *
 * The partner's standard input is the read end of an anonymous pipe that the library created
 * and handed to the partner alone; the library keeps the write end and the partner's process
 * handle, and sends the commands below over the pipe. Nothing else can reach either side: no
 * window, name or message stands for the partner. When the host ends or closes the pipe the
 * partner ends too. Window handles travel as their 32 significant bits.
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

/* Exit codes of the partner. */
#define SENTRIK_PARTNER_EXIT_SERVED 0
#define SENTRIK_PARTNER_EXIT_NO_HOOK 1
#define SENTRIK_PARTNER_EXIT_BAD_ARGUMENTS 2
#define SENTRIK_PARTNER_EXIT_NOT_FROM_HOST 3
