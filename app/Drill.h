#pragma once

#include "app/Config.h"
#include "app/Random.h"
#include "data/MemTable.h"
#include "platform/SeedClock.h"
#include "review/Answer.h"
#include "review/AnswerCheck.h"

#include <QObject>
#include <QString>
#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// The font size of a card label for a text of the given length in characters; texts longer
// than any field can hold keep the current size.
int CardFontSize(int length, int currentSize);

// The drill without its widgets: the drill table and the scratch table, the shuffle, the
// three drill commands, the Enter toggle and everything the main window shows of them (card,
// counters, command states, status bar). The window only mirrors the getters, refreshing
// on the signals, and shows the message of finished() in an information box.
//
// Card texts and counter texts are code page 1250, like the table's values; the status texts
// are QString because panel 0 shows a file name taken from a path.
// One card of a review drill: a pair asked in a stored direction.
struct DrillCard {
    QString question;
    QString answer;
    review::Direction direction = review::Direction::AskFirst;
    QString testFile; // the test it was last drilled from; may be empty
};

class Drill : public QObject, private TableObserver {
    Q_OBJECT

public:
    // The direction setting ("Kikérdezés"): the index of the chosen radio item.
    enum Kikerdezes : int { ElsoNyelv = 0, MasodikNyelv = 1, Vegyesen = 2 };
    static const std::array<std::string_view, 3> KikerdezesItems; // the captions

    // How the learner answers ("Válaszadás"): on the card as ever, by typing the answer, or by
    // choosing it among a few.
    enum Valaszadas : int { Kartya = 0, Begepeles = 1, Valasztas = 2 };
    static const std::array<std::string_view, 3> ValaszadasItems; // the captions
    static constexpr int MaxOptions = 4;

    static constexpr std::int32_t ShuffleKeyRange = 2147483647; // keys 0 to 2^31 - 2
    static constexpr int DesignFontSize = 18;

    // The counters and UtolsoFile live in the settings record, which must outlive the drill.
    // Seeds come from the monotonic clock.
    explicit Drill(TBeall& beall, QObject* parent = nullptr);
    // Seeds come from the given source, which must outlive the drill too.
    Drill(TBeall& beall, SeedSource& seeds, QObject* parent = nullptr);
    ~Drill() override;

    // The drill table in the drill's current order (printing and the exports read it), and
    // the scratch table that is open only while a test is appended.
    TMemTable& Tbl() { return tbl_; }
    const TMemTable& Tbl() const { return tbl_; }
    TMemTable& Tbl1() { return tbl1_; }

    // Loads a test into the drill, replacing it or appending to it, shuffles and restarts the
    // counters. A failure stops at the failing step; the later steps keep their old state.
    void TesztMegnyitas(const QString& path, bool append);

    // Starts a drill of the given cards ("Mai ismétlés"), each asked in its own direction
    // whatever the direction setting; it works like a drill of a test otherwise. Status
    // panel 0 shows the name given; UtolsoFile is not changed.
    void IsmetlesMegnyitas(const std::vector<DrillCard>& cards, const QString& name);
    bool IsReviewDrill() const { return reviewDrill_; }

    // Where every graded answer goes (none: nowhere); the sink must outlive the drill or be
    // replaced. "Ezt már tudom" grades the card Good; "OK, jöhet a következő" after
    // "Megnézem..." grades it Again; without revealing it grades nothing.
    void setAnswerSink(review::AnswerSink* sink);
    // The clock of the answers' moments (ms since the epoch, UTC); tests pass their own.
    void setClock(std::function<qint64()> nowMs);

    // The three drill commands; while disabled they do nothing.
    void aEztMarTudomExecute();
    void aMegnezemExecute();
    void aJohetaKovetkezoExecute();

    // A key press seen by the window before its controls; only Enter (13) is handled, and it
    // is not consumed.
    void FormKeyPress(char key);

    // Keeps the drill's place while an output (print, preview, the exports, F6) walks the
    // drill table: when it ends, by return or by error, the current pair, the card's binding,
    // font sizes and shown side and the Enter target are as they were when it was made.
    // Keeps the drill's place while an output (print, preview, the exports, F6) walks the
    // drill table: when it ends, by return or by error, the current pair, the card's binding,
    // font sizes and shown side and the Enter target are as they were when it was made.
    class KeepPlace;

    // The drill table's AfterScroll handler: sizes both card labels by their texts.
    void TblAfterScroll(TMemTable& table);

    int KikerdezesIndex() const { return kikerdezes_; }
    void SetKikerdezesIndex(int index) { kikerdezes_ = index; }

    // The answer mode setting; a change applies from the next card on. CardMode is the mode
    // of the card shown.
    int ValaszadasIndex() const { return valaszadas_; }
    void SetValaszadasIndex(int index);
    int CardMode() const { return cardMode_; }
    // The switches of the check, used from the next check on.
    const review::CheckOptions& CheckOptions() const { return checkOptions_; }
    void SetCheckOptions(const review::CheckOptions& options) { checkOptions_ = options; }

    // "Begépelés": the text in the answer box; Enter checks it, and once checked, Enter moves
    // on (a known pair leaves the drill as with "Ezt már tudom", a wrong one stays).
    void SetTypedText(const QString& text);
    const QString& TypedText() const { return typedText_; }
    bool AnswerChecked() const { return verdict_.has_value(); }
    review::Verdict Verdict() const { return verdict_.value_or(review::Verdict::Wrong); }
    // "Elfogadom": after a verdict other than exact, the answer counts as exact.
    bool aElfogadomEnabled() const;
    void aElfogadomExecute();
    bool Accepted() const { return accepted_; }
    // The card's answer side as written, and the typed text compared with its nearest form.
    QString ExpectedAnswer() const;
    std::vector<review::LetterSegment> Comparison() const;

    // "Választás": the options (2 to 4 while the drill has other answers) and which one is
    // right; ChooseOption takes an index from 0. A right choice leaves the drill at once; a
    // wrong one is marked (ChosenOption) until Enter moves on.
    const std::vector<QString>& Options() const { return options_; }
    int RightOption() const { return rightOption_; }
    int ChosenOption() const { return chosenOption_; }
    void ChooseOption(int index);

    // Sends the answer still held for the card shown (a checked typed answer) to the sink;
    // the window calls it before it closes. Leaving the card does it too.
    void FinishAnswer();

    // The card: the question label DBText1 and the answer label DBText2.
    const std::string& DBText1Field() const { return questionField_; }
    const std::string& DBText2Field() const { return answerField_; }
    std::string DBText1Text() const { return labelText(questionField_); }
    std::string DBText2Text() const { return labelText(answerField_); }
    int DBText1FontSize() const { return questionFontSize_; }
    int DBText2FontSize() const { return answerFontSize_; }
    bool DBText2Visible() const { return answerVisible_; }

    // Enter target: SpeedButton2 is "Megnézem...", SpeedButton3 "OK, jöhet a következő".
    bool SpeedButton2Bold() const { return emphasis_ == Emphasis::Megnezem; }
    bool SpeedButton3Bold() const { return emphasis_ == Emphasis::Johet; }

    // Counters: Tudom known since the last open or append, NemTudom still in the drill (both
    // kept in the settings record), OsszesSzo the size at the last open or append. The label
    // texts are the window's Label4 ("Összes szó"), Label5 ("Ennyit tudok már") and Label6
    // ("Ennyit nem tudok még").
    std::int32_t Tudom() const { return beall_.Tudom; }
    std::int32_t NemTudom() const { return beall_.NemTudom; }
    int OsszesSzo() const { return osszesSzo_; }
    std::string Label4Text() const { return counterText(osszesSzo_); }
    std::string Label5Text() const { return counterText(beall_.Tudom); }
    std::string Label6Text() const { return counterText(beall_.NemTudom); }

    // The three drill commands are enabled and disabled together.
    bool CommandsEnabled() const { return commandsEnabled_; }
    bool aEztMarTudomEnabled() const { return commandsEnabled_; }
    bool aMegnezemEnabled() const { return commandsEnabled_; }
    bool aJohetaKovetkezoEnabled() const { return commandsEnabled_; }

    // Status bar: panel 0 the file name of the test opened or appended last, panel 1 the hint.
    QString StatusPanelText(int panel) const;

    // The full path of the test opened or appended last (the settings record's UtolsoFile).
    const QString& UtolsoFile() const { return beall_.UtolsoFile; }

Q_SIGNALS:
    void cardChanged();     // a label's text, field binding, font size or the answer's visibility
    void emphasisChanged(); // which drill button's caption is bold
    void countersChanged();
    void commandsEnabledChanged(bool enabled);
    void statusChanged();
    // The last pair was declared known; the window shows the text (cp1250) in an information
    // box. Sent once per drill.
    void finished(const std::string& message);
    // The answer mode's state: the card's mode, the typed text, the verdict, the options.
    void answerChanged();
    // A typed answer has just been checked (the window reads the expected answer aloud).
    void answerChecked();

private:
    enum class Emphasis { None, Megnezem, Johet };

    Drill(TBeall& beall, std::unique_ptr<SeedClock> ownClock, SeedSource* seeds, QObject* parent);
    void tableChanged(TMemTable& table, Change change) override;

    void startDrill(const QString& name);
    void recordAnswer(review::Rating rating);
    void appendTest(const QString& path);
    void appendScratchPair();
    void replaceTest(const QString& path);
    void shuffle();
    void restartCounters();
    void setCommandsEnabled(bool enabled);
    void setStatusPanel(int panel, const QString& text);
    void bind(std::string question, std::string answer);
    void bindByDirection();
    void setAnswerVisible(bool visible);
    void setEmphasis(Emphasis emphasis);
    std::string labelText(const std::string& field) const;
    static std::string counterText(int count);

    void removeCurrent();
    void moveToNext();
    void startCard();
    void checkTyped();
    void moveOnAfterAnswer();
    void drawOptions();
    review::Answer answerOfCard(review::Rating rating, const QString& mode) const;
    void record(const review::Answer& answer);
    void rememberLeaving();
    bool hasPair() const;

    TBeall& beall_;
    std::unique_ptr<SeedClock> ownClock_;
    Random random_;
    TMemTable tbl_;
    TMemTable tbl1_;

    int kikerdezes_ = ElsoNyelv;
    std::string questionField_ = "nyelv1";
    std::string answerField_ = "nyelv2";
    int questionFontSize_ = DesignFontSize;
    int answerFontSize_ = DesignFontSize;
    bool answerVisible_ = false;
    Emphasis emphasis_ = Emphasis::None;

    int osszesSzo_ = 0;
    bool commandsEnabled_ = false;
    std::array<QString, 2> statusPanels_;

    // Recording: the sink, the clock, when the current card appeared and whether it was
    // revealed.
    review::AnswerSink* sink_ = nullptr;
    std::function<qint64()> nowMs_;
    qint64 shownAtMs_ = 0;
    bool revealed_ = false;
    // The test of the pairs: the file opened last, and the pairs appended from other files
    // (by their texts). A review drill knows each card by its shown texts instead.
    QString openedFile_;
    std::map<std::pair<std::string, std::string>, QString> appendedFrom_;
    bool reviewDrill_ = false;
    std::map<std::pair<std::string, std::string>, std::vector<DrillCard>> reviewCards_;

    // The answer modes.
    int valaszadas_ = Kartya;
    int cardMode_ = Kartya;
    review::CheckOptions checkOptions_;
    QString typedText_;
    std::optional<review::Verdict> verdict_;
    bool accepted_ = false;
    std::optional<review::Answer> pendingAnswer_; // a checked typed answer, sent on leaving
    std::vector<QString> options_;
    int rightOption_ = -1;
    int chosenOption_ = -1;
    // Pairs that left the drill, latest last: options are drawn from them too, so the last
    // pairs of a drill still get other answers to choose from.
    std::deque<std::array<std::string, 2>> leftPairs_;
};

class Drill::KeepPlace {
public:
    explicit KeepPlace(Drill& drill);
    ~KeepPlace();
    KeepPlace(const KeepPlace&) = delete;
    KeepPlace& operator=(const KeepPlace&) = delete;

private:
    Drill& drill_;
    TBookmark pair_;
    std::string questionField_;
    std::string answerField_;
    int questionFontSize_;
    int answerFontSize_;
    bool answerVisible_;
    Emphasis emphasis_;
};
