/*
 * Shows a CopyBoard in a top-level window: a contact line, a table of periods, the Auto sequence
 * box with its reason, a log offer with its button, and a status line. showBoard rebuilds the
 * contact line, every table row with the newest period first, and the log offer from the board
 * each time it is called. The box and button are forwarded through the autoSequenceChanged and
 * logContact signals. setAutoSequence changes the box without emitting its signal.
 */
#include "exchange/copy_board_window.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>
#include <ctime>

namespace {

// Columns is the column count given to the table. The order must match the header labels set in
// the constructor.
enum Column { UtcColumn, HeardColumn, PingsColumn, SnrColumn, TextColumn, Columns };

QString escaped(const std::string& text) { return QString::fromStdString(text).toHtmlEscaped(); }

QTableWidgetItem* item(const QString& text) {
    auto* i = new QTableWidgetItem(text);
    // The flags leave out ItemIsEditable, so cells can be selected but not edited.
    i->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    return i;
}

}  // namespace

// Formats the time of day only; 3661 gives "01:01:01". The modulo keeps each field within two
// digits, so the text fits the buffer, and a leap second can still show as 60.
std::string utcClock(int64_t utcSeconds) {
    const auto t = static_cast<time_t>(utcSeconds);
    std::tm tm{};
    gmtime_r(&t, &tm);
    char text[16];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d", tm.tm_hour % 24, tm.tm_min % 60, tm.tm_sec % 61);
    return text;
}

// Qt::Window makes this a separate top-level window even though it has a parent.
CopyBoardWindow::CopyBoardWindow(QWidget* parent) : QWidget(parent, Qt::Window) {
    setWindowTitle("Pingvale Copy board");
    setObjectName("copyBoard");
    contact_ = new QLabel(this);
    contact_->setTextFormat(Qt::RichText);
    contact_->setWordWrap(true);
    table_ = new QTableWidget(0, Columns, this);
    table_->setHorizontalHeaderLabels({"UTC", "Heard", "Pings", "Best SNR", "Text"});
    table_->verticalHeader()->hide();
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->horizontalHeader()->setStretchLastSection(true);
    // One delegate, owned by the table, paints both the Heard and the Text columns.
    calls_ = new CallHighlightDelegate(table_);
    table_->setItemDelegateForColumn(HeardColumn, calls_);
    table_->setItemDelegateForColumn(TextColumn, calls_);
    autoSequence_ = new QCheckBox("Auto sequence", this);
    autoSequence_->setToolTip("Tick the next TX text when the copy board has heard what the contact needs for it");
    reason_ = new QLabel(this);
    reason_->setWordWrap(true);
    offer_ = new QLabel(this);
    status_ = new QLabel(this);
    status_->setWordWrap(true);
    log_ = new QPushButton("Log contact...", this);

    auto* controls = new QHBoxLayout;
    controls->addWidget(autoSequence_);
    controls->addWidget(reason_, 1);
    controls->addWidget(offer_);
    controls->addWidget(log_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(contact_);
    layout->addWidget(table_, 1);
    layout->addLayout(controls);
    layout->addWidget(status_);
    resize(720, 320);

    connect(autoSequence_, &QCheckBox::toggled, this, &CopyBoardWindow::autoSequenceChanged);
    connect(log_, &QPushButton::clicked, this, &CopyBoardWindow::logContact);
    // Shows an empty board, so the window opens with the contact line filled in and no rows.
    showBoard(CopyBoard{});
}

void CopyBoardWindow::showBoard(const CopyBoard& board) {
    const ExchangeCalls& calls = board.calls();
    const std::string heard = heardText(board.contact(), calls);
    // Without known calls there is no exchange to describe, so the line asks for both calls
    // instead.
    if (!exchangeKnown(calls)) {
        contact_->setText("Set \"My call:\" and \"To radio:\" to hear the exchange in the pings.");
    } else {
        // The other call is HTML-escaped because the label is rich text. An empty heard list reads
        // "nothing".
        contact_->setText(QString("Contact with <b>%1</b>: heard so far: %2")
                              .arg(escaped(calls.otherCall), heard.empty() ? QString("nothing") : highlightedCalls(heard, {calls.otherCall, calls.myCall})));
    }
    // Each refresh hands the delegate the board's current calls, so after a new partner the
    // highlights follow it.
    calls_->setCalls({calls.otherCall, calls.myCall});
    const std::vector<PeriodRow>& rows = board.rows();
    // Setting the count first lets each pass replace every cell and drop rows left over from a
    // longer board.
    table_->setRowCount(static_cast<int>(rows.size()));
    // Newest first.
    for (size_t i = 0; i < rows.size(); ++i) {
        // Reversed so that table row 0 is the newest period; with three rows it shows rows[2].
        const PeriodRow& r = rows[rows.size() - 1 - i];
        const int row = static_cast<int>(i);
        table_->setItem(row, UtcColumn, item(QString::fromStdString(utcClock(r.startUtc))));
        table_->setItem(row, HeardColumn, item(QString::fromStdString(heardText(r.heard, calls))));
        table_->setItem(row, PingsColumn, item(QString::number(r.pings)));
        // One decimal place, so 12.34 shows "12.3 dB". The cell is empty when no ping had an SNR.
        table_->setItem(row, SnrColumn, item(r.bestSnrDb ? QString("%1 dB").arg(*r.bestSnrDb, 0, 'f', 1) : QString()));
        table_->setItem(row, TextColumn, item(QString::fromStdString(r.combined)));
    }
    // The Text column is left out because it stretches to fill the remaining width.
    for (int c = UtcColumn; c < TextColumn; ++c) table_->resizeColumnToContents(c);
    // Either RRR or 73 completes the contact. When both are heard, the offer names RRR.
    const bool complete = board.contact().has(ElementKind::Rrr) || board.contact().has(ElementKind::SeventyThree);
    offer_->setText(complete ? QString(board.contact().has(ElementKind::Rrr) ? "RRR heard: log the contact?"
                                                                               : "73 heard: log the contact?")
                             : QString());
    // The default flag and bold font mark Log contact while the contact is complete, and both are
    // cleared again when it is not.
    log_->setDefault(complete);
    QFont f = log_->font();
    f.setBold(complete);
    log_->setFont(f);
}

void CopyBoardWindow::showAutoSequenceReason(const std::string& reason) {
    reason_->setText(QString::fromStdString(reason));
}

void CopyBoardWindow::setAutoSequence(bool on) {
    // Blocking signals stops toggled from firing, so setting the box from code does not emit
    // autoSequenceChanged.
    const QSignalBlocker quiet(autoSequence_);
    autoSequence_->setChecked(on);
}

void CopyBoardWindow::showStatus(const QString& text) { status_->setText(text); }
