#pragma once

#include <memory>
#include <vector>

#include "CommTestSupport.h"
#include "communication/CCommunicationExport.h"

namespace commtest {

struct ReleaseTransport {
    void operator()(CCommunicationExport* transport) const { transport->Release(); }
};
using Transport = std::unique_ptr<CCommunicationExport, ReleaseTransport>;

// A new transport object from the library's own factory; with a recorder,
// both callbacks report to it.
Transport NewTransport(EventRecorder* events);

// Gives every test a clean slate of descriptors: whatever a test opened
// through Track is closed at the end, and the process must then hold
// exactly the descriptors it held before the test.
class TransportTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    int Track(int fd);
    void Close(int& fd);

    EventRecorder m_events;
    Transport m_transport;

private:
    std::vector<int> m_fds;
    int m_baselineFds = 0;
};

}  // namespace commtest
