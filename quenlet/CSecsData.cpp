/*
 * Holds a message body as a byte string of SEMI E5 items and walks it item by item. AddItem finds
 * the type in the item table, writes its header, then the values in item byte order; a list writes
 * only a header whose length is its element count. ReadItem parses the item at a caller-held
 * position and, for a list, steps only over the header, so the walk goes depth-first into the
 * elements. GetNext hands out host-order copies from the Common heap, kept in m_kept until
 * FreeKeptData or destruction; GetNextData copies into the caller's buffer instead.
 */
#include "quenlet/CSecsData.h"

#include <climits>
#include <cstring>
#include <new>

#include "common/CommonExports.h"
#include "halvane/hsmsobject/HalvaneCodes.h"
#include "kest/codec/ItemCodes.h"
#include "kest/codec/ItemHeader.h"
#include "quenlet/ItemByteOrder.h"
#include "quenlet/QuenletItemType.h"
#include "quenlet/quenlet.h"

namespace {

// Converting in slices keeps multi-byte values off a second whole-size
// buffer: they go straight into the growing item bytes.
constexpr int kSliceBytes = 4096;

}  // namespace

void CSecsData::CommonFree::operator()(void* block) const noexcept
{
    // Blocks come from common_malloc in GetNext, so they go back through common_free.
    common_free(block);
}

CSecsData::CSecsData() : m_data(CMyString::kMinCapacity) {}

// Copies m_data only; m_kept starts empty, so the copy frees none of the other's blocks.
CSecsData::CSecsData(const CSecsData& other) : m_data(other.m_data) {}

CSecsData::CSecsData(const void* bytes, int length) : m_data(CMyString::kMinCapacity)
{
    m_data.Append(bytes, length);
}

CSecsData::~CSecsData()
{
    FreeKeptData();
}

void CSecsData::KeepData(void* block)
{
    // Wrapped before push_back, so if push_back throws the block is still freed.
    std::unique_ptr<void, CommonFree> kept(block);
    m_kept.push_back(std::move(kept));
}

void CSecsData::FreeKeptData() noexcept
{
    // Every pointer GetNext handed out is invalid afterwards.
    while (!m_kept.empty())
        m_kept.pop_front();
}

bool CSecsData::AddItem(int count, int type, const void* values)
{
    const QuenletItemType* entry = FindItemType(type);
    // An unknown type or a negative count appends nothing.
    if (entry == nullptr || count < 0)
        return false;
    const bool list = entry->type == QL_TYPE_LIST;
    if (!list && count > 0 && values == nullptr)
        return false;
    // A list's header length is its element count, any other's its value bytes: 3 elements of
    // width 4 give 12.
    const std::size_t length = list ? static_cast<std::size_t>(count)
                                    : static_cast<std::size_t>(count) * entry->width;
    unsigned char header[4];
    const std::size_t headerSize = WriteItemHeader(header, entry->format, length);
    if (headerSize == 0)
        return false;
    const std::size_t total = headerSize + (list ? 0 : length);
    const int before = m_data.GetLength();
    // Keeps m_data's int length in range: with 100 bytes held, at most INT_MAX - 100 more fit.
    if (total > static_cast<std::size_t>(INT_MAX - before))
        return false;

    try {
        m_data.Append(header, static_cast<int>(headerSize));
        if (!list)
            AppendValues(values, count, entry->width);
    } catch (...) {
        // Cuts back to the old length so a throw leaves no half item, then passes the exception
        // on.
        m_data.Resize(before);
        throw;
    }
    return true;
}

void CSecsData::AppendValues(const void* values, int count, int width)
{
    if (count == 0)
        return;
    if (width == 1) {
        m_data.Append(values, count);
        return;
    }
    const auto* host = static_cast<const unsigned char*>(values);
    unsigned char slice[kSliceBytes];
    // Whole elements per slice, so none is split: 1024 of width 4, 512 of width 8; 1500 values of
    // width 4 go as 1024 then 476.
    const int perSlice = kSliceBytes / width;
    for (int done = 0; done < count;) {
        const int n = count - done < perSlice ? count - done : perSlice;
        HostToItemOrder(host + static_cast<std::size_t>(done) * width, slice,
                        static_cast<std::size_t>(n), width);
        m_data.Append(slice, n * width);
        done += n;
    }
}

int CSecsData::ReadItem(int position, Item& item) const
{
    const int length = m_data.GetLength();
    // The position just past the last item ends the walk; beyond it or negative is out of range.
    if (position == length)
        return QL_END_OF_DATA;
    if (position < 0 || position > length)
        return QL_ERR_OUT_OF_RANGE;

    const auto* at = reinterpret_cast<const unsigned char*>(m_data.GetData()) + position;
    const std::size_t available = static_cast<std::size_t>(length - position);
    ItemHeader header;
    switch (ParseItemHeader(at, available, header)) {
    case ItemHeaderStatus::NoLengthBytes:
        return QL_ERR_BAD_HEADER;
    case ItemHeaderStatus::Truncated:
        return QL_ERR_OUT_OF_RANGE;
    case ItemHeaderStatus::Ok:
        break;
    }

    const QuenletItemType* entry = FindItemFormat(header.format);
    // A list consumes only its header, so next lands on its first element; it carries its element
    // count and no values.
    if (entry != nullptr && entry->type == QL_TYPE_LIST) {
        item = Item{QL_TYPE_LIST, static_cast<int>(header.length), 0, nullptr, 0,
                    position + static_cast<int>(header.size)};
        return 0;
    }
    if (header.size + header.length > available)
        return QL_ERR_OUT_OF_RANGE;
    // A format outside the table is stepped over whole and handed out as
    // raw bytes: type 0, its count in bytes.
    item.type = entry == nullptr ? 0 : entry->type;
    item.width = entry == nullptr ? 1 : entry->width;
    // count is in elements: 12 bytes of a width-4 type give 3, while next still steps over every
    // value byte.
    item.count = static_cast<int>(header.length / item.width);
    item.values = at + header.size;
    item.length = header.length;
    item.next = position + static_cast<int>(header.size + header.length);
    return 0;
}

int CSecsData::GetNext(int* type, int* count, void** data, int* position)
{
    if (type == nullptr || count == nullptr || data == nullptr || position == nullptr)
        return QL_ERR_NO_ENGINE;
    Item item;
    const int result = ReadItem(*position, item);
    if (result != 0)
        return result;

    void* copy = nullptr;
    // A list gives null data; values are copied to the Common heap and turned to host order there,
    // leaving m_data in item order.
    if (item.values != nullptr) {
        copy = common_malloc(static_cast<int64_t>(item.length));
        if (copy == nullptr)
            return HSMS_ERR_NO_MEMORY;
        std::memcpy(copy, item.values, item.length);
        ItemToHostOrder(copy, static_cast<std::size_t>(item.count), item.width);
        // The object owns the block from here until FreeKeptData or the destructor.
        KeepData(copy);
    }
    *type = item.type;
    *count = item.count;
    *data = copy;
    *position = item.next;
    return 0;
}

int CSecsData::GetNextData(int type, void* out, int* position) const
{
    if (out == nullptr || position == nullptr)
        return QL_ERR_NO_ENGINE;
    Item item;
    const int result = ReadItem(*position, item);
    if (result != 0)
        return result;
    // On a type mismatch nothing is copied but the position still moves past the item; a match
    // writes count times width bytes to out.
    if (item.type == type && item.values != nullptr) {
        const std::size_t bytes = static_cast<std::size_t>(item.count) * item.width;
        if (bytes > 0) {
            std::memcpy(out, item.values, bytes);
            ItemToHostOrder(out, static_cast<std::size_t>(item.count), item.width);
        }
    }
    *position = item.next;
    return 0;
}
