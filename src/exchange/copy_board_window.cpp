#include "exchange/copy_board_window.h"

#include <QAbstractTextDocumentLayout>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QTableWidget>
#include <QTextDocument>
#include <QVBoxLayout>
#include <ctime>

namespace {

enum Column { UtcColumn, HeardColumn, PingsColumn, SnrColumn, TextColumn, Columns };

const char* const otherCallColour = "#b00000";
const char* const myCallColour = "#0040c0";

QString escaped(const std::string& text) { return QString::fromStdString(text).toHtmlEscaped(); }

QTableWidgetItem* item(const QString& text) {
    auto* i = new QTableWidgetItem(text);
    i->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    return i;
}

}  // namespace

std::string utcClock(int64_t utcSeconds) {
    const auto t = static_cast<time_t>(utcSeconds);
    std::tm tm{};
    gmtime_r(&t, &tm);
    char text[16];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d", tm.tm_hour % 24, tm.tm_min % 60, tm.tm_sec % 61);
    return text;
}

QString highlightedCalls(const std::string& text, const ExchangeCalls& calls) {
    QString html;
    size_t at = 0;
    while (at < text.size()) {
        // The longer call first, so a call inside the other is not split.
        const std::string* found = nullptr;
        size_t where = std::string::npos;
        for (const std::string* call : {&calls.otherCall, &calls.myCall}) {
            if (call->empty()) continue;
            const size_t w = text.find(*call, at);
            if (w < where || (w == where && found && call->size() > found->size())) {
                where = w;
                found = call;
            }
        }
        if (!found) {
            html += escaped(text.substr(at));
            break;
        }
        html += escaped(text.substr(at, where - at));
        const char* colour = found == &calls.otherCall ? otherCallColour : myCallColour;
        html += QString("<b><span style=\"color:%1\">%2</span></b>").arg(colour, escaped(*found));
        at = where + found->size();
    }
    return html;
}

void RichTextDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    QStyleOptionViewItem o = option;
    initStyleOption(&o, index);
    const QString html = o.text;
    o.text.clear();
    o.widget->style()->drawControl(QStyle::CE_ItemViewItem, &o, painter, o.widget);
    QTextDocument doc;
    doc.setDefaultFont(o.font);
    doc.setHtml(html);
    painter->save();
    const QRect r = o.rect.adjusted(3, 0, -3, 0);
    painter->translate(r.left(), r.top() + (r.height() - doc.size().height()) / 2);
    painter->setClipRect(QRect(0, 0, r.width(), r.height()));
    doc.drawContents(painter);
    painter->restore();
}

QSize RichTextDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    QTextDocument doc;
    doc.setDefaultFont(option.font);
    doc.setHtml(index.data().toString());
    return {static_cast<int>(doc.idealWidth()) + 6, static_cast<int>(doc.size().height())};
}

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
    table_->setItemDelegateForColumn(HeardColumn, new RichTextDelegate(table_));
    table_->setItemDelegateForColumn(TextColumn, new RichTextDelegate(table_));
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
    showBoard(CopyBoard{});
}

void CopyBoardWindow::showBoard(const CopyBoard& board) {
    const ExchangeCalls& calls = board.calls();
    const std::string heard = heardText(board.contact(), calls);
    if (!exchangeKnown(calls)) {
        contact_->setText("Set \"My call:\" and \"To radio:\" to hear the exchange in the pings.");
    } else {
        contact_->setText(QString("Contact with <b>%1</b>: heard so far: %2")
                              .arg(escaped(calls.otherCall), heard.empty() ? QString("nothing") : highlightedCalls(heard, calls)));
    }
    const std::vector<PeriodRow>& rows = board.rows();
    table_->setRowCount(static_cast<int>(rows.size()));
    // Newest first.
    for (size_t i = 0; i < rows.size(); ++i) {
        const PeriodRow& r = rows[rows.size() - 1 - i];
        const int row = static_cast<int>(i);
        table_->setItem(row, UtcColumn, item(QString::fromStdString(utcClock(r.startUtc))));
        table_->setItem(row, HeardColumn, item(highlightedCalls(heardText(r.heard, calls), calls)));
        table_->setItem(row, PingsColumn, item(QString::number(r.pings)));
        table_->setItem(row, SnrColumn, item(r.bestSnrDb ? QString("%1 dB").arg(*r.bestSnrDb, 0, 'f', 1) : QString()));
        table_->setItem(row, TextColumn, item(highlightedCalls(r.combined, calls)));
    }
    for (int c = UtcColumn; c < TextColumn; ++c) table_->resizeColumnToContents(c);
    const bool complete = board.contact().has(ElementKind::Rrr) || board.contact().has(ElementKind::SeventyThree);
    offer_->setText(complete ? QString(board.contact().has(ElementKind::Rrr) ? "RRR heard: log the contact?"
                                                                               : "73 heard: log the contact?")
                             : QString());
    log_->setDefault(complete);
    QFont f = log_->font();
    f.setBold(complete);
    log_->setFont(f);
}

void CopyBoardWindow::showAutoSequenceReason(const std::string& reason) {
    reason_->setText(QString::fromStdString(reason));
}

void CopyBoardWindow::setAutoSequence(bool on) {
    const QSignalBlocker quiet(autoSequence_);
    autoSequence_->setChecked(on);
}

void CopyBoardWindow::showStatus(const QString& text) { status_->setText(text); }
