#pragma once

// The thin layer through which every deliverable calls Common: results are
// copied into standard strings and the Common blocks freed at once, except
// where a function exists to hand a block on (CommonMallocCopy,
// CommonMallocString, MallocAndContinue). Stateless; any thread.

#include <cstdint>
#include <list>
#include <string>
#include <vector>

// A 64-bit value in decimal, as "%lld" writes it.
std::string Int64ToString(int64_t value);

// Splits list text into its elements. Returns 0, or the split's error code
// (2001-2004) with `elements` left empty. A null text gives 0 and nothing.
int ListSplit(const char* text, std::vector<std::string>& elements);
int ListSplit(const std::string& text, std::vector<std::string>& elements);

std::string ListJoin(const std::vector<std::string>& elements);
std::string ListJoin(const std::list<std::string>& elements);
std::string ListJoin(int count, const char* const* elements);

// Joins the first text and the next ones while their position is not above n.
std::string ListJoinN(int n, const std::string& e1, const std::string& e2 = {},
                      const std::string& e3 = {}, const std::string& e4 = {},
                      const std::string& e5 = {}, const std::string& e6 = {});

// Joins `first` (not null) and every further pointer that is not null.
std::string ListJoinPtrs(const char* first, const char* e2 = nullptr, const char* e3 = nullptr,
                         const char* e4 = nullptr, const char* e5 = nullptr,
                         const char* e6 = nullptr);

// Appends the pointers that are not null to `list`, in place.
void ListAppendPtrs(std::string& list, const char* e1, const char* e2 = nullptr,
                    const char* e3 = nullptr, const char* e4 = nullptr, const char* e5 = nullptr,
                    const char* e6 = nullptr);

void ListAppendN(std::string& list, int n, const std::string& e1, const std::string& e2 = {},
                 const std::string& e3 = {}, const std::string& e4 = {},
                 const std::string& e5 = {}, const std::string& e6 = {});

// A list of exactly one element gives that element; any other list gives the
// text unchanged. Returns the split's code on malformed text.
int ListUnwrap(const std::string& text, std::string& out);

std::string BinaryToHexString(const void* bytes, int length);

// Common blocks the caller owns and frees with common_free.
void* CommonMallocCopy(int64_t size, const void* bytes);
char* CommonMallocString(const std::string& text);

// Element (i, j, k) of nested list text; empty when there is none.
std::string ListElement(const std::string& list, int i, int j, int k);
