#pragma once

#include <cstddef>
#include <deque>
#include <memory>

#include "quenlet/QuenletString.h"

// One message body as SEMI E5 item bytes: items are appended one at a time
// and read back one at a time, depth-first, from a position the caller
// keeps. The address of the object is the data-object handle.
//
// No lock: a data object is used by one thread at a time; one created on an
// engine thread is handed to the program with its callback.
class CSecsData {
public:
    CSecsData();
    // Copies the item bytes only; the copy has no value copies of its own.
    CSecsData(const CSecsData& other);
    CSecsData(const void* bytes, int length);
    CSecsData& operator=(const CSecsData&) = delete;
    virtual ~CSecsData();

    const CMyString& GetItemBuffer() const { return m_data; }
    CMyString& GetItemBuffer() { return m_data; }

    // Appends one item; false (and nothing appended) when the arguments
    // describe no item that can be written. Throws std::bad_alloc, leaving
    // the bytes as they were.
    bool AddItem(int count, int type, const void* values);

    // The walk of QL_DataItemGetNext: hands out a kept copy of the values.
    int GetNext(int* type, int* count, void** data, int* position);

    // The walk of QL_DataItemGetNextData: copies straight into out when the
    // type matches, keeping nothing.
    int GetNextData(int type, void* out, int* position) const;

    // Takes ownership of a Common block handed out to the program.
    void KeepData(void* block);
    void FreeKeptData() noexcept;

private:
    struct Item {
        int type = 0;
        int count = 0;
        int width = 1;
        const unsigned char* values = nullptr; // null for a list
        std::size_t length = 0;                // value bytes
        int next = 0;                          // position after the item
    };
    int ReadItem(int position, Item& item) const;
    void AppendValues(const void* values, int count, int width);

    struct CommonFree {
        void operator()(void* block) const noexcept;
    };

    CMyString m_data;
    std::deque<std::unique_ptr<void, CommonFree>> m_kept;
};
