#pragma once

// The main window's program as the passive side on a free port, answering
// S1F1 from its library (SetUpAnsweringSimulator), communication enabled,
// and a raw HSMS peer connected and selected. The test's thread is the
// window thread; waits keep the event loop running.

#include <gtest/gtest.h>

#include <optional>

#include "RawPeer.h"
#include "morvane/ui/CMorvaneApp.h"

class QAbstractItemModel;

class RawPeerWindow : public testing::Test
{
protected:
    static constexpr int kGenerousMs = 30000;

    void SetUp() override;

    // The next frame the peer gets, or none within kGenerousMs.
    std::optional<RawFrame> NextFrame();
    const QAbstractItemModel* History();

    CMorvaneApp m_app;
    std::optional<RawPeer> m_peer;
};
