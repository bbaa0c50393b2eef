#pragma once

#include "review/Answer.h"
#include "review/PairChange.h"
#include "review/ReviewDb.h"
#include "review/ReviewSettings.h"

#include <QString>
#include <functional>
#include <memory>
#include <set>

namespace review {

// The drill's answer sink over the review log. It opens Vemba.db when recording is on and
// keeps a failing database from stopping the drill: a failure turns recording off until the
// next drill begins (restart()), and each kind of failure is told once a run through the
// notice function (the window shows it in a message box). It also moves the cards of pairs
// the editor changed to their new texts.
class ReviewLog : public AnswerSink, public PairChangeSink {
public:
    using Notice = std::function<void(const QString& message)>;

    // Opens the database at path unless settings.recording is off. A failure to open is told
    // at once through notice; so is a damaged file that was put aside.
    ReviewLog(const QString& path, const ReviewSettings& settings, Notice notice);
    ~ReviewLog() override;

    void record(const Answer& answer) override;
    // Carries the cards over; nothing while recording is off. A failure is told once a run
    // and leaves the cards where they were.
    void pairsChanged(const std::vector<PairChange>& changes) override;

    // A new drill begins: a drill stopped by a failure records again.
    void restart() { suspended_ = false; }
    // Takes changed settings: the scheduler's, and recording on or off (opening the database
    // when it was off).
    void setSettings(const ReviewSettings& settings);

    // The database, or nullptr while recording is off or it could not be opened.
    ReviewDb* database() { return db_.get(); }
    bool recording() const { return db_ != nullptr && !suspended_; }

    // Cards due before the next learning day; 0 without a database or when it cannot be read.
    qint64 dueCount(qint64 nowMs);

private:
    void open();
    void tell(const ReviewDbError& error);

    QString path_;
    ReviewSettings settings_;
    Notice notice_;
    std::unique_ptr<ReviewDb> db_;
    bool suspended_ = false;
    std::set<Fault> told_;
    bool carryOverTold_ = false;
};

} // namespace review
