/*
 * Records the socket library start in one process-wide instance.
 */
#include "halvane/hsmsobject/CCommonData.h"

bool CCommonData::StartSocketLibrary()
{
    m_bSocketStarted.store(true);
    return true;
}

CCommonData& TheCommonData()
{
    static CCommonData data;
    return data;
}
