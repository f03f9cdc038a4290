#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <mutex>
#include <set>
#include <thread>
#include <utility>

// The primary messages with the W-bit that the user was handed and has not
// answered yet, with the connection each came on: a reply to a message of
// an ended connection must not go out on a later one. Peers number their
// messages anew on each connection, so several of them may wait with the
// same system bytes, and the reply's head alone cannot say which one it
// answers. What the engine does know decides:
// - a reply made on the thread that runs the "whenever_Receive" callback
//   of a message, with that message's system bytes, answers that message
//   (Kest's and Quenlet's callbacks run inside the engine's, on its thread);
// - any other reply answers the oldest message still waiting with its
//   system bytes and of the stream and function it answers (the stream,
//   and the function before the reply's, or any for function 0): callers
//   answer in the order they were handed messages.
// A reply refused because its message's connection has ended counts as
// that message's answer, so the caller's next reply answers the next
// message; and it stays refused however often it is tried again while no
// other message waits with those system bytes. Only a reply made outside
// the callbacks out of the order of delivery (such as a second try while a
// later message with the same system bytes waits) answers the wrong one.
// A reply that answers none of them (no W-bit, forgotten, already
// answered) goes out on the connection current when it is made.
//
// At most kMaxEntries messages are kept, the oldest (those of ended
// connections come first) forgotten beyond that.
//
// Threads: the dispatcher calls Delivered and holds a CallbackScope around
// each data message's callback; repliers (any thread) call Choose and then
// Finish. m_lock guards every member.
class CDeliveredPrimaries {
public:
    static constexpr size_t kMaxEntries = 65536;

    // The message a reply answers.
    struct Choice {
        bool refused = false;     // an earlier reply to it was refused: send nothing
        uint64_t connection = 0;  // the connection it came on; 0: none known
        uint64_t id = 0;          // its entry, for Finish; 0: none
    };
    enum class Outcome { Sent, Refused, Failed };

    // Dispatcher: a data message is handed to the user now. Returns its
    // entry (0 when it expects no reply).
    uint64_t Delivered(uint32_t systemBytes, uint8_t stream, uint8_t function, bool wbit,
                       uint64_t connection);

    // Dispatcher: marks this thread as inside the receive callback of the
    // message just delivered, for the length of a scope.
    class CallbackScope {
    public:
        CallbackScope(CDeliveredPrimaries& primaries, uint64_t id, uint32_t systemBytes,
                      uint64_t connection);
        ~CallbackScope();
        CallbackScope(const CallbackScope&) = delete;
        CallbackScope& operator=(const CallbackScope&) = delete;

    private:
        CDeliveredPrimaries& m_primaries;
    };

    // A reply with this head is about to be sent: which message it answers.
    // An entry chosen is held until Finish, so no other reply takes it.
    Choice Choose(uint32_t systemBytes, uint8_t stream, uint8_t function);
    // The reply's send is over: Sent forgets the message, Refused keeps it
    // as refused, Failed (no memory, no transport) lets it wait again.
    void Finish(uint64_t id, Outcome outcome);

private:
    enum class State { Waiting, Replying, Refused };
    struct Entry {
        uint32_t systemBytes;
        uint8_t stream;
        uint8_t function;
        uint64_t connection;
        State state;
    };
    // The receive callback that runs now, and on which thread.
    struct InCallback {
        std::thread::id thread;
        uint64_t id = 0;
        uint32_t systemBytes = 0;
        uint64_t connection = 0;
    };

    Choice ChooseInCallback();
    Choice ChooseOldest(uint32_t systemBytes, uint8_t stream, uint8_t function);
    static bool Answers(const Entry& entry, uint8_t stream, uint8_t function);
    Choice Take(uint64_t id);
    void Forget(std::map<uint64_t, Entry>::iterator entry);

    std::mutex m_lock;
    std::map<uint64_t, Entry> m_entries;                 // by id: in order of delivery
    std::set<std::pair<uint32_t, uint64_t>> m_bySystemBytes;  // (system bytes, id)
    uint64_t m_nNextId = 1;
    InCallback m_inCallback;
};
