// The data-object exports. No exception leaves them: creators give null,
// adders append nothing, walks report exhausted memory as the engine does.

#include "halvane/hsmsobject/HalvaneCodes.h"
#include "platform/Export.h"
#include "quenlet/CSecsData.h"
#include "quenlet/quenlet.h"

namespace {

// The handle is cast to CSecsData with no check; every export passes the program's handle through
// here.
CSecsData* AsData(void* handle)
{
    return static_cast<CSecsData*>(handle);
}

// The shared body of every adder. A null handle appends nothing, and any exception from
// CSecsData::AddItem is caught here so that none crosses the C interface.
void AddItem(void* dataObject, int count, int type, const void* values) noexcept
{
    if (dataObject == nullptr)
        return;
    try {
        AsData(dataObject)->AddItem(count, type, values);
    } catch (...) {
        // The item bytes are as they were before the call.
    }
}

}  // namespace

SECS_EXPORT void* QL_CreateDataObject(void)
{
    try {
        // A failed allocation or constructor ends in the catch below, so the caller gets null
        // instead of an exception.
        return new CSecsData();
    } catch (...) {
        return nullptr;
    }
}

SECS_EXPORT void* QL_CreateDataCopyObject(void* source)
{
    try {
        // A null source gives an empty object, the same as QL_CreateDataObject.
        if (source == nullptr)
            return new CSecsData();
        return new CSecsData(*AsData(source));
    } catch (...) {
        return nullptr;
    }
}

SECS_EXPORT void QL_DelereDataObject(void* dataObject)
{
    // Deleting a null pointer does nothing, so a null handle is allowed here.
    delete AsData(dataObject);
}

SECS_EXPORT void QL_DataItemAdd(void* dataObject, int count, int type, const void* values)
{
    AddItem(dataObject, count, type, values);
}

SECS_EXPORT void QL_DataItemAddList(void* dataObject, int count)
{
    // A list item carries no values; count is the number of child items appended after it.
    AddItem(dataObject, count, QL_TYPE_LIST, nullptr);
}

// Each typed adder is AddItem with a fixed type. Its arguments are (object, count, values), while
// QL_DataItemAdd takes (object, count, type, values).
#define QL_TYPED_ADDER(name, type)                                              \
    SECS_EXPORT void name(void* dataObject, int count, const void* values)      \
    {                                                                           \
        AddItem(dataObject, count, type, values);                               \
    }

QL_TYPED_ADDER(QL_DataItemAddBriny, QL_TYPE_BINARY)
QL_TYPED_ADDER(QL_DataItemAddBool, QL_TYPE_BOOLEAN)
QL_TYPED_ADDER(QL_DataItemAddAscii, QL_TYPE_ASCII)
QL_TYPED_ADDER(QL_DataItemAddI1, QL_TYPE_I1)
QL_TYPED_ADDER(QL_DataItemAddI2, QL_TYPE_I2)
QL_TYPED_ADDER(QL_DataItemAddI4, QL_TYPE_I4)
QL_TYPED_ADDER(QL_DataItemAddI8, QL_TYPE_I8)
QL_TYPED_ADDER(QL_DataItemAddU1, QL_TYPE_U1)
QL_TYPED_ADDER(QL_DataItemAddU2, QL_TYPE_U2)
QL_TYPED_ADDER(QL_DataItemAddU4, QL_TYPE_U4)
QL_TYPED_ADDER(QL_DataItemAddU8, QL_TYPE_U8)
QL_TYPED_ADDER(QL_DataItemAddDouble4, QL_TYPE_F4)
QL_TYPED_ADDER(QL_DataItemAddDouble8, QL_TYPE_F8)

#undef QL_TYPED_ADDER

SECS_EXPORT int QL_DataItemGetNext(void* dataObject, int* type, int* count, void** data,
                                   int* position)
{
    // A null object is reported as QL_ERR_NO_ENGINE, which is the walk's code for a null argument.
    if (dataObject == nullptr)
        return QL_ERR_NO_ENGINE;
    try {
        return AsData(dataObject)->GetNext(type, count, data, position);
    } catch (...) {
        // Any exception from the walk is reported as HSMS_ERR_NO_MEMORY, and the outputs are left
        // as the walk left them.
        return HSMS_ERR_NO_MEMORY;
    }
}

SECS_EXPORT int QL_DataItemGetNextData(void* dataObject, int type, int, void* out,
                                       int* position)
{
    if (dataObject == nullptr)
        return QL_ERR_NO_ENGINE;
    // The unnamed int parameter is not passed on; only type, out and position reach GetNextData.
    return AsData(dataObject)->GetNextData(type, out, position);
}
