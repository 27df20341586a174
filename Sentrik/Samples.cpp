#include <windows.h>

/* Sample exports kept for hosts that were linked against them. */

class CSentrik
{
};

extern "C" {
int nSentrik = 0;
}

extern "C" int __cdecl fnSentrik(void)
{
    return 42;
}

/* The platform compiler's constructors hand `this` back in EAX and g++'s do
 * not, so the exported constructor is a thiscall function that does so. */
extern "C" CSentrik *__thiscall CSentrik_Construct(CSentrik *pThis)
{
    return pThis;
}

extern "C" CSentrik *__thiscall CSentrik_Assign(CSentrik *pThis, const CSentrik *pOther)
{
    (void)pOther;
    return pThis;
}
