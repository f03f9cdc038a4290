#include "morvane/app/CCommSteps.h"

#include <utility>

void CCommSteps::Run(Step step)
{
    m_waiting.push_back(std::move(step));
    RunWaiting();
}

void CCommSteps::Resume(Step next)
{
    m_held = false;
    if (next)
        m_waiting.push_front(std::move(next));
    RunWaiting();
}

void CCommSteps::RunWaiting()
{
    // A step that runs further steps, or resumes, finds this loop running:
    // they run after it, from here.
    if (m_running)
        return;
    struct Running
    {
        bool& flag;
        explicit Running(bool& running) : flag(running) { flag = true; }
        ~Running() { flag = false; }
    } running(m_running);
    while (!m_held && !m_waiting.empty()) {
        Step step = std::move(m_waiting.front());
        m_waiting.pop_front();
        step();
    }
}
