// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/credential_store.h"

#include <atomic>
#include <string>

namespace tamsel::platform {

/// A credential store over the desktop keyring (the freedesktop Secret Service, through libsecret).
/// Entries carry the attributes "kind" and "account" under the program's own schema; the secret
/// itself only ever travels to the keyring daemon, never into an attribute, a file or the log.
/// The calls block on D-Bus; keep them off the UI thread where they may take long.
class SecretServiceStore : public CredentialStore
{
public:
    /// `label` prefixes the entry labels shown in keyring managers ("Tamsel: twilio-auth-token").
    explicit SecretServiceStore(std::string label = "Tamsel");

    /// True when a session bus exists and a Secret Service owns (or can be started for) its name.
    bool available() override;
    std::optional<std::string> lookup(const std::string& kind, const std::string& account) override;
    bool store(const std::string& kind, const std::string& account, const std::string& secret) override;
    bool clear(const std::string& kind, const std::string& account) override;

    /// The schema name under which entries are kept.
    static const char* schemaName();

private:
    std::string m_label;
};

} // namespace tamsel::platform
