// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace tamsel::platform {

/// The per-user settings: one JSON object in $XDG_CONFIG_HOME/tamsel/settings.json, read afresh
/// at each use (so another program's change is seen at once) and replaced atomically on each change.
/// Each change reads, changes one key and writes under an advisory lock shared by every program, so
/// that writers in several processes never drop each other's keys.
/// A key that is absent reads as "", false or 0. A file that cannot be read or parsed is kept aside
/// (the log says so once) and the program goes on with empty settings; while such a file cannot be
/// moved aside, nothing is written over it.
class Settings
{
public:
    explicit Settings(std::filesystem::path file);

    /// The file under the user's configuration folder.
    static std::filesystem::path defaultFile();

    std::string getString(const std::string& key) const;
    bool getBool(const std::string& key) const;
    std::int64_t getInt(const std::string& key) const;
    double getDouble(const std::string& key) const;
    bool contains(const std::string& key) const;

    /// Each setter writes the file; false when it could not be written (the value is then lost).
    bool setString(const std::string& key, const std::string& value);
    bool setBool(const std::string& key, bool value);
    bool setInt(const std::string& key, std::int64_t value);
    bool setDouble(const std::string& key, double value);
    bool remove(const std::string& key);

    const std::filesystem::path& file() const { return m_file; }
    /// Where an unparsable settings file was kept, when that happened in this run.
    std::optional<std::filesystem::path> keptAside() const;

private:
    /// The settings as the file holds them now; nothing while a file that cannot be read or parsed
    /// is still in place. `locked`: the caller holds the file's lock.
    std::optional<nlohmann::json> load(bool locked) const;
    /// The value under the key as the file holds it now; null when the key is absent.
    nlohmann::json stored(const std::string& key) const;
    bool change(const std::string& key, const nlohmann::json* value);

    std::filesystem::path m_file;
    mutable std::mutex m_mutex;
    mutable std::optional<std::filesystem::path> m_keptAside;
    mutable bool m_toldUnreadable = false;
};

} // namespace tamsel::platform
