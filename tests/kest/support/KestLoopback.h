#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "halvane/CHalvaneExport.h"
#include "kest/CKestExport.h"
#include "tests/kest/support/FrameRelay.h"
#include "tests/kest/support/Mailbox.h"

// A Kest object (active) and a second engine object used directly as its
// peer (passive), joined on loopback through a FrameRelay that records the
// frames on the wire. SetUp waits until both sides are selected.
class KestLoopback : public ::testing::Test {
protected:
    static constexpr int kWaitMs = 10000;

    struct PeerMessage {
        HSMS_MSG_HEAD head;
        std::vector<uint8_t> body;
    };

    // How the peer answers a received S1F1 with the W-bit.
    enum class PeerReply { None, Legal, Illegal };

    void SetUp() override;
    void TearDown() override;

    // Settings given to the Kest object before Start.
    virtual void ConfigureKest() {}

    int PeerSend(int stream, int function, bool wbit, const std::vector<uint8_t>& body);

    // The first frame in that direction with this stream and function.
    std::optional<RelayFrame> WaitFrame(bool fromClient, int stream, int function,
                                        int timeoutMs = kWaitMs);
    // The data frame from the client with this index (0 for the first).
    std::optional<RelayFrame> WaitClientDataFrame(std::size_t index, int timeoutMs = kWaitMs);
    std::size_t ClientDataFrames();

    // What both sides and the wire saw so far, for failure messages.
    std::string Diagnostics();

    // The message list text Kest must make of a received frame.
    static std::string MessageListOf(const RelayFrame& frame, const std::string& itemText);

    CHalvaneExport* m_peer = nullptr;
    CKestExport* m_kest = nullptr;
    std::unique_ptr<FrameRelay> m_relay;
    std::atomic<PeerReply> m_peerReply{PeerReply::None};
    std::atomic<bool> m_throwInCallback{false};
    Mailbox<PeerMessage> m_peerReceived;
    Mailbox<std::string> m_peerStates;
    Mailbox<std::string> m_kestReceived;
    Mailbox<std::string> m_kestStates;

private:
    static int PeerCallback(const char* name, const void* param1, int length1,
                            const void* param2, int length2, void* user);
    static void KestCallback(const char* name, void* param1, void* param2, void* user);
    void OnPeerReceive(const PeerMessage& message);
};

std::vector<uint8_t> Bytes(const char* hex);
