// The main window's File > Import... and File > Export...: the task list in iCalendar, CSV, JSON or
// todo.txt, through the core's interchange formats. The format is the chosen file's extension, which
// the dialog's filters offer.

#include "ui/main/view_controller.h"

#include "interchange/formats.h"
#include "interchange/merge.h"
#include "model/change.h"
#include "model/change_writer.h"
#include "model/display_color.h"
#include "model/task_manager.h"
#include "platform/file_io.h"
#include "platform/shared_library.h"
#include "platform/paths.h"
#include "ui/app_services.h"
#include "ui/util/alerts.h"
#include "ui/util/core_text.h"
#include "ui/util/ui_util_qt.h"

#include <QDir>

namespace tamsel::ui {

namespace {

// The first entry covers all four endings, so files of every format show at once. The other
// entries sit outside tr(), so format names and patterns stay the same in every language.
QString interchangeFilters()
{
    return ViewController::tr("Task files (*.ics *.csv *.json *.txt)") +
           QStringLiteral(";;iCalendar (*.ics);;CSV (*.csv);;JSON (*.json);;todo.txt (*.txt)");
}

QString startFolder()
{
    const auto documents = platform::documentsDir();
    return documents ? qs(documents->string()) : QDir::homePath();
}

/// "Imported 120 tasks: 100 added, 20 updated" (and ", 3 unchanged" when some are).
QString importSummary(const interchange::MergeSummary& summary)
{
    // Unchanged tasks count towards the total: 100 added, 20 updated and 3 unchanged read
    // "Imported 123 tasks: 100 added, 20 updated, 3 unchanged". Skipped records are not in it.
    const std::size_t total = summary.added + summary.updated + summary.unchanged;
    QString text =
        total == 1 ? ViewController::tr("Imported 1 task: %1 added, %2 updated").arg(summary.added).arg(summary.updated)
                   : ViewController::tr("Imported %1 tasks: %2 added, %3 updated")
                         .arg(total)
                         .arg(summary.added)
                         .arg(summary.updated);
    if (summary.unchanged > 0)
        text = ViewController::tr("%1, %2 unchanged").arg(text).arg(summary.unchanged);
    return text;
}

// Empty when the ending names no known format. The user has been told by then, so callers just
// return.
std::optional<interchange::Format> formatOfChosenFile(Alerts& alerts, const QString& path)
{
    auto format = interchange::formatFromPath(ss(path).c_str());
    if (!format)
        alerts.notice(ViewController::tr("Choose a file whose name ends in .ics, .csv, .json or .txt: the ending "
                                         "tells which format it is in."));
    return format;
}

} // namespace

void ViewController::importTasks()
{
    const QString path = alerts().openFileName(tr("Import Tasks"), startFolder(), interchangeFilters());
    if (path.isEmpty())
        return;
    const auto format = formatOfChosenFile(alerts(), path);
    if (!format)
        return;

    interchange::ImportResult imported;
    try {
        const std::string bytes = interchange::readImportFile(ss(path).c_str());
        imported = interchange::importTasks(*format, bytes, m_store.blankTask());
    } catch (const interchange::ImportError& e) {
        // Both values go in through one arg() call, so a "%2" inside the path is not taken for a
        // placeholder.
        alerts().notice(tr("Nothing was imported from %1: %2").arg(path, reasonText(e.what(), e.message())));
        return;
    } catch (const platform::MissingLibrary& e) {
        alerts().notice(tr("Nothing was imported from %1: %2").arg(path, coreText(e.what())));
        return;
    }
    // The store holds the colours as shown; the file gave the stored ones.
    for (task& t : imported.tasks)
        t.color = displayedColor(t.color, m_taskFile.invertedColors);

    // The merge is one change, which Edit > Undo takes back whole.
    const std::vector<task> before = changes::snapshot(m_store);
    // Rules, warnings and skipped notes must be taken out here, because the merge below consumes
    // `imported`.
    const std::map<std::string, std::string> rules = interchange::takeRules(imported);
    std::vector<std::string> notes = std::move(imported.warnings);
    notes.insert(notes.end(), imported.skipped.begin(), imported.skipped.end());
    const interchange::MergeSummary summary = interchange::mergeTasks(m_store, std::move(imported));
    // The merge runs on the live store only to find out what it changes. Applying the inverse puts
    // the tasks back as they were in `before`, so from here the import exists only as `change`,
    // which commitChange receives in one piece.
    Change change = changes::difference(ChangeKind::Import, "", before, m_store, m_taskFile);
    applyChange(m_store, m_taskFile, change.inverse());
    // A record's rule goes with its task; a task whose record has none keeps the rule it has.
    for (const auto& [key, rule] : rules)
        changes::setRule(change, key, m_writer->rules().rule(key), rule);
    // Tested after the rules are added, so that they count too. Importing a file that alters
    // nothing commits nothing, yet the summary still appears.
    if (!change.empty())
        commitChange(change);
    // Needed even without a commit, since the store was merged into and rolled back above.
    m_store.refreshSearchResults();
    reloadTable();
    disableTaskButtons();

    QString text = importSummary(summary);
    for (const std::string& note : notes)
        text += QLatin1Char('\n') + coreText(note);
    alerts().notice(text);
}

void ViewController::exportTasks()
{
    // Takes the store's full list, whatever view is showing; exportCurrentView passes only the
    // tasks in view.
    exportToChosenFile(m_store.fullList(), tr("Export Tasks"));
}

void ViewController::exportCurrentView()
{
    exportToChosenFile(m_store.tasksInView, tr("Export Current View"));
}

void ViewController::exportToChosenFile(const std::vector<task>& tasks, const QString& caption)
{
    // Accepting the suggested name gives iCalendar; typing "tasks.csv" instead switches to CSV,
    // since only the ending decides.
    const QString path =
        alerts().saveFileName(caption, QDir(startFolder()).filePath(QStringLiteral("tasks.ics")), interchangeFilters());
    if (path.isEmpty())
        return;
    const auto format = formatOfChosenFile(alerts(), path);
    if (!format)
        return;
    // The file gets the colours the task list file holds, whatever the appearance.
    std::vector<task> stored = tasks;
    // The colours are converted in a copy, because `tasks` may be the store's own list, which
    // keeps the colours as shown.
    for (task& t : stored)
        t.color = m_taskFile.fileColor(t.color);
    std::string text;
    try {
        // The whole rule set is passed, even when `stored` holds only the current view.
        text = interchange::exportTasks(*format, stored, m_writer->rules().rules());
    } catch (const platform::MissingLibrary& e) {
        alerts().notice(tr("The tasks could not be saved to %1: %2").arg(path, coreText(e.what())));
        return;
    }
    // The text is complete before the file is touched, so a failed conversion leaves an existing
    // file as it was.
    const platform::WriteResult written = platform::writeFileAtomically(ss(path).c_str(), text);
    if (!written.ok) {
        alerts().notice(tr("The tasks could not be saved to %1: %2").arg(path, coreText(written.error)));
        return;
    }
    // An empty list is written too and reported with the plural form, "Exported 0 tasks".
    alerts().notice(stored.size() == 1 ? tr("Exported 1 task to %1").arg(path)
                                       : tr("Exported %1 tasks to %2").arg(stored.size()).arg(path));
}

} // namespace tamsel::ui
