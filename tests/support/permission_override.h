// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace tamsel::testing {

/// While alive, the calling thread obeys file permissions even when it runs as root: the powers to
/// override them (CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH) leave its effective set, and come back when
/// the object goes. So a test can meet a file its user may not read, as a user would.
class WithoutPermissionOverride
{
public:
    WithoutPermissionOverride();
    ~WithoutPermissionOverride();
    WithoutPermissionOverride(const WithoutPermissionOverride&) = delete;
    WithoutPermissionOverride& operator=(const WithoutPermissionOverride&) = delete;

    /// False when the powers could not be given up; the test should then skip what needs it.
    bool active() const { return m_active; }

private:
    bool m_active = false;
    unsigned m_savedEffective[2] = {0, 0};
};

} // namespace tamsel::testing
