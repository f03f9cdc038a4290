// Quenlet's walk over a data object copied from arbitrary bytes, as a
// program walks a received body: QL_DataItemGetNext from position 0 until it
// stops, QL_DataItemGetNextData beside it on the original, and single reads
// from positions a program might hold (every early offset, past the end,
// negative).
//
// Every read either stops with its code and leaves the position alone or
// moves it forward within the data, hands out no more values than the item
// holds, and GetNextData copies exactly those values, no more.

#include <climits>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "FuzzTarget.h"
#include "quenlet/CSecsData.h"
#include "quenlet/QuenletItemType.h"
#include "quenlet/quenlet.h"

namespace {

constexpr int kProbedOffsets = 64;
constexpr unsigned char kUntouched = 0xA5;

// A list holds no values: its count is its children.
size_t ValueBytes(int type, int count)
{
    if (type == QL_TYPE_LIST)
        return 0;
    const QuenletItemType* entry = FindItemType(type);
    const int width = entry == nullptr || entry->width == 0 ? 1 : entry->width;
    return static_cast<size_t>(count) * static_cast<size_t>(width);
}

// GetNextData at `from` must end where GetNext ended and copy its values:
// into a buffer of exactly their size when the type matches, nothing when
// it does not.
void CheckGetNextData(void* object, int from, int type, int count, const void* values, int next)
{
    const size_t bytes = ValueBytes(type, count);
    std::vector<unsigned char> out(bytes + 1, kUntouched);

    int position = from;
    FUZZ_CHECK(QL_DataItemGetNextData(object, type, 0, out.data(), &position) == 0,
               "GetNextData reads what GetNext read");
    FUZZ_CHECK(position == next, "GetNextData ends where GetNext ended");
    if (bytes > 0)
        FUZZ_CHECK(std::memcmp(out.data(), values, bytes) == 0, "GetNextData copies the values");
    FUZZ_CHECK(out[bytes] == kUntouched, "GetNextData copies no more than the values");

    std::vector<unsigned char> other(bytes + 1, kUntouched);
    position = from;
    FUZZ_CHECK(QL_DataItemGetNextData(object, type + 1000, 0, other.data(), &position) == 0 &&
                   position == next,
               "a type that does not match still advances");
    for (unsigned char b : other)
        FUZZ_CHECK(b == kUntouched, "a type that does not match copies nothing");
}

// One read at `from`; returns the result and checks what it reports.
int CheckRead(void* walked, void* original, int from, int size, int* next)
{
    int type = -1;
    int count = -1;
    void* values = &type;
    int position = from;
    const int result = QL_DataItemGetNext(walked, &type, &count, &values, &position);
    *next = position;
    if (result != 0) {
        FUZZ_CHECK(result == QL_ERR_BAD_HEADER || result == QL_ERR_OUT_OF_RANGE ||
                       result == QL_END_OF_DATA,
                   "a read stops with one of its codes");
        FUZZ_CHECK(result != QL_END_OF_DATA || from == size, "the end is exactly the end");
        FUZZ_CHECK(position == from, "a read that stops leaves the position alone");
        return result;
    }
    FUZZ_CHECK(position > from && position <= size, "a read moves forward within the data");
    FUZZ_CHECK(count >= 0, "a count is not negative");
    if (type == QL_TYPE_LIST) {
        FUZZ_CHECK(values == nullptr, "a list hands out no values");
    } else {
        FUZZ_CHECK(values != nullptr, "an item hands out its values");
        FUZZ_CHECK(ValueBytes(type, count) <= static_cast<size_t>(position - from),
                   "no more values than the item holds");
    }
    CheckGetNextData(original, from, type, count, values, position);
    return 0;
}

void CheckNullArguments(void* object)
{
    int type = 0;
    int count = 0;
    void* values = nullptr;
    int position = 0;
    FUZZ_CHECK(QL_DataItemGetNext(nullptr, &type, &count, &values, &position) == QL_ERR_NO_ENGINE &&
                   QL_DataItemGetNext(object, nullptr, &count, &values, &position) ==
                       QL_ERR_NO_ENGINE &&
                   QL_DataItemGetNext(object, &type, &count, &values, nullptr) == QL_ERR_NO_ENGINE &&
                   QL_DataItemGetNextData(object, 1, 0, nullptr, &position) == QL_ERR_NO_ENGINE,
               "a null argument gives 100");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > INT_MAX / 2)
        return 0;
    const int length = static_cast<int>(size);
    CSecsData received(data, length);
    void* copy = QL_CreateDataCopyObject(&received);
    FUZZ_CHECK(copy != nullptr, "the copy is made");

    // The walk, depth-first from the start; each step moves forward, so it
    // ends within length + 1 reads.
    int position = 0;
    for (int steps = 0; steps <= length + 1; ++steps) {
        int next = 0;
        if (CheckRead(copy, &received, position, length, &next) != 0)
            break;
        position = next;
    }

    for (int from = 0; from < length && from < kProbedOffsets; ++from) {
        int next = 0;
        CheckRead(copy, &received, from, length, &next);
    }
    for (const int from : {-1, INT_MIN, length + 1, INT_MAX}) {
        int next = 0;
        FUZZ_CHECK(CheckRead(copy, &received, from, length, &next) == QL_ERR_OUT_OF_RANGE,
                   "a position outside the data gives 102");
    }
    CheckNullArguments(copy);
    QL_DelereDataObject(copy);
    return 0;
}
