#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

// Cuts a byte stream into wire frames: a 4-byte big-endian length, then
// that many bytes (the 10-byte header and the body). It knows nothing of
// sockets, so that any byte source (a socket, a test, a fuzzer) can feed it.
//
// Two ways to feed it:
//  - Space()/Commit(): the caller reads straight into Space(), which is
//    exactly the count still missing for the current piece, so a partial
//    read costs one more read and nothing else;
//  - Feed(): copies from a buffer and calls a sink per frame.
//
// A length below 10 drops the 14 bytes read and goes on with the next 14 as
// a new frame head. A length above the limit, or a body that cannot be
// allocated, makes the reader fail for good: the stream has lost its frame
// boundaries (or the memory is not there), so the session must end.
class CFrameReader {
public:
    static constexpr size_t kLengthSize = 4;
    static constexpr size_t kHeaderSize = 10;
    static constexpr size_t kHeadSize = kLengthSize + kHeaderSize;
    static constexpr size_t kMaxFrameLength = 64u * 1024u * 1024u + kHeaderSize;

    enum class Status { NeedMore, FrameReady, TooLong, NoMemory };

    using FrameSink = std::function<void(const uint8_t* header, const uint8_t* body,
                                         size_t bodyLength)>;

    explicit CFrameReader(size_t maxFrameLength = kMaxFrameLength);

    // Where the next bytes go; empty once the reader failed or while a frame
    // waits for NextFrame.
    std::span<uint8_t> Space();
    // n bytes were written at the start of Space() (more than it offered
    // counts as what it offered).
    Status Commit(size_t n);

    // The frame after Commit gave FrameReady; valid until NextFrame.
    const uint8_t* Header() const { return m_head + kLengthSize; }
    const uint8_t* Body() const { return m_body.empty() ? &m_emptyBody : m_body.data(); }
    size_t BodyLength() const { return m_body.size(); }
    // Frees the delivered frame's body and starts on the next frame head.
    void NextFrame();

    // Feeds bytes, calling sink for each complete frame. Returns false once
    // the reader has failed (the rest of the bytes are ignored).
    bool Feed(std::span<const uint8_t> bytes, const FrameSink& sink);

    bool Failed() const { return m_state == State::Failed; }

private:
    enum class State { Head, Body, Ready, Failed };

    Status OnHeadComplete();
    Status Fail(Status why);

    const size_t m_maxFrameLength;
    State m_state = State::Head;
    Status m_failure = Status::TooLong;  // why the reader failed
    uint8_t m_head[kHeadSize] = {};
    size_t m_have = 0;              // bytes of the current piece (head or body) received
    std::vector<uint8_t> m_body;    // one block per frame, freed by NextFrame
    const uint8_t m_emptyBody = 0;  // a valid address for an empty body
};
