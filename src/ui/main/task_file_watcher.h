// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>

#include <filesystem>
#include <optional>

class QFileSystemWatcher;
class QTimer;

namespace tamsel::ui {

/// Watches the task list file for replacement by another program (the command line, a second
/// window, a sync client). Writes of this program are announced with `acceptCurrent`, so only a
/// file that differs from the one last read or written here reports `changedOnDisk`.
class TaskFileWatcher : public QObject
{
    Q_OBJECT
public:
    explicit TaskFileWatcher(std::filesystem::path file, QObject* parent = nullptr);

    /// The file as it is now is this program's own (just read or written).
    void acceptCurrent();

signals:
    void changedOnDisk();

private:
    struct Signature
    {
        bool exists = false;
        unsigned long long device = 0, inode = 0;
        long long size = 0, mtimeSec = 0, mtimeNsec = 0;
        bool operator==(const Signature&) const = default;
    };
    Signature current() const;
    void rewatch();
    void check();

    std::filesystem::path m_file;
    QFileSystemWatcher* m_watcher;
    QTimer* m_settle;
    Signature m_known;
};

} // namespace tamsel::ui
