// The drill's answer modes: typed answers ("Begépelés") and multiple choice ("Választás"),
// beside the card of the three drill commands ("Kártya").

#include "app/Drill.h"
#include "platform/TableText.h"

#include <algorithm>
#include <numeric>

namespace {

// How many left pairs are kept to draw options from, and how many random draws are tried in
// a large drill before giving up on a fourth option.
constexpr std::size_t LeftPairsKept = 64;
constexpr int DrawTries = 48;
constexpr int ScanAllBelow = 64;

review::Rating typedRating(review::Verdict verdict) {
    switch (verdict) {
    case review::Verdict::Exact:
        return review::Rating::Good;
    case review::Verdict::Accents:
    case review::Verdict::Typo:
        return review::Rating::Hard;
    case review::Verdict::Wrong:
        break;
    }
    return review::Rating::Again;
}

} // namespace

void Drill::SetValaszadasIndex(int index) {
    if (index < Kartya || index > Valasztas)
        return;
    valaszadas_ = index;
}

bool Drill::hasPair() const {
    return tbl_.Active() && !tbl_.IsEmpty();
}

// A new card: the answer mode setting applies, the typed text and the verdict are gone, and
// in multiple choice the options are drawn.
void Drill::startCard() {
    cardMode_ = valaszadas_;
    shownAtMs_ = nowMs_();
    revealed_ = false;
    typedText_.clear();
    verdict_.reset();
    accepted_ = false;
    pendingAnswer_.reset();
    options_.clear();
    rightOption_ = -1;
    chosenOption_ = -1;
    if (cardMode_ == Valasztas && hasPair())
        drawOptions();
    Q_EMIT answerChanged();
}

void Drill::SetTypedText(const QString& text) {
    if (AnswerChecked() || text == typedText_)
        return;
    typedText_ = text;
}

QString Drill::ExpectedAnswer() const {
    return fromTableText(DBText2Text());
}

std::vector<review::LetterSegment> Drill::Comparison() const {
    if (!AnswerChecked())
        return {};
    return review::compareLetters(ExpectedAnswer(), typedText_, checkOptions_);
}

void Drill::checkTyped() {
    verdict_ = review::checkAnswer(ExpectedAnswer(), typedText_, checkOptions_);
    pendingAnswer_ = answerOfCard(typedRating(*verdict_), QStringLiteral("typed"));
    Q_EMIT answerChanged();
    Q_EMIT answerChecked();
}

bool Drill::aElfogadomEnabled() const {
    return commandsEnabled_ && cardMode_ == Begepeles && AnswerChecked() &&
           *verdict_ != review::Verdict::Exact && !accepted_;
}

// The learner overrules the check: the answer counts as exact and the pair leaves the drill
// at the next Enter; the log learns that it was overruled.
void Drill::aElfogadomExecute() {
    if (!aElfogadomEnabled())
        return;
    accepted_ = true;
    if (pendingAnswer_) {
        pendingAnswer_->rating = review::Rating::Good;
        pendingAnswer_->override = true;
    }
    Q_EMIT answerChanged();
}

void Drill::ChooseOption(int index) {
    if (!commandsEnabled_ || cardMode_ != Valasztas || chosenOption_ >= 0 || index < 0 ||
        index >= static_cast<int>(options_.size()))
        return;
    const bool right = index == rightOption_;
    record(answerOfCard(right ? review::Rating::Good : review::Rating::Again,
                        QStringLiteral("choice")));
    if (right) {
        removeCurrent();
        setEmphasis(Emphasis::Megnezem);
        return;
    }
    chosenOption_ = index;
    Q_EMIT answerChanged();
}

// After a verdict or a wrong choice: a known pair leaves the drill, any other comes again.
void Drill::moveOnAfterAnswer() {
    const bool known = cardMode_ == Begepeles && AnswerChecked() &&
                       (accepted_ || *verdict_ != review::Verdict::Wrong);
    FinishAnswer();
    if (known)
        removeCurrent();
    else
        moveToNext();
    setEmphasis(Emphasis::Megnezem);
}

void Drill::FinishAnswer() {
    if (!pendingAnswer_)
        return;
    const review::Answer answer = *pendingAnswer_;
    pendingAnswer_.reset();
    record(answer);
}

void Drill::record(const review::Answer& answer) {
    if (sink_ != nullptr)
        sink_->record(answer);
}

// The pair about to leave stays available as another answer to choose from.
void Drill::rememberLeaving() {
    if (!hasPair())
        return;
    leftPairs_.push_back({labelText("nyelv1"), labelText("nyelv2")});
    if (leftPairs_.size() > LeftPairsKept)
        leftPairs_.pop_front();
}

// The right answer and up to three others from the drill's pairs (and the pairs that left
// it), on the side the card asks for: texts that are not empty, differ from each other and
// from the right answer after normalisation, and are not a right form of it nor have it as
// one. A small drill is searched through; a large one by random draws.
void Drill::drawOptions() {
    const QString right = ExpectedAnswer();
    const int answerSide = answerField_ == "nyelv1" ? 0 : 1;
    const int fieldIndex = tbl_.FieldByName(answerField_).Index();
    const int inTable = tbl_.RecordCount();
    const int total = inTable + static_cast<int>(leftPairs_.size());
    auto candidate = [&](int index) -> QString {
        if (index < inTable) {
            const TValue value = tbl_.ValueAt(index, fieldIndex);
            return isNull(value) ? QString() : fromTableText(std::get<std::string>(value));
        }
        return fromTableText(leftPairs_[static_cast<std::size_t>(index - inTable)]
                                       [static_cast<std::size_t>(answerSide)]);
    };
    std::vector<std::u32string> taken{review::normalizedPoints(right, checkOptions_)};
    std::vector<QString> others;
    auto consider = [&](int index) {
        const QString text = candidate(index);
        const std::u32string normal = review::normalizedPoints(text, checkOptions_);
        if (normal.empty() || std::find(taken.begin(), taken.end(), normal) != taken.end())
            return;
        if (review::checkAnswer(right, text, checkOptions_) == review::Verdict::Exact ||
            review::checkAnswer(text, right, checkOptions_) == review::Verdict::Exact)
            return;
        taken.push_back(normal);
        others.push_back(text);
    };
    if (total <= ScanAllBelow) {
        // Every candidate once, in random order.
        std::vector<int> order(static_cast<std::size_t>(total));
        std::iota(order.begin(), order.end(), 0);
        for (std::size_t i = order.size(); i > 1; --i)
            std::swap(order[i - 1], order[random_.SeededBelow(static_cast<std::uint32_t>(i))]);
        for (const int index : order) {
            if (others.size() == MaxOptions - 1)
                break;
            consider(index);
        }
    } else {
        for (int tries = 0; tries < DrawTries && others.size() < MaxOptions - 1; ++tries)
            consider(static_cast<int>(random_.SeededBelow(static_cast<std::uint32_t>(total))));
    }
    rightOption_ =
        static_cast<int>(random_.SeededBelow(static_cast<std::uint32_t>(others.size() + 1)));
    options_ = std::move(others);
    options_.insert(options_.begin() + rightOption_, right);
}
