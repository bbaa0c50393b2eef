#include "app/Drill.h"

#include "data/FieldSets.h"
#include "data/TestFileCheck.h"
#include "platform/HungarianFormat.h"
#include "platform/TableText.h"
#include "platform/Utf8.h"

#include <QDateTime>
#include <QFileInfo>
#include <algorithm>
#include <utility>

namespace {

constexpr const char* Kesz = "Készen vagyunk....";

// The scratch table is open only while a test is being appended, also when the append fails.
class ClosesAtEnd {
public:
    explicit ClosesAtEnd(TMemTable& table)
        : table_(table) {}
    ~ClosesAtEnd() { table_.Close(); }
    ClosesAtEnd(const ClosesAtEnd&) = delete;
    ClosesAtEnd& operator=(const ClosesAtEnd&) = delete;

private:
    TMemTable& table_;
};

// Runs the changes of a pending Edit or Insert and posts them. When a change fails the
// working copy is dropped: left pending, a half-made pair would be posted by the table's
// next operation.
template <typename Change>
void postOrCancel(TMemTable& table, Change change) {
    try {
        change();
        table.Post();
    } catch (...) {
        table.Cancel();
        throw;
    }
}

} // namespace

int CardFontSize(int length, int currentSize) {
    struct Step {
        int upTo;
        int size;
    };
    static constexpr Step steps[] = {{48, 18}, {60, 14}, {70, 12}, {1000, 10}};
    for (const Step& step : steps) {
        if (length <= step.upTo)
            return step.size;
    }
    return currentSize;
}

const std::array<std::string_view, 3> Drill::KikerdezesItems = {"Első nyelv", "Második nyelv",
                                                                "Vegyesen"};
const std::array<std::string_view, 3> Drill::ValaszadasItems = {"Kártya", "Begépelés", "Választás"};

Drill::Drill(TBeall& beall, QObject* parent)
    : Drill(beall, std::make_unique<SeedClock>(), nullptr, parent) {}

Drill::Drill(TBeall& beall, SeedSource& seeds, QObject* parent)
    : Drill(beall, nullptr, &seeds, parent) {}

Drill::Drill(TBeall& beall, std::unique_ptr<SeedClock> ownClock, SeedSource* seeds, QObject* parent)
    : QObject(parent)
    , beall_(beall)
    , ownClock_(std::move(ownClock))
    , random_(seeds != nullptr ? *seeds : *ownClock_)
    , tbl_("Tbl")
    , tbl1_("Tbl1") {
    DefineDrillFields(tbl_);
    DefineDrillFields(tbl1_);
    tbl_.AfterScroll = [this](TMemTable& table) { TblAfterScroll(table); };
    tbl_.AddObserver(this);
    nowMs_ = [] { return QDateTime::currentMSecsSinceEpoch(); };
}

Drill::~Drill() {
    tbl_.RemoveObserver(this);
    tbl_.AfterScroll = nullptr;
}

void Drill::TesztMegnyitas(const QString& path, bool append) {
    FinishAnswer();
    // A file that is not a test leaves the drill as it was.
    requireTestFile(path, append ? tbl1_ : tbl_);
    random_.Reseed();
    if (append)
        appendTest(path);
    else
        replaceTest(path);
    if (!append)
        leftPairs_.clear();
    startDrill(QFileInfo(path).fileName());
    beall_.UtolsoFile = path;
    setStatusPanel(1, QStringLiteral("Enter a következő szóért"));
}

void Drill::IsmetlesMegnyitas(const std::vector<DrillCard>& cards, const QString& name) {
    FinishAnswer();
    random_.Reseed();
    leftPairs_.clear();
    tbl_.Close();
    tbl_.Open();
    reviewDrill_ = true;
    reviewCards_.clear();
    appendedFrom_.clear();
    openedFile_.clear();
    {
        const QuietControls quiet(tbl_);
        for (const DrillCard& card : cards) {
            std::pair<std::string, std::string> texts{toTableText(card.question),
                                                      toTableText(card.answer)};
            tbl_.Insert();
            postOrCancel(tbl_, [&] {
                tbl_.SetFieldValue("sorszam", std::int32_t{0});
                tbl_.SetFieldValue("nyelv1", texts.first);
                tbl_.SetFieldValue("nyelv2", texts.second);
            });
            reviewCards_[texts].push_back(card);
        }
    }
    startDrill(name);
    setStatusPanel(1, QStringLiteral("Enter a következő szóért"));
}

// The steps after the pairs are in the table: shuffle, counters, commands, status, card.
void Drill::startDrill(const QString& name) {
    shuffle();
    restartCounters();
    setCommandsEnabled(true);
    setStatusPanel(0, name);
    // A new drill starts at the first pair of its order, asked in the chosen direction (a
    // review drill's cards hold their question in nyelv1) and with its answer hidden,
    // whatever the previous card showed. Moving there sizes the labels for the new binding.
    if (reviewDrill_)
        bind("nyelv1", "nyelv2");
    else
        bindByDirection();
    setAnswerVisible(false);
    tbl_.First();
    setEmphasis(Emphasis::Megnezem);
    startCard();
}

void Drill::setAnswerSink(review::AnswerSink* sink) {
    sink_ = sink;
}

void Drill::setClock(std::function<qint64()> nowMs) {
    nowMs_ = std::move(nowMs);
}

// Hands the current card's answer, graded by the drill commands, to the sink; nothing while
// the drill is empty.
void Drill::recordAnswer(review::Rating rating) {
    static const std::array<QString, 3> modes{QStringLiteral("card"), QStringLiteral("typed"),
                                              QStringLiteral("choice")};
    if (hasPair())
        record(answerOfCard(rating, modes[static_cast<std::size_t>(cardMode_)]));
}

// The current card's answer: its texts, direction and test as the log knows them.
review::Answer Drill::answerOfCard(review::Rating rating, const QString& mode) const {
    review::Answer answer;
    const std::string question = DBText1Text();
    const std::string expected = DBText2Text();
    answer.question = fromTableText(question);
    answer.answer = fromTableText(expected);
    answer.direction =
        questionField_ == "nyelv2" ? review::Direction::AskSecond : review::Direction::AskFirst;
    answer.testFile = openedFile_;
    const std::string first = questionField_ == "nyelv2" ? expected : question;
    const std::string second = questionField_ == "nyelv2" ? question : expected;
    if (const auto from = appendedFrom_.find({first, second}); from != appendedFrom_.end())
        answer.testFile = from->second;
    if (const auto found = reviewCards_.find({question, expected});
        found != reviewCards_.end() && !found->second.empty()) {
        const DrillCard& card = found->second.front();
        answer.question = card.question;
        answer.answer = card.answer;
        answer.direction = card.direction;
        answer.testFile = card.testFile;
    }
    answer.rating = rating;
    answer.shownAtMs = shownAtMs_;
    answer.answeredAtMs = std::max(nowMs_(), shownAtMs_);
    answer.mode = mode;
    return answer;
}

void Drill::replaceTest(const QString& path) {
    tbl_.Close();
    tbl_.Open();
    reviewDrill_ = false;
    reviewCards_.clear();
    appendedFrom_.clear();
    openedFile_ = QFileInfo(path).absoluteFilePath();
    tbl_.LoadFromFile(path);
}

void Drill::appendTest(const QString& path) {
    // Opened empty, so that exactly the pairs of the file are appended.
    tbl1_.Close();
    tbl1_.Open();
    const ClosesAtEnd scratch(tbl1_);
    tbl1_.LoadFromFile(path);
    const QuietControls quiet(tbl_);
    const QString file = QFileInfo(path).absoluteFilePath();
    for (tbl1_.First(); !tbl1_.Eof(); tbl1_.Next()) {
        appendScratchPair();
        if (file != openedFile_)
            appendedFrom_[{tbl1_.FieldByName("nyelv1").AsString(),
                           tbl1_.FieldByName("nyelv2").AsString()}] = file;
    }
}

void Drill::appendScratchPair() {
    const TValue nyelv1 = tbl1_.FieldValue("nyelv1");
    const TValue nyelv2 = tbl1_.FieldValue("nyelv2");
    random_.Reseed();
    tbl_.Insert();
    postOrCancel(tbl_, [&] {
        tbl_.SetFieldValue("sorszam", static_cast<std::int32_t>(random_.Below(ShuffleKeyRange)));
        tbl_.SetFieldValue("nyelv1", nyelv1);
        tbl_.SetFieldValue("nyelv2", nyelv2);
    });
}

// Every pair gets a new random key while the order is by nyelv1, where rewriting the key
// moves nothing; the final sort on the keys gives the drill's order.
void Drill::shuffle() {
    const QuietControls quiet(tbl_);
    tbl_.SortOn("nyelv1");
    tbl_.First();
    while (!tbl_.Eof()) {
        random_.Reseed();
        tbl_.Edit();
        postOrCancel(tbl_, [&] {
            tbl_.SetFieldValue("sorszam",
                               static_cast<std::int32_t>(random_.Below(ShuffleKeyRange)));
        });
        tbl_.Next();
    }
    tbl_.SortOn("sorszam");
}

void Drill::restartCounters() {
    osszesSzo_ = tbl_.RecordCount();
    beall_.Tudom = 0;
    beall_.NemTudom = osszesSzo_;
    Q_EMIT countersChanged();
}

void Drill::aEztMarTudomExecute() {
    if (!commandsEnabled_)
        return;
    const bool answered = pendingAnswer_.has_value() || chosenOption_ >= 0;
    FinishAnswer();
    if (!answered)
        recordAnswer(review::Rating::Good);
    removeCurrent();
}

void Drill::removeCurrent() {
    rememberLeaving();
    const std::pair<std::string, std::string> texts{DBText1Text(), DBText2Text()};
    tbl_.Delete();
    if (reviewDrill_) {
        const auto found = reviewCards_.find(texts);
        if (found != reviewCards_.end() && !found->second.empty())
            found->second.erase(found->second.begin());
    }
    setAnswerVisible(false);
    if (tbl_.Eof())
        tbl_.First();
    ++beall_.Tudom;
    --beall_.NemTudom;
    Q_EMIT countersChanged();
    setEmphasis(Emphasis::Megnezem);
    startCard();
    if (tbl_.RecordCount() == 0) {
        setCommandsEnabled(false);
        Q_EMIT finished(Kesz);
    }
}

void Drill::aMegnezemExecute() {
    if (!commandsEnabled_)
        return;
    setAnswerVisible(true);
    revealed_ = true;
}

void Drill::aJohetaKovetkezoExecute() {
    if (!commandsEnabled_)
        return;
    const bool answered = pendingAnswer_.has_value() || chosenOption_ >= 0;
    FinishAnswer();
    if (revealed_ && !answered)
        recordAnswer(review::Rating::Again);
    moveToNext();
}

void Drill::moveToNext() {
    // Chosen before the move, so the binding applies to the pair that becomes current. A
    // review drill keeps each card's own direction.
    if (!reviewDrill_)
        bindByDirection();
    setAnswerVisible(false);
    tbl_.Next();
    if (tbl_.Eof())
        tbl_.First();
    startCard();
}

void Drill::bindByDirection() {
    switch (kikerdezes_) {
    case ElsoNyelv:
        bind("nyelv1", "nyelv2");
        break;
    case MasodikNyelv:
        bind("nyelv2", "nyelv1");
        break;
    case Vegyesen:
        if (random_.SeededBelow(10) % 2 == 1)
            bind("nyelv1", "nyelv2");
        else
            bind("nyelv2", "nyelv1");
        break;
    default:
        break;
    }
}

Drill::KeepPlace::KeepPlace(Drill& drill)
    : drill_(drill)
    , questionField_(drill.questionField_)
    , answerField_(drill.answerField_)
    , questionFontSize_(drill.questionFontSize_)
    , answerFontSize_(drill.answerFontSize_)
    , answerVisible_(drill.answerVisible_)
    , emphasis_(drill.emphasis_) {
    TMemTable& table = drill.tbl_;
    if (table.Active() && !table.IsEmpty())
        pair_ = table.GetBookmark();
}

// Runs while an output's error is on its way to the error box, so it must not throw: a pair
// that is gone (or a table that was closed) leaves the cursor where the output put it.
Drill::KeepPlace::~KeepPlace() {
    try {
        if (drill_.tbl_.Active())
            drill_.tbl_.GotoBookmark(pair_);
    } catch (...) {
    }
    drill_.questionField_ = questionField_;
    drill_.answerField_ = answerField_;
    drill_.questionFontSize_ = questionFontSize_;
    drill_.answerFontSize_ = answerFontSize_;
    drill_.answerVisible_ = answerVisible_;
    Q_EMIT drill_.cardChanged();
    drill_.setEmphasis(emphasis_);
}

void Drill::FormKeyPress(char key) {
    if (key != '\r')
        return;
    // Typed and chosen answers: Enter checks the typed text, then moves on.
    if (commandsEnabled_ && hasPair() && cardMode_ == Begepeles) {
        if (!AnswerChecked())
            checkTyped();
        else
            moveOnAfterAnswer();
        return;
    }
    if (commandsEnabled_ && hasPair() && cardMode_ == Valasztas) {
        if (chosenOption_ >= 0)
            moveOnAfterAnswer();
        return;
    }
    if (emphasis_ == Emphasis::Megnezem) {
        aMegnezemExecute();
        setEmphasis(Emphasis::Johet);
    } else {
        aJohetaKovetkezoExecute();
        setEmphasis(Emphasis::Megnezem);
    }
}

void Drill::TblAfterScroll(TMemTable& table) {
    (void)table;
    // The card's size steps count characters, whatever their length in UTF-8.
    questionFontSize_ =
        CardFontSize(static_cast<int>(utf8Length(DBText1Text())), questionFontSize_);
    answerFontSize_ = CardFontSize(static_cast<int>(utf8Length(DBText2Text())), answerFontSize_);
    Q_EMIT cardChanged();
}

// "10 201": a counter in Hungarian form, UTF-8 like the card.
std::string Drill::counterText(int count) {
    return toTableText(hungarianNumber(count));
}

QString Drill::StatusPanelText(int panel) const {
    if (panel < 0 || panel >= static_cast<int>(statusPanels_.size()))
        return {};
    return statusPanels_[static_cast<std::size_t>(panel)];
}

void Drill::tableChanged(TMemTable& table, Change change) {
    (void)table;
    (void)change;
    Q_EMIT cardChanged();
}

void Drill::setCommandsEnabled(bool enabled) {
    if (commandsEnabled_ == enabled)
        return;
    commandsEnabled_ = enabled;
    Q_EMIT commandsEnabledChanged(enabled);
}

void Drill::setStatusPanel(int panel, const QString& text) {
    statusPanels_[static_cast<std::size_t>(panel)] = text;
    Q_EMIT statusChanged();
}

// A new binding changes the texts the labels show, not their font sizes.
void Drill::bind(std::string question, std::string answer) {
    questionField_ = std::move(question);
    answerField_ = std::move(answer);
    Q_EMIT cardChanged();
}

void Drill::setAnswerVisible(bool visible) {
    answerVisible_ = visible;
    Q_EMIT cardChanged();
}

void Drill::setEmphasis(Emphasis emphasis) {
    emphasis_ = emphasis;
    Q_EMIT emphasisChanged();
}

// What a label bound to the field shows: the current pair's value (the working copy's
// during Edit and Insert), nothing when there is no pair or no such field.
std::string Drill::labelText(const std::string& field) const {
    if (!tbl_.Active())
        return {};
    const TField* bound = tbl_.FindField(field);
    if (bound == nullptr)
        return {};
    const TDataSetState state = tbl_.State();
    const bool workingCopy = state == TDataSetState::Edit || state == TDataSetState::Insert;
    if (!workingCopy && tbl_.IsEmpty())
        return {};
    return bound->AsString();
}
