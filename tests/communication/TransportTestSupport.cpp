/*
 * Implements the shared helpers: NewTransport creates transports through the library factory, and
 * the TransportTest fixture tracks descriptors and checks their count against a baseline in
 * TearDown.
 */
#include <gtest/gtest.h>

#include "TransportTestSupport.h"

#include <algorithm>

extern "C" int DllCreateInterface(void** out, int reserved);

namespace commtest {

Transport NewTransport(EventRecorder* events)
{
    void* out = nullptr;
    EXPECT_EQ(DllCreateInterface(&out, 0), 0);
    Transport transport(static_cast<CCommunicationExport*>(out));
    if (events != nullptr) {
        // Both events go to the same static Callback, with the recorder as its user pointer.
        EXPECT_EQ(transport->RegisterCallback(COMM_EVENT_RECEIVE, &EventRecorder::Callback, events), 0);
        EXPECT_EQ(transport->RegisterCallback(COMM_EVENT_STATE, &EventRecorder::Callback, events), 0);
    }
    return transport;
}

void TransportTest::SetUp()
{
    m_baselineFds = CountOpenFds();
    m_transport = NewTransport(&m_events);
}

void TransportTest::TearDown()
{
    // The transport is released first, so its descriptors are closed before the count is compared.
    RunTimed([&] { m_transport.reset(); });
    for (int& fd : m_fds)
        CloseFd(fd);
    EXPECT_EQ(CountOpenFds(), m_baselineFds) << "descriptors leaked";
}

int TransportTest::Track(int fd)
{
    m_fds.push_back(fd);
    return fd;
}

void TransportTest::Close(int& fd)
{
    auto found = std::find(m_fds.begin(), m_fds.end(), fd);
    // The entry is set to -1, so TearDown does not close that descriptor number again after it has
    // been reused.
    if (found != m_fds.end())
        *found = -1;
    CloseFd(fd);
}

}  // namespace commtest
