/*
 * Builds the text of a systemd user timer and of the one-shot service it starts, and names the
 * directory for such units; nothing here writes to disk. The timer refers to the service by
 * `kName`, so the service has to be stored as `tamsel-schedule.service`. The program, the task
 * file and the options pass through `systemdWord`, so that spaces, quotes, "%" and "$" in them
 * reach the command as they are.
 */
#include "messaging/schedule_timer.h"

#include <cstdio>
#include <cstdlib>

namespace tamsel::messaging {

namespace fs = std::filesystem;

fs::path ScheduleTimer::unitDir()
{
    const char* config = std::getenv("XDG_CONFIG_HOME");
    // A relative path is passed over, as the XDG rules ask, and the default under HOME is used.
    if (config && *config == '/')
        return fs::path(config) / "systemd" / "user";
    const char* home = std::getenv("HOME");
    return fs::path(home ? home : "") / ".config" / "systemd" / "user";
}

std::string systemdWord(std::string_view word)
{
    std::string out = "\"";
    for (char c : word) {
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7f)
            return {};
        if (c == '\\' || c == '"')
            out += '\\';
        // "%" starts a specifier and "$" a variable in ExecStart, even inside quotes.
        if (c == '%')
            out += '%';
        if (c == '$')
            out += '$';
        out += c;
    }
    return out + '"';
}

std::string ScheduleTimer::timerUnit() const
{
    char at[16];
    // Hour 7 and minute 5 give "07:05:00".
    std::snprintf(at, sizeof at, "%02d:%02d:00", hour, minute);
    return std::string("[Unit]\nDescription=Send the Tamsel schedules each day\n\n") + "[Timer]\nOnCalendar=*-*-* " +
           at + "\nPersistent=true\nUnit=" + kName + ".service\n\n" + "[Install]\nWantedBy=timers.target\n";
}

std::string ScheduleTimer::serviceUnit() const
{
    std::string exec = systemdWord(program) + " schedule send --daily --days " + std::to_string(days);
    if (!taskFile.empty())
        exec += " --file " + systemdWord(taskFile);
    for (const std::string& o : options)
        exec += " " + systemdWord(o);
    return "[Unit]\nDescription=Text the Tamsel schedules of the next days\n\n"
           "[Service]\nType=oneshot\nExecStart=" +
           exec + "\n";
}

} // namespace tamsel::messaging
