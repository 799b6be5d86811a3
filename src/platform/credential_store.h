// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <map>
#include <mutex>
#include <optional>
#include <string>

namespace tamsel::platform {

/// A protected store for secrets (the desktop keyring). A secret is found by its kind (what it is,
/// e.g. "twilio-auth-token") and an account (whose it is). Implementations never write a secret
/// anywhere in the clear and never log it.
class CredentialStore
{
public:
    virtual ~CredentialStore() = default;
    /// False when no keyring is reachable; secrets then live only as long as the process.
    virtual bool available() = 0;
    virtual std::optional<std::string> lookup(const std::string& kind, const std::string& account) = 0;
    virtual bool store(const std::string& kind, const std::string& account, const std::string& secret) = 0;
    virtual bool clear(const std::string& kind, const std::string& account) = 0;
};

/// Keeps secrets in memory for this run only: the fallback where no keyring runs, and tests.
class MemoryCredentialStore : public CredentialStore
{
public:
    bool available() override { return false; }
    std::optional<std::string> lookup(const std::string& kind, const std::string& account) override
    {
        std::lock_guard lock(m_mutex);
        auto it = m_secrets.find({kind, account});
        if (it == m_secrets.end())
            return std::nullopt;
        return it->second;
    }
    bool store(const std::string& kind, const std::string& account, const std::string& secret) override
    {
        std::lock_guard lock(m_mutex);
        m_secrets[{kind, account}] = secret;
        return true;
    }
    bool clear(const std::string& kind, const std::string& account) override
    {
        std::lock_guard lock(m_mutex);
        m_secrets.erase({kind, account});
        return true;
    }

private:
    std::mutex m_mutex;
    std::map<std::pair<std::string, std::string>, std::string> m_secrets;
};

} // namespace tamsel::platform
