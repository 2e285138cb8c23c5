/*
 * Shows a PingLog as a table, turns the table's clicks and keys into signals, and holds that table
 * with the Find pings controls in a window of its own. The log keeps its entries oldest first,
 * while the model shows them newest first, so row r is entry size−1−r. Every change to the log
 * goes through the model's begin/end calls, so the views update. The table emits show, keep, copy
 * and back-to-main signals for a row. The window copies rows to the clipboard itself, forwards its
 * buttons as signals, and reports moves and resizes only while it is shown.
 */
#include "analysis/pings_window.h"

#include <QAction>
#include <QBrush>
#include <QClipboard>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPalette>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Both tables follow the column order, so an index here is the same column the model uses; the
// widths are in pixels.
const char* const headers[LogColumns] = {"Time", "Buffer", "ms", "SNR dB", "Tone Hz", "lpm", "Heard", "Text"};
const int columnWidths[LogColumns] = {78, 60, 52, 56, 58, 48, 130, 200};

// A tooltip only where a cell can hide something: the date of an earlier session's row, or the
// full Text and Heard.
QVariant toolTip(const LogEntry& e, int column) {
    if (column == TimeColumn && e.earlier())
        return QString("%1, an earlier session: only its line in the journal was kept").arg(QString::fromStdString(e.earlierDate));
    // The columns cut the longest texts, which say the most.
    if (column != TextColumn && column != HeardColumn) return {};
    QString tip = QString::fromStdString(e.text);
    // The Heard line goes under the text, or stands alone when the text is empty, so neither case
    // starts with a blank line.
    if (!e.heard.empty()) tip += (tip.isEmpty() ? "" : "\n") + QString("Heard: %1").arg(QString::fromStdString(e.heard));
    // No tooltip at all when there is nothing to say, rather than an empty one.
    return tip.isEmpty() ? QVariant() : QVariant(tip);
}

}  // namespace

PingLogModel::PingLogModel(PingLog& log, std::function<bool(const LogEntry&)> held, QObject* parent)
    : QAbstractTableModel(parent), log_(log), held_(std::move(held)) {}

// Makes room before inserting: at capacity the oldest entry, shown as the bottom row, is removed
// first, and then the new entry goes in as row 0.
void PingLogModel::add(LogEntry e) {
    // The oldest is the last row; the rows the operator stands on stay.
    if (log_.size() >= PingLog::capacity) {
        const int last = static_cast<int>(log_.size()) - 1;
        beginRemoveRows({}, last, last);
        log_.dropOldest();
        endRemoveRows();
    }
    beginInsertRows({}, 0, 0);
    log_.add(std::move(e));
    endInsertRows();
}

void PingLogModel::addEarlier(std::vector<LogEntry> rows) {
    // Below every row there is: the rows count from the newest.
    const auto n = static_cast<int>(log_.roomForEarlier(rows));
    if (n == 0) return;
    const int first = rowCount();
    beginInsertRows({}, first, first + n - 1);
    log_.addEarlier(std::move(rows));
    endInsertRows();
}

void PingLogModel::setHeard(size_t entry, std::string heard) {
    if (entry >= log_.size()) return;
    log_.setHeard(entry, std::move(heard));
    // Turns the log index into a row: with 5 entries, entry 4 is row 0 and entry 0 is row 4.
    const int row = static_cast<int>(log_.size() - 1 - entry);
    // Text's tooltip also shows what was heard, so both cells from Heard to Text are reported as
    // changed.
    emit dataChanged(index(row, HeardColumn), index(row, TextColumn));
}

// Tells the views to read everything again, for changes the log made outside add, addEarlier and
// setHeard.
void PingLogModel::reload() {
    beginResetModel();
    endResetModel();
}

const LogEntry* PingLogModel::entryAt(int row) const {
    if (row < 0 || static_cast<size_t>(row) >= log_.size()) return nullptr;
    // Row 0 is the newest entry, the last one in the log.
    return &log_.at(log_.size() - 1 - static_cast<size_t>(row));
}

int PingLogModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(log_.size());
}

int PingLogModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : LogColumns; }

QVariant PingLogModel::data(const QModelIndex& index, int role) const {
    const LogEntry* e = entryAt(index.row());
    if (!e || index.column() < 0 || index.column() >= LogColumns) return {};
    switch (role) {
        case Qt::DisplayRole:
            return QString::fromStdString(rowTexts(*e)[static_cast<size_t>(index.column())]);
        case Qt::TextAlignmentRole:
            // The number columns, from ms to lpm, are right-aligned.
            if (index.column() >= LengthColumn && index.column() <= SpeedColumn)
                return QVariant::fromValue(Qt::Alignment(Qt::AlignRight | Qt::AlignVCenter));
            return QVariant::fromValue(Qt::Alignment(Qt::AlignLeft | Qt::AlignVCenter));
        case Qt::ToolTipRole:
            return toolTip(*e, index.column());
        case Qt::ForegroundRole:
            // Rows the held test rejects are drawn in the palette's disabled text colour.
            if (!held_(*e)) return QBrush(QPalette().color(QPalette::Disabled, QPalette::Text));
            return {};
        default:
            return {};
    }
}

QVariant PingLogModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || section < 0 || section >= LogColumns) return {};
    // What the operator asks about a column, by pointing at its heading.
    static const char* const tips[LogColumns] = {
        "When the ping began (the clock's time, local or UTC as the Options say), or its place in an opened file",
        "The buffer that holds it",
        "How long the ping lasted, in ms",
        "The tone's power at the ping's peak over the noise in 2500 Hz, in dB",
        "The ping's tone in Hz; a click on the waterfall there makes it the decode frequency",
        "The keying speed the ping was read at, in letters per minute",
        "The elements of the exchange heard in the ping: the other call, my call, the report, R, RRR, 73",
        "What the decoder reads from the ping; a Decode's text in brackets",
    };
    if (role == Qt::ToolTipRole) return QString(tips[section]);
    if (role != Qt::DisplayRole) return {};
    return QString(headers[section]);
}

PingTable::PingTable(QWidget* parent) : QTableView(parent), copy_(new QAction("&Copy", this)) {
    // A single click shows its row; the arrow keys do the same through keyPressEvent.
    connect(this, &QAbstractItemView::clicked, this, [this](const QModelIndex& i) { emit showRow(i.row()); });
    copy_->setShortcut(QKeySequence::Copy);
    // The shortcut works only while the table has the focus, so Ctrl+C elsewhere in the window is
    // not taken.
    copy_->setShortcutContext(Qt::WidgetShortcut);
    addAction(copy_);
    connect(copy_, &QAction::triggered, this, &PingTable::copyCurrentRow);
}

void PingTable::copyCurrentRow() {
    if (currentIndex().isValid()) emit copyRow(currentIndex().row());
}

// The row under the pointer, or with the menu key the current one.
void PingTable::contextMenuEvent(QContextMenuEvent* event) {
    const bool fromKeyboard = event->reason() == QContextMenuEvent::Keyboard;
    const QModelIndex at = fromKeyboard ? currentIndex() : indexAt(event->pos());
    if (!at.isValid()) return;
    // The row the menu is for becomes the current one, because Copy copies the current row.
    selectionModel()->setCurrentIndex(at, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    QMenu menu(this);
    menu.addAction(copy_);
    // From the keyboard, the menu opens at the centre of the current cell, since the event's
    // position is not on the row.
    menu.exec(fromKeyboard ? viewport()->mapToGlobal(visualRect(at).center()) : event->globalPos());
}

void PingTable::keyPressEvent(QKeyEvent* event) {
    const int key = event->key();
    // Enter is used here and does not reach the base class, so the current row does not move.
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        if (currentIndex().isValid()) emit keepRow(currentIndex().row());
        return;
    }
    if (event->matches(QKeySequence::Copy)) {
        copyCurrentRow();
        return;
    }
    // Ctrl+F counts only with Control alone; Ctrl+Shift+F falls through to the table.
    if (key == Qt::Key_Escape || (key == Qt::Key_F && event->modifiers() == Qt::ControlModifier)) {
        emit backToMain();
        return;
    }
    // A row is shown only when the key actually moved the current row: Down on row 3 shows row 4,
    // while Up on row 0 moves nothing and shows nothing.
    const int before = currentIndex().row();
    QTableView::keyPressEvent(event);
    if (currentIndex().isValid() && currentIndex().row() != before) emit showRow(currentIndex().row());
}

// A window of its own, not a tool window: Qt gives a tool window's keys to
// its parent's shortcuts too, so Alt+F opened the main window's File menu
// and Alt+T keyed the transmitter through "&Tune".
PingsWindow::PingsWindow(PingLogModel& model, QWidget* parent) : QWidget(parent, Qt::Window), model_(model) {
    setObjectName("pingsWindow");
    // Sets the title with no count until rows are counted.
    showCount(0);
    table_ = new PingTable(this);
    table_->setObjectName("pingsTable");
    table_->setModel(&model);
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->setSelectionMode(QAbstractItemView::SingleSelection);
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->setWordWrap(false);
    table_->verticalHeader()->hide();
    // Rows are a little taller than the font, with no row numbers on the left.
    table_->verticalHeader()->setDefaultSectionSize(table_->fontMetrics().height() + 4);
    for (int c = 0; c < LogColumns; ++c) table_->setColumnWidth(c, columnWidths[c]);
    // One delegate draws both Heard and Text, so the calls are marked the same way in both
    // columns.
    calls_ = new CallHighlightDelegate(table_);
    table_->setItemDelegateForColumn(HeardColumn, calls_);
    table_->setItemDelegateForColumn(TextColumn, calls_);
    table_->horizontalHeader()->setStretchLastSection(true);
    connect(table_, &PingTable::copyRow, this, &PingsWindow::copyRow);

    find_ = new QPushButton("&Find pings", this);
    find_->setObjectName("findPings");
    find_->setToolTip("Search the buffer shown in the main window");
    find_->setAutoDefault(false);
    connect(find_, &QPushButton::clicked, this, &PingsWindow::findPings);
    progress_ = new QProgressBar(this);
    progress_->setObjectName("findProgress");
    progress_->setRange(0, 100);
    progress_->setMaximumWidth(120);
    progress_->hide();
    cancel_ = new QPushButton("Cancel", this);
    cancel_->setObjectName("cancelFind");
    cancel_->setToolTip("Stop searching: nothing found so far is listed");
    cancel_->setAutoDefault(false);
    cancel_->hide();
    connect(cancel_, &QPushButton::clicked, this, &PingsWindow::cancelFind);
    status_ = new QLabel(this);
    status_->setObjectName("pingsStatus");
    status_->setTextInteractionFlags(Qt::NoTextInteraction);
    // A long message takes a second line instead of widening the window off the screen.
    status_->setWordWrap(true);

    auto* bottom = new QHBoxLayout;
    bottom->addWidget(find_);
    bottom->addWidget(progress_);
    bottom->addWidget(cancel_);
    bottom->addWidget(status_, 1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->addWidget(table_, 1);
    layout->addLayout(bottom);
}

void PingsWindow::setStatus(const QString& text) { status_->setText(text); }

void PingsWindow::copyRow(int row) {
    if (const LogEntry* e = model_.entryAt(row)) QGuiApplication::clipboard()->setText(QString::fromStdString(copiedText(*e)));
}

void PingsWindow::showFinding(std::optional<int> percent) {
    // With no percent, Find is enabled again and the progress bar and Cancel are hidden. With 40,
    // Find is disabled and the bar shows 40.
    find_->setEnabled(!percent);
    progress_->setVisible(percent.has_value());
    cancel_->setVisible(percent.has_value());
    if (percent) progress_->setValue(*percent);
}

void PingsWindow::showCount(size_t pings) {
    // 0 gives the bare title, and 3 adds "(3)".
    setWindowTitle(pings == 0 ? QString("Pingvale Pings") : QString("Pingvale Pings (%1)").arg(pings));
}

void PingsWindow::markCalls(const MarkedCalls& calls) {
    // When the calls have not changed, nothing is repainted.
    if (calls == calls_->calls()) return;
    calls_->setCalls(calls);
    // The delegate reads the calls while painting, so the visible rows are repainted.
    table_->viewport()->update();
}

void PingsWindow::closeEvent(QCloseEvent* event) {
    // The signal goes out before the base class handles the close, while the window is still on
    // screen.
    emit closedByOperator();
    QWidget::closeEvent(event);
}

void PingsWindow::moveEvent(QMoveEvent* event) {
    QWidget::moveEvent(event);
    // Only while shown, so a place given before the window appears, or moves while it is hidden,
    // are not reported as the operator's.
    if (isVisible()) emit placeChanged();
}

void PingsWindow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (isVisible()) emit placeChanged();
}
