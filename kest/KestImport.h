#pragma once

#include "runtime/CImportManage.h"

// Kest's one binder: it binds "Halvane" on first use and hands out a new
// engine object per request.
CImportManage& KestImport();
