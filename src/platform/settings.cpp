#include "platform/settings.h"

#include "platform/file_io.h"
#include "platform/log.h"
#include "platform/paths.h"

#include <cstdlib>
#include <utility>

namespace tamsel::platform {

using nlohmann::json;

Settings::Settings(std::filesystem::path file) : m_file(std::move(file)) {}

std::filesystem::path Settings::defaultFile()
{
    return configDir() / "settings.json";
}

json Settings::load() const
{
    ReadResult r = readFile(m_file);
    if (r.status != ReadStatus::Ok || r.data.empty())
        return json::object();
    json parsed = json::parse(r.data, nullptr, false);
    if (parsed.is_discarded() || !parsed.is_object()) {
        std::string error;
        m_keptAside = keepAside(m_file, &error);
        logLine("Error: the settings file " + m_file.string() + " could not be read and " +
                (m_keptAside ? "was kept as " + m_keptAside->string() : "could not be moved: " + error));
        return json::object();
    }
    return parsed;
}

json Settings::stored(const std::string& key) const
{
    std::lock_guard lock(m_mutex);
    json all = load();
    auto it = all.find(key);
    return it == all.end() ? json() : std::move(*it);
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
    if (v.is_number_integer())
        return v.get<std::int64_t>();
    if (v.is_number())
        return static_cast<std::int64_t>(v.get<double>());
    if (v.is_boolean())
        return v.get<bool>() ? 1 : 0;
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

bool Settings::contains(const std::string& key) const
{
    std::lock_guard lock(m_mutex);
    return load().contains(key);
}

bool Settings::change(const std::string& key, const json* value)
{
    std::lock_guard lock(m_mutex);
    json all = load();
    if (value)
        all[key] = *value;
    else
        all.erase(key);
    WriteResult w = writeFileAtomically(m_file, all.dump(2, ' ', false, json::error_handler_t::replace) + "\n");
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
