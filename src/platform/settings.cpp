// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/settings.h"

#include "platform/file_io.h"
#include "platform/log.h"
#include "platform/paths.h"

#include <cstdlib>
#include <utility>

namespace tamsel::platform {

using nlohmann::json;

// Reads and writes one JSON object on disk, keeping no copy of it in memory between calls. Getters
// go through stored(), which loads the file and picks one key, and then convert the value; setters
// and remove() go through change(), which loads, edits and rewrites the whole file. load() decides
// for both paths what a missing, empty or broken file means. It expects m_mutex to be held
// already, because it updates the kept-aside state; the file lock is taken after the mutex.
Settings::Settings(std::filesystem::path file) : m_file(std::move(file)) {}

std::filesystem::path Settings::defaultFile()
{
    return configDir() / "settings.json";
}

// The first pass runs without the file lock; a bad file sends it round once more under the lock,
// and only that second pass may move the file. With `locked` true it takes no lock itself, so
// change() can call it while holding one.
std::optional<json> Settings::load(bool locked) const
{
    ReadResult r = readFile(m_file);
    if (r.status == ReadStatus::Missing || (r.status == ReadStatus::Ok && r.data.empty()))
        return json::object();
    if (r.status == ReadStatus::Ok) {
        // With exceptions off, bad syntax gives a discarded value. A valid document such as [1, 2]
        // is turned down too, since settings are looked up by key.
        json parsed = json::parse(r.data, nullptr, false);
        if (!parsed.is_discarded() && parsed.is_object())
            return parsed;
        r.error = "not a JSON object";
    }
    if (!locked) {
        // Another program may be putting a good file in place this instant: look again under the
        // lock before moving anything, so that it is never a good file that goes aside.
        FileLock lock(m_file);
        return load(true);
    }
    std::string error;
    m_keptAside = keepAside(m_file, &error);
    // A successful move is logged each time, a failed one only if no unreadable file was reported
    // before, as later reads would meet the same file again.
    if (m_keptAside || !m_toldUnreadable)
        logLine("Error: the settings file " + m_file.string() + " could not be read (" + r.error + ") and " +
                (m_keptAside ? "was kept as " + m_keptAside->string()
                             : "could not be moved aside (" + error + "); it is not overwritten"));
    m_toldUnreadable = true;
    if (!m_keptAside)
        return std::nullopt;
    return json::object();
}

json Settings::stored(const std::string& key) const
{
    std::lock_guard lock(m_mutex);
    std::optional<json> all = load(false);
    if (!all)
        return json();
    auto it = all->find(key);
    return it == all->end() ? json() : std::move(*it);
}

// Each getter reads a value of another type as its own where that makes sense; anything else,
// an absent key included, reads as the type's empty value.

std::string Settings::getString(const std::string& key) const
{
    const json v = stored(key);
    if (v.is_string())
        return v.get<std::string>();
    if (v.is_number_integer())
        return std::to_string(v.get<std::int64_t>());
    if (v.is_number())
        return v.dump();
    return {};
}

bool Settings::getBool(const std::string& key) const
{
    const json v = stored(key);
    if (v.is_boolean())
        return v.get<bool>();
    if (v.is_number())
        return v.get<double>() != 0.0;
    if (v.is_string()) {
        const std::string s = v.get<std::string>();
        return s == "true" || s == "YES" || s == "yes" || s == "1";
    }
    return false;
}

std::int64_t Settings::getInt(const std::string& key) const
{
    const json v = stored(key);
    // Integers come before the general number case because a detour through double would round
    // large ones: 9007199254740993 would become 9007199254740992.
    if (v.is_number_integer())
        return v.get<std::int64_t>();
    // The cast drops the fraction, so 3.9 reads as 3 and -3.9 as -3.
    if (v.is_number())
        return static_cast<std::int64_t>(v.get<double>());
    if (v.is_boolean())
        return v.get<bool>() ? 1 : 0;
    // Leading digits count and the rest is ignored: "12abc" reads as 12, "abc" as 0.
    if (v.is_string())
        return std::strtoll(v.get<std::string>().c_str(), nullptr, 10);
    return 0;
}

double Settings::getDouble(const std::string& key) const
{
    const json v = stored(key);
    if (v.is_number())
        return v.get<double>();
    if (v.is_boolean())
        return v.get<bool>() ? 1.0 : 0.0;
    if (v.is_string())
        return std::strtod(v.get<std::string>().c_str(), nullptr);
    return 0.0;
}

// A key that holds null counts as present, though the getters read it as empty.
bool Settings::contains(const std::string& key) const
{
    std::lock_guard lock(m_mutex);
    const std::optional<json> all = load(false);
    return all && all->contains(key);
}

// A null `value` removes the key; removing an absent one still rewrites the file.
bool Settings::change(const std::string& key, const json* value)
{
    std::lock_guard lock(m_mutex);
    FileLock fileLock(m_file);
    std::optional<json> all = load(true);
    if (!all) {
        logLine("Error: the setting " + key + " was not saved: " + m_file.string() + " is in the way");
        return false;
    }
    if (value)
        (*all)[key] = *value;
    else
        all->erase(key);
    // The settings name the user's accounts and numbers: a new file is the user's alone.
    WriteOptions options;
    options.privateFile = true;
    // The replace handler writes U+FFFD for invalid UTF-8, where the default one would make dump()
    // throw.
    WriteResult w =
        writeFileAtomically(m_file, all->dump(2, ' ', false, json::error_handler_t::replace) + "\n", options);
    if (!w.ok)
        logLine("Error: " + w.error);
    return w.ok;
}

bool Settings::setString(const std::string& key, const std::string& value)
{
    json v = value;
    return change(key, &v);
}

bool Settings::setBool(const std::string& key, bool value)
{
    json v = value;
    return change(key, &v);
}

bool Settings::setInt(const std::string& key, std::int64_t value)
{
    json v = value;
    return change(key, &v);
}

bool Settings::setDouble(const std::string& key, double value)
{
    json v = value;
    return change(key, &v);
}

bool Settings::remove(const std::string& key)
{
    return change(key, nullptr);
}

std::optional<std::filesystem::path> Settings::keptAside() const
{
    std::lock_guard lock(m_mutex);
    return m_keptAside;
}

} // namespace tamsel::platform
