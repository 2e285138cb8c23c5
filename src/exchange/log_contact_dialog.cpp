/*
 * Builds the "Log Contact" dialog from ContactFacts and keeps its OK button in step with the
 * fields. Every edit of a text or time field calls recheck, which shows the band of the typed
 * frequency and runs check. check reads the widgets through record and hands the result to
 * adifRecord, so OK is enabled only while the same checks the log writer makes would pass.
 */
#include "exchange/log_contact_dialog.h"

#include <QDateTimeEdit>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTimeZone>
#include <QVBoxLayout>

namespace {

// The edit shows and returns UTC, so when left untouched, toSecsSinceEpoch in record gives back
// the seconds it was given.
QDateTimeEdit* utcEdit(int64_t utc, QWidget* parent) {
    auto* e = new QDateTimeEdit(QDateTime::fromSecsSinceEpoch(utc, QTimeZone::utc()), parent);
    e->setTimeSpec(Qt::UTC);
    e->setDisplayFormat("yyyy-MM-dd HH:mm:ss 'UTC'");
    return e;
}

// What a call or a report may hold: what a log carries in them.
QLineEdit* fieldEdit(const std::string& text, const char* allowed, QWidget* parent) {
    auto* e = new QLineEdit(QString::fromStdString(text), parent);
    // The validator belongs to the edit and must match the whole text, so a character outside
    // `allowed`, or one past the length limit, cannot be typed.
    e->setValidator(new QRegularExpressionValidator(QRegularExpression(allowed), e));
    return e;
}

// Calls take up to 17 letters, digits or slashes. Reports take up to six digits, letters, "+" or
// "-". Lower case is allowed here and upper-cased in record.
constexpr const char* callCharacters = "[A-Za-z0-9/]{0,17}";
constexpr const char* reportCharacters = "[0-9A-Za-z+-]{0,6}";

}  // namespace

LogContactDialog::LogContactDialog(const ContactFacts& facts, QWidget* parent) : QDialog(parent) {
    setWindowTitle("Log Contact");
    setObjectName("logContact");
    call_ = fieldEdit(facts.otherCall, callCharacters, this);
    start_ = utcEdit(facts.startUtc, this);
    end_ = utcEdit(facts.endUtc, this);
    // The rig's dial frequency in Hz is shown in MHz with six places: 144370000 Hz becomes
    // "144.370000". Without a rig the field starts empty, and check reports the frequency missing.
    frequency_ = new QLineEdit(facts.dialHz ? QString::number(*facts.dialHz / 1e6, 'f', 6) : QString(), this);
    frequency_->setPlaceholderText("MHz, for example 144.370");
    // Up to five whole digits, then an optional point with up to six decimals, so the six-place
    // text written above always passes.
    frequency_->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]{0,5}([.][0-9]{0,6})?"), frequency_));
    band_ = new QLabel(this);
    mode_ = new QLineEdit("CW", this);
    mode_->setReadOnly(true);
    propagation_ = new QLineEdit("MS", this);
    propagation_->setReadOnly(true);
    rstSent_ = fieldEdit(facts.rstSent, reportCharacters, this);
    rstRcvd_ = fieldEdit(facts.rstRcvd, reportCharacters, this);
    myCall_ = fieldEdit(facts.myCall, callCharacters, this);
    fault_ = new QLabel(this);
    fault_->setWordWrap(true);

    auto* form = new QFormLayout;
    form->addRow("Call:", call_);
    form->addRow("Start (first period):", start_);
    form->addRow("End (last period):", end_);
    form->addRow("Frequency (MHz):", frequency_);
    form->addRow("Band:", band_);
    form->addRow("Mode:", mode_);
    form->addRow("Propagation:", propagation_);
    form->addRow("Report sent:", rstSent_);
    form->addRow("Report received:", rstRcvd_);
    form->addRow("My call:", myCall_);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    ok_ = buttons->button(QDialogButtonBox::Ok);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(fault_);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // recheck reads every widget, including ok_, band_ and fault_, so the signals are connected
    // only once all of them exist.
    for (QLineEdit* e : {call_, frequency_, rstSent_, rstRcvd_, myCall_})
        connect(e, &QLineEdit::textChanged, this, &LogContactDialog::recheck);
    for (QDateTimeEdit* e : {start_, end_}) connect(e, &QDateTimeEdit::dateTimeChanged, this, &LogContactDialog::recheck);
    // No change signal has fired yet, so this call sets the band, the fault text and the OK state
    // for the initial facts. Without it, OK would stay enabled whatever the facts hold.
    recheck();
}

ContactRecord LogContactDialog::record() const {
    ContactRecord c;
    c.call = call_->text().toUpper().toStdString();
    c.startUtc = start_->dateTime().toSecsSinceEpoch();
    c.endUtc = end_->dateTime().toSecsSinceEpoch();
    bool number = false;
    // Empty or unreadable text leaves freqMHz unset rather than zero, which check then reports as
    // a missing frequency.
    const double mHz = frequency_->text().toDouble(&number);
    if (number) c.freqMHz = mHz;
    c.mode = mode_->text().toStdString();
    c.propMode = propagation_->text().toStdString();
    c.rstSent = rstSent_->text().toUpper().toStdString();
    c.rstRcvd = rstRcvd_->text().toUpper().toStdString();
    c.stationCallsign = myCall_->text().toUpper().toStdString();
    return c;
}

AdifRecordText LogContactDialog::check() const {
    const ContactRecord c = record();
    // The three blanks are caught first, each with its own message. adifRecord's faults are
    // wrapped, so "the contact ends before it begins" becomes "Cannot be logged: the contact ends
    // before it begins."
    if (c.call.empty()) return {{}, "The call is missing."};
    if (!c.freqMHz) return {{}, "The frequency is missing: logs file a contact by its band."};
    if (c.stationCallsign.empty()) return {{}, "My call is missing."};
    AdifRecordText r = adifRecord(c);
    if (!r.fault.empty()) r.fault = "Cannot be logged: " + r.fault + ".";
    return r;
}

void LogContactDialog::recheck() {
    bool number = false;
    const double mHz = frequency_->text().toDouble(&number);
    const std::optional<std::string> band = number ? adifBand(mHz) : std::nullopt;
    band_->setText(band ? QString::fromStdString(*band) : QString("-"));
    const AdifRecordText r = check();
    fault_->setText(QString::fromStdString(r.fault));
    ok_->setEnabled(r.fault.empty());
}
