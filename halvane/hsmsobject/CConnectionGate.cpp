/*
 * Begin and End raise the connection number under m_lock; Pass lets a send through only while its
 * connection is current and End has not run. A Ticket pairs each pass with one Leave, whose notify
 * wakes a Begin waiting for m_nInside to reach zero.
 */
#include "halvane/hsmsobject/CConnectionGate.h"

uint64_t CConnectionGate::Begin()
{
    std::unique_lock<std::mutex> guard(m_lock);
    // The count rises before the wait, so no send of the old connection passes meanwhile: at 3,
    // Begin returns 4 once the sends inside have left.
    const uint64_t connection = m_nConnection.fetch_add(1) + 1;
    // Sends that passed before are on the transport's current socket: it
    // must not be closed, nor the next one attached, under them.
    m_left.wait(guard, [this] { return m_nInside == 0; });
    return connection;
}

uint64_t CConnectionGate::End()
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_bEnded = true;
    return m_nConnection.fetch_add(1) + 1;
}

CConnectionGate::Ticket::Result CConnectionGate::Pass(uint64_t connection)
{
    std::lock_guard<std::mutex> guard(m_lock);
    if (m_bEnded)
        return Ticket::Result::Released;
    if (connection != m_nConnection.load())
        return Ticket::Result::ConnectionEnded;
    ++m_nInside;
    return Ticket::Result::Passed;
}

void CConnectionGate::Leave()
{
    {
        std::lock_guard<std::mutex> guard(m_lock);
        --m_nInside;
    }
    m_left.notify_all();
}

CConnectionGate::Ticket::Ticket(CConnectionGate& gate, uint64_t connection)
    : m_gate(gate), m_result(gate.Pass(connection))
{
}

CConnectionGate::Ticket::~Ticket()
{
    // Only a passed ticket raised m_nInside, so only it lowers it.
    if (m_result == Result::Passed)
        m_gate.Leave();
}
