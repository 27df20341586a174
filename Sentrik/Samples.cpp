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

/* The platform compiler's constructors hand `this` back in EAX (RAX on x64) and
 * g++'s do not, so the exported constructor is a function that does so: thiscall
 * on x86; x64 has one calling convention, with `this` as the first argument. */
#ifdef _WIN64
#define SENTRIK_THISCALL
#else
#define SENTRIK_THISCALL __thiscall
#endif

extern "C" CSentrik* SENTRIK_THISCALL CSentrik_Construct(CSentrik* pThis)
{
    return pThis;
}

extern "C" CSentrik* SENTRIK_THISCALL CSentrik_Assign(CSentrik* pThis, const CSentrik* pOther)
{
    (void)pOther;
    return pThis;
}
