// Data objects through the exports: item bytes as SEMI E5 writes them, the
// walk back to host-order values, and the inputs that must append nothing.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "quenlet/CSecsData.h"
#include "quenlet/quenlet.h"

namespace {

using Bytes = std::vector<uint8_t>;

// A data object that deletes itself.
class DataObject {
public:
    // Either creates an empty object or takes one handed in. Either way the destructor deletes it,
    // and copying is deleted so that happens only once.
    DataObject() : m_handle(QL_CreateDataObject()) {}
    explicit DataObject(void* handle) : m_handle(handle) {}
    ~DataObject() { QL_DelereDataObject(m_handle); }
    DataObject(const DataObject&) = delete;
    DataObject& operator=(const DataObject&) = delete;

    void* get() const { return m_handle; }

    // Reads the item bytes straight from the CSecsData buffer, in the order they are stored.
    Bytes bytes() const
    {
        const CMyString& buffer = static_cast<CSecsData*>(m_handle)->GetItemBuffer();
        const auto* data = reinterpret_cast<const uint8_t*>(buffer.GetData());
        return Bytes(data, data + buffer.GetLength());
    }

    // Appends bytes without going through the adders, which is how the tests build malformed or
    // unknown items.
    void appendRaw(const Bytes& raw) const
    {
        static_cast<CSecsData*>(m_handle)->GetItemBuffer().Append(raw.data(),
                                                                  static_cast<int>(raw.size()));
    }

private:
    void* m_handle;
};

// -1 in an output marks one the walk did not write; position starts where the walk begins.
struct Walked {
    int code = -1;
    int type = -1;
    int count = -1;
    void* data = nullptr;
    int position = 0;
};

// Runs one QL_DataItemGetNext step from position. The returned position is where the next step
// starts.
Walked WalkOne(void* object, int position)
{
    Walked w;
    w.position = position;
    w.code = QL_DataItemGetNext(object, &w.type, &w.count, &w.data, &w.position);
    return w;
}

TEST(QuenletDataObject, SingleItemsAreWrittenBigEndian)
{
    struct Case {
        const char* name;
        int type;
        int count;
        std::vector<uint8_t> hostValues;
        Bytes expected;
    };
    // Packs each value's bytes in host order, so the expected bytes show the byte swap done by the
    // adder.
    auto host = [](const auto&... values) {
        std::vector<uint8_t> out;
        (
            [&] {
                const auto* p = reinterpret_cast<const uint8_t*>(&values);
                out.insert(out.end(), p, p + sizeof(values));
            }(),
            ...);
        return out;
    };
    const Case cases[] = {
        {"U2", QL_TYPE_U2, 2, host(uint16_t{0x0102}, uint16_t{0xA0B0}),
         {0xA9, 0x04, 0x01, 0x02, 0xA0, 0xB0}},
        {"F4", QL_TYPE_F4, 1, host(1.0f), {0x91, 0x04, 0x3F, 0x80, 0x00, 0x00}},
        {"F8", QL_TYPE_F8, 1, host(1.0),
         {0x81, 0x08, 0x3F, 0xF0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}},
        {"I8", QL_TYPE_I8, 1, host(int64_t{1}),
         {0x61, 0x08, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01}},
        {"I4", QL_TYPE_I4, 1, host(int32_t{-2}), {0x71, 0x04, 0xFF, 0xFF, 0xFF, 0xFE}},
        {"U4", QL_TYPE_U4, 1, host(uint32_t{0x01020304}), {0xB1, 0x04, 0x01, 0x02, 0x03, 0x04}},
        {"I2", QL_TYPE_I2, 1, host(int16_t{-1}), {0x69, 0x02, 0xFF, 0xFF}},
        {"U8", QL_TYPE_U8, 1, host(uint64_t{0x0102030405060708}),
         {0xA1, 0x08, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08}},
        {"I1", QL_TYPE_I1, 2, {0x80, 0x7F}, {0x65, 0x02, 0x80, 0x7F}},
        {"U1", QL_TYPE_U1, 1, {0xFF}, {0xA5, 0x01, 0xFF}},
        {"Boolean", QL_TYPE_BOOLEAN, 2, {0x01, 0x00}, {0x25, 0x02, 0x01, 0x00}},
        {"Binary", QL_TYPE_BINARY, 1, {0xAB}, {0x21, 0x01, 0xAB}},
        {"ASCII", QL_TYPE_ASCII, 2, {'h', 'i'}, {0x41, 0x02, 'h', 'i'}},
        {"empty ASCII", QL_TYPE_ASCII, 0, {}, {0x41, 0x00}},
        {"list", QL_TYPE_LIST, 3, {}, {0x01, 0x03}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DataObject object;
        // Null values are passed for the empty ASCII item and for the list, and neither reads any.
        QL_DataItemAdd(object.get(), c.count, c.type,
                       c.hostValues.empty() ? nullptr : c.hostValues.data());
        EXPECT_EQ(object.bytes(), c.expected);

        // Walking it back gives the host-order values unchanged.
        Walked w = WalkOne(object.get(), 0);
        ASSERT_EQ(w.code, 0);
        EXPECT_EQ(w.type, c.type);
        EXPECT_EQ(w.count, c.count);
        // One step covers the whole item, header and data together.
        EXPECT_EQ(w.position, static_cast<int>(c.expected.size()));
        if (c.type == QL_TYPE_LIST) {
            // A list hands out no data pointer.
            EXPECT_EQ(w.data, nullptr);
        } else {
            ASSERT_NE(w.data, nullptr);
            const auto* got = static_cast<const uint8_t*>(w.data);
            EXPECT_EQ(std::vector<uint8_t>(got, got + c.hostValues.size()), c.hostValues);
        }
        // After the only item, the walk reports QL_END_OF_DATA.
        EXPECT_EQ(WalkOne(object.get(), w.position).code, QL_END_OF_DATA);
    }
}

TEST(QuenletDataObject, TypedAddersUseTheirTypeCode)
{
    // Each adder gets a count that covers exactly the eight bytes of v8: four I2 values, two U4
    // values, one F8 and so on.
    const uint8_t v8[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    using Adder = void (*)(void*, int, const void*);
    const struct {
        Adder add;
        int type;
        int count;
    } cases[] = {
        {QL_DataItemAddBriny, QL_TYPE_BINARY, 8}, {QL_DataItemAddBool, QL_TYPE_BOOLEAN, 8},
        {QL_DataItemAddAscii, QL_TYPE_ASCII, 8},  {QL_DataItemAddI1, QL_TYPE_I1, 8},
        {QL_DataItemAddI2, QL_TYPE_I2, 4},        {QL_DataItemAddI4, QL_TYPE_I4, 2},
        {QL_DataItemAddI8, QL_TYPE_I8, 1},        {QL_DataItemAddU1, QL_TYPE_U1, 8},
        {QL_DataItemAddU2, QL_TYPE_U2, 4},        {QL_DataItemAddU4, QL_TYPE_U4, 2},
        {QL_DataItemAddU8, QL_TYPE_U8, 1},        {QL_DataItemAddDouble4, QL_TYPE_F4, 2},
        {QL_DataItemAddDouble8, QL_TYPE_F8, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        DataObject object;
        c.add(object.get(), c.count, v8);
        Walked w = WalkOne(object.get(), 0);
        ASSERT_EQ(w.code, 0);
        EXPECT_EQ(w.type, c.type);
        EXPECT_EQ(w.count, c.count);
        // Walking back gives the same host-order bytes, so each adder wrote its eight bytes under
        // its own type.
        EXPECT_EQ(std::memcmp(w.data, v8, sizeof v8), 0);
    }
    DataObject list;
    // A list adder writes only the header, with the child count as its length.
    QL_DataItemAddList(list.get(), 7);
    EXPECT_EQ(list.bytes(), (Bytes{0x01, 0x07}));
}

TEST(QuenletDataObject, ListChildrenAreWalkedDepthFirst)
{
    DataObject object;
    const uint8_t seven = 7;
    // The list's count of 2 covers the two items added after it. The walk does not nest them but
    // visits each in turn.
    QL_DataItemAddList(object.get(), 2);
    QL_DataItemAddAscii(object.get(), 3, "ABC");
    QL_DataItemAddU1(object.get(), 1, &seven);
    EXPECT_EQ(object.bytes(), (Bytes{0x01, 0x02, 0x41, 0x03, 'A', 'B', 'C', 0xA5, 0x01, 0x07}));

    Walked list = WalkOne(object.get(), 0);
    EXPECT_EQ(list.code, 0);
    EXPECT_EQ(list.type, QL_TYPE_LIST);
    EXPECT_EQ(list.count, 2);
    EXPECT_EQ(list.data, nullptr);
    // Two header bytes and no data move the walk to position 2.
    EXPECT_EQ(list.position, 2);

    Walked text = WalkOne(object.get(), list.position);
    EXPECT_EQ(text.code, 0);
    EXPECT_EQ(text.type, QL_TYPE_ASCII);
    EXPECT_EQ(text.count, 3);
    EXPECT_EQ(std::string(static_cast<const char*>(text.data), 3), "ABC");
    // 2 + 2 header bytes + 3 characters gives 7, and the U1 then ends at 10.
    EXPECT_EQ(text.position, 7);

    Walked number = WalkOne(object.get(), text.position);
    EXPECT_EQ(number.code, 0);
    EXPECT_EQ(number.type, QL_TYPE_U1);
    EXPECT_EQ(number.count, 1);
    EXPECT_EQ(*static_cast<const uint8_t*>(number.data), 7);
    EXPECT_EQ(number.position, 10);

    EXPECT_EQ(WalkOne(object.get(), number.position).code, QL_END_OF_DATA);
}

// The walk codes and the length-byte boundaries of the item header, as one
// table: what was appended (by the adders, or raw), where the walk starts,
// and what it must report.
TEST(QuenletDataObject, WalkCodesAndLengthBoundaries)
{
    struct Case {
        const char* name;
        int type;      // adder type, 0 = raw bytes only
        int count;     // adder count
        Bytes raw;     // raw item bytes (appended after the adder's item)
        int start;
        int code;
        Bytes header;  // the first bytes of the item bytes
        int next;      // position after a successful step
        int walkCount; // count the walk reports
    };
    // 16777214 is the largest item length these rows accept; one more is refused.
    const int big = 16777214;
    // The length takes one length byte up to 254, two up to 65534 and three up to 16777214, as the
    // rows show. next is the header plus the data, for example 258 = 3 + 255.
    const Case cases[] = {
        {"empty object: end at once", 0, 0, {}, 0, QL_END_OF_DATA, {}, 0, 0},
        {"position past the end", QL_TYPE_U1, 1, {}, 4, QL_ERR_OUT_OF_RANGE, {0xA5, 0x01}, 4, 0},
        {"negative position", QL_TYPE_U1, 1, {}, -1, QL_ERR_OUT_OF_RANGE, {0xA5, 0x01}, -1, 0},
        {"exactly at the end", QL_TYPE_U1, 1, {}, 3, QL_END_OF_DATA, {0xA5, 0x01}, 3, 0},
        {"format byte without length bytes", 0, 0, {0x40, 0x00}, 0, QL_ERR_BAD_HEADER, {0x40}, 0,
         0},
        {"header cut short", 0, 0, {0x42, 0x00}, 0, QL_ERR_OUT_OF_RANGE, {0x42}, 0, 0},
        {"data running past the end", 0, 0, {0x41, 0x05, 'a', 'b'}, 0, QL_ERR_OUT_OF_RANGE,
         {0x41, 0x05}, 0, 0},
        {"0 bytes: one length byte", QL_TYPE_ASCII, 0, {}, 0, 0, {0x41, 0x00}, 2, 0},
        {"254 bytes: one length byte", QL_TYPE_ASCII, 254, {}, 0, 0, {0x41, 0xFE}, 256, 254},
        {"255 bytes: two length bytes", QL_TYPE_ASCII, 255, {}, 0, 0, {0x42, 0x00, 0xFF}, 258,
         255},
        {"65534 bytes: two length bytes", QL_TYPE_BINARY, 65534, {}, 0, 0, {0x22, 0xFF, 0xFE},
         65537, 65534},
        {"65535 bytes: three length bytes", QL_TYPE_BINARY, 65535, {}, 0, 0,
         {0x23, 0x00, 0xFF, 0xFF}, 65539, 65535},
        {"32767 I2 values: 65534 bytes", QL_TYPE_I2, 32767, {}, 0, 0, {0x6A, 0xFF, 0xFE}, 65537,
         32767},
        {"16777214 bytes: the largest item", QL_TYPE_U1, big, {}, 0, 0, {0xA7, 0xFF, 0xFF, 0xFE},
         big + 4, big},
        {"16777215 bytes: nothing appended", QL_TYPE_U1, big + 1, {}, 0, QL_END_OF_DATA, {}, 0, 0},
        {"list of 255 children", QL_TYPE_LIST, 255, {}, 0, 0, {0x02, 0x00, 0xFF}, 3, 255},
        {"list of 16777214 children", QL_TYPE_LIST, big, {}, 0, 0, {0x03, 0xFF, 0xFF, 0xFE}, 4,
         big},
        {"list of 16777215 children: nothing appended", QL_TYPE_LIST, big + 1, {}, 0,
         QL_END_OF_DATA, {}, 0, 0},
        {"F8 count whose size overflows: nothing appended", QL_TYPE_F8,
         std::numeric_limits<int>::max(), {}, 0, QL_END_OF_DATA, {}, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DataObject object;
        if (c.type != 0) {
            // Enough zero values for the largest row; not read when refused.
            static const std::vector<uint8_t> values(16777216);
            QL_DataItemAdd(object.get(), c.count, c.type, values.data());
        }
        object.appendRaw(c.raw);
        const Bytes bytes = object.bytes();
        // Rows that append nothing expect an empty header and, as checked next, an empty object.
        ASSERT_GE(bytes.size(), c.header.size());
        EXPECT_EQ(Bytes(bytes.begin(), bytes.begin() + c.header.size()), c.header);
        if (c.header.empty()) {
            EXPECT_TRUE(bytes.empty());
        }

        // The raw rows make three faults. A format byte that claims no length bytes gives
        // QL_ERR_BAD_HEADER, while too few length bytes or too little data gives
        // QL_ERR_OUT_OF_RANGE.
        Walked w = WalkOne(object.get(), c.start);
        EXPECT_EQ(w.code, c.code);
        if (c.code == 0) {
            EXPECT_EQ(w.position, c.next);
            EXPECT_EQ(w.count, c.walkCount);
        } else {
            // A failed step writes nothing.
            EXPECT_EQ(w.position, c.start);
            EXPECT_EQ(w.type, -1);
            EXPECT_EQ(w.count, -1);
            EXPECT_EQ(w.data, nullptr);
        }
    }
}

TEST(QuenletDataObject, NullArgumentsGiveCode100AndWriteNothing)
{
    DataObject object;
    // The empty list makes a real item, so only the null arguments can make the calls below fail.
    QL_DataItemAddList(object.get(), 0);
    int type = -1;
    int count = -1;
    void* data = nullptr;
    int position = 0;
    // Every null argument, whether the object or an output pointer, gives QL_ERR_NO_ENGINE, the
    // same code the comm exports give for a missing engine.
    EXPECT_EQ(QL_DataItemGetNext(nullptr, &type, &count, &data, &position), QL_ERR_NO_ENGINE);
    EXPECT_EQ(QL_DataItemGetNext(object.get(), nullptr, &count, &data, &position),
              QL_ERR_NO_ENGINE);
    EXPECT_EQ(QL_DataItemGetNext(object.get(), &type, nullptr, &data, &position),
              QL_ERR_NO_ENGINE);
    EXPECT_EQ(QL_DataItemGetNext(object.get(), &type, &count, nullptr, &position),
              QL_ERR_NO_ENGINE);
    EXPECT_EQ(QL_DataItemGetNext(object.get(), &type, &count, &data, nullptr), QL_ERR_NO_ENGINE);
    EXPECT_EQ(QL_DataItemGetNextData(nullptr, QL_TYPE_LIST, 0, &type, &position),
              QL_ERR_NO_ENGINE);
    EXPECT_EQ(QL_DataItemGetNextData(object.get(), QL_TYPE_LIST, 0, nullptr, &position),
              QL_ERR_NO_ENGINE);
    EXPECT_EQ(QL_DataItemGetNextData(object.get(), QL_TYPE_LIST, 0, &type, nullptr),
              QL_ERR_NO_ENGINE);
    EXPECT_EQ(type, -1);
    EXPECT_EQ(count, -1);
    // None of the refused calls wrote an output.
    EXPECT_EQ(position, 0);

    // Null handles do nothing, and do not fail.
    QL_DelereDataObject(nullptr);
    QL_DataItemAddList(nullptr, 1);
    QL_DataItemAddU1(nullptr, 1, "x");
}

TEST(QuenletDataObject, RefusedItemsAppendNothing)
{
    // Sixteen zero bytes serve as the values for the rows that take any; none are read, since
    // every row is refused.
    const uint8_t values[16] = {};
    const struct {
        const char* name;
        int type;
        int count;
        const void* values;
    } cases[] = {
        {"negative count", QL_TYPE_U1, -1, values},
        {"negative list count", QL_TYPE_LIST, -1, nullptr},
        {"most negative count", QL_TYPE_I8, std::numeric_limits<int>::min(), values},
        {"null values with a count", QL_TYPE_ASCII, 3, nullptr},
        {"null values with a count (F8)", QL_TYPE_F8, 1, nullptr},
        {"unknown type 0", 0, 1, values},
        {"unknown type 5", 5, 1, values},
        {"unknown type 34", 34, 1, values},
        {"count whose size overflows", QL_TYPE_U8, std::numeric_limits<int>::max() / 4, values},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DataObject object;
        // Each object starts with a U1 item, so a refused add is checked against existing bytes
        // rather than an empty object.
        QL_DataItemAddU1(object.get(), 1, values);
        const Bytes before = object.bytes();
        // A size that overflows, such as INT_MAX / 4 eight-byte U8 values, is refused like the
        // other rows.
        QL_DataItemAdd(object.get(), c.count, c.type, c.values);
        EXPECT_EQ(object.bytes(), before);
    }

    // A count of 0 with null values is an empty item; a list never reads values.
    DataObject object;
    QL_DataItemAddAscii(object.get(), 0, nullptr);
    QL_DataItemAdd(object.get(), 2, QL_TYPE_LIST, nullptr);
    EXPECT_EQ(object.bytes(), (Bytes{0x41, 0x00, 0x01, 0x02}));
}

TEST(QuenletDataObject, GetNextDataCopiesOnlyAMatchingType)
{
    DataObject object;
    // Two U2 items of two values each follow a list of two, giving positions 2, 8 and 14.
    const uint16_t values[2] = {0x0102, 0xA0B0};
    QL_DataItemAddList(object.get(), 2);
    QL_DataItemAddU2(object.get(), 2, values);
    QL_DataItemAddU2(object.get(), 2, values);

    uint16_t out[2] = {0xEEEE, 0xEEEE};
    int position = 0;
    // A list copies nothing, but the walk moves on.
    EXPECT_EQ(QL_DataItemGetNextData(object.get(), QL_TYPE_LIST, 0, out, &position), 0);
    EXPECT_EQ(position, 2);
    EXPECT_EQ(out[0], 0xEEEE);
    // A type that does not match copies nothing and still advances.
    EXPECT_EQ(QL_DataItemGetNextData(object.get(), QL_TYPE_I2, 0, out, &position), 0);
    EXPECT_EQ(position, 8);
    EXPECT_EQ(out[0], 0xEEEE);
    EXPECT_EQ(out[1], 0xEEEE);
    // A matching type copies the values in host order.
    EXPECT_EQ(QL_DataItemGetNextData(object.get(), QL_TYPE_U2, 0, out, &position), 0);
    EXPECT_EQ(position, 14);
    EXPECT_EQ(out[0], 0x0102);
    EXPECT_EQ(out[1], 0xA0B0);
    // At the end nothing moves, and position stays 14.
    EXPECT_EQ(QL_DataItemGetNextData(object.get(), QL_TYPE_U2, 0, out, &position),
              QL_END_OF_DATA);
    EXPECT_EQ(position, 14);
}

TEST(QuenletDataObject, UnknownFormatIsSteppedOverWholeAsRawBytes)
{
    DataObject object;
    // A JIS-8 item of three bytes, then a U1 item.
    object.appendRaw({0x45, 0x03, 0x01, 0x02, 0x03, 0xA5, 0x01, 0x09});
    Walked first = WalkOne(object.get(), 0);
    ASSERT_EQ(first.code, 0);
    // A format the walk does not know gets type 0, with count set to the number of bytes and data
    // pointing at the raw bytes.
    EXPECT_EQ(first.type, 0);
    EXPECT_EQ(first.count, 3);
    // Its two header bytes and three data bytes are skipped whole, so the U1 after it is still
    // read correctly.
    EXPECT_EQ(first.position, 5);
    EXPECT_EQ(std::memcmp(first.data, "\x01\x02\x03", 3), 0);

    Walked second = WalkOne(object.get(), first.position);
    ASSERT_EQ(second.code, 0);
    EXPECT_EQ(second.type, QL_TYPE_U1);
    EXPECT_EQ(second.count, 1);
}

TEST(QuenletDataObject, CopyHoldsTheBytesAndOutlivesTheSource)
{
    auto* source = QL_CreateDataObject();
    const uint32_t value = 42;
    QL_DataItemAddList(source, 1);
    QL_DataItemAddU4(source, 1, &value);
    // Walks the list header and then the U4, keeping the U4's data pointer for the check after
    // copying.
    Walked first = WalkOne(source, 0);
    Walked second = WalkOne(source, first.position);
    ASSERT_EQ(second.code, 0);

    DataObject copy(QL_CreateDataCopyObject(source));
    ASSERT_NE(copy.get(), nullptr);
    // The list header is 2 bytes, and the U4 adds a 2-byte header and 4 data bytes, making 8.
    EXPECT_EQ(static_cast<CSecsData*>(copy.get())->GetItemBuffer().GetLength(), 8);
    // The value handed out by the source stays valid until the source goes.
    EXPECT_EQ(*static_cast<const uint32_t*>(second.data), 42u);
    // The copy is walked only after the source is gone, which shows it holds its own bytes.
    QL_DelereDataObject(source);

    // Position 2 skips the list header and lands on the U4.
    Walked again = WalkOne(copy.get(), 2);
    ASSERT_EQ(again.code, 0);
    EXPECT_EQ(*static_cast<const uint32_t*>(again.data), 42u);

    // Copying a null source gives a new empty object rather than null.
    DataObject empty(QL_CreateDataCopyObject(nullptr));
    ASSERT_NE(empty.get(), nullptr);
    EXPECT_EQ(WalkOne(empty.get(), 0).code, QL_END_OF_DATA);
}

TEST(QuenletDataObject, EveryWalkHandsOutItsOwnCopy)
{
    DataObject object;
    const int64_t value = -5;
    QL_DataItemAddI8(object.get(), 1, &value);
    Walked a = WalkOne(object.get(), 0);
    Walked b = WalkOne(object.get(), 0);
    ASSERT_EQ(a.code, 0);
    ASSERT_EQ(b.code, 0);
    // Each step gives its own buffer, so a value read earlier is not overwritten by a later step
    // over the same item.
    EXPECT_NE(a.data, b.data);
    EXPECT_EQ(*static_cast<const int64_t*>(a.data), -5);
    EXPECT_EQ(*static_cast<const int64_t*>(b.data), -5);
}

TEST(QuenletInfo, CopiesAtMostTheNoticeWithoutTerminator)
{
    char small[12];
    std::memset(small, '#', sizeof small);
    // The return value is the buffer passed in.
    EXPECT_EQ(QL_GetInfo(small, 10), small);
    EXPECT_EQ(std::string(small, 7), "Quenlet");
    // Only the ten bytes asked for are written, and no terminator follows them.
    EXPECT_EQ(small[10], '#');
    EXPECT_EQ(small[11], '#');

    char large[200];
    std::memset(large, '#', sizeof large);
    QL_GetInfo(large, 200);
    // The notice is 95 bytes long: with room for 200, byte 94 is written and byte 95 is not.
    EXPECT_NE(large[94], '#');
    EXPECT_EQ(large[95], '#');
    // The short copy holds the notice's first ten bytes.
    EXPECT_EQ(std::memcmp(large, small, 10), 0);

    char untouched[4] = {'#', '#', '#', '#'};
    // A size of zero or less writes nothing.
    QL_GetInfo(untouched, 0);
    QL_GetInfo(untouched, -3);
    EXPECT_EQ(std::string(untouched, 4), "####");
    // A null buffer gives back null.
    EXPECT_EQ(QL_GetInfo(nullptr, 50), nullptr);
}

}  // namespace
