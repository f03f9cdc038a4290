/*
 * Puts a fake into g_kestSlot, and has each scoped helper release the shared Kest object through a
 * fresh CKestHandle when it comes and when it goes.
 */
#include "FakeKest.h"

#include "morvane/app/CKestHandle.h"
#include "morvane/app/KestBinding.h"

void InstallKest(CKestExport* object)
{
    g_kestSlot.Install(object);
}

ScopedFakeKest::ScopedFakeKest()
{
    CKestHandle().Release();
    InstallKest(&kest);
}

ScopedFakeKest::~ScopedFakeKest()
{
    CKestHandle().Release();
}

ScopedMissingKestLibrary::ScopedMissingKestLibrary()
{
    CKestHandle().Release();
}

ScopedMissingKestLibrary::~ScopedMissingKestLibrary()
{
    CKestHandle().Release();
}
