// The main window's File > Import... and File > Export...: the task list in iCalendar, CSV, JSON or
// todo.txt, through the core's interchange formats. The format is the chosen file's extension, which
// the dialog's filters offer.

#include "ui/main/view_controller.h"

#include "interchange/formats.h"
#include "interchange/merge.h"
#include "model/change.h"
#include "model/display_color.h"
#include "model/task_manager.h"
#include "platform/file_io.h"
#include "platform/paths.h"
#include "ui/app_services.h"
#include "ui/util/alerts.h"
#include "ui/util/ui_util_qt.h"

#include <QDir>

namespace tamsel::ui {

namespace {

QString interchangeFilters()
{
    return QStringLiteral("Task files (*.ics *.csv *.json *.txt);;iCalendar (*.ics);;CSV (*.csv);;JSON (*.json);;"
                          "todo.txt (*.txt)");
}

QString startFolder()
{
    const auto documents = platform::documentsDir();
    return documents ? qs(documents->string()) : QDir::homePath();
}

std::optional<interchange::Format> formatOfChosenFile(Alerts& alerts, const QString& path)
{
    auto format = interchange::formatFromPath(ss(path).c_str());
    if (!format)
        alerts.notice(QStringLiteral("Choose a file whose name ends in .ics, .csv, .json or .txt: the ending "
                                     "tells which format it is in."));
    return format;
}

} // namespace

void ViewController::importTasks()
{
    const QString path = alerts().openFileName(QStringLiteral("Import Tasks"), startFolder(), interchangeFilters());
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
        alerts().notice(QStringLiteral("Nothing was imported from %1: %2").arg(path, qs(e.what())));
        return;
    }
    // The store holds the colours as shown; the file gave the stored ones.
    for (task& t : imported.tasks)
        t.color = displayedColor(t.color, m_taskFile.invertedColors);

    // The merge is one change, which Edit > Undo takes back whole.
    const std::vector<task> before = changes::snapshot(m_store);
    const interchange::MergeSummary summary = interchange::mergeTasks(m_store, std::move(imported.tasks));
    const Change change = changes::difference(ChangeKind::Import, "", before, m_store, m_taskFile);
    applyChange(m_store, m_taskFile, change.inverse());
    if (!change.empty())
        commitChange(change);
    m_store.refreshSearchResults();
    reloadTable();
    disableTaskButtons();

    QString text = qs(summary.text());
    for (const std::string& warning : imported.warnings)
        text += QStringLiteral("\n") + qs(warning);
    alerts().notice(text);
}

void ViewController::exportTasks()
{
    exportToChosenFile(m_store.fullList(), QStringLiteral("Export Tasks"));
}

void ViewController::exportCurrentView()
{
    exportToChosenFile(m_store.tasksInView, QStringLiteral("Export Current View"));
}

void ViewController::exportToChosenFile(const std::vector<task>& tasks, const QString& caption)
{
    const QString path =
        alerts().saveFileName(caption, QDir(startFolder()).filePath(QStringLiteral("tasks.ics")), interchangeFilters());
    if (path.isEmpty())
        return;
    const auto format = formatOfChosenFile(alerts(), path);
    if (!format)
        return;
    // The file gets the colours the task list file holds, whatever the appearance.
    std::vector<task> stored = tasks;
    for (task& t : stored)
        t.color = m_taskFile.fileColor(t.color);
    const platform::WriteResult written =
        platform::writeFileAtomically(ss(path).c_str(), interchange::exportTasks(*format, stored));
    if (!written.ok) {
        alerts().notice(QStringLiteral("The tasks could not be saved to %1: %2").arg(path, qs(written.error)));
        return;
    }
    alerts().notice(QStringLiteral("Exported %1 %2 to %3")
                        .arg(stored.size())
                        .arg(stored.size() == 1 ? QStringLiteral("task") : QStringLiteral("tasks"), path));
}

} // namespace tamsel::ui
