#pragma once

#include <QObject>

class QAbstractItemView;

namespace tamsel::ui {

/// Writes one trace line once the table has first been painted with rows: how many rows, and the
/// milliseconds since the process started, which is how long the user waited for the list. It
/// watches only while timing lines are on (TAMSEL_TRACE=1 or TAMSEL_TRACE=timing), and goes away
/// after that line.
class FirstPaintTrace : public QObject
{
    Q_OBJECT
public:
    /// Watches `table` when timing lines are on; otherwise does nothing.
    static void watch(QAbstractItemView* table);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit FirstPaintTrace(QAbstractItemView* table);
    QAbstractItemView* m_table;
    bool m_painted = false;
};

} // namespace tamsel::ui
