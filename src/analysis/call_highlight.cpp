/*
 * Renders text as HTML with the two marked calls bold and coloured, and paints list cells from
 * that HTML. highlightedCalls builds the HTML. paint draws the item's frame with its text removed,
 * then lays out the same HTML on top. sizeHint measures that layout with the same 3-pixel insets
 * on each side.
 */
#include "analysis/call_highlight.h"

#include <QAbstractTextDocumentLayout>
#include <QPainter>
#include <QTextDocument>

namespace {

const char* const otherCallColour = "#b00000";
const char* const myCallColour = "#0040c0";

QString escaped(const std::string& text) { return QString::fromStdString(text).toHtmlEscaped(); }

}  // namespace

QString highlightedCalls(const std::string& text, const MarkedCalls& calls) {
    QString html;
    size_t at = 0;
    while (at < text.size()) {
        // The longer call first, so a call inside the other is not split.
        const std::string* found = nullptr;
        size_t where = std::string::npos;
        for (const std::string* call : {&calls.otherCall, &calls.myCall}) {
            if (call->empty()) continue;
            const size_t w = text.find(*call, at);
            // A call that is not found gives npos, so it never wins. For "AB1CD AB1CDE" with other
            // call AB1CD and my call AB1CDE: at 0 only the other call matches. At 6 both match,
            // and the longer one wins.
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
        // When both calls are equal they match at the same place; the other call, checked first,
        // keeps the match.
        const char* colour = found == &calls.otherCall ? otherCallColour : myCallColour;
        html += QString("<b><span style=\"color:%1\">%2</span></b>").arg(colour, escaped(*found));
        // Jumping past the match means matches never overlap. Because the call is non-empty, the
        // loop always moves forward.
        at = where + found->size();
    }
    return html;
}

QString CallHighlightDelegate::html(const QModelIndex& index) const {
    return highlightedCalls(index.data().toString().toStdString(), calls_);
}

void CallHighlightDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    if (calls_.otherCall.empty() && calls_.myCall.empty()) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    QStyleOptionViewItem o = option;
    initStyleOption(&o, index);
    o.text.clear();
    // The style draws the background, selection and focus; the text comes from the document below.
    o.widget->style()->drawControl(QStyle::CE_ItemViewItem, &o, painter, o.widget);
    QTextDocument doc;
    doc.setDocumentMargin(0);
    doc.setDefaultFont(o.font);
    doc.setHtml(html(index));
    QAbstractTextDocumentLayout::PaintContext context;
    const bool selected = o.state & QStyle::State_Selected;
    context.palette.setColor(QPalette::Text, o.palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
    painter->save();
    // Inset 3 pixels on each side; sizeHint adds these 6 back.
    const QRect r = o.rect.adjusted(3, 0, -3, 0);
    painter->translate(r.left(), r.top() + (r.height() - doc.size().height()) / 2);
    context.clip = QRectF(0, 0, r.width(), r.height());
    painter->setClipRect(context.clip);
    doc.documentLayout()->draw(painter, context);
    painter->restore();
}

QSize CallHighlightDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    QTextDocument doc;
    doc.setDocumentMargin(0);
    doc.setDefaultFont(option.font);
    doc.setHtml(html(index));
    return {static_cast<int>(doc.idealWidth()) + 6, static_cast<int>(doc.size().height())};
}
