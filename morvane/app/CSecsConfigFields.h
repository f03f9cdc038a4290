#pragma once

#include <array>
#include <string>

#include "morvane/app/SECS_CONFIG_DATA.h"

// The fields of the settings dialog: the communication settings as the
// texts of its edits and the index of its checked mode button. OK takes only
// values the engine carries as they are shown: the address in IPv4 dotted
// decimal, the port 1 to 65535, the device id 0 to 32767 and each timer
// within the range the engine would otherwise clamp it to (the engine
// publishes them in halvane/TimerRanges.h). A number field holds an
// optional sign and decimal digits and nothing else (no blanks): the engine
// would read " 57102x" as 57102 and "abc" as 0.
//
// The window shows the fields when it opens and copies the edits back into
// them before Ok. Window thread only.
class CSecsConfigFields
{
public:
    static constexpr int kModeActive = 0;
    static constexpr int kModePassive = 1;

    // The fields show the default settings.
    CSecsConfigFields();

    std::string address;
    std::string port;
    std::string deviceId;
    std::array<std::string, 8> timers;  // T1 to T8
    int mode = kModePassive;

    // Keeps the settings and shows them in the fields.
    void SetSettings(const SECS_CONFIG_DATA& config);
    // OK: the kept settings are read from the fields. Returns the
    // message-box text of the first field refused, in the order address,
    // port, device id, T1 to T8, and keeps the settings as they were; ""
    // when they were taken.
    std::string Ok();
    SECS_CONFIG_DATA GetSettings() const { return m_config; }

private:
    SECS_CONFIG_DATA m_config;
};
