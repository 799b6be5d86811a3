#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace tamsel::messaging {

/// The systemd user timer and service that send the schedules each day by themselves: the service
/// runs `tamsel-cli schedule send --daily --days N` with the recipients chosen; the timer starts it
/// at a time of day, and once at the next start after a run the computer was off for
/// (Persistent=true). `--daily` makes a second run on the same day send nothing.
struct ScheduleTimer
{
    std::string program; ///< the absolute path of tamsel-cli
    int hour = 7;
    int minute = 0;
    int days = 1;                     ///< the range: today and the days after it
    std::vector<std::string> options; ///< the recipients, as schedule send takes them ("--clients", "Ann")
    std::string taskFile;             ///< --file, when one was given

    static constexpr const char* kName = "tamsel-schedule";
    /// $XDG_CONFIG_HOME/systemd/user (default ~/.config/systemd/user).
    static std::filesystem::path unitDir();

    std::string timerUnit() const;
    std::string serviceUnit() const;
};

/// One word of an ExecStart line as systemd reads it back as it is: in double quotes, with "\",
/// the quote, "%" and "$" escaped, control characters refused (an empty result).
std::string systemdWord(std::string_view word);

} // namespace tamsel::messaging
