// The player's GUIDs, defined once for the host.
#include <initguid.h>
#include <wmp.h>
