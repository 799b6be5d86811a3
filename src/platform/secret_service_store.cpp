// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/secret_service_store.h"

#include "platform/log.h"

#include <libsecret/secret.h>

namespace tamsel::platform {

namespace {

// Stores, looks up and clears secrets in the desktop's keyring through libsecret, each found by
// its kind and account under one shared schema. Each of these operations first asks available,
// which queries the session bus, and gives up early when no Secret Service is running or can be
// started. Errors of the libsecret calls end in logError and turn into an empty or false result.
const SecretSchema* schema()
{
    // Only the kind and the account are attributes: the keyring keeps attributes unencrypted.
    static const SecretSchema s = {"org.tamsel.Credential",
                                   SECRET_SCHEMA_NONE,
                                   {
                                       {"kind", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                       {"account", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                       {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING},
                                   },
                                   0,
                                   nullptr,
                                   nullptr,
                                   nullptr,
                                   nullptr,
                                   nullptr,
                                   nullptr,
                                   nullptr};
    return &s;
}

// Takes ownership of the error and frees it, so callers must not touch it afterwards. Null is
// ignored.
void logError(const char* what, GError* error)
{
    if (!error)
        return;
    // GLib's messages name the D-Bus call and the reason, never a stored secret.
    logLine(std::string("Keyring: ") + what + " failed: " + (error->message ? error->message : "unknown error"));
    g_error_free(error);
}

// Asks the bus daemon one of two kinds of question. With a name the reply is a single boolean;
// with null it is a list of names, searched for the Secret Service. A failed call, or no answer
// within 3000 ms, counts as no.
bool busNameAnswers(GDBusConnection* bus, const char* method, const char* name)
{
    GError* error = nullptr;
    // The call consumes the floating reference that g_variant_new returns, so the parameters need
    // no unref here.
    GVariant* reply = g_dbus_connection_call_sync(
        bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", method,
        name ? g_variant_new("(s)", name) : nullptr, nullptr, G_DBUS_CALL_FLAGS_NONE, 3000, nullptr, &error);
    if (!reply) {
        g_error_free(error);
        return false;
    }
    bool found = false;
    if (name) {
        // The "b" format writes a whole gboolean, which is wider than a C++ bool, so the result
        // cannot go straight into found.
        gboolean has = FALSE;
        g_variant_get(reply, "(b)", &has);
        found = has;
    } else {
        GVariantIter* iter = nullptr;
        const gchar* each = nullptr;
        g_variant_get(reply, "(as)", &iter);
        // "&s" lends a pointer into the reply instead of copying, so the names are not freed and
        // the reply must outlive this loop.
        while (g_variant_iter_next(iter, "&s", &each))
            if (g_strcmp0(each, "org.freedesktop.secrets") == 0)
                found = true;
        g_variant_iter_free(iter);
    }
    g_variant_unref(reply);
    return found;
}

} // namespace

SecretServiceStore::SecretServiceStore(std::string label) : m_label(std::move(label)) {}

const char* SecretServiceStore::schemaName()
{
    return schema()->name;
}

bool SecretServiceStore::available()
{
    GError* error = nullptr;
    GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
    if (!bus) {
        TAMSEL_TRACE("Keyring: no session bus: " << (error && error->message ? error->message : ""));
        if (error)
            g_error_free(error);
        return false;
    }
    // A service that is not running yet still counts if the bus can start it on demand, so the
    // second question is asked only when the first says no.
    bool ok = busNameAnswers(bus, "NameHasOwner", "org.freedesktop.secrets") ||
              busNameAnswers(bus, "ListActivatableNames", nullptr);
    g_object_unref(bus);
    return ok;
}

std::optional<std::string> SecretServiceStore::lookup(const std::string& kind, const std::string& account)
{
    if (!available())
        return std::nullopt;
    GError* error = nullptr;
    gchar* value = secret_password_lookup_sync(schema(), nullptr, &error, "kind", kind.c_str(), "account",
                                               account.c_str(), nullptr);
    // A null value alone means that nothing matched; only the error tells a failure apart from
    // that.
    if (error) {
        logError("lookup", error);
        if (value)
            secret_password_free(value);
        return std::nullopt;
    }
    if (!value)
        return std::nullopt;
    // Copied first, because the buffer came from libsecret and has to go back through
    // secret_password_free.
    std::string result(value);
    secret_password_free(value);
    return result;
}

bool SecretServiceStore::store(const std::string& kind, const std::string& account, const std::string& secret)
{
    if (!available())
        return false;
    GError* error = nullptr;
    // With m_label "App", kind "sms" and account "bob" this gives "App: sms (bob)"; an empty
    // account leaves "App: sms".
    const std::string label = m_label + ": " + kind + (account.empty() ? "" : " (" + account + ")");
    // The final null ends the attribute pairs. An item with the same kind and account is updated,
    // not duplicated.
    gboolean ok =
        secret_password_store_sync(schema(), SECRET_COLLECTION_DEFAULT, label.c_str(), secret.c_str(), nullptr, &error,
                                   "kind", kind.c_str(), "account", account.c_str(), nullptr);
    if (error) {
        logError("store", error);
        return false;
    }
    return ok;
}

bool SecretServiceStore::clear(const std::string& kind, const std::string& account)
{
    if (!available())
        return false;
    GError* error = nullptr;
    // False without an error only means there was nothing to remove.
    secret_password_clear_sync(schema(), nullptr, &error, "kind", kind.c_str(), "account", account.c_str(), nullptr);
    if (error) {
        logError("clear", error);
        return false;
    }
    return true;
}

} // namespace tamsel::platform
