#pragma once

#include <QString>
#include <QtGlobal>

// One graded answer of a drill, as every answer mode hands it to the review log. The drill
// and its modes only describe what happened; the log decides what to store and schedule.
namespace review {

// The four grades of the scheduler.
enum class Rating : int { Again = 1, Hard = 2, Good = 3, Easy = 4 };

// Which side of the pair was asked: the first language (nyelv1) or the second (nyelv2).
enum class Direction : int { AskFirst = 1, AskSecond = 2 };

struct Answer {
    QString question; // the text shown, as in the test
    QString answer;   // the expected text, as in the test
    Direction direction = Direction::AskFirst;
    QString testFile; // the test the pair was drilled from (absolute path; may be empty)
    Rating rating = Rating::Again;
    qint64 shownAtMs = 0;    // when the card appeared (ms since the epoch, UTC)
    qint64 answeredAtMs = 0; // when it was graded
    QString mode;            // "card", "typed" or "choice"
    bool override = false;   // the learner accepted a typed answer the check called inexact
};

// Where the drill sends every graded answer. The review log implements it; tests record.
class AnswerSink {
public:
    virtual ~AnswerSink() = default;
    virtual void record(const Answer& answer) = 0;
};

} // namespace review
