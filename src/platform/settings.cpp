#include "platform/settings.h"

#include "platform/file_io.h"
#include "platform/log.h"
#include "platform/paths.h"

#include <cstdlib>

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

std::string Settings::getString(const std::string& key) const
{
    std::lock_guard lock(m_mutex);
    json all = load();
    auto it = all.find(key);
    if (it == all.end())
        return {};
    if (it->is_string())
        return it->get<std::string>();
    if (it->is_number_integer())
        return std::to_string(it->get<std::int64_t>());
    if (it->is_number())
        return it->dump();
    return {};
}

bool Settings::getBool(const std::string& key) const
{
    std::lock_guard lock(m_mutex);
    json all = load();
    auto it = all.find(key);
    if (it == all.end())
        return false;
    if (it->is_boolean())
        return it->get<bool>();
    if (it->is_number())
        return it->get<double>() != 0.0;
    if (it->is_string()) {
        const std::string s = it->get<std::string>();
        return s == "true" || s == "YES" || s == "yes" || s == "1";
    }
    return false;
}

std::int64_t Settings::getInt(const std::string& key) const
{
    std::lock_guard lock(m_mutex);
    json all = load();
    auto it = all.find(key);
    if (it == all.end())
        return 0;
    if (it->is_number_integer())
        return it->get<std::int64_t>();
    if (it->is_number())
        return static_cast<std::int64_t>(it->get<double>());
    if (it->is_boolean())
        return it->get<bool>() ? 1 : 0;
    if (it->is_string())
        return std::strtoll(it->get<std::string>().c_str(), nullptr, 10);
    return 0;
}

double Settings::getDouble(const std::string& key) const
{
    std::lock_guard lock(m_mutex);
    json all = load();
    auto it = all.find(key);
    if (it == all.end())
        return 0.0;
    if (it->is_number())
        return it->get<double>();
    if (it->is_boolean())
        return it->get<bool>() ? 1.0 : 0.0;
    if (it->is_string())
        return std::strtod(it->get<std::string>().c_str(), nullptr);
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
