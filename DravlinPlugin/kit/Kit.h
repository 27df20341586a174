#pragma once
// The whole kit in one include.
#include "ComPtr.h"
#include "ComBSTR.h"
#include "Convert.h"
#include "Module.h"
#include "ComObject.h"
#include "ClassFactory.h"
#include "Registrar.h"
#include "RegKey.h"
#include "Window.h"
