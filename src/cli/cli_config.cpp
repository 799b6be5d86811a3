// SPDX-License-Identifier: GPL-3.0-or-later
// tamsel-cli config list|get|set|unset and secret set: the settings file and the keyring from the
// command line, so that a server without a window can be set up to send schedules. Every setting
// the programs read is in the table below with its type, default and meaning; `config list --all`
// prints it and the README carries a copy.

#include "cli/command.h"
#include "cloud/cloud_settings.h"
#include "messaging/messaging_settings.h"
#include "model/task_manager.h"
#include "platform/secret_service_store.h"
#include "platform/shared_library.h"
#include "platform/services.h"
#include "platform/settings.h"

#include <algorithm>
#include <charconv>
#include <iostream>
#include <iterator>
#include <limits>
#include <ostream>
#include <sstream>

namespace tamsel::cli {
namespace {

// The type steers a setting from end to end: configSet picks the check and the setter by it,
// storedText the getter, and typeText the wording of the listing. Secret stands apart: get and set
// refuse it and list masks its value, while unset treats it like the others. storedText and
// configSet send whatever they don't name to the string functions, so a new enumerator needs a
// look at each switch.
enum class Type
{
    Text,
    Bool,
    Int,
    Choice,
    Secret, ///< kept in the keyring; the settings file may only hold one left by an earlier version
};

// An aggregate filled by position, so the order of the fields matters to every row of the table.
// Most rows stop after the meaning and take the defaults below; an Int with a range of its own
// must write an empty {} for the choices to reach min and max.
struct SettingInfo
{
    std::string key;
    Type type;
    // Text for display: configGet and configList print it as it stands, and nothing here converts
    // it to the setting's type or writes it to the file.
    std::string defaultValue; ///< as `config get` prints it when the key is absent
    std::string meaning;
    std::vector<std::string> choices{};                          ///< the values a Choice takes
    // The limits default to those of a 32-bit integer although the fields hold 64 bits, so
    // parseInt compares the parsed value before anything narrows it.
    std::int64_t min = std::numeric_limits<std::int32_t>::min(); ///< the range of an Int
    std::int64_t max = std::numeric_limits<std::int32_t>::max();
};

// Built on the first call and kept until the program ends, which lets lookup hand out references
// into it. The first call comes early: settingKeys needs the table while the registrations at the
// end of the file are being initialised.
const std::vector<SettingInfo>& settingsTable()
{
    using namespace messaging;
    using namespace cloud;
    // The order of the rows is the order in which config list prints them. Keys must be unique,
    // since lookup stops at the first match.
    static const std::vector<SettingInfo> table = {
        {kSidKey, Type::Text, "", "Twilio account SID: the user name of every request to the SMS gateway"},
        {kLegacySecretKey, Type::Secret, "",
         "Twilio auth token. It lives in the keyring (tamsel-cli secret set twilio-auth-token); a value in "
         "the file, left by an earlier version, is used until the next save moves it"},
        {kSendingPhoneNoKey, Type::Text, "", "The number messages are sent from"},
        {kMessageTitleKey, Type::Text, "", "First line of the header message each recipient gets"},
        {kMessageFooterKey, Type::Text, "", "Message sent after each recipient's schedule; empty for none"},
        {kTestPhoneNoKey, Type::Text, "", "The number that receives every message while twillioOverwrite is on"},
        {kNotificationsKey, Type::Bool, "false", "Messaging switched on; while false no message is sent"},
        {kOverwriteKey, Type::Bool, "false", "Test mode: every message goes to twillioTestPhoneNo"},
        {kDelayKey, Type::Int, "0", "Pause after each message, in milliseconds"},
        {kOneMessageKey, Type::Bool, "false",
         "Each recipient gets the header, the tasks and the footer in one text, split into as few messages of "
         "160 characters as it takes"},
        {kGatewayUrlKey, Type::Text, kDefaultGatewayUrl,
         "Scheme and host of the SMS gateway; plain http only to this machine"},
        {kCloudBackendKey,
         Type::Choice,
         kBackendLocal,
         "Where the cloud copy lives",
         {kBackendLocal, kBackendCloudKit, kBackendCalDav}},
        {kCloudLocalFileKey, Type::Text, "$XDG_DATA_HOME/tamsel/cloud.sqlite",
         "The database file of the local cloud copy"},
        {kCloudKitServerKey, Type::Text, kDefaultCloudKitServer, "Scheme and host of the CloudKit service"},
        {kCloudKitContainerKey, Type::Text, "",
         "CloudKit container identifier; its API token: tamsel-cli secret set cloudkit-api-token"},
        {kCloudKitEnvironmentKey,
         Type::Choice,
         kDefaultCloudKitEnvironment,
         "CloudKit environment",
         {"development", "production"}},
        {kCloudKitCallbackPortKey,
         Type::Int,
         std::to_string(kDefaultCallbackPort),
         "Port on 127.0.0.1 that CloudKit's sign-in page hands the token back to",
         {},
         1,
         65535},
        {kCalDavServerKey, Type::Text, "",
         "CalDAV server address (https, or http to this machine); its password: tamsel-cli cloud sign-in"},
        {kCalDavUserKey, Type::Text, "", "User name on the CalDAV server"},
        {kCalDavCalendarKey, Type::Text, "",
         "Address of the CalDAV task list; empty: the \"Tamsel\" list, found or made on the server"},
        {kStoreLinkKey, Type::Text, kDefaultStoreLink, "Link at the end of share texts"},
        {"webPageStartPage", Type::Text, "",
         "The http or https page the web page window opens; when empty, the storeLink"},
        {"appearanceMode",
         Type::Choice,
         "System",
         "Light, Dark, or the desktop's colour scheme",
         {"Light", "Dark", "System"}},
        {"AppleInterfaceStyle", Type::Text, "", "\"Dark\" while the window is dark; kept by the window"},
        {"mainWindowGeometry", Type::Text, "", "Size and place of the main window; kept by the window"},
        {"taskTableColumnWidths", Type::Text, "", "Widths of the table's columns; kept by the window"},
    };
    return table;
}

const char* typeName(const SettingInfo& s)
{
    switch (s.type) {
    case Type::Text:
        return "text";
    case Type::Bool:
        return "true/false";
    case Type::Int:
        return "integer";
    case Type::Choice:
        return "choice";
    case Type::Secret:
        return "secret";
    }
    // Reached only by a value outside the enumerators. The switch has no default, so a compiler
    // that checks for it can point out an enumerator without a case.
    return "";
}

/// The type as the full listing shows it: the choices and ranges spelt out.
std::string typeText(const SettingInfo& s)
{
    // The CloudKit environment, for example, becomes "development|production": the bar goes before
    // each choice except the first. configSet puts the same text in its error message.
    if (s.type == Type::Choice) {
        std::string list;
        for (const std::string& c : s.choices)
            list += (list.empty() ? "" : "|") + c;
        return list;
    }
    // The callback port reads "integer 1 to 65535"; a row without limits of its own reads "integer
    // -2147483648 to 2147483647".
    if (s.type == Type::Int)
        return "integer " + std::to_string(s.min) + " to " + std::to_string(s.max);
    return typeName(s);
}

// The match is exact, case included. An unknown key leaves by the exception, so callers get a
// valid row and need no check of their own.
const SettingInfo& lookup(const std::string& key)
{
    for (const SettingInfo& s : settingsTable())
        if (s.key == key)
            return s;
    throw UsageError("no setting named \"" + key + "\" ('tamsel-cli config list --all' lists them)");
}

// Callers run this before they open the settings. The message names twilio-auth-token whatever row
// is passed, which fits as long as the table has a single Secret row.
[[noreturn]] void refuseSecret(const SettingInfo& s)
{
    throw CommandError(s.key + " is a secret and is kept in the keyring, not in the settings file; use "
                               "'tamsel-cli secret set twilio-auth-token', which reads it from standard input");
}

platform::Settings& openSettings()
{
    return platform::settings();
}

/// The stored value as text in the form `config set` takes.
std::string storedText(const platform::Settings& settings, const SettingInfo& s)
{
    // Text and Choice share the default branch. A Secret would come through it in the clear too,
    // so configList masks it and configGet refuses it before calling this. Both also test
    // contains() first, so that an absent key is skipped or shown with the table's default.
    switch (s.type) {
    case Type::Bool:
        return settings.getBool(s.key) ? "true" : "false";
    case Type::Int:
        return std::to_string(settings.getInt(s.key));
    default:
        return settings.getString(s.key);
    }
}

// Markdown cells: the table's texts hold no line breaks, only the column bar needs escaping.
std::string cell(const std::string& text)
{
    std::string out;
    for (char c : text) {
        // Choices are joined with bars, so "development|production" must become
        // "development\|production" or the row would gain a column.
        if (c == '|')
            out += '\\';
        out += c;
    }
    return out;
}

int configList(Context& ctx)
{
    // Tested first, so that --markdown alone is an error and doesn't fall through to the list of
    // stored settings.
    if (ctx.args.has("markdown") && !ctx.args.has("all"))
        throw UsageError("--markdown needs --all");
    // This branch returns before the settings are opened: the output depends on the table alone
    // and is the same for every user.
    if (ctx.args.has("markdown")) {
        ctx.out << "| Key | Type | Default | Meaning |\n|---|---|---|---|\n";
        for (const SettingInfo& s : settingsTable())
            ctx.out << "| `" << s.key << "` | " << cell(typeText(s)) << " | "
                    << (s.defaultValue.empty() ? "" : "`" + cell(s.defaultValue) + "`") << " | " << cell(s.meaning)
                    << " |\n";
        return kExitOk;
    }
    const platform::Settings& settings = openSettings();
    if (ctx.args.has("all")) {
        for (const SettingInfo& s : settingsTable()) {
            ctx.out << s.key << "\n    type: " << typeText(s)
                    << "\n    default: " << (s.defaultValue.empty() ? "(empty)" : s.defaultValue) << "\n    "
                    << s.meaning << '\n';
        }
        return kExitOk;
    }
    for (const SettingInfo& s : settingsTable()) {
        // The loop runs over the table, not the file, so a key in the file that the table lacks is
        // not shown.
        if (!settings.contains(s.key))
            continue;
        // The type is tested before storedText is called, so a secret's value is not even read
        // here.
        ctx.out << s.key << '=' << (s.type == Type::Secret ? "(hidden)" : storedText(settings, s)) << '\n';
    }
    return kExitOk;
}

int configGet(Context& ctx)
{
    const SettingInfo& s = lookup(ctx.args.positionals().at(0));
    if (s.type == Type::Secret)
        refuseSecret(s);
    const platform::Settings& settings = openSettings();
    // A default is printed unexpanded, for instance with a literal $XDG_DATA_HOME, and nothing in
    // the output tells it from a stored value.
    ctx.out << (settings.contains(s.key) ? storedText(settings, s) : s.defaultValue) << '\n';
    return kExitOk;
}

std::int64_t parseInt(const SettingInfo& s, const std::string& text)
{
    std::int64_t v = 0;
    // std::from_chars takes a minus sign but no plus, so a leading plus is stepped over: for "+5"
    // parsing starts at the 5.
    const char* first = text.data() + (text.starts_with('+') ? 1 : 0);
    auto [end, ec] = std::from_chars(first, text.data() + text.size(), v);
    // The whole text must be used up: "12ms" stops at the m and is refused. A number too large for
    // 64 bits sets ec, and 70000 for the callback port parses but exceeds its maximum of 65535.
    if (text.empty() || ec != std::errc() || end != text.data() + text.size() || first == end || v < s.min || v > s.max)
        throw UsageError(s.key + " needs a whole number from " + std::to_string(s.min) + " to " +
                         std::to_string(s.max) + ", not \"" + text + "\"");
    return v;
}

int configSet(Context& ctx)
{
    const SettingInfo& s = lookup(ctx.args.positionals().at(0));
    const std::string& value = ctx.args.positionals().at(1);
    if (s.type == Type::Secret)
        refuseSecret(s);
    platform::Settings& settings = openSettings();
    // Each branch leaves its setter's result here, so one test after the switch covers a failed
    // write of any type.
    bool written = false;
    switch (s.type) {
    case Type::Bool: {
        // The spellings are matched with their case, so "True" is refused. Only the bool is
        // stored: after "yes", config get prints "true".
        const bool on = value == "true" || value == "yes" || value == "1";
        if (!on && value != "false" && value != "no" && value != "0")
            throw UsageError(s.key + " needs true or false, not \"" + value + "\"");
        written = settings.setBool(s.key, on);
        break;
    }
    case Type::Int:
        // parseInt throws before setInt is called, so a bad number leaves the stored value as it
        // was.
        written = settings.setInt(s.key, parseInt(s, value));
        break;
    case Type::Choice:
        if (std::find(s.choices.begin(), s.choices.end(), value) == s.choices.end())
            throw UsageError(s.key + " needs one of " + typeText(s) + ", not \"" + value + "\"");
        // A choice that passed the check is stored as a plain string, just like Text, which has no
        // check. Secret can't arrive at the default branch because it was refused above.
        [[fallthrough]];
    default:
        written = settings.setString(s.key, value);
        break;
    }
    if (!written)
        throw CommandError("could not write the settings file " + settings.file().string());
    return kExitOk;
}

int configUnset(Context& ctx)
{
    const SettingInfo& s = lookup(ctx.args.positionals().at(0));
    platform::Settings& settings = openSettings();
    // An absent key counts as success and writes nothing. Secrets are deliberately not refused
    // here, as this is how a token left in the file can be removed by hand.
    if (settings.contains(s.key) && !settings.remove(s.key))
        throw CommandError("could not write the settings file " + settings.file().string());
    return kExitOk;
}

/// A secret the keyring keeps, and the setting that names the account it belongs to.
struct SecretInfo
{
    std::string name;
    std::string kind;
    // The key of a setting, not the account itself: secretSet reads the account from that setting
    // and files the secret under kind and account. Changing the setting later with config set does
    // not move a secret already saved.
    std::string accountKey;
};

// The names also stand in secretSet's error message and in the arguments and argumentWords of its
// registration; a new row needs all of them changed.
const std::vector<SecretInfo>& secretsTable()
{
    static const std::vector<SecretInfo> table = {
        {"twilio-auth-token", messaging::kSecretKind, messaging::kSidKey},
        {"cloudkit-api-token", cloud::kApiTokenKind, cloud::kCloudKitContainerKey},
    };
    return table;
}

/// Standard input without the line break that ends it.
std::string readSecret(std::istream& in)
{
    // Reads to the end of the input, not just one line, so line breaks inside the text stay part
    // of the secret.
    std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    // The order matters: "abc\r\n" loses the \n and then the \r. Tested the other way round, the
    // \r would stay in the secret. One line break at most is removed.
    if (text.ends_with('\n'))
        text.pop_back();
    if (text.ends_with('\r'))
        text.pop_back();
    return text;
}

int secretSet(Context& ctx)
{
    const std::string name = ctx.args.positionals().at(0);
    const SecretInfo* info = nullptr;
    for (const SecretInfo& s : secretsTable())
        if (s.name == name)
            info = &s;
    if (!info)
        throw UsageError("no secret named \"" + name + "\" (twilio-auth-token or cloudkit-api-token)");
    platform::Settings& settings = openSettings();
    const std::string account = settings.getString(info->accountKey);
    // The secret is filed under the account, so there must be one. Checking before standard input
    // is read spares the user entering a token that could not be saved.
    if (account.empty())
        throw CommandError("set " + info->accountKey + " first: tamsel-cli config set " + info->accountKey + " VALUE");
    const std::string secret = readSecret(std::cin);
    if (secret.empty())
        throw CommandError("no secret on standard input");
    platform::requireLibrary(platform::Library::Secret, "The keyring");
    platform::SecretServiceStore keyring;
    if (!keyring.available())
        throw CommandError("no keyring (Secret Service) is running; schedule send can take the Twilio auth token "
                           "from TAMSEL_TWILIO_SECRET instead");
    // Throwing here skips the removal below, so a token still in the settings file survives when
    // the keyring refuses the new one.
    if (!keyring.store(info->kind, account, secret))
        throw CommandError("the keyring did not take the secret");
    // The plain copy an earlier version kept is obsolete once the keyring holds the token.
    if (info->kind == messaging::kSecretKind && settings.contains(messaging::kLegacySecretKey))
        settings.remove(messaging::kLegacySecretKey);
    // The confirmation goes to the error stream and names the account, not the token; standard
    // output stays empty.
    ctx.err << "Saved " << name << " for " << account << " in the keyring\n";
    return kExitOk;
}

// The words offered for KEY by the completion scripts. Secrets are left out because get and set
// refuse them; config unset still accepts such a key when it is typed in full.
std::vector<std::string> settingKeys()
{
    std::vector<std::string> keys;
    for (const SettingInfo& s : settingsTable())
        if (s.type != Type::Secret)
            keys.push_back(s.key);
    return keys;
}

const Registration configGroup{Group{"config", "Read and change the settings"}};
// The empty value names mark both options as plain flags. That --markdown needs --all is not
// expressed here; configList enforces it.
const Registration listCommand{Command{
    .group = "config",
    .name = "list",
    .summary = "Print the settings the file holds, or every setting there is",
    .options = {{"all", "", "Every setting with its type, default and meaning"},
                {"markdown", "", "With --all: as a Markdown table"}},
    .details = "Without --all each line is KEY=VALUE for a setting the file holds. The settings file is "
               "$XDG_CONFIG_HOME/tamsel/settings.json.",
    .run = configList,
}};
// The limits on positionals match what the handler reads: configGet takes argument 0 without
// counting first.
const Registration getCommand{Command{
    .group = "config",
    .name = "get",
    .summary = "Print a setting's value, or its default when it is not set",
    .arguments = "KEY",
    .minPositionals = 1,
    .maxPositionals = 1,
    .run = configGet,
    .argumentWords = settingKeys(),
}};
// argumentWords covers only the first argument, so the shells complete KEY; "VALUE" names neither
// a file nor a set of choices, and nothing is offered for it.
const Registration setCommand{Command{
    .group = "config",
    .name = "set",
    .summary = "Change a setting",
    .arguments = "KEY VALUE",
    .minPositionals = 2,
    .maxPositionals = 2,
    .details = "The value is checked against the setting's type: true or false, a whole number in its range, one "
               "of its choices, or any text. Secrets are not kept in the file: see 'tamsel-cli secret set'.",
    .run = configSet,
    .argumentWords = settingKeys(),
}};
const Registration unsetCommand{Command{
    .group = "config",
    .name = "unset",
    .summary = "Remove a setting, so that its default applies",
    .arguments = "KEY",
    .minPositionals = 1,
    .maxPositionals = 1,
    .details = "Also removes a Twilio auth token an earlier version left in the file.",
    .run = configUnset,
    .argumentWords = settingKeys(),
}};

const Registration secretGroup{Group{"secret", "Keep the account tokens in the keyring"}};
// The bar in the arguments makes the completion table split them into two words; argumentWords
// then replaces that entry with the same two.
const Registration secretSetCommand{Command{
    .group = "secret",
    .name = "set",
    .summary = "Save a token in the keyring, read from standard input",
    .arguments = "twilio-auth-token|cloudkit-api-token",
    .minPositionals = 1,
    .maxPositionals = 1,
    .details = "The token is stored for the account the settings name: twilioSID for the Twilio auth token, "
               "cloudKitContainer for the CloudKit API token. It is read from standard input, so that it shows "
               "in no command line or shell history:\n"
               "  tamsel-cli secret set twilio-auth-token < token.txt",
    .run = secretSet,
    .argumentWords = {"twilio-auth-token", "cloudkit-api-token"},
}};

} // namespace
} // namespace tamsel::cli
