/*
 * A state machine runs Head, then Body, then Ready, then back to Head, and Failed is final. Space
 * offers the rest of the current piece and Commit advances m_have. A full head goes to
 * OnHeadComplete, which decodes the length and sizes the body. Feed drives the same cycle from a
 * buffer: it hands each Ready frame to the sink, then calls NextFrame.
 */
#include "communication/connectmanage/CFrameReader.h"

#include <algorithm>
#include <cstring>
#include <new>

CFrameReader::CFrameReader(size_t maxFrameLength) : m_maxFrameLength(maxFrameLength) {}

std::span<uint8_t> CFrameReader::Space()
{
    switch (m_state) {
    case State::Head:
        return {m_head + m_have, kHeadSize - m_have};
    case State::Body:
        return {m_body.data() + m_have, m_body.size() - m_have};
    default:
        return {};
    }
}

CFrameReader::Status CFrameReader::Commit(size_t n)
{
    if (m_state == State::Failed)
        return m_failure;
    if (m_state == State::Ready)
        return Status::FrameReady;
    // The clamp keeps a caller that claims more than was offered from pushing m_have past the
    // piece.
    m_have += std::min(n, Space().size());
    if (m_state == State::Head)
        return m_have < kHeadSize ? Status::NeedMore : OnHeadComplete();
    if (m_have < m_body.size())
        return Status::NeedMore;
    m_state = State::Ready;
    return Status::FrameReady;
}

CFrameReader::Status CFrameReader::OnHeadComplete()
{
    // Head bytes 00 00 00 0F give length 15, which is 10 header bytes and a 5-byte body.
    const uint32_t length = (uint32_t{m_head[0]} << 24) | (uint32_t{m_head[1]} << 16) |
                            (uint32_t{m_head[2]} << 8) | uint32_t{m_head[3]};
    m_have = 0;
    // m_have is already 0 and the state stays Head, so the next read overwrites these 14 bytes.
    if (length < kHeaderSize)
        return Status::NeedMore;  // no frame: the next 14 bytes are a new head
    if (length > m_maxFrameLength)
        return Fail(Status::TooLong);
    try {
        m_body.assign(length - kHeaderSize, 0);
    } catch (const std::bad_alloc&) {
        return Fail(Status::NoMemory);
    }
    m_state = m_body.empty() ? State::Ready : State::Body;
    return m_state == State::Ready ? Status::FrameReady : Status::NeedMore;
}

CFrameReader::Status CFrameReader::Fail(Status why)
{
    m_state = State::Failed;
    m_failure = why;
    return why;
}

void CFrameReader::NextFrame()
{
    if (m_state == State::Failed)
        return;
    // Swapping with an empty vector releases the block itself, which clear would keep.
    std::vector<uint8_t>().swap(m_body);
    m_have = 0;
    m_state = State::Head;
}

bool CFrameReader::Feed(std::span<const uint8_t> bytes, const FrameSink& sink)
{
    while (!Failed()) {
        // Ready is checked before the input runs out, so a frame completed by the last bytes is
        // delivered in this same call.
        if (m_state == State::Ready) {
            sink(Header(), Body(), BodyLength());
            NextFrame();
            continue;
        }
        if (bytes.empty())
            break;
        std::span<uint8_t> space = Space();
        const size_t n = std::min(space.size(), bytes.size());
        std::memcpy(space.data(), bytes.data(), n);
        bytes = bytes.subspan(n);
        Commit(n);
    }
    return !Failed();
}
