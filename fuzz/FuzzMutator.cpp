/*
 * Turns a corpus into a repeatable stream of test inputs. Next starts from a copy of a seed or a
 * short run of bytes, and Mutate applies one to eight MutateOnce edits and then caps the length.
 * Every random choice goes through Below on one mt19937, so the same seed and corpus give the same
 * sequence.
 */
#include "FuzzMutator.h"

#include <algorithm>

namespace {

// Lengths and counts at the edges of one, two and three length bytes, of
// the frame's 10-byte header and of signed 32-bit arithmetic.
constexpr uint32_t kEdgeValues[] = {0,     1,       9,        10,         11,        254,
                                    255,   256,     65534,    65535,      65536,     16777214,
                                    16777215, 0x7FFFFFFF, 0x80000000, 0xFFFFFFFF};

}  // namespace

// Only a reference to the corpus is kept, so the corpus must outlive the mutator.
FuzzMutator::FuzzMutator(const std::vector<FuzzInput>& corpus, uint32_t seed, size_t maxSize)
    : m_corpus(corpus), m_random(seed), m_maxSize(maxSize)
{
}

size_t FuzzMutator::Below(size_t n)
{
    if (n == 0)
        return 0;
    // Draws uniformly from 0 to n - 1; Below(8) gives 0 to 7.
    return std::uniform_int_distribution<size_t>(0, n - 1)(m_random);
}

uint8_t FuzzMutator::SomeByte()
{
    // Three times in four the byte is copied from a random seed; an empty seed or an empty corpus
    // falls back to any byte value.
    if (!m_corpus.empty() && Below(4) != 0) {
        const std::vector<uint8_t>& from = m_corpus[Below(m_corpus.size())].bytes;
        if (!from.empty())
            return from[Below(from.size())];
    }
    return static_cast<uint8_t>(Below(256));
}

std::vector<uint8_t> FuzzMutator::Next()
{
    std::vector<uint8_t> bytes;
    // About one input in sixteen, or every input when the corpus is empty, starts from 0 to 63
    // chosen bytes instead of a seed.
    if (m_corpus.empty() || Below(16) == 0) {
        bytes.resize(Below(64));
        for (uint8_t& b : bytes)
            b = SomeByte();
    } else {
        bytes = m_corpus[Below(m_corpus.size())].bytes;
    }
    Mutate(bytes);
    return bytes;
}

void FuzzMutator::Mutate(std::vector<uint8_t>& bytes)
{
    const size_t edits = 1 + Below(8);
    for (size_t i = 0; i < edits; ++i)
        MutateOnce(bytes);
    // Inserts and repeats can grow the input past the cap, so it is cut only after all edits.
    if (bytes.size() > m_maxSize)
        bytes.resize(m_maxSize);
}

void FuzzMutator::MutateOnce(std::vector<uint8_t>& bytes)
{
    // Ranges over 0 to size inclusive, so inserts can land at the very end.
    const size_t at = Below(bytes.size() + 1);
    switch (Below(8)) {
    case 0:  // flip one bit
        if (!bytes.empty())
            bytes[Below(bytes.size())] ^= static_cast<uint8_t>(1u << Below(8));
        break;
    case 1:  // replace one byte
        if (!bytes.empty())
            bytes[Below(bytes.size())] = SomeByte();
        break;
    case 2:  // insert a few bytes
        for (size_t n = 1 + Below(4); n > 0; --n)
            bytes.insert(bytes.begin() + static_cast<std::ptrdiff_t>(at), SomeByte());
        break;
    case 3: {  // erase a range
        // Clamps the erase to the bytes after at: with 5 bytes, at 3 and a draw of 6, n is 2; at
        // equal to the size gives n 0.
        const size_t n = std::min(bytes.size() - std::min(at, bytes.size()), 1 + Below(8));
        bytes.erase(bytes.begin() + static_cast<std::ptrdiff_t>(at),
                    bytes.begin() + static_cast<std::ptrdiff_t>(at + n));
        break;
    }
    case 4: {  // repeat a range (nesting, many elements, several frames)
        if (bytes.empty())
            break;
        const size_t from = Below(bytes.size());
        const size_t n = 1 + Below(std::min<size_t>(bytes.size() - from, 64));
        const std::vector<uint8_t> piece(bytes.begin() + static_cast<std::ptrdiff_t>(from),
                                         bytes.begin() + static_cast<std::ptrdiff_t>(from + n));
        for (size_t times = 1 + Below(4); times > 0; --times)
            bytes.insert(bytes.begin() + static_cast<std::ptrdiff_t>(at), piece.begin(),
                         piece.end());
        break;
    }
    case 5: {  // splice in part of another seed
        if (m_corpus.empty())
            break;
        const std::vector<uint8_t>& other = m_corpus[Below(m_corpus.size())].bytes;
        const size_t from = Below(other.size());
        // An empty seed gives from 0 and n 0, so nothing is inserted.
        const size_t n = std::min(other.size() - from, Below(32) + 1);
        bytes.insert(bytes.begin() + static_cast<std::ptrdiff_t>(at),
                     other.begin() + static_cast<std::ptrdiff_t>(from),
                     other.begin() + static_cast<std::ptrdiff_t>(from + n));
        break;
    }
    case 6: {  // write an edge value big-endian, 1 to 4 bytes of it
        const uint32_t value = kEdgeValues[Below(std::size(kEdgeValues))];
        const size_t width = 1 + Below(4);
        for (size_t i = 0; i < width; ++i) {
            // Takes the low width bytes of the value, high byte first: 65536 with width 3 gives 01
            // 00 00, with width 2 gives 00 00.
            const auto b = static_cast<uint8_t>(value >> (8 * (width - 1 - i)));
            if (at + i < bytes.size())
                bytes[at + i] = b;
            else
                bytes.push_back(b);
        }
        break;
    }
    default:  // cut the end off
        // When at equals the size, the input stays as it is.
        bytes.resize(at);
        break;
    }
}
