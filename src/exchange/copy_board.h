#pragma once

#include "exchange/element_matcher.h"
#include "exchange/exchange_elements.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// The copy board: one row per receive period with what its pings carried,
// and what the contact has carried so far. A new partner (another "To
// radio:") or another own call starts a new board.

struct PeriodRow {
    int64_t startUtc = 0;  // seconds since 1970 of the period's start
    HeardElements heard;   // in any ping alone or in all of them together
    int32_t pings = 0;
    std::optional<double> bestSnrDb;
    std::vector<std::string> fragments;  // the pings' texts, in order
    std::string combined;                // put together where they overlap
    PingEvidence evidence;               // of all its pings, summed
};

class CopyBoard {
public:
    // At most this many periods are kept: a contact never takes that many.
    static constexpr size_t rowLimit = 500;

    explicit CopyBoard(const ExchangeCalls& calls = {}, MatcherTuning tuning = {});

    // New calls start a new board; the same calls keep it.
    void setCalls(const ExchangeCalls& calls);
    const ExchangeCalls& calls() const { return matcher_.calls(); }
    const ElementMatcher& matcher() const { return matcher_; }

    // A ping of the receive period that began at `periodStartUtc` (its
    // evidence from matcher().evidence). Returns the elements the ping
    // alone carried. A ping of a period older than the last row is still
    // counted in its own row.
    std::vector<ElementHit> addPing(int64_t periodStartUtc, std::optional<double> snrDb, const std::string& text,
                                    const PingEvidence& evidence);

    const std::vector<PeriodRow>& rows() const { return rows_; }
    // Everything heard since the board began.
    const HeardElements& contact() const { return contact_; }
    // The first and last periods in which anything was heard.
    std::optional<int64_t> firstHeardUtc() const;
    std::optional<int64_t> lastHeardUtc() const;

    void clear();

private:
    PeriodRow& rowFor(int64_t periodStartUtc);

    ElementMatcher matcher_;
    MatcherTuning tuning_;
    std::vector<PeriodRow> rows_;
    HeardElements contact_;
};
