// The list functions of the wrapper layer. They run Common's list text in
// place (common_listtext), the same code as Common's list exports, so that
// no call pays for a Common block and copies of its result. Texts end at
// their first zero byte, as the C strings the exports take do.

#include "common/ListAppend.h"
#include "common/ListElementLookup.h"
#include "common/ListJoin.h"
#include "common/ListReader.h"
#include "common/wrapper/CommonWrapper.h"

#include <array>
#include <string_view>

namespace {

std::string_view UpToZero(const std::string& text)
{
    // find gives npos when there is no zero byte, and substr(0, npos) keeps the whole text; "a\0b"
    // becomes "a".
    return std::string_view(text).substr(0, text.find('\0'));
}

int SplitInto(std::string_view text, std::vector<std::string>& elements)
{
    common::ListReader reader(text);
    while (reader.Next())
        elements.emplace_back(reader.Text());
    // On a split error the elements read before it are dropped, so a caller sees either the whole
    // list or nothing.
    if (reader.Code() == 0)
        return 0;
    elements.clear();
    return static_cast<int>(reader.Code());
}

// The first text, then the others while their position is not above n.
std::array<const char*, 6> FirstN(int n, const std::string& e1, const std::string& e2,
                                  const std::string& e3, const std::string& e4,
                                  const std::string& e5, const std::string& e6)
{
    const std::array<const std::string*, 6> all{&e1, &e2, &e3, &e4, &e5, &e6};
    std::array<const char*, 6> pointers{};
    for (int i = 0; i < 6; ++i) {
        // Position 0 is always kept; n = 3 keeps e1, e2 and e3 and leaves the last three pointers
        // null.
        if (i == 0 || i < n)
            pointers[i] = all[i]->c_str();
    }
    return pointers;
}

}  // namespace

int ListSplit(const char* text, std::vector<std::string>& elements)
{
    elements.clear();
    if (text == nullptr)
        return 0;
    return SplitInto(text, elements);
}

int ListSplit(const std::string& text, std::vector<std::string>& elements)
{
    elements.clear();
    return SplitInto(UpToZero(text), elements);
}

std::string ListJoin(const std::vector<std::string>& elements)
{
    return common::JoinTexts(elements);
}

std::string ListJoin(const std::list<std::string>& elements)
{
    return common::JoinTexts(elements);
}

std::string ListJoin(int count, const char* const* elements)
{
    return common::JoinList(count, elements);
}

std::string ListJoinN(int n, const std::string& e1, const std::string& e2, const std::string& e3,
                      const std::string& e4, const std::string& e5, const std::string& e6)
{
    const std::array<const char*, 6> pointers = FirstN(n, e1, e2, e3, e4, e5, e6);
    // The count is n clamped to 1..6, matching FirstN: n = 0 still joins e1 alone, and n = 9 joins
    // all six.
    const int count = n < 1 ? 1 : (n > 6 ? 6 : n);
    return ListJoin(count, pointers.data());
}

std::string ListJoinPtrs(const char* first, const char* e2, const char* e3, const char* e4,
                         const char* e5, const char* e6)
{
    std::vector<const char*> pointers{first};
    // A null pointer is skipped instead of ending the list, so ListJoinPtrs("a", nullptr, "c")
    // joins two elements, "a" and "c".
    for (const char* text : {e2, e3, e4, e5, e6}) {
        if (text != nullptr)
            pointers.push_back(text);
    }
    return ListJoin(static_cast<int>(pointers.size()), pointers.data());
}

void ListAppendPtrs(std::string& list, const char* e1, const char* e2, const char* e3,
                    const char* e4, const char* e5, const char* e6)
{
    const std::array<const char*, 6> pointers{e1, e2, e3, e4, e5, e6};
    // All six slots go over as they are, null ones included; the existing list text is cut at its
    // first zero byte first.
    list = common::AppendToList(UpToZero(list), pointers.data(), 6);
}

void ListAppendN(std::string& list, int n, const std::string& e1, const std::string& e2,
                 const std::string& e3, const std::string& e4, const std::string& e5,
                 const std::string& e6)
{
    const std::array<const char*, 6> p = FirstN(n, e1, e2, e3, e4, e5, e6);
    // FirstN has already nulled the slots past n, so with n = 2 only e1 and e2 are handed on.
    ListAppendPtrs(list, p[0], p[1], p[2], p[3], p[4], p[5]);
}

int ListUnwrap(const std::string& text, std::string& out)
{
    std::vector<std::string> elements;
    // On an error `out` is left as it was.
    if (const int code = ListSplit(text, elements); code != 0)
        return code;
    // Any count other than one, including zero, hands back the whole text, bytes after a zero byte
    // included; only a one-element list is unwrapped.
    out = elements.size() == 1 ? elements.front() : text;
    return 0;
}

std::string ListElement(const std::string& list, int i, int j, int k)
{
    // Both a missing element and an element whose text is empty come back as the empty string.
    return common::LookupElement(UpToZero(list), i, j, k).value_or(std::string());
}
