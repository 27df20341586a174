// The one test translation unit that defines the project's GUIDs.
#include <windows.h>
#include <ole2.h>
#include <wmp.h>
#include <initguid.h>
#include "plugin/Guids.h"
#include "wmp/PluginUI.h"
