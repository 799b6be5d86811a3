// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/main/task_file_watcher.h"

#include "platform/log.h"

#include <QFileSystemWatcher>
#include <QTimer>

#include <sys/stat.h>

namespace tamsel::ui {

TaskFileWatcher::TaskFileWatcher(std::filesystem::path file, QObject* parent)
    : QObject(parent), m_file(std::move(file)), m_watcher(new QFileSystemWatcher(this)), m_settle(new QTimer(this))
{
    // A replacing writer renames a new file over the old one, which ends a watch on the file
    // itself; the folder's watch sees the rename. Changes settle briefly before the check, so a
    // writer's several steps count as one change.
    m_settle->setSingleShot(true);
    m_settle->setInterval(250);
    connect(m_settle, &QTimer::timeout, this, &TaskFileWatcher::check);
    connect(m_watcher, &QFileSystemWatcher::fileChanged, m_settle, qOverload<>(&QTimer::start));
    connect(m_watcher, &QFileSystemWatcher::directoryChanged, m_settle, qOverload<>(&QTimer::start));
    m_known = current();
    rewatch();
}

TaskFileWatcher::Signature TaskFileWatcher::current() const
{
    Signature s;
    struct stat st
    {
    };
    if (::stat(m_file.c_str(), &st) != 0)
        return s;
    s.exists = true;
    s.device = st.st_dev;
    s.inode = st.st_ino;
    s.size = st.st_size;
    s.mtimeSec = st.st_mtim.tv_sec;
    s.mtimeNsec = st.st_mtim.tv_nsec;
    return s;
}

void TaskFileWatcher::rewatch()
{
    const QString dir = QString::fromStdString(m_file.parent_path().string());
    const QString file = QString::fromStdString(m_file.string());
    if (!dir.isEmpty() && !m_watcher->directories().contains(dir))
        m_watcher->addPath(dir);
    if (m_watcher->files().contains(file))
        m_watcher->removePath(file);
    if (std::filesystem::exists(m_file))
        m_watcher->addPath(file);
}

void TaskFileWatcher::acceptCurrent()
{
    m_known = current();
    rewatch();
}

void TaskFileWatcher::check()
{
    rewatch();
    const Signature now = current();
    if (now == m_known)
        return;
    m_known = now;
    // A file that disappeared is written again by the next change; the list on screen stays.
    if (!now.exists)
        return;
    TAMSEL_TRACE("Task list file changed by another program");
    emit changedOnDisk();
}

} // namespace tamsel::ui
