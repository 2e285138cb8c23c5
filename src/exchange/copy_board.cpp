/*
 * Keeps one row per receive period, sorted by start time, plus everything the whole contact has
 * carried. addPing finds or creates the period's row, updates its counts, SNR and text, sums the
 * ping's evidence into the row, then merges what the matcher decides into both the row and the
 * contact. Changing either call rebuilds the matcher and clears all of this.
 */
#include "exchange/copy_board.h"

#include "exchange/message_fragments.h"

#include <algorithm>

CopyBoard::CopyBoard(const ExchangeCalls& calls, MatcherTuning tuning) : matcher_(calls, tuning), tuning_(tuning) {}

void CopyBoard::setCalls(const ExchangeCalls& calls) {
    // Only these two calls are compared, so passing the same pair again keeps every row.
    if (calls.myCall == matcher_.calls().myCall && calls.otherCall == matcher_.calls().otherCall) return;
    matcher_ = ElementMatcher(calls, tuning_);
    clear();
}

void CopyBoard::clear() {
    rows_.clear();
    contact_ = {};
}

PeriodRow& CopyBoard::rowFor(int64_t periodStartUtc) {
    const auto at = std::find_if(rows_.begin(), rows_.end(),
                                 [periodStartUtc](const PeriodRow& r) { return r.startUtc == periodStartUtc; });
    if (at != rows_.end()) return *at;
    // Rows are ascending, so the front is the oldest period and is dropped to stay within
    // rowLimit.
    if (rows_.size() >= rowLimit) rows_.erase(rows_.begin());
    PeriodRow row;
    row.startUtc = periodStartUtc;
    // upper_bound keeps rows ascending. With rows at 0, 30 and 60, a late ping for period 15 lands
    // between 0 and 30.
    const auto place = std::upper_bound(rows_.begin(), rows_.end(), periodStartUtc,
                                        [](int64_t t, const PeriodRow& r) { return t < r.startUtc; });
    return *rows_.insert(place, std::move(row));
}

std::vector<ElementHit> CopyBoard::addPing(int64_t periodStartUtc, std::optional<double> snrDb, const std::string& text,
                                           const PingEvidence& evidence) {
    PeriodRow& row = rowFor(periodStartUtc);
    ++row.pings;
    // A ping without an SNR leaves the best one unchanged.
    if (snrDb && (!row.bestSnrDb || *snrDb > *row.bestSnrDb)) row.bestSnrDb = snrDb;
    if (!text.empty()) {
        row.fragments.push_back(text);
        row.combined = combineFragments(row.fragments);
    }
    // Decided before the ping joins the row's evidence, so these hits reflect this ping alone.
    const std::vector<ElementHit> own = matcher_.decide(evidence);
    row.evidence.add(evidence);
    // The ping alone and the row's summed pings are both merged in. Only the ping's own hits are
    // returned.
    for (const std::vector<ElementHit>& hits : {own, matcher_.decide(row.evidence)}) {
        addHits(row.heard, hits);
        addHits(contact_, hits);
    }
    return own;
}

std::optional<int64_t> CopyBoard::firstHeardUtc() const {
    for (const PeriodRow& r : rows_) {
        // Rows are ascending, so the first match is the earliest period.
        if (r.heard.any()) return r.startUtc;
    }
    return std::nullopt;
}

std::optional<int64_t> CopyBoard::lastHeardUtc() const {
    for (auto r = rows_.rbegin(); r != rows_.rend(); ++r) {
        if (r->heard.any()) return r->startUtc;
    }
    return std::nullopt;
}
