#pragma once

#include "journal/adif_log.h"

#include <QDialog>
#include <optional>
#include <string>

class QDateTimeEdit;
class QLabel;
class QLineEdit;
class QPushButton;

// What the program knows of the contact when "Log contact..." is chosen.
struct ContactFacts {
    std::string otherCall;   // "To radio:"
    std::string myCall;      // "My call:"
    std::string rstSent;     // "Report:"
    std::string rstRcvd;     // the report the copy board heard
    int64_t startUtc = 0;    // the first and last period of the contact
    int64_t endUtc = 0;
    std::optional<double> dialHz;  // from the rig, when one answers
};

// "Log Contact": the contact's fields filled from what the program knows,
// each correctable; OK only while they make a valid log record.
class LogContactDialog : public QDialog {
    Q_OBJECT

public:
    LogContactDialog(const ContactFacts& facts, QWidget* parent);

    // The record as the fields stand, or the reason it cannot be logged.
    AdifRecordText check() const;
    ContactRecord record() const;

    QLineEdit* callEdit() const { return call_; }
    QLineEdit* frequencyEdit() const { return frequency_; }
    QLineEdit* rstSentEdit() const { return rstSent_; }
    QLineEdit* rstRcvdEdit() const { return rstRcvd_; }
    QLineEdit* myCallEdit() const { return myCall_; }
    QDateTimeEdit* startEdit() const { return start_; }
    QDateTimeEdit* endEdit() const { return end_; }
    QLabel* bandLabel() const { return band_; }
    QLabel* faultLabel() const { return fault_; }
    QPushButton* okButton() const { return ok_; }

private:
    void recheck();

    QLineEdit* call_;
    QDateTimeEdit* start_;
    QDateTimeEdit* end_;
    QLineEdit* frequency_;
    QLabel* band_;
    QLineEdit* mode_;
    QLineEdit* propagation_;
    QLineEdit* rstSent_;
    QLineEdit* rstRcvd_;
    QLineEdit* myCall_;
    QLabel* fault_;
    QPushButton* ok_;
};
