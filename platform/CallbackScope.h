#pragma once

namespace platform {

// Marks, for the calling thread, that a user callback of `owner` runs on it:
// an object released from inside one of its own callbacks cannot take
// itself apart there (its threads cannot wait for themselves), so its
// release asks IsInside first. Scopes nest; each thread sees only its own.
class CallbackScope {
public:
    explicit CallbackScope(const void* owner) : m_owner(owner), m_outer(t_innermost)
    {
        t_innermost = this;
    }
    ~CallbackScope() { t_innermost = m_outer; }
    CallbackScope(const CallbackScope&) = delete;
    CallbackScope& operator=(const CallbackScope&) = delete;

    static bool IsInside(const void* owner)
    {
        for (const CallbackScope* scope = t_innermost; scope != nullptr; scope = scope->m_outer) {
            if (scope->m_owner == owner)
                return true;
        }
        return false;
    }

private:
    const void* const m_owner;
    const CallbackScope* const m_outer;
    static inline thread_local const CallbackScope* t_innermost = nullptr;
};

}  // namespace platform
