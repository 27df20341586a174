#include "SharedState.h"

HINSTANCE g_hinstSentrik;

/* The library is mapped into every process with a message loop once the hook
 * is set, so loading it does nothing beyond remembering where it lives. */
extern "C" BOOL WINAPI DllMain(HINSTANCE hinstDll, DWORD dwReason, LPVOID pvReserved)
{
    (void)dwReason;
    (void)pvReserved;
    g_hinstSentrik = hinstDll;
    return TRUE;
}
