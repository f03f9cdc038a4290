#pragma once

#include "runtime/CImportManage.h"

// The library's one binder: it binds "Communication" on first use and hands
// out a new transport object per request.
CImportManage& HalvaneImport();
