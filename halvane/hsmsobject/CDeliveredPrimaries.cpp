#include "halvane/hsmsobject/CDeliveredPrimaries.h"

void CDeliveredPrimaries::Delivered(uint32_t systemBytes, uint64_t connection)
{
    std::lock_guard<std::mutex> guard(m_lock);
    if (m_connections.size() >= kMaxEntries) {
        std::erase_if(m_connections, [connection](const auto& entry) {
            return entry.second != connection;
        });
        if (m_connections.size() >= kMaxEntries)
            m_connections.clear();
    }
    m_connections[systemBytes] = connection;
}

uint64_t CDeliveredPrimaries::Take(uint32_t systemBytes)
{
    std::lock_guard<std::mutex> guard(m_lock);
    const auto found = m_connections.find(systemBytes);
    if (found == m_connections.end())
        return 0;
    const uint64_t connection = found->second;
    m_connections.erase(found);
    return connection;
}
