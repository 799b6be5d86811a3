/*
 * Holds repeat rules in memory as a map from task key to rule text and keeps them on disk as one
 * JSON file. load() replaces the map with the file's contents, while setRule() and apply() change
 * only the map, so a change reaches the disk only with a later save(). load() and save() leave the
 * reason for a reported failure in m_error.
 */
#include "model/rule_file.h"

#include "platform/file_io.h"
#include "platform/paths.h"

#include <nlohmann/json.hpp>

#include <system_error>

namespace tamsel {

namespace fs = std::filesystem;
using json = nlohmann::json;

fs::path RuleFile::defaultPath()
{
    return platform::dataDir() / "rules.json";
}

RuleFile::RuleFile(fs::path path) : m_path(std::move(path)) {}

bool RuleFile::load()
{
    m_rules.clear();
    m_error.clear();
    const platform::ReadResult read = platform::readFile(m_path);
    // No file means no rules, the state save() leaves behind when the map is empty.
    if (read.status == platform::ReadStatus::Missing)
        return true;
    if (read.status != platform::ReadStatus::Ok) {
        m_error = "the repeat rules (" + m_path.string() + ") could not be read: " + read.error;
        return false;
    }
    try {
        const json j = json::parse(read.data);
        // at() throws when "rules" is absent, and get() when a value is no string; both count as
        // damage.
        for (const auto& [key, value] : j.at("rules").items())
            m_rules[key] = value.get<std::string>();
        return true;
    } catch (const std::exception&) {
        // Entries read before the exception must not remain as a partial set.
        m_rules.clear();
        m_error = "the repeat rules (" + m_path.string() + ") are damaged; move the file away to start afresh";
        return false;
    }
}

bool RuleFile::save()
{
    std::error_code ec;
    if (m_rules.empty()) {
        fs::remove(m_path, ec);
        return true;
    }
    fs::create_directories(m_path.parent_path(), ec);
    json rules = json::object();
    for (const auto& [key, rule] : m_rules)
        rules[key] = rule;
    const json j{{"version", 1}, {"rules", std::move(rules)}};
    const platform::WriteResult written = platform::writeFileAtomically(m_path, j.dump(1, '\t') + "\n");
    if (!written.ok)
        m_error = "the repeat rules could not be saved: " + written.error;
    return written.ok;
}

// An empty string stands for "no rule", so a RuleStep can add a rule (empty `before`) or remove
// one (empty `after`).
std::string RuleFile::rule(const std::string& key) const
{
    auto it = m_rules.find(key);
    return it == m_rules.end() ? std::string() : it->second;
}

void RuleFile::setRule(const std::string& key, const std::string& rule)
{
    if (rule.empty())
        m_rules.erase(key);
    else
        m_rules[key] = rule;
}

std::optional<std::string> RuleFile::apply(const Change& change)
{
    // Every step is checked before the first is written: if the second of two steps mismatches,
    // the first is not applied either.
    for (const RuleStep& step : change.rules)
        if (rule(step.key) != step.before)
            return "the repeat rule of the task was changed since";
    for (const RuleStep& step : change.rules)
        setRule(step.key, step.after);
    return std::nullopt;
}

} // namespace tamsel
