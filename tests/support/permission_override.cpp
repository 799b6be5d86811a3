// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/permission_override.h"

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace tamsel::testing {

namespace {
// Takes two capability bits out of the calling thread's effective set in the constructor and
// writes the saved set back in the destructor, both by raw system calls. The permitted set stays
// as it was, which is why the bits can return.
bool capabilities(bool set, __user_cap_data_struct (&data)[2])
{
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    return ::syscall(set ? SYS_capset : SYS_capget, &header, data) == 0;
}
} // namespace

WithoutPermissionOverride::WithoutPermissionOverride()
{
    __user_cap_data_struct data[2] = {};
    if (!capabilities(false, data))
        return;
    m_savedEffective[0] = data[0].effective;
    m_savedEffective[1] = data[1].effective;
    // Both capability numbers are below 32, so their bits lie in data[0].
    data[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
    m_active = capabilities(true, data);
}

WithoutPermissionOverride::~WithoutPermissionOverride()
{
    if (!m_active)
        return;
    __user_cap_data_struct data[2] = {};
    if (capabilities(false, data)) {
        data[0].effective = m_savedEffective[0];
        data[1].effective = m_savedEffective[1];
        capabilities(true, data);
    }
}

} // namespace tamsel::testing
