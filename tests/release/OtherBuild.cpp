// Another build of a DLL named like the plug-in, for the PDB it leaves: the minidump test puts that
// PDB where the plug-in's belongs and expects the dump not to resolve through it.
#include <windows.h>

extern "C" __declspec(dllexport) HRESULT STDAPICALLTYPE DllCanUnloadNow()
{
    return S_FALSE;
}
