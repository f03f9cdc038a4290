// The list functions of the wrapper layer: each calls one Common export,
// copies the result and frees the Common block before it returns.

#include "common/CommonExports.h"
#include "common/wrapper/CommonWrapper.h"

#include <array>
#include <memory>

namespace {

struct CommonFree {
    void operator()(void* block) const noexcept { common_free(block); }
};
using TextBlock = std::unique_ptr<char, CommonFree>;
using ArrayBlock = std::unique_ptr<char*, CommonFree>;

std::string TakeText(char* block)
{
    const TextBlock owned(block);
    return owned ? std::string(owned.get()) : std::string();
}

template <typename Strings>
std::string JoinStrings(const Strings& strings)
{
    std::vector<const char*> pointers;
    pointers.reserve(strings.size());
    for (const std::string& text : strings)
        pointers.push_back(text.c_str());
    return TakeText(common_listJoin(static_cast<int64_t>(pointers.size()), pointers.data()));
}

// The first text, then the others while their position is not above n.
std::array<const char*, 6> FirstN(int n, const std::string& e1, const std::string& e2,
                                  const std::string& e3, const std::string& e4,
                                  const std::string& e5, const std::string& e6)
{
    const std::array<const std::string*, 6> all{&e1, &e2, &e3, &e4, &e5, &e6};
    std::array<const char*, 6> pointers{};
    for (int i = 0; i < 6; ++i) {
        if (i == 0 || i < n)
            pointers[i] = all[i]->c_str();
    }
    return pointers;
}

}  // namespace

int ListSplit(const char* text, std::vector<std::string>& elements)
{
    elements.clear();
    int64_t count = 0;
    char** array = nullptr;
    const int64_t code = common_listSplit(text, &count, &array);
    if (code != 0)
        return static_cast<int>(code);
    const ArrayBlock owned(array);
    if (owned) {
        elements.reserve(static_cast<std::size_t>(count));
        for (int64_t i = 0; i < count; ++i)
            elements.emplace_back(owned.get()[i]);
    }
    return 0;
}

int ListSplit(const std::string& text, std::vector<std::string>& elements)
{
    return ListSplit(text.c_str(), elements);
}

std::string ListJoin(const std::vector<std::string>& elements)
{
    return JoinStrings(elements);
}

std::string ListJoin(const std::list<std::string>& elements)
{
    return JoinStrings(elements);
}

std::string ListJoin(int count, const char* const* elements)
{
    return TakeText(common_listJoin(static_cast<int64_t>(count), elements));
}

std::string ListJoinN(int n, const std::string& e1, const std::string& e2, const std::string& e3,
                      const std::string& e4, const std::string& e5, const std::string& e6)
{
    const std::array<const char*, 6> pointers = FirstN(n, e1, e2, e3, e4, e5, e6);
    const int count = n < 1 ? 1 : (n > 6 ? 6 : n);
    return ListJoin(count, pointers.data());
}

std::string ListJoinPtrs(const char* first, const char* e2, const char* e3, const char* e4,
                         const char* e5, const char* e6)
{
    std::vector<const char*> pointers{first};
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
    list = TakeText(common_listAppend(list.c_str(), pointers.data(), 6));
}

void ListAppendN(std::string& list, int n, const std::string& e1, const std::string& e2,
                 const std::string& e3, const std::string& e4, const std::string& e5,
                 const std::string& e6)
{
    const std::array<const char*, 6> p = FirstN(n, e1, e2, e3, e4, e5, e6);
    ListAppendPtrs(list, p[0], p[1], p[2], p[3], p[4], p[5]);
}

int ListUnwrap(const std::string& text, std::string& out)
{
    std::vector<std::string> elements;
    if (const int code = ListSplit(text, elements); code != 0)
        return code;
    out = elements.size() == 1 ? elements.front() : text;
    return 0;
}

std::string ListElement(const std::string& list, int i, int j, int k)
{
    return TakeText(common_listElement(list.c_str(), i, j, k));
}
