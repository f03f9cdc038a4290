// The frame reader of a session over the bytes a peer might send, cut into
// reads of varying sizes. Both ways of feeding it (the session's
// Space/Commit loop and Feed) must give the frames that a plain reading of
// the wire format gives, and fail exactly where a length is too large.
//
// Byte 0 chooses the reads and the limit: bits 1-7 the seed of the read
// sizes (0: all bytes at once, 1: one byte at a time), bit 0 a small limit
// or a larger one. The session's own limit (a 64 MiB body allocated for
// each long length) only when the byte is 'S', which keeps the runs fast.

#include <algorithm>
#include <cstring>
#include <span>
#include <vector>

#include "FuzzTarget.h"
#include "communication/connectmanage/CFrameReader.h"

namespace {

constexpr size_t kSmallLimit = 1024 + CFrameReader::kHeaderSize;
constexpr size_t kLargerLimit = 65536 + CFrameReader::kHeaderSize;

size_t ChooseLimit(uint8_t choice)
{
    if (choice == 'S')
        return CFrameReader::kMaxFrameLength;
    return (choice & 1) != 0 ? kSmallLimit : kLargerLimit;
}

struct Frame {
    std::vector<uint8_t> header;
    std::vector<uint8_t> body;
    bool operator==(const Frame&) const = default;
};

struct Outcome {
    std::vector<Frame> frames;
    bool failed = false;
    bool operator==(const Outcome&) const = default;
};

Outcome ReadPlainly(std::span<const uint8_t> stream, size_t limit)
{
    Outcome outcome;
    size_t at = 0;
    while (stream.size() - at >= CFrameReader::kHeadSize) {
        const uint8_t* head = stream.data() + at;
        const uint32_t length = (uint32_t{head[0]} << 24) | (uint32_t{head[1]} << 16) |
                                (uint32_t{head[2]} << 8) | uint32_t{head[3]};
        if (length < CFrameReader::kHeaderSize) {
            at += CFrameReader::kHeadSize;
            continue;
        }
        if (length > limit) {
            outcome.failed = true;
            break;
        }
        const size_t bodyLength = length - CFrameReader::kHeaderSize;
        if (stream.size() - at - CFrameReader::kHeadSize < bodyLength)
            break;
        const uint8_t* body = head + CFrameReader::kHeadSize;
        outcome.frames.push_back(Frame{{head + 4, head + CFrameReader::kHeadSize},
                                       {body, body + bodyLength}});
        at += CFrameReader::kHeadSize + bodyLength;
    }
    return outcome;
}

// The sizes a peer's bytes arrive in.
class ReadSizes {
public:
    explicit ReadSizes(uint8_t seed) : m_seed(seed), m_state(seed * 2654435761u + 1) {}
    size_t Next(size_t left)
    {
        if (m_seed == 0)
            return left;
        if (m_seed == 1)
            return std::min<size_t>(left, 1);
        m_state = m_state * 1103515245u + 12345u;
        return std::min<size_t>(left, 1 + (m_state >> 16) % 23);
    }

private:
    uint8_t m_seed;
    uint32_t m_state;
};

Frame CurrentFrame(const CFrameReader& reader)
{
    FUZZ_CHECK(reader.Body() != nullptr, "a body is a valid block, also when empty");
    return Frame{{reader.Header(), reader.Header() + CFrameReader::kHeaderSize},
                 {reader.Body(), reader.Body() + reader.BodyLength()}};
}

// As the session's receive loop does: each read goes straight into Space()
// and asks for no more than it offers.
Outcome ReadLikeSession(std::span<const uint8_t> stream, size_t limit, uint8_t seed)
{
    Outcome outcome;
    CFrameReader reader(limit);
    ReadSizes sizes(seed);
    size_t chunkLeft = 0;
    while (!stream.empty()) {
        if (chunkLeft == 0)
            chunkLeft = sizes.Next(stream.size());
        const std::span<uint8_t> space = reader.Space();
        FUZZ_CHECK(!space.empty(), "a reader that waits for bytes offers room");
        const size_t n = std::min(space.size(), chunkLeft);
        std::memcpy(space.data(), stream.data(), n);
        stream = stream.subspan(n);
        chunkLeft -= n;
        const CFrameReader::Status status = reader.Commit(n);
        if (status == CFrameReader::Status::NeedMore)
            continue;
        if (status != CFrameReader::Status::FrameReady) {
            FUZZ_CHECK(reader.Failed() && reader.Space().empty(), "a failed reader takes nothing");
            FUZZ_CHECK(reader.Commit(1) == status, "a failed reader stays failed");
            outcome.failed = true;
            break;
        }
        FUZZ_CHECK(reader.Space().empty(), "a ready frame takes no bytes until NextFrame");
        outcome.frames.push_back(CurrentFrame(reader));
        reader.NextFrame();
    }
    return outcome;
}

Outcome ReadByFeed(std::span<const uint8_t> stream, size_t limit, uint8_t seed)
{
    Outcome outcome;
    CFrameReader reader(limit);
    ReadSizes sizes(seed);
    const auto sink = [&outcome](const uint8_t* header, const uint8_t* body, size_t length) {
        FUZZ_CHECK(body != nullptr, "a body is a valid block, also when empty");
        outcome.frames.push_back(Frame{{header, header + CFrameReader::kHeaderSize},
                                       {body, body + length}});
    };
    while (!stream.empty()) {
        const size_t n = sizes.Next(stream.size());
        const bool ok = reader.Feed(stream.first(n), sink);
        stream = stream.subspan(n);
        FUZZ_CHECK(ok == !reader.Failed(), "Feed reports the failure");
        if (!ok) {
            outcome.failed = true;
            break;
        }
    }
    return outcome;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const uint8_t choice = data[0];
    const size_t limit = ChooseLimit(choice);
    const auto seed = static_cast<uint8_t>(choice >> 1);
    const std::span<const uint8_t> stream(data + 1, size - 1);

    const Outcome expected = ReadPlainly(stream, limit);
    FUZZ_CHECK(ReadLikeSession(stream, limit, seed) == expected, "session reads the wire format");
    FUZZ_CHECK(ReadByFeed(stream, limit, seed) == expected, "Feed reads the wire format");
    return 0;
}
