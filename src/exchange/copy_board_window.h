#pragma once

#include "analysis/call_highlight.h"
#include "exchange/copy_board.h"

#include <QString>
#include <QWidget>

class QCheckBox;
class QLabel;
class QPushButton;
class QTableWidget;

// "Pingvale Copy board": the contact so far, one row per receive period
// (its start in UTC, the elements heard, the pings, the best SNR and the
// pieces of the text put together), the Auto sequence box and Log contact.
class CopyBoardWindow : public QWidget {
    Q_OBJECT

public:
    explicit CopyBoardWindow(QWidget* parent);

    void showBoard(const CopyBoard& board);
    // Why the auto sequence does nothing, or empty.
    void showAutoSequenceReason(const std::string& reason);
    void setAutoSequence(bool on);
    // A line under the table: what was logged, what failed.
    void showStatus(const QString& text);

    QCheckBox* autoSequenceBox() const { return autoSequence_; }
    QPushButton* logButton() const { return log_; }
    QTableWidget* table() const { return table_; }
    // Paints the Heard and Text columns with the calls set off.
    CallHighlightDelegate* callsDelegate() const { return calls_; }
    QLabel* contactLine() const { return contact_; }
    QLabel* offerLine() const { return offer_; }

signals:
    void autoSequenceChanged(bool on);
    void logContact();

private:
    QLabel* contact_;
    QTableWidget* table_;
    CallHighlightDelegate* calls_;
    QCheckBox* autoSequence_;
    QLabel* reason_;
    QLabel* offer_;
    QLabel* status_;
    QPushButton* log_;
};

// "hh:mm:ss" of the UTC time of day of a time since 1970.
std::string utcClock(int64_t utcSeconds);
