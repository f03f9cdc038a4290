#pragma once

#include "runtime/CImportManage.h"

// The library's one binder: it binds "Halvane" on the first communication
// object and hands out a new engine object per request.
CImportManage& QuenletImport();
