/*
 * Implements the engine fixtures: TestEngine plays the peer from the test thread over the fake
 * wire, and RealEngine sets connection parameters on a real-transport engine before each Start.
 */
#include "tests/halvane/support/TestEngine.h"

#include "halvane/hsmsobject/HalvaneImport.h"
#include "tests/halvane/support/ScriptedPeer.h"

bool TestEngine::SelectByPeer(uint32_t systemBytes)
{
    // The timeline size is taken before Receive, so WaitFor matches only a state_Select reported
    // after this Select.req.
    const size_t from = wire->Timeline().size();
    wire->Receive(ControlHeader(STYPE_SELECT_REQ, systemBytes));
    return wire->WaitFor("state state_Select", from, 10000) >= 0;
}

HSMS_HEADER ControlHeader(uint8_t sType, uint32_t systemBytes, uint8_t byte3, uint8_t pType)
{
    HSMS_HEADER header;
    // Control messages carry session ID 0xFFFF; byte3 and pType default to 0.
    header.SetSessionId(0xFFFF);
    header.headerByte3 = byte3;
    header.pType = pType;
    header.sType = sType;
    header.SetSystemBytes(static_cast<int>(systemBytes));
    return header;
}

HSMS_HEADER DataHeader(int stream, int function, bool wbit, uint32_t systemBytes, int sessionId)
{
    return MakeDataHeader(stream, static_cast<uint8_t>(function), static_cast<int>(systemBytes),
                          wbit, sessionId);
}

RealEngine::RealEngine(LinktestTiming timing, bool record)
    : log(std::make_shared<FakeWire>()),
      engine(new CHsmsOusideInterface(
          static_cast<CCommunicationExport*>(HalvaneImport().GetInterface()), timing))
{
    if (record) {
        engine->RegisterCallback("whenever_Receive", RecordEvent, log.get());
        engine->RegisterCallback("whenever_State", RecordEvent, log.get());
    }
}

int64_t RealEngine::StartActive(int port, const char* t3)
{
    engine->SetParam("PassiveMode", "0");
    engine->SetParam("TcpAddress", "127.0.0.1");
    engine->SetParam("Port", std::to_string(port).c_str());
    if (t3 != nullptr)
        engine->SetParam("T3", t3);
    return engine->Start();
}

int64_t RealEngine::StartPassive(int port, const char* t3)
{
    engine->SetParam("PassiveMode", "1");
    engine->SetParam("Port", std::to_string(port).c_str());
    if (t3 != nullptr)
        engine->SetParam("T3", t3);
    return engine->Start();
}

int RealEngine::StartPassiveOnFreePort(const char* t3)
{
    // Up to five tries, since a port free when probed may be taken before Start binds it; a
    // nonzero Start result counts as a failed try.
    for (int attempt = 0; attempt < 5; ++attempt) {
        const int port = ScriptedPeer::FreePort();
        if (port > 0 && StartPassive(port, t3) == 0)
            return port;
    }
    return 0;
}
