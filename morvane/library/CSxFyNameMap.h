#pragma once

#include <map>
#include <string>

// The standard SECS-II message names of streams 1 to 10, keyed by canonical
// sxfy text ("S1F13"). Complete after construction and only read afterwards,
// so it needs no lock.
class CSxFyNameMap
{
public:
    CSxFyNameMap();

    // Keeps the first name registered for a key.
    void AddName(std::string key, std::string name);
    // The name for the key; empty when the key is absent. Keys compare
    // exactly: "S01F13" and "s1f13" are not found.
    std::string GetName(const std::string& key) const;

    // Registers the standard rows; the constructor calls it.
    void InitNames();

private:
    std::map<std::string, std::string> m_names;
};

// Captions the message tree; built during static initialisation.
extern const CSxFyNameMap g_sxfyNameMap;
