#pragma once

#include <sys/fsuid.h>
#include <unistd.h>

// Permissions do not stop root, and the tests may well run as root. For the
// life of this object the thread's file-system user id is an ordinary user's,
// which also drops root's power to ignore permissions; nothing else about
// the process changes. For any other user it does nothing.
class OrdinaryUser
{
public:
    OrdinaryUser()
    {
        if (::geteuid() != 0)
            return;
        ::setfsuid(Nobody);
        // setfsuid() answers the previous id whether it worked or not; an
        // invalid id only asks.
        m_changed = ::setfsuid(static_cast<uid_t>(-1)) == Nobody;
    }
    ~OrdinaryUser()
    {
        if (m_changed)
            ::setfsuid(0);
    }
    OrdinaryUser(const OrdinaryUser &) = delete;
    OrdinaryUser &operator=(const OrdinaryUser &) = delete;

    bool bites() const { return ::geteuid() != 0 || m_changed; }

private:
    static constexpr uid_t Nobody = 65534;
    bool m_changed = false;
};
