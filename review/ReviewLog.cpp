/*
 * Wraps ReviewDb so database faults never reach the drill: each call catches ReviewDbError, then
 * drops or suspends recording and reports through the notice callback. A null db_ means recording
 * is off or opening failed, and the methods then do nothing.
 */
#include "review/ReviewLog.h"

#include <utility>

namespace review {

ReviewLog::ReviewLog(const QString& path, const ReviewSettings& settings, Notice notice)
    : path_(path)
    , settings_(settings)
    , notice_(std::move(notice)) {
    if (settings_.recording)
        open();
}

ReviewLog::~ReviewLog() = default;

void ReviewLog::open() {
    try {
        db_ = std::make_unique<ReviewDb>(path_, settings_.parameters());
        if (!db_->notice().isEmpty() && notice_)
            notice_(db_->notice());
    } catch (const ReviewDbError& error) {
        db_.reset();
        tell(error);
    }
}

void ReviewLog::tell(const ReviewDbError& error) {
    // insert fails for a fault already in told_, so each Fault kind is told at most once;
    // restart() does not clear it.
    if (!told_.insert(error.fault()).second || !notice_)
        return;
    notice_(error.message());
}

void ReviewLog::record(const Answer& answer) {
    if (db_ == nullptr || suspended_)
        return;
    try {
        db_->record(answer);
    } catch (const ReviewDbError& error) {
        // The database stays open; only restart() lets record write again.
        suspended_ = true;
        tell(error);
    }
}

void ReviewLog::pairsChanged(const std::vector<PairChange>& changes) {
    if (db_ == nullptr || changes.empty())
        return;
    try {
        db_->carryOver(changes);
    } catch (const ReviewDbError& error) {
        // Carry-over failures have their own once-only flag, independent of told_.
        if (carryOverTold_ || !notice_)
            return;
        carryOverTold_ = true;
        notice_(QStringLiteral("A tesztet elmentettem, de a megváltoztatott szópárok eddigi "
                               "ismétléseit nem tudtam átvinni az új szövegekre (%1).")
                    .arg(error.detail()));
    }
}

void ReviewLog::setSettings(const ReviewSettings& settings) {
    settings_ = settings;
    if (!settings_.recording) {
        db_.reset();
        return;
    }
    if (db_ == nullptr)
        open();
    else
        db_->setParameters(settings_.parameters());
}

qint64 ReviewLog::dueCount(qint64 nowMs) {
    if (db_ == nullptr)
        return 0;
    try {
        return db_->dueCount(nowMs);
    } catch (const ReviewDbError&) {
        // A read failure is neither told nor suspends recording.
        return 0;
    }
}

} // namespace review
