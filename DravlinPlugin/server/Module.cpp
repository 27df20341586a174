// The DLL's module object and its object map: one creatable class.
#include "kit/Module.h"
#include "plugin/DravlinPlugin.h"

CComModule g_Module;

BEGIN_OBJECT_MAP(g_ObjectMap)
    OBJECT_ENTRY(CLSID_DravlinPlugin, CDravlinPlugin)
END_OBJECT_MAP()

ObjectMapEntry* GetObjectMap()
{
    return g_ObjectMap;
}
