#pragma once

#include <QString>
#include <QStyledItemDelegate>
#include <string>

// My call and the other call of the contact, set off wherever they stand in
// a text: in the Pings list and on the copy board. Either may be empty.
struct MarkedCalls {
    std::string otherCall;
    std::string myCall;

    bool operator==(const MarkedCalls&) const = default;
};

// The text as rich text: each call bold in its own colour, the rest escaped.
QString highlightedCalls(const std::string& text, const MarkedCalls& calls);

// Paints its cells' plain text with the calls set off; the cell's own text
// colour (greyed, selected) stays for the rest.
class CallHighlightDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void setCalls(MarkedCalls calls) { calls_ = std::move(calls); }
    const MarkedCalls& calls() const { return calls_; }
    // What a cell is painted from.
    QString html(const QModelIndex& index) const;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    MarkedCalls calls_;
};
