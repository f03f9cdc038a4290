/*
 * Exercises CFrameReader, which cuts a byte stream of length-prefixed frames into header and body
 * pieces. Frames are built with MakeWireFrame and fed either through Feed, whose sink receives
 * each finished frame, or by hand through Space and Commit, which show how many bytes the reader
 * wants next. The tests cover arbitrary chunking, lengths shorter than the 10-byte header, the
 * inclusive length limit, and a failed stream that delivers nothing further.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "CommTestSupport.h"
#include "communication/connectmanage/CFrameReader.h"

using namespace commtest;

namespace {

struct Frame {
    Bytes header;
    Bytes body;
    // The defaulted == lets EXPECT_EQ compare whole vectors of frames.
    bool operator==(const Frame&) const = default;
};

// googletest prints a failing Frame with this, so a mismatch shows sizes instead of dumping a 1
// MiB body.
void PrintTo(const Frame& frame, std::ostream* out)
{
    *out << "frame(header " << frame.header.size() << " bytes, body " << frame.body.size() << " bytes)";
}

// Feeds the stream in chunks of the given sizes (the last size repeats).
std::vector<Frame> FeedInChunks(CFrameReader& reader, const Bytes& stream,
                                const std::vector<size_t>& chunks, bool* ok = nullptr)
{
    std::vector<Frame> frames;
    auto sink = [&](const uint8_t* header, const uint8_t* body, size_t length) {
        // Every delivered frame must have a non-null body pointer, even when length is 0.
        EXPECT_NE(body, nullptr);
        // Header and body are copied out at once instead of keeping the reader's pointers.
        frames.push_back({Bytes(header, header + 10), Bytes(body, body + length)});
    };
    size_t at = 0;
    size_t step = 0;
    bool fine = true;
    while (at < stream.size() && fine) {
        // Chunk sizes are taken in order and the last one repeats, clamped to what is left; e.g.
        // {2, 5, SIZE_MAX} on a 314-byte stream feeds 2, then 5, then the remaining 307.
        const size_t size = std::min(chunks[std::min(step, chunks.size() - 1)], stream.size() - at);
        // Feeding stops at the first false from Feed, so bytes after a failure are never fed.
        fine = reader.Feed({stream.data() + at, size}, sink);
        at += size;
        ++step;
    }
    if (ok != nullptr)
        *ok = fine;
    return frames;
}

Bytes Concat(const std::vector<Bytes>& parts)
{
    Bytes all;
    for (const Bytes& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

}  // namespace

TEST(FrameReader, CutsStreamsIntoFramesHoweverTheBytesArrive)
{
    const Frame empty{MakeHeader(1), {}};
    const Frame one{MakeHeader(2), MakeBody(1, 2)};
    const Frame small{MakeHeader(3), MakeBody(300, 3)};
    const Frame big{MakeHeader(4), MakeBody(1024 * 1024, 4)};
    const auto wire = [](const Frame& f) { return MakeWireFrame(f.header, f.body); };

    // Chunk lists put splits inside the length prefix, inside the header and at odd offsets of a
    // large body; SIZE_MAX means all that is left.
    struct Case {
        const char* name;
        std::vector<Frame> frames;
        std::vector<size_t> chunks;
    } cases[] = {
        {"whole frame in one piece", {small}, {SIZE_MAX}},
        {"one byte at a time", {small}, {1}},
        {"two frames in one piece", {small, one}, {SIZE_MAX}},
        {"header split", {small}, {2, 5, 9, SIZE_MAX}},
        {"length split from header", {one}, {4, SIZE_MAX}},
        {"empty body", {empty}, {SIZE_MAX}},
        {"empty body byte by byte", {empty, empty}, {1}},
        {"one-byte body", {one}, {13, 1}},
        {"1 MiB body in one piece", {big}, {SIZE_MAX}},
        {"1 MiB body in odd pieces", {big, one}, {7, 65521}},
        {"mixed bodies in one piece", {empty, one, big, small, empty}, {SIZE_MAX}},
        {"mixed bodies in 3-byte pieces", {one, empty, small}, {3}},
    };
    for (const Case& c : cases) {
        std::vector<Bytes> parts;
        for (const Frame& f : c.frames)
            parts.push_back(wire(f));
        CFrameReader reader;
        bool ok = false;
        EXPECT_EQ(FeedInChunks(reader, Concat(parts), c.chunks, &ok), c.frames) << c.name;
        EXPECT_TRUE(ok) << c.name;
        // Space of kHeadSize means the reader waits for the next length and header, not in the
        // middle of a frame.
        EXPECT_EQ(reader.Space().size(), CFrameReader::kHeadSize) << c.name << ": not back at a head";
    }
}

TEST(FrameReader, LengthBelowTenDropsFourteenBytesAndGoesOn)
{
    // Each length from 0 to 9 is shorter than the header, so the reader drops the 4-byte prefix
    // and the 10 bytes after it, then reads the next frame normally.
    for (uint32_t length = 0; length < 10; ++length) {
        Bytes junk = {0, 0, 0, static_cast<uint8_t>(length)};
        junk.resize(14, 0xEE);  // whatever the 14 bytes hold, they are dropped
        const Frame next{MakeHeader(9), MakeBody(20, 9)};
        CFrameReader reader;
        bool ok = false;
        const auto frames =
            FeedInChunks(reader, Concat({junk, MakeWireFrame(next.header, next.body)}), {5}, &ok);
        EXPECT_TRUE(ok) << length;
        EXPECT_EQ(frames, std::vector<Frame>{next}) << length;
    }
}

TEST(FrameReader, AsksForExactlyTheMissingBytes)
{
    CFrameReader reader;
    // A fresh reader wants 14 bytes: the 4-byte length and the 10-byte header.
    ASSERT_EQ(reader.Space().size(), 14u);
    const Bytes wire = MakeWireFrame(MakeHeader(5), MakeBody(100, 5));
    std::copy_n(wire.begin(), 6, reader.Space().begin());
    EXPECT_EQ(reader.Commit(6), CFrameReader::Status::NeedMore);
    // After 6 of the 14 bytes, exactly the missing 8 are asked for.
    EXPECT_EQ(reader.Space().size(), 8u);
    std::copy_n(wire.begin() + 6, 8, reader.Space().begin());
    EXPECT_EQ(reader.Commit(8), CFrameReader::Status::NeedMore);
    // The prefix holds 110, the 10-byte header plus the 100-byte body, so 100 bytes are asked for
    // next.
    ASSERT_EQ(reader.Space().size(), 100u);
    std::copy(wire.begin() + 14, wire.end(), reader.Space().begin());
    ASSERT_EQ(reader.Commit(100), CFrameReader::Status::FrameReady);
    EXPECT_TRUE(reader.Space().empty()) << "nothing more is read before the frame is taken";
    EXPECT_EQ(Bytes(reader.Header(), reader.Header() + 10), MakeHeader(5));
    EXPECT_EQ(Bytes(reader.Body(), reader.Body() + reader.BodyLength()), MakeBody(100, 5));
    // NextFrame releases the finished frame; only then does the reader ask for the next 14-byte
    // head.
    reader.NextFrame();
    EXPECT_EQ(reader.Space().size(), 14u);
}

TEST(FrameReader, LimitIsInclusiveAndAnythingLongerFailsForGood)
{
    struct Case {
        const char* name;
        size_t limit;
        uint32_t length;
        bool accepted;
    } cases[] = {
        {"at a small limit", 50, 50, true},
        {"one above a small limit", 50, 51, false},
        {"largest 32-bit length", CFrameReader::kMaxFrameLength, 0xFFFFFFFFu, false},
        {"one above 64 MiB + 10", CFrameReader::kMaxFrameLength,
         static_cast<uint32_t>(CFrameReader::kMaxFrameLength + 1), false},
        {"64 MiB + 10 exactly", CFrameReader::kMaxFrameLength,
         static_cast<uint32_t>(CFrameReader::kMaxFrameLength), true},
    };
    // The length field counts the 10-byte header too, so an accepted length asks for length - 10
    // body bytes, e.g. 50 asks for 40.
    for (const Case& c : cases) {
        CFrameReader reader(c.limit);
        Bytes head = {static_cast<uint8_t>(c.length >> 24), static_cast<uint8_t>(c.length >> 16),
                      static_cast<uint8_t>(c.length >> 8), static_cast<uint8_t>(c.length)};
        // The 10 bytes after the length are the header and may hold any value.
        head.resize(14, 1);
        std::copy(head.begin(), head.end(), reader.Space().begin());
        const CFrameReader::Status status = reader.Commit(14);
        if (c.accepted) {
            EXPECT_EQ(status, CFrameReader::Status::NeedMore) << c.name;
            EXPECT_EQ(reader.Space().size(), c.length - 10u) << c.name;
            continue;
        }
        EXPECT_EQ(status, CFrameReader::Status::TooLong) << c.name;
        EXPECT_TRUE(reader.Failed()) << c.name;
        EXPECT_TRUE(reader.Space().empty()) << c.name;
        int frames = 0;
        const Bytes good = MakeWireFrame(MakeHeader(1), {});
        // Even a well-formed frame after the failure makes Feed return false and never reaches the
        // sink.
        EXPECT_FALSE(reader.Feed(good, [&](const uint8_t*, const uint8_t*, size_t) { ++frames; }))
            << c.name;
        EXPECT_EQ(frames, 0) << c.name << ": a failed stream delivers nothing more";
    }
}

TEST(FrameReader, FramesBeforeAnOversizedOneAreDelivered)
{
    // 0x7FFFFFFF is far above the reader's default limit.
    Bytes oversized = {0x7F, 0xFF, 0xFF, 0xFF};
    oversized.resize(14, 0);
    const Frame first{MakeHeader(1), MakeBody(3, 1)};
    CFrameReader reader;
    bool ok = true;
    const auto frames = FeedInChunks(
        reader, Concat({MakeWireFrame(first.header, first.body), oversized, MakeWireFrame(first.header, {})}),
        {SIZE_MAX}, &ok);
    EXPECT_FALSE(ok);
    // Only the frame before the oversized prefix arrives; the one after it is never delivered.
    EXPECT_EQ(frames, std::vector<Frame>{first});
}
