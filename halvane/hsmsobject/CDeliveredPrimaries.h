#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <unordered_map>

// The connection of each primary message with the W-bit that the user was
// handed and has not answered yet, by its system bytes. A reply to a
// message of an ended connection must not go out on a later one: peers
// number their messages anew on each connection, so it would answer a
// message the new peer never sent, or another one with the same number.
//
// At most kMaxEntries are kept: beyond that, those of ended connections are
// forgotten first, and a reply whose message is forgotten (or was never
// received) goes out as any reply does.
//
// Threads: the dispatcher calls Delivered, any sender Take; m_lock guards
// m_connections.
class CDeliveredPrimaries {
public:
    static constexpr size_t kMaxEntries = 65536;

    void Delivered(uint32_t systemBytes, uint64_t connection);
    // The connection of the message that a reply with these system bytes
    // answers, forgotten from now on; 0 when it is not known.
    uint64_t Take(uint32_t systemBytes);

private:
    std::mutex m_lock;
    std::unordered_map<uint32_t, uint64_t> m_connections;
};
