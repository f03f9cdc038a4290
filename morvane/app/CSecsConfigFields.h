#pragma once

#include <array>
#include <string>

#include "morvane/app/SECS_CONFIG_DATA.h"

// The fields of the settings dialog: the communication settings as the
// texts of its edits and the index of its checked mode button. Numbers are
// read as the framed edit reads them (atoi: a text that is no number reads
// as 0, or as its leading digits). The address must be IPv4 dotted decimal,
// the port 1 to 65535 and the device id 0 to 32767, values the engine
// carries as they are; the timers are kept as read.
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
    // port, device id, and keeps the settings as they were; "" when they
    // were taken.
    std::string Ok();
    SECS_CONFIG_DATA GetSettings() const { return m_config; }

private:
    SECS_CONFIG_DATA m_config;
};
