#pragma once

#include "model/change.h"

#include <filesystem>
#include <map>
#include <optional>
#include <string>

namespace tamsel {

/// The repeat rules of the tasks, which a row of the task list cannot hold: "rules.json" in the data
/// folder, one RRULE text per task key. It is changed only by `ChangeWriter`, under the task list's
/// lock and with the change it belongs to, so the list, the rules and the journal tell one story.
class RuleFile
{
public:
    /// $XDG_DATA_HOME/tamsel/rules.json.
    static std::filesystem::path defaultPath();

    explicit RuleFile(std::filesystem::path path = defaultPath());
    const std::filesystem::path& path() const { return m_path; }

    /// Reads the file; a missing one holds no rules. False, with `lastError()`, when it exists but
    /// cannot be read: it is then never written over.
    bool load();
    /// Writes the rules atomically (the file goes when no rule is left).
    bool save();

    /// The task's rule; empty when it does not repeat.
    std::string rule(const std::string& key) const;
    /// Sets (or with an empty text, clears) the task's rule.
    void setRule(const std::string& key, const std::string& rule);
    const std::map<std::string, std::string>& rules() const { return m_rules; }

    /// Applies the change's rule steps, or none: a step whose task's rule is no longer `before`
    /// gives the reason and changes nothing.
    std::optional<std::string> apply(const Change& change);

    const std::string& lastError() const { return m_error; }

private:
    std::filesystem::path m_path;
    std::map<std::string, std::string> m_rules;
    std::string m_error;
};

} // namespace tamsel
