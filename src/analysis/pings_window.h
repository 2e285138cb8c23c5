#pragma once

#include "analysis/call_highlight.h"
#include "analysis/ping_log.h"

#include <QAbstractTableModel>
#include <QTableView>
#include <QWidget>
#include <functional>
#include <optional>

class QAction;
class QLabel;
class QProgressBar;
class QPushButton;

// The session's pings and Decode results as rows, newest first, and below
// them an earlier session's. Rows whose samples their buffer no longer holds
// (an earlier session's never) are greyed.
class PingLogModel : public QAbstractTableModel {
public:
    PingLogModel(PingLog& log, std::function<bool(const LogEntry&)> held, QObject* parent);

    // Adds through the model, so the views hear of it.
    void add(LogEntry e);
    void addEarlier(std::vector<LogEntry> rows);
    void setHeard(size_t entry, std::string heard);
    // After the log changed in other ways.
    void reload();
    // The entry of a row, or none.
    const LogEntry* entryAt(int row) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    PingLog& log_;
    std::function<bool(const LogEntry&)> held_;
};

// The list's keys: Enter keeps the row's stretch, the arrows move through
// the rows and show each, Ctrl+C (and "Copy" in the row's menu) copies the
// row, Esc and the window's own key go back to the main window.
class PingTable : public QTableView {
    Q_OBJECT

public:
    explicit PingTable(QWidget* parent);
    QAction* copyAction() const { return copy_; }

signals:
    void showRow(int row);
    void keepRow(int row);
    void copyRow(int row);
    void backToMain();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void copyCurrentRow();
    QAction* copy_;
};

// "Pingvale Pings": beside the main window, not modal.
class PingsWindow : public QWidget {
    Q_OBJECT

public:
    PingsWindow(PingLogModel& model, QWidget* parent);

    PingTable* table() const { return table_; }
    QPushButton* findButton() const { return find_; }
    QPushButton* cancelButton() const { return cancel_; }
    QProgressBar* progressBar() const { return progress_; }
    QLabel* statusLabel() const { return status_; }
    void setStatus(const QString& text);
    // While "Find pings" runs: how far it got, in percent, and its Cancel;
    // nothing when it has ended.
    void showFinding(std::optional<int> percent);
    // The title counts the pings.
    void showCount(size_t pings);
    // The calls set off in the Heard and Text columns.
    void markCalls(const MarkedCalls& calls);
    CallHighlightDelegate* callsDelegate() const { return calls_; }

signals:
    void findPings();
    void cancelFind();
    void closedByOperator();
    void placeChanged();

protected:
    void closeEvent(QCloseEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void copyRow(int row);

    PingLogModel& model_;
    PingTable* table_;
    CallHighlightDelegate* calls_;
    QPushButton* find_;
    QProgressBar* progress_;
    QPushButton* cancel_;
    QLabel* status_;
};
