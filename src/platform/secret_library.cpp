// SPDX-License-Identifier: GPL-3.0-or-later
// libsecret (and the GLib, GIO and GObject libraries under it), loaded when the keyring is first
// asked rather than when the program starts.
//
// Those libraries and theirs (libmount, libselinux, libgcrypt, PCRE2, libffi and more) took a
// good part of every task command's start-up, though only the commands that need a secret (SMS,
// the cloud backends that sign in) use them. The program is therefore not linked with them: this
// file defines the few functions the keyring code calls, and each opens libsecret once for the
// process and calls the library's function. The keyring code keeps using <libsecret/secret.h>.
//
// The variadic calls are passed on through the library's own va_list forms: the attribute pairs
// become the attribute table libsecret would build from them, the GVariant formats go to
// g_variant_new_va and g_variant_get_va.
//
// Without the library the keyring is simply not there: no session bus is found, nothing is stored
// or looked up, as on a desktop without a Secret Service.
//
// The definitions are hidden, for this program's own code only: the window's toolkit links GLib
// itself and keeps calling it directly.

// First, so that the C and thread headers it brings keep their default visibility.
#include "platform/shared_library.h"

#pragma GCC visibility push(hidden)
#include <libsecret/secret.h>
#pragma GCC visibility pop

#include <cstdarg>
#include <cstring>
#include <string>

namespace {

// GLib's libraries come with libsecret and are found through its handle.
constinit tamsel::platform::OnDemandLibrary& theLibrary =
    tamsel::platform::onDemandLibraries[static_cast<int>(tamsel::platform::Library::Secret)];

} // namespace

#pragma GCC visibility push(hidden)
extern "C" {

GDBusConnection* g_bus_get_sync(GBusType type, GCancellable* cancellable, GError** error)
{
    TAMSEL_LIBRARY_FIND(theLibrary, g_bus_get_sync);
    return real ? real(type, cancellable, error) : nullptr;
}

GVariant* g_dbus_connection_call_sync(GDBusConnection* connection, const gchar* busName, const gchar* objectPath,
                                      const gchar* interfaceName, const gchar* methodName, GVariant* parameters,
                                      const GVariantType* replyType, GDBusCallFlags flags, gint timeoutMs,
                                      GCancellable* cancellable, GError** error)
{
    TAMSEL_LIBRARY_FIND(theLibrary, g_dbus_connection_call_sync);
    return real ? real(connection, busName, objectPath, interfaceName, methodName, parameters, replyType, flags,
                       timeoutMs, cancellable, error)
                : nullptr;
}

void g_error_free(GError* error)
{
    TAMSEL_LIBRARY_FIND(theLibrary, g_error_free);
    if (real && error)
        real(error);
}

void g_object_unref(gpointer object)
{
    TAMSEL_LIBRARY_FIND(theLibrary, g_object_unref);
    if (real && object)
        real(object);
}

int g_strcmp0(const char* a, const char* b)
{
    if (!a)
        return -(a != b);
    if (!b)
        return a != b;
    return std::strcmp(a, b);
}

GVariant* g_variant_new(const gchar* format, ...)
{
    TAMSEL_LIBRARY_FIND(theLibrary, g_variant_new_va);
    if (!real)
        return nullptr;
    va_list args;
    va_start(args, format);
    GVariant* value = real(format, nullptr, &args);
    va_end(args);
    return value;
}

void g_variant_get(GVariant* value, const gchar* format, ...)
{
    TAMSEL_LIBRARY_FIND(theLibrary, g_variant_get_va);
    if (!real || !value)
        return;
    va_list args;
    va_start(args, format);
    real(value, format, nullptr, &args);
    va_end(args);
}

// As GLib does it: the next child, read by the format; the container keeps the child alive, so
// "&s" strings stay valid after the child's reference is dropped.
gboolean g_variant_iter_next(GVariantIter* iter, const gchar* format, ...)
{
    static auto* const next = theLibrary.find<decltype(g_variant_iter_next_value)>("g_variant_iter_next_value");
    static auto* const get = theLibrary.find<decltype(g_variant_get_va)>("g_variant_get_va");
    static auto* const unref = theLibrary.find<decltype(g_variant_unref)>("g_variant_unref");
    if (!next || !get || !unref || !iter)
        return FALSE;
    GVariant* child = next(iter);
    if (!child)
        return FALSE;
    va_list args;
    va_start(args, format);
    get(child, format, nullptr, &args);
    va_end(args);
    unref(child);
    return TRUE;
}

void g_variant_iter_free(GVariantIter* iter)
{
    TAMSEL_LIBRARY_FIND(theLibrary, g_variant_iter_free);
    if (real && iter)
        real(iter);
}

void g_variant_unref(GVariant* value)
{
    TAMSEL_LIBRARY_FIND(theLibrary, g_variant_unref);
    if (real && value)
        real(value);
}

} // extern "C"

namespace {

// The attribute table of the name/value pairs that follow a variadic call's fixed arguments.
GHashTable* attributesOf(const SecretSchema* schema, va_list args)
{
    static auto* const build = theLibrary.find<decltype(secret_attributes_buildv)>("secret_attributes_buildv");
    return build ? build(schema, args) : nullptr;
}

void release(GHashTable* table)
{
    static auto* const unref = theLibrary.find<decltype(g_hash_table_unref)>("g_hash_table_unref");
    if (unref && table)
        unref(table);
}

// What the variadic calls share: the attribute table of the pairs in `args` is built, handed with
// the library's va_list form `real` to `call`, and released; `fallback` without either of them.
template <typename Result, typename Function, typename Call>
Result withAttributes(Function* real, const SecretSchema* schema, va_list args, Result fallback, Call call)
{
    if (!real)
        return fallback;
    GHashTable* attributes = attributesOf(schema, args);
    if (!attributes)
        return fallback;
    const Result result = call(real, attributes);
    release(attributes);
    return result;
}

} // namespace

extern "C" {

gchar* secret_password_lookup_sync(const SecretSchema* schema, GCancellable* cancellable, GError** error, ...)
{
    TAMSEL_LIBRARY_FIND(theLibrary, secret_password_lookupv_sync);
    va_list args;
    va_start(args, error);
    gchar* value = withAttributes(real, schema, args, static_cast<gchar*>(nullptr),
                                  [&](auto* lookup, GHashTable* a) { return lookup(schema, a, cancellable, error); });
    va_end(args);
    return value;
}

gboolean secret_password_store_sync(const SecretSchema* schema, const gchar* collection, const gchar* label,
                                    const gchar* password, GCancellable* cancellable, GError** error, ...)
{
    TAMSEL_LIBRARY_FIND(theLibrary, secret_password_storev_sync);
    va_list args;
    va_start(args, error);
    const gboolean ok = withAttributes(real, schema, args, gboolean(FALSE), [&](auto* store, GHashTable* a) {
        return store(schema, a, collection, label, password, cancellable, error);
    });
    va_end(args);
    return ok;
}

gboolean secret_password_clear_sync(const SecretSchema* schema, GCancellable* cancellable, GError** error, ...)
{
    TAMSEL_LIBRARY_FIND(theLibrary, secret_password_clearv_sync);
    va_list args;
    va_start(args, error);
    const gboolean ok = withAttributes(real, schema, args, gboolean(FALSE), [&](auto* clear, GHashTable* a) {
        return clear(schema, a, cancellable, error);
    });
    va_end(args);
    return ok;
}

void secret_password_free(gchar* password)
{
    TAMSEL_LIBRARY_FIND(theLibrary, secret_password_free);
    if (real && password)
        real(password);
}

} // extern "C"
#pragma GCC visibility pop
