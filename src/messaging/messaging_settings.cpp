// SPDX-License-Identifier: GPL-3.0-or-later
#include "messaging/messaging_settings.h"

#include "platform/log.h"
#include "platform/services.h"

#include <cctype>
#include <limits>
#include <vector>

namespace tamsel::messaging {

namespace {
platform::Settings& store()
{
    // Fetched on each call instead of being cached here, so the functions below go through the
    // settings object the platform layer currently hands out.
    return platform::settings();
}
} // namespace

std::string accountSecret(const std::string& sid)
{
    // An entry that exists but is empty counts as absent, so the lookup falls through to the plain
    // value. That value is not tied to a SID: it is returned whichever account is asked for.
    if (auto secret = platform::credentialStore().lookup(kSecretKind, sid); secret && !secret->empty())
        return *secret;
    // An earlier version kept the secret in the plain settings; it is used until the next save moves it.
    return store().getString(kLegacySecretKey);
}

std::string accountSecret()
{
    return accountSecret(store().getString(kSidKey));
}

MessagingSettings readMessagingSettings()
{
    auto& s = store();
    MessagingSettings v;
    // The SID comes first because the secret is looked up under it.
    v.sid = s.getString(kSidKey);
    v.secret = accountSecret(v.sid);
    v.sendingPhoneNo = s.getString(kSendingPhoneNoKey);
    v.messageTitle = s.getString(kMessageTitleKey);
    v.testPhoneNo = s.getString(kTestPhoneNoKey);
    v.messageFooter = s.getString(kMessageFooterKey);
    v.notifications = s.getBool(kNotificationsKey);
    v.overwrite = s.getBool(kOverwriteKey);
    v.delay = s.getInt(kDelayKey);
    v.oneMessage = s.getBool(kOneMessageKey);
    return v;
}

SaveOutcome saveMessagingSettings(const MessagingSettings& v)
{
    // The order matters below: the former SID is read before the new one overwrites it, otherwise
    // its credential entry could no longer be found and cleared.
    auto& s = store();
    auto& credentials = platform::credentialStore();
    SaveOutcome outcome;

    // 1. The secret, into the credential store only.
    const std::string previousSid = s.getString(kSidKey);
    // An empty secret deletes the entry instead of storing an empty one. Either way the result
    // decides whether the old entries may go.
    if (v.secret.empty())
        outcome.secretSaved = credentials.clear(kSecretKind, v.sid);
    else
        outcome.secretSaved = credentials.store(kSecretKind, v.sid, v.secret);
    outcome.secretPersists = outcome.secretSaved && credentials.available();
    if (outcome.secretSaved) {
        // With an unchanged SID this clear would delete the secret stored a moment ago, hence the
        // comparison.
        if (previousSid != v.sid)
            credentials.clear(kSecretKind, previousSid);
        // The plain entry goes once the store holds the secret; were it removed after a failed store,
        // the secret would be lost.
        if (s.contains(kLegacySecretKey))
            s.remove(kLegacySecretKey);
    } else {
        // A failed store does not end the save: the remaining fields are still written, and the
        // caller learns of the failure from the outcome.
        platform::logLine("Messaging settings: the account secret could not be saved in the keyring");
    }

    // 2. to 9., in the form's order.
    s.setString(kSidKey, v.sid);
    s.setString(kSendingPhoneNoKey, v.sendingPhoneNo);
    s.setBool(kNotificationsKey, v.notifications);
    s.setString(kMessageTitleKey, v.messageTitle);
    s.setString(kTestPhoneNoKey, v.testPhoneNo);
    s.setBool(kOverwriteKey, v.overwrite);
    s.setString(kMessageFooterKey, v.messageFooter);
    // The clamp runs on the 64-bit value before it is stored, so 3000000000 is saved as 2147483647
    // and does not wrap to a negative number.
    std::int64_t delay = v.delay;
    if (delay > std::numeric_limits<std::int32_t>::max())
        delay = std::numeric_limits<std::int32_t>::max();
    if (delay < std::numeric_limits<std::int32_t>::min())
        delay = std::numeric_limits<std::int32_t>::min();
    s.setInt(kDelayKey, delay);
    s.setBool(kOneMessageKey, v.oneMessage);
    TAMSEL_TRACE("Messaging settings saved (sid " << v.sid << ", delay " << delay << ")");
    return outcome;
}

std::int32_t leadingInt32(std::string_view text)
{
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\n' || text[i] == '\r'))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    std::int64_t value = 0;
    // One more than the largest 32-bit value, 2147483648, because the negative range reaches one
    // further: "-2147483648" must come through unchanged.
    const std::int64_t limit = std::int64_t(std::numeric_limits<std::int32_t>::max()) + 1;
    // std::isdigit is undefined for negative values, which a plain char above 0x7F may have, hence
    // the cast.
    while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) {
        // Growth stops once the limit is reached, so the product stays far inside 64 bits however
        // many digits follow. For "99999999999" the value stops at 9999999999, is cut to
        // 2147483648 and ends as 2147483647. Text after the digits is ignored: " -42x" gives -42.
        if (value < limit)
            value = value * 10 + (text[i] - '0');
        ++i;
    }
    if (value > limit)
        value = limit;
    if (negative)
        value = -value;
    if (value > std::numeric_limits<std::int32_t>::max())
        value = std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int32_t>(value);
}

std::string accountProblem()
{
    return accountProblemMessage().text();
}

platform::Message accountProblemMessage()
{
    using platform::Message;
    auto& s = store();
    // Being switched off hides any gaps in the account: they are listed only once messaging is on.
    if (!s.getBool(kNotificationsKey))
        return {TAMSEL_MESSAGE("tamsel::core", "messaging is switched off"), {}};
    const std::string sid = s.getString(kSidKey);
    std::vector<Message> missing;
    if (sid.empty())
        missing.push_back({TAMSEL_MESSAGE("tamsel::core", "the account SID"), {}});
    if (accountSecret(sid).empty())
        missing.push_back({TAMSEL_MESSAGE("tamsel::core", "the auth token"), {}});
    if (s.getString(kSendingPhoneNoKey).empty())
        missing.push_back({TAMSEL_MESSAGE("tamsel::core", "the sending number"), {}});
    // The empty message stands for "no problem"; sendingEnabled relies on its text being empty.
    if (missing.empty())
        return {};
    // "a", "a and b", "a, b and c": the last two joined by "and", those before by commas.
    Message list = missing.back();
    // Built from the back. With all three parts missing, the last two become "the auth token and
    // the sending number", then the loop runs once, for i = 0, and puts "the account SID, " in
    // front. With two missing the loop does not run.
    if (missing.size() > 1) {
        list = {TAMSEL_MESSAGE("tamsel::core", "%1 and %2"), {missing[missing.size() - 2], list}};
        for (std::size_t i = missing.size() - 2; i-- > 0;)
            list = {TAMSEL_MESSAGE("tamsel::core", "%1, %2"), {missing[i], list}};
    }
    if (missing.size() == 1)
        return {TAMSEL_MESSAGE("tamsel::core", "the account is incomplete: %1 is missing"), {list}};
    return {TAMSEL_MESSAGE("tamsel::core", "the account is incomplete: %1 are missing"), {list}};
}

bool sendingEnabled()
{
    return accountProblem().empty();
}

} // namespace tamsel::messaging
