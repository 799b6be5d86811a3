// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/message.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace tamsel::messaging {

// Settings keys of the SMS account and the schedule texts (the spelling is the stored one).
inline constexpr const char* kSidKey = "twilioSID";
inline constexpr const char* kLegacySecretKey = "twillioSecret";
inline constexpr const char* kSendingPhoneNoKey = "twillioSendingPhoneNo";
inline constexpr const char* kMessageTitleKey = "twillioMessageTitle";
inline constexpr const char* kTestPhoneNoKey = "twillioTestPhoneNo";
inline constexpr const char* kMessageFooterKey = "twillioMessageFooter";
inline constexpr const char* kNotificationsKey = "twillioNotifications";
inline constexpr const char* kOverwriteKey = "twillioOverwrite";
inline constexpr const char* kDelayKey = "twillioDelay";
/// Each recipient gets the header, the tasks and the footer as one text (split at the gateway's limit).
inline constexpr const char* kOneMessageKey = "twilioOneMessage";
/// Scheme and host of the SMS gateway; absent or empty means Twilio's own API host.
inline constexpr const char* kGatewayUrlKey = "twilioGatewayURL";
inline constexpr const char* kDefaultGatewayUrl = "https://api.twilio.com";

/// The credential store kind of the account secret; the account is the account SID.
inline constexpr const char* kSecretKind = "twilio-auth-token";

/// Everything the messaging settings form edits, as plain values.
struct MessagingSettings
{
    std::string sid;
    std::string secret;
    std::string sendingPhoneNo;
    std::string messageTitle;
    std::string testPhoneNo;
    std::string messageFooter;
    bool notifications = false;
    bool overwrite = false;
    std::int64_t delay = 0; ///< milliseconds
    bool oneMessage = false;

    bool operator==(const MessagingSettings&) const = default;
};

/// The stored settings, read afresh (the secret by `accountSecret`).
MessagingSettings readMessagingSettings();

/// The account secret of the stored SID: the credential store's entry, else a plain "twillioSecret"
/// value left by an earlier version, else "".
std::string accountSecret();
std::string accountSecret(const std::string& sid);

/// The outcome of saving the form.
struct SaveOutcome
{
    bool secretSaved = true;    ///< the credential store took the secret
    bool secretPersists = true; ///< ... and keeps it beyond this run (a keyring is running)
};

/// Saves every field in the form's order: the secret into the credential store (under the new SID,
/// removing the entry of a previous SID and any plain "twillioSecret" entry once the store took
/// it), then the SID, sender, switch, title, test number, test mode, footer and delay, the delay
/// clamped to 32 bits.
SaveOutcome saveMessagingSettings(const MessagingSettings& values);

/// The integer at the start of a text: optional blanks, an optional sign and digits; 0 when the text
/// does not begin with a number; saturated at the 32-bit limits.
std::int32_t leadingInt32(std::string_view text);

/// Why messages cannot go out with the stored settings, in words for the user: "messaging is switched
/// off", or which parts of the account (SID, auth token, sending number) are missing; "" when none.
std::string accountProblem();
/// `accountProblem` as a message, for the window's translation.
platform::Message accountProblemMessage();

/// Messaging is switched on and the account (SID, secret, sender) is filled in.
bool sendingEnabled();

} // namespace tamsel::messaging
