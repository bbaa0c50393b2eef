/*
 * Tests the drill, which loads a test file into the table Tbl and shuffles it by drawing a new
 * sorszam for each pair from a seeded generator. The drill steps through the pairs with the
 * commands aJohetaKovetkezo, aMegnezem and aEztMarTudom, and the Enter key switches which of the
 * first two is emphasised. ScriptedSeeds hands out chosen seeds, and seedFor works backwards from
 * a wanted generator state, so each test can fix the drawn keys and the order of the cards.
 * TesztMegnyitas either replaces the drill or appends to it through the scratch table Tbl1. The
 * later tests check font sizes, the asked side, the grades handed to an AnswerSink, and KeepPlace.
 */
#include "app/Drill.h"

#include "app/Config.h"
#include "app/Random.h"
#include "data/FieldSets.h"
#include "data/MemTable.h"
#include "platform/SeedClock.h"
#include "platform/TableText.h"
#include "support/TestFiles.h"

#include <QFileInfo>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdint>
#include <deque>
#include <gtest/gtest.h>
#include <set>
#include <string>
#include <vector>

namespace {

// One step of the generator is state × Multiplier + 1 in 32-bit unsigned arithmetic; the
// static_assert checks that the inverse multiplies back to 1 once the product wraps.
constexpr std::uint32_t Multiplier = 134775813u;
constexpr std::uint32_t MultiplierInverse = 0xD94FA8CDu; // modulo 2^32
static_assert(Multiplier * MultiplierInverse == 1u);

// The seed whose first step gives the wanted state, so a test can choose the keys it draws.
constexpr std::uint32_t seedFor(std::uint32_t state) {
    // Undoes one step: state = seed × M + 1 gives seed = (state − 1) × M⁻¹. The following
    // static_assert checks this for 0x80000000.
    return (state - 1u) * MultiplierInverse;
}
static_assert(seedFor(0x80000000u) * Multiplier + 1u == 0x80000000u);

// The shuffle key that a state gives: the upper half of state × (2^31 − 1).
constexpr std::int32_t keyFor(std::uint32_t state) {
    // The product is taken in 64 bits before the shift, so nothing is lost. For 0x80000000 it
    // gives (2^62 − 2^31) >> 32 = 2^30 − 1 = 1073741823. A larger state gives a key that is no
    // smaller, so choosing the states chooses the order.
    return static_cast<std::int32_t>((std::uint64_t{state} * 2147483647u) >> 32);
}

// Hands out the queued seeds, then distinct made-up ones; counts every seed taken.
class ScriptedSeeds : public SeedSource {
public:
    void Push(std::initializer_list<std::uint32_t> seeds) {
        queue_.insert(queue_.end(), seeds.begin(), seeds.end());
    }
    // The fallback grows by 7919 on each call, so unscripted seeds differ from one another; used
    // counts the scripted and the fallback seeds alike.
    std::uint32_t NextSeed() override {
        ++used;
        if (queue_.empty())
            return fallback_ += 7919u;
        const std::uint32_t seed = queue_.front();
        queue_.pop_front();
        return seed;
    }
    int used = 0;

private:
    std::deque<std::uint32_t> queue_;
    std::uint32_t fallback_ = 1;
};

struct Pair {
    std::string nyelv1;
    std::string nyelv2;
};

// A test file as the program writes it. The stored keys fall from 1000 on, so a drill that
// used them would come out in reverse file order.
QString writeTest(const QTemporaryDir& dir, const QString& name, const std::vector<Pair>& pairs) {
    TMemTable table("Tbl");
    DefineDrillFields(table);
    table.Open();
    // Sets sorszam explicitly, counting down from 1000 as the rows are added.
    std::int32_t stored = 1000;
    for (const Pair& pair : pairs) {
        table.Append();
        table.SetFieldValue("sorszam", stored--);
        table.SetFieldValue("nyelv1", pair.nyelv1);
        table.SetFieldValue("nyelv2", pair.nyelv2);
        table.Post();
    }
    const QString path = dir.filePath(name);
    table.SaveToFile(path);
    return path;
}

// std::get throws if a cell does not hold a string, so this also checks the column's type.
std::vector<std::string> column(const TMemTable& table, const char* field) {
    const int index = table.FieldByName(field).Index();
    std::vector<std::string> values;
    for (int row = 0; row < table.RecordCount(); ++row)
        values.push_back(std::get<std::string>(table.ValueAt(row, index)));
    return values;
}

std::vector<std::int32_t> keys(const TMemTable& table) {
    const int index = table.FieldByName("sorszam").Index();
    std::vector<std::int32_t> values;
    for (int row = 0; row < table.RecordCount(); ++row)
        values.push_back(std::get<std::int32_t>(table.ValueAt(row, index)));
    return values;
}

// The status hint after a test is opened; the tests compare it after fromTableText.
std::string hint() {
    return "Enter a következő szóért";
}

class DrillTest : public ::testing::Test {
protected:
    // The signal counters are connected before any test body runs, so each emission of finished
    // and cardChanged is seen.
    DrillTest() {
        QObject::connect(&drill, &Drill::finished, [this](const std::string& message) {
            ++finishedCount;
            finishedMessage = message;
        });
        QObject::connect(&drill, &Drill::cardChanged, [this] { ++cardChanges; });
    }

    QString fruits() {
        return writeTest(
            dir, QStringLiteral("fruits.ask"),
            {{"alma", "apple"}, {"barack", "peach"}, {"citrom", "lemon"}, {"dinnye", "melon"}});
    }
    // With these seeds the fruits come out in the order barack, citrom, dinnye, alma (the
    // keys are drawn in nyelv1 order, after the one seed taken at the start).
    void scriptFruitOrder() {
        // The drill takes one seed (0) when it starts and then one per pair in nyelv1 order: alma
        // 0xC0000000, barack 0x40000000, citrom 0x80000000 and dinnye 0x90000000. Sorting by the
        // resulting keys gives barack, citrom, dinnye, alma.
        seeds.Push({0, seedFor(0xC0000000u), seedFor(0x40000000u), seedFor(0x80000000u),
                    seedFor(0x90000000u)});
    }

    // Shows "/" when the card is blank, as it is after the last pair leaves.
    std::string card() const { return drill.DBText1Text() + "/" + drill.DBText2Text(); }
    std::vector<std::string> counters() const {
        return {drill.Label4Text(), drill.Label5Text(), drill.Label6Text()};
    }
    using Counters = std::vector<std::string>;

    QTemporaryDir dir;
    TBeall beall;
    ScriptedSeeds seeds;
    // The drill keeps references to beall and seeds, so both are declared before it.
    Drill drill{beall, seeds};
    int finishedCount = 0;
    std::string finishedMessage;
    int cardChanges = 0;
};

TEST(RandomTest, DrawsTheUpperHalfOfTheScaledState) {
    struct Row {
        std::uint32_t seed;
        std::uint32_t n;
        std::uint32_t state;
        std::uint32_t value;
    };
    // The row with seed 0x80000000 works like this: M is odd, so 0x80000000 × M wraps to
    // 0x80000000 and the state becomes 0x80000001. Then (2^31 + 1) × 1000 >> 32 gives 500.
    const Row rows[] = {
        {0u, 10u, 1u, 0u},
        {1u, 2147483647u, 134775814u, 67387906u},
        {0xFFFFFFFFu, 10u, 4160191484u, 9u},
        {0xFFFFFFFFu, 2147483647u, 4160191484u, 2080095741u},
        {12345u, 100u, 1655067934u, 38u},
        {0x80000000u, 1000u, 0x80000001u, 500u},
    };
    for (const Row& row : rows) {
        ScriptedSeeds seeds;
        seeds.Push({row.seed});
        Random random(seeds);
        EXPECT_EQ(random.SeededBelow(row.n), row.value) << "seed " << row.seed;
        EXPECT_EQ(random.State(), row.state) << "seed " << row.seed;
    }
}

TEST(RandomTest, WithoutReseedingFollowsTheSequence) {
    ScriptedSeeds seeds;
    Random random(seeds);
    // Without a seed source call, Below continues the sequence from the set state; the check after
    // the loop shows that Below(0) gives 0.
    random.SetState(0);
    const std::uint32_t expected[] = {0, 31, 861, 202};
    for (std::uint32_t value : expected)
        EXPECT_EQ(random.Below(1000), value);
    EXPECT_EQ(random.State(), 870078620u);
    EXPECT_EQ(random.Below(0), 0u);
}

TEST(SeedClockTest, IsMonotonicAndSeedsFromItsLowBits) {
    SeedClock clock;
    const std::uint64_t before = SeedClock::Nanoseconds();
    const std::uint32_t seed = clock.NextSeed();
    const std::uint64_t after = SeedClock::Nanoseconds();
    EXPECT_LE(before, after);
    // The seed was read between the two readings; compare in the low 32 bits, which wrap.
    EXPECT_LE(static_cast<std::uint32_t>(seed - static_cast<std::uint32_t>(before)),
              static_cast<std::uint32_t>(after - before));
}

TEST(CardFontSizeTest, FollowsTheLengthThresholds) {
    struct Row {
        int length;
        int size;
    };
    // The rows mark the thresholds: up to 48 characters gives 18, 49–60 gives 14, 61–70 gives 12
    // and 71–1000 gives 10. Beyond 1000 the result is the second argument, here 7.
    const Row rows[] = {{0, 18},  {48, 18}, {49, 14},  {60, 14},   {61, 12},
                        {70, 12}, {71, 10}, {255, 10}, {1000, 10}, {1001, 7}};
    for (const Row& row : rows)
        EXPECT_EQ(CardFontSize(row.length, 7), row.size) << "length " << row.length;
}

TEST_F(DrillTest, StartsIdle) {
    EXPECT_FALSE(drill.Tbl().Active());
    EXPECT_FALSE(drill.Tbl1().Active());
    EXPECT_EQ(drill.Tbl().Name(), "Tbl");
    EXPECT_EQ(drill.Tbl1().Name(), "Tbl1");
    // The counters are Label4, Label5 and Label6; going by the open drill below, they hold the
    // pairs drilled, the pairs known and the pairs left.
    EXPECT_EQ(counters(), (Counters{"0", "0", "0"}));
    EXPECT_FALSE(drill.CommandsEnabled());
    EXPECT_EQ(drill.StatusPanelText(0), QString());
    EXPECT_EQ(drill.StatusPanelText(1), QString());
    EXPECT_FALSE(drill.DBText2Visible());
    EXPECT_FALSE(drill.SpeedButton2Bold());
    EXPECT_FALSE(drill.SpeedButton3Bold());
    EXPECT_EQ(drill.DBText1FontSize(), 18);
    EXPECT_EQ(drill.KikerdezesIndex(), Drill::ElsoNyelv);
}

TEST_F(DrillTest, DrillsTheWholeTestToTheEnd) {
    const QString path = fruits();
    scriptFruitOrder();
    drill.TesztMegnyitas(path, false);

    EXPECT_EQ(column(drill.Tbl(), "nyelv1"),
              (std::vector<std::string>{"barack", "citrom", "dinnye", "alma"}));
    EXPECT_EQ(keys(drill.Tbl()),
              (std::vector<std::int32_t>{keyFor(0x40000000u), keyFor(0x80000000u),
                                         keyFor(0x90000000u), keyFor(0xC0000000u)}));
    // One start seed plus one per pair gives 5.
    EXPECT_EQ(seeds.used, 5);
    // The first card is the first pair of the new order.
    EXPECT_EQ(card(), "barack/peach");
    EXPECT_EQ(drill.Tbl().RecNo(), 1);
    // beall's Tudom and NemTudom follow Label5 and Label6 through the drill.
    EXPECT_EQ(counters(), (Counters{"4", "0", "4"}));
    EXPECT_EQ(beall.Tudom, 0);
    EXPECT_EQ(beall.NemTudom, 4);
    EXPECT_TRUE(drill.aEztMarTudomEnabled());
    EXPECT_TRUE(drill.aMegnezemEnabled());
    EXPECT_TRUE(drill.aJohetaKovetkezoEnabled());
    EXPECT_EQ(drill.StatusPanelText(0), QStringLiteral("fruits.ask"));
    EXPECT_EQ(drill.StatusPanelText(1), fromTableText(hint()));
    EXPECT_EQ(beall.UtolsoFile, path);
    // Right after opening, the emphasis is on SpeedButton2, so the first Enter shows the answer.
    EXPECT_TRUE(drill.SpeedButton2Bold());
    EXPECT_FALSE(drill.SpeedButton3Bold());
    EXPECT_FALSE(drill.DBText2Visible());

    const int changesBefore = cardChanges;
    drill.aJohetaKovetkezoExecute();
    EXPECT_EQ(card(), "citrom/lemon");
    EXPECT_GT(cardChanges, changesBefore);
    drill.aJohetaKovetkezoExecute();
    drill.aJohetaKovetkezoExecute();
    EXPECT_EQ(card(), "alma/apple");
    drill.aJohetaKovetkezoExecute(); // wraps at the end of the order
    EXPECT_EQ(card(), "barack/peach");
    drill.aJohetaKovetkezoExecute();
    drill.aJohetaKovetkezoExecute();
    drill.aJohetaKovetkezoExecute();
    ASSERT_EQ(card(), "alma/apple");

    drill.aMegnezemExecute();
    EXPECT_TRUE(drill.DBText2Visible());
    // Knowing the last pair of the order shows the one before it, not the first.
    drill.aEztMarTudomExecute();
    EXPECT_EQ(card(), "dinnye/melon");
    EXPECT_FALSE(drill.DBText2Visible());
    EXPECT_EQ(counters(), (Counters{"4", "1", "3"}));
    drill.aEztMarTudomExecute();
    EXPECT_EQ(card(), "citrom/lemon");
    drill.aJohetaKovetkezoExecute();
    EXPECT_EQ(card(), "barack/peach");
    // Knowing a pair that has a successor shows the successor.
    drill.aEztMarTudomExecute();
    EXPECT_EQ(card(), "citrom/lemon");
    EXPECT_EQ(counters(), (Counters{"4", "3", "1"}));
    EXPECT_EQ(finishedCount, 0);

    drill.aEztMarTudomExecute();
    // When the last pair leaves, the table stays open with no rows, the card is blank, the
    // commands are disabled and finished is emitted once.
    EXPECT_EQ(card(), "/");
    EXPECT_EQ(counters(), (Counters{"4", "4", "0"}));
    EXPECT_EQ(beall.Tudom, 4);
    EXPECT_EQ(beall.NemTudom, 0);
    EXPECT_FALSE(drill.aEztMarTudomEnabled());
    EXPECT_FALSE(drill.aMegnezemEnabled());
    EXPECT_FALSE(drill.aJohetaKovetkezoEnabled());
    EXPECT_EQ(finishedCount, 1);
    EXPECT_EQ(finishedMessage, "Készen vagyunk....");
    EXPECT_TRUE(drill.Tbl().Active());
    EXPECT_EQ(drill.Tbl().RecordCount(), 0);

    // Disabled commands do nothing: no empty-table error, no counting, no second message.
    EXPECT_NO_THROW(drill.aEztMarTudomExecute());
    EXPECT_NO_THROW(drill.aJohetaKovetkezoExecute());
    drill.aMegnezemExecute();
    EXPECT_FALSE(drill.DBText2Visible());
    EXPECT_EQ(counters(), (Counters{"4", "4", "0"}));
    EXPECT_EQ(finishedCount, 1);
    // Enter still toggles the emphasis.
    drill.FormKeyPress('\r');
    EXPECT_TRUE(drill.SpeedButton3Bold());
    EXPECT_FALSE(drill.DBText2Visible());
    drill.FormKeyPress('\r');
    EXPECT_TRUE(drill.SpeedButton2Bold());
    EXPECT_EQ(finishedCount, 1);
}

TEST_F(DrillTest, SavedDrillHoldsTheShuffledOrderAndTheNewKeys) {
    const QString in = fruits();
    scriptFruitOrder();
    drill.TesztMegnyitas(in, false);
    const QString out = dir.filePath(QStringLiteral("out.ask"));
    drill.Tbl().SaveToFile(out);

    // Reading the saved file back gives the shuffled order and the new keys, not the keys the
    // input file held.
    TMemTable reread("Tbl");
    DefineDrillFields(reread);
    reread.LoadFromFile(out);
    EXPECT_EQ(column(reread, "nyelv1"), column(drill.Tbl(), "nyelv1"));
    EXPECT_EQ(column(reread, "nyelv2"),
              (std::vector<std::string>{"peach", "lemon", "melon", "apple"}));
    EXPECT_EQ(keys(reread), keys(drill.Tbl()));
    EXPECT_EQ(card(), "barack/peach");
}

TEST_F(DrillTest, EnterBeforeAnyTestTogglesOnlyTheEmphasis) {
    // A key other than Enter does nothing. Enter switches the emphasis even with no test open,
    // takes no seed and leaves the table closed.
    drill.FormKeyPress('a');
    EXPECT_FALSE(drill.SpeedButton2Bold());
    EXPECT_FALSE(drill.SpeedButton3Bold());

    drill.FormKeyPress('\r');
    EXPECT_TRUE(drill.SpeedButton2Bold());
    EXPECT_FALSE(drill.SpeedButton3Bold());
    drill.FormKeyPress('\r');
    EXPECT_FALSE(drill.SpeedButton2Bold());
    EXPECT_TRUE(drill.SpeedButton3Bold());

    EXPECT_EQ(card(), "/");
    EXPECT_FALSE(drill.DBText2Visible());
    EXPECT_EQ(counters(), (Counters{"0", "0", "0"}));
    EXPECT_FALSE(drill.Tbl().Active());
    EXPECT_FALSE(drill.CommandsEnabled());
    EXPECT_EQ(seeds.used, 0);
}

TEST_F(DrillTest, EnterAlternatesBetweenRevealingAndMovingOn) {
    scriptFruitOrder();
    drill.TesztMegnyitas(fruits(), false);

    // The first Enter shows the answer and moves the emphasis to SpeedButton3. The next Enter
    // moves on and hides the answer again.
    drill.FormKeyPress('\r');
    EXPECT_EQ(card(), "barack/peach");
    EXPECT_TRUE(drill.DBText2Visible());
    EXPECT_TRUE(drill.SpeedButton3Bold());
    EXPECT_FALSE(drill.SpeedButton2Bold());

    drill.FormKeyPress('\r');
    EXPECT_EQ(card(), "citrom/lemon");
    EXPECT_FALSE(drill.DBText2Visible());
    EXPECT_TRUE(drill.SpeedButton2Bold());

    // A command run by its key or button leaves the emphasis alone.
    drill.aMegnezemExecute();
    EXPECT_TRUE(drill.DBText2Visible());
    EXPECT_TRUE(drill.SpeedButton2Bold());
    drill.FormKeyPress('\r');
    drill.aJohetaKovetkezoExecute();
    EXPECT_TRUE(drill.SpeedButton3Bold());
    // Knowing a pair makes revealing the next Enter target again.
    drill.aEztMarTudomExecute();
    EXPECT_TRUE(drill.SpeedButton2Bold());
    EXPECT_FALSE(drill.SpeedButton3Bold());
}

// Each drill starts at the first pair of its own shuffle, not at a pair the file decides.
TEST_F(DrillTest, OpeningTheSameTestTwiceStartsAtEachShufflesFirstPair) {
    const QString path = fruits();
    // The rising states keep the file order. The second open gets the states in reverse, so dinnye
    // comes first, and both times the drill starts at row 1.
    seeds.Push({0, seedFor(0x10000000u), seedFor(0x20000000u), seedFor(0x30000000u),
                seedFor(0x40000000u)});
    drill.TesztMegnyitas(path, false);
    EXPECT_EQ(card(), "alma/apple");
    EXPECT_EQ(drill.Tbl().RecNo(), 1);
    EXPECT_EQ(column(drill.Tbl(), "nyelv1"),
              (std::vector<std::string>{"alma", "barack", "citrom", "dinnye"}));

    seeds.Push({0, seedFor(0x40000000u), seedFor(0x30000000u), seedFor(0x20000000u),
                seedFor(0x10000000u)});
    drill.TesztMegnyitas(path, false);
    EXPECT_EQ(card(), "dinnye/melon");
    EXPECT_EQ(drill.Tbl().RecNo(), 1);
    EXPECT_EQ(column(drill.Tbl(), "nyelv1"),
              (std::vector<std::string>{"dinnye", "citrom", "barack", "alma"}));
}

TEST_F(DrillTest, AppendingAddsTheFileToThePairsStillToLearn) {
    const QString first = writeTest(dir, QStringLiteral("a.ask"),
                                    {{"alma", "apple"}, {"barack", "peach"}, {"citrom", "lemon"}});
    const QString second =
        writeTest(dir, QStringLiteral("b.ask"), {{"eper", "strawberry"}, {"dinnye", "melon"}});
    drill.TesztMegnyitas(first, false);
    // Whatever pair the drill shows first is known here and must be absent after the append.
    const std::string known = drill.DBText1Text();
    drill.aEztMarTudomExecute();
    drill.aMegnezemExecute();
    ASSERT_EQ(counters(), (Counters{"3", "1", "2"}));

    const int seedsBefore = seeds.used;
    drill.TesztMegnyitas(second, true);
    // One seed to start, one per appended pair, one per pair of the shuffle.
    EXPECT_EQ(seeds.used - seedsBefore, 1 + 2 + 4);
    // The append counts the remaining and the appended pairs as a fresh drill of four, with
    // nothing known yet.
    EXPECT_EQ(counters(), (Counters{"4", "0", "4"}));
    EXPECT_EQ(beall.Tudom, 0);
    EXPECT_EQ(beall.NemTudom, 4);
    EXPECT_EQ(drill.StatusPanelText(0), QStringLiteral("b.ask"));
    EXPECT_EQ(drill.StatusPanelText(1), fromTableText(hint()));
    EXPECT_EQ(beall.UtolsoFile, second);
    EXPECT_TRUE(drill.CommandsEnabled());
    EXPECT_FALSE(drill.Tbl1().Active());
    EXPECT_FALSE(drill.DBText2Visible());

    std::set<std::string> expected = {"alma", "barack", "citrom", "dinnye", "eper"};
    expected.erase(known);
    const std::vector<std::string> drilled = column(drill.Tbl(), "nyelv1");
    EXPECT_EQ(std::set<std::string>(drilled.begin(), drilled.end()), expected);
    EXPECT_EQ(drill.DBText1Text(), drilled.front());
    // The drill's order is by the new keys.
    const std::vector<std::int32_t> drawn = keys(drill.Tbl());
    // The drill's rows are in ascending order of the keys drawn for them.
    EXPECT_TRUE(std::is_sorted(drawn.begin(), drawn.end()));
}

TEST_F(DrillTest, AppendsAFileWithoutDefinitions) {
    const QString bare = dir.filePath(QStringLiteral("bare.ask"));
    // The bare file has only the column line and one row, without the definition block that
    // writeTest's files have.
    writeAll(bare, QByteArrayLiteral("\"sorszam\",\"nyelv1\",\"nyelv2\",\r\n"
                                     "\"5\",\"eper\",\"strawberry\",\r\n"));
    drill.TesztMegnyitas(writeTest(dir, QStringLiteral("a.ask"), {{"alma", "apple"}}), false);
    drill.TesztMegnyitas(bare, true);
    EXPECT_EQ(counters(), (Counters{"2", "0", "2"}));
    const std::vector<std::string> drilled = column(drill.Tbl(), "nyelv1");
    EXPECT_EQ(std::set<std::string>(drilled.begin(), drilled.end()),
              (std::set<std::string>{"alma", "eper"}));

    // The scratch table starts empty every time: appending the file again adds one pair.
    drill.TesztMegnyitas(bare, true);
    EXPECT_EQ(counters(), (Counters{"3", "0", "3"}));
}

TEST_F(DrillTest, AppendingAfterTheEndGivesADrillOfTheAppendedPairs) {
    drill.TesztMegnyitas(writeTest(dir, QStringLiteral("one.ask"), {{"alma", "apple"}}), false);
    drill.aEztMarTudomExecute();
    ASSERT_FALSE(drill.CommandsEnabled());

    // The drill had finished, so the append gives a drill of just the two new pairs. Knowing both
    // makes finished the second emission.
    drill.TesztMegnyitas(
        writeTest(dir, QStringLiteral("b.ask"), {{"eper", "strawberry"}, {"dinnye", "melon"}}),
        true);
    EXPECT_EQ(counters(), (Counters{"2", "0", "2"}));
    EXPECT_TRUE(drill.CommandsEnabled());
    EXPECT_EQ(drill.DBText1Text(), column(drill.Tbl(), "nyelv1").front());
    drill.aEztMarTudomExecute();
    drill.aEztMarTudomExecute();
    EXPECT_EQ(finishedCount, 2);
}

TEST_F(DrillTest, AppendingWithoutAnOpenTestFailsAndChangesNothing) {
    // The preset last file lets the test show that a failed append leaves it untouched.
    beall.UtolsoFile = QStringLiteral("/tests/elso.ask");
    const QString path = fruits();
    try {
        drill.TesztMegnyitas(path, true);
        FAIL() << "appended into a closed drill";
    } catch (const VembaError& error) {
        // Appending needs an open drill; the error comes from the closed Tbl before anything else
        // changes.
        EXPECT_STREQ(error.what(), "Tbl: Cannot perform this operation on a closed dataset");
    }
    EXPECT_FALSE(drill.Tbl().Active());
    EXPECT_FALSE(drill.Tbl1().Active());
    EXPECT_EQ(counters(), (Counters{"0", "0", "0"}));
    EXPECT_FALSE(drill.CommandsEnabled());
    EXPECT_EQ(drill.StatusPanelText(0), QString());
    EXPECT_EQ(drill.StatusPanelText(1), QString());
    EXPECT_EQ(beall.UtolsoFile, QStringLiteral("/tests/elso.ask"));
    EXPECT_FALSE(drill.SpeedButton2Bold());
}

// A test file whose second pair carries a key that is not a number.
const QByteArray badNumberTest =
    QByteArrayLiteral("\"@@FILE VERSION@@\",\"251\"\r\n"
                      "\"@@TABLEDEF START@@\"\r\n"
                      "\"sorszam=Integer,0,\"\"sorszam\"\",\"\"\"\",10,Data,\"\"\"\"\"\r\n"
                      "\"nyelv1=String,255,\"\"nyelv1\"\",\"\"\"\",255,Data,\"\"\"\"\"\r\n"
                      "\"nyelv2=String,255,\"\"nyelv2\"\",\"\"\"\",255,Data,\"\"\"\"\"\r\n"
                      "\"@@INDEXDEF START@@\"\r\n"
                      "\"@@INDEXDEF END@@\"\r\n"
                      "\"@@TABLEDEF END@@\"\r\n"
                      "\"sorszam\",\"nyelv1\",\"nyelv2\",\r\n"
                      "\"1\",\"kutya\",\"dog\",\r\n"
                      "\"two\",\"macska\",\"cat\",\r\n");

TEST_F(DrillTest, FailingOpenLeavesTheLaterStepsUndone) {
    struct Row {
        const char* name;
        bool append;
        bool exists;
    };
    const Row rows[] = {
        {"missing.ask", false, false},
        {"bad-number.ask", false, true},
        {"missing.ask", true, false},
        {"bad-number.ask", true, true},
    };
    // Each row opens the good test afresh and puts the drill in the same state: one pair known,
    // the side switched to nyelv2, one move on, and Enter showing the answer. That way each
    // failure is compared against the same before-state.
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.name) + (row.append ? " appended" : " opened"));
        const QString good = fruits();
        drill.SetKikerdezesIndex(Drill::ElsoNyelv);
        drill.TesztMegnyitas(good, false);
        drill.aEztMarTudomExecute();
        drill.SetKikerdezesIndex(Drill::MasodikNyelv);
        drill.aJohetaKovetkezoExecute();
        drill.FormKeyPress('\r');
        const std::vector<std::string> before = column(drill.Tbl(), "nyelv1");
        const QString bad = dir.filePath(QString::fromLatin1(row.name));
        if (row.exists)
            writeAll(bad, badNumberTest);

        EXPECT_THROW(drill.TesztMegnyitas(bad, row.append), VembaError);
        EXPECT_EQ(counters(), (Counters{"4", "1", "3"}));
        EXPECT_EQ(beall.Tudom, 1);
        EXPECT_EQ(beall.NemTudom, 3);
        EXPECT_EQ(beall.UtolsoFile, good);
        EXPECT_EQ(drill.StatusPanelText(0), QStringLiteral("fruits.ask"));
        EXPECT_TRUE(drill.CommandsEnabled());
        EXPECT_FALSE(drill.Tbl1().Active());
        // The card keeps its binding and the Enter target stays on moving on.
        EXPECT_EQ(drill.DBText1Field(), "nyelv2");
        EXPECT_TRUE(drill.SpeedButton3Bold());
        EXPECT_FALSE(drill.SpeedButton2Bold());
        // A failed append leaves the drill rows as they were. A failed open has already emptied
        // the drill, so it keeps the rows read before the error: kutya for the bad number, and
        // nothing for the missing file.
        if (row.append) {
            EXPECT_EQ(column(drill.Tbl(), "nyelv1"), before);
        } else {
            // The drill was emptied before reading and keeps what was read up to the error.
            EXPECT_EQ(column(drill.Tbl(), "nyelv1"),
                      row.exists ? std::vector<std::string>{"kutya"} : std::vector<std::string>{});
        }
    }
}

TEST_F(DrillTest, FailedAppendLeavesNoHalfMadePairBehind) {
    // A drill whose nyelv1 field holds numbers cannot take the texts of an ordinary test.
    TMemTable numbers("Tbl");
    numbers.AddField("sorszam", TFieldType::Integer);
    numbers.AddField("nyelv1", TFieldType::Integer);
    numbers.AddField("nyelv2", TFieldType::String, 255);
    numbers.Open();
    numbers.Append();
    numbers.SetFieldValue("nyelv1", std::int32_t{1});
    numbers.SetFieldValue("nyelv2", std::string("one"));
    numbers.Post();
    const QString numeric = dir.filePath(QStringLiteral("numbers.ask"));
    numbers.SaveToFile(numeric);
    drill.TesztMegnyitas(numeric, false);
    ASSERT_EQ(drill.Tbl().RecordCount(), 1);

    EXPECT_THROW(drill.TesztMegnyitas(fruits(), true), VembaError);
    // After the failure Tbl is back in Browse with its single row, so moving on still works and no
    // half-added row is left.
    EXPECT_EQ(drill.Tbl().State(), TDataSetState::Browse);
    drill.aJohetaKovetkezoExecute();
    EXPECT_EQ(drill.Tbl().RecordCount(), 1);
    EXPECT_EQ(card(), "1/one");
    EXPECT_FALSE(drill.Tbl1().Active());
}

TEST_F(DrillTest, TestWithoutPairsGivesAnEmptyDrill) {
    drill.TesztMegnyitas(writeTest(dir, QStringLiteral("empty.ask"), {}), false);
    EXPECT_EQ(counters(), (Counters{"0", "0", "0"}));
    EXPECT_TRUE(drill.CommandsEnabled());
    EXPECT_EQ(drill.StatusPanelText(0), QStringLiteral("empty.ask"));

    // With no pairs, knowing one fails on the empty table and counts nothing; showing the answer
    // and moving on do not throw.
    try {
        drill.aEztMarTudomExecute();
        FAIL() << "deleted from an empty drill";
    } catch (const VembaError& error) {
        EXPECT_STREQ(error.what(), "Tbl: Cannot perform this operation on an empty dataset");
    }
    EXPECT_EQ(counters(), (Counters{"0", "0", "0"}));
    EXPECT_TRUE(drill.CommandsEnabled());
    EXPECT_EQ(finishedCount, 0);

    drill.aMegnezemExecute();
    EXPECT_TRUE(drill.DBText2Visible());
    EXPECT_NO_THROW(drill.aJohetaKovetkezoExecute());
    EXPECT_EQ(card(), "/");
}

TEST_F(DrillTest, CardFontSizeFollowsTheLengthOfEachSide) {
    struct Row {
        int questionLength;
        int answerLength;
        int questionSize;
        int answerSize;
    };
    // Each side is sized by its own length: a 48-character question gets 18 while a 49-character
    // answer gets 14.
    const Row rows[] = {{48, 49, 18, 14}, {60, 61, 14, 12}, {70, 71, 12, 10}, {0, 255, 18, 10}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.questionLength);
        drill.TesztMegnyitas(
            writeTest(dir, QStringLiteral("sizes.ask"),
                      {{std::string(row.questionLength, 'q'), std::string(row.answerLength, 'a')}}),
            false);
        EXPECT_EQ(drill.DBText1FontSize(), row.questionSize);
        EXPECT_EQ(drill.DBText2FontSize(), row.answerSize);
    }
}

// Cyrillic and Greek letters take two bytes each, yet count as one character.
TEST_F(DrillTest, CardFontSizeCountsCharactersNotBytes) {
    auto times = [](int n, const std::string& c) {
        std::string s;
        for (int i = 0; i < n; ++i)
            s += c;
        return s;
    };
    drill.TesztMegnyitas(
        writeTest(dir, QStringLiteral("sizes.ask"), {{times(48, "ж"), times(60, "λ") + "😀"}}),
        false);
    EXPECT_EQ(drill.DBText1FontSize(), 18);
    EXPECT_EQ(drill.DBText2FontSize(), 12);
}

TEST_F(DrillTest, FontSizesFollowThePairThatBecomesCurrent) {
    const std::string longText(71, 'x');
    // After the start seed, the long "a…" pair gets 0x20000000 and "b" gets 0x10000000, so "b"
    // comes first. Each move then resizes both sides for the new pair.
    seeds.Push({0, seedFor(0x20000000u), seedFor(0x10000000u)});
    drill.TesztMegnyitas(
        writeTest(dir, QStringLiteral("t.ask"), {{"a" + longText, "short"}, {"b", longText}}),
        false);
    ASSERT_EQ(drill.DBText1Text(), "b");
    EXPECT_EQ(drill.DBText1FontSize(), 18);
    EXPECT_EQ(drill.DBText2FontSize(), 10);

    drill.aJohetaKovetkezoExecute();
    ASSERT_EQ(drill.DBText1Text(), "a" + longText);
    EXPECT_EQ(drill.DBText1FontSize(), 10);
    EXPECT_EQ(drill.DBText2FontSize(), 18);
}

// The first card is sized for the side it asks, also when the previous drill asked the
// other side.
TEST_F(DrillTest, FirstCardIsSizedForTheChosenDirection) {
    const std::string longText(71, 'x');
    const QString path = writeTest(dir, QStringLiteral("t.ask"), {{"short", longText}});
    // With nyelv2 asked, the question side is the 71-character text and gets 10, while the short
    // answer gets 18.
    drill.SetKikerdezesIndex(Drill::MasodikNyelv);
    drill.TesztMegnyitas(path, false);
    EXPECT_EQ(drill.DBText1Field(), "nyelv2");
    EXPECT_EQ(drill.DBText1Text(), longText);
    EXPECT_EQ(drill.DBText1FontSize(), 10);
    EXPECT_EQ(drill.DBText2FontSize(), 18);

    drill.SetKikerdezesIndex(Drill::ElsoNyelv);
    drill.TesztMegnyitas(path, false);
    EXPECT_EQ(drill.DBText1Field(), "nyelv1");
    EXPECT_EQ(drill.DBText1Text(), "short");
    EXPECT_EQ(drill.DBText1FontSize(), 18);
    EXPECT_EQ(drill.DBText2FontSize(), 10);
}

TEST_F(DrillTest, DirectionAppliesFromTheFirstCard) {
    struct Row {
        int index;
        const char* question;
        const char* answer;
    };
    const Row rows[] = {{Drill::ElsoNyelv, "nyelv1", "nyelv2"},
                        {Drill::MasodikNyelv, "nyelv2", "nyelv1"}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.index);
        scriptFruitOrder();
        drill.SetKikerdezesIndex(row.index);
        drill.TesztMegnyitas(fruits(), false);
        EXPECT_EQ(drill.DBText1Field(), row.question);
        // The shuffle does not depend on the direction, so the first card is barack in both rows;
        // only the side shown changes.
        EXPECT_EQ(drill.DBText1Text(), drill.Tbl().FieldByName(row.question).AsString());
        EXPECT_EQ(drill.Tbl().FieldByName("nyelv1").AsString(), "barack");

        drill.aJohetaKovetkezoExecute();
        EXPECT_EQ(drill.DBText1Field(), row.question);
        EXPECT_EQ(drill.DBText2Field(), row.answer);
        EXPECT_EQ(drill.DBText1Text(), drill.Tbl().FieldByName(row.question).AsString());
        // Knowing a pair keeps the direction of the previous card.
        drill.aEztMarTudomExecute();
        EXPECT_EQ(drill.DBText1Field(), row.question);
    }
}

TEST_F(DrillTest, UnknownDirectionKeepsTheBinding) {
    drill.TesztMegnyitas(fruits(), false);
    drill.SetKikerdezesIndex(Drill::MasodikNyelv);
    drill.aJohetaKovetkezoExecute();
    // An index that names no direction leaves the fields bound as the last card had them.
    drill.SetKikerdezesIndex(-1);
    drill.aJohetaKovetkezoExecute();
    EXPECT_EQ(drill.DBText1Field(), "nyelv2");
    EXPECT_EQ(drill.DBText2Field(), "nyelv1");
}

TEST_F(DrillTest, MixedDirectionIsDrawnAtOpenAndWhenMovingOn) {
    drill.SetKikerdezesIndex(Drill::Vegyesen);
    // 0x2000_0000 draws 1 below 10 (odd: nyelv1 asked), 0x4000_0000 draws 2 (even: nyelv2).
    // The side of the first card is drawn after the shuffle, which keeps its order.
    scriptFruitOrder();
    seeds.Push({seedFor(0x40000000u)});
    drill.TesztMegnyitas(fruits(), false);
    // Five seeds go to the shuffle and the sixth draws the side of the first card; with 0x40000000
    // that is nyelv2, so the card shows peach over barack.
    EXPECT_EQ(seeds.used, 6);
    EXPECT_EQ(column(drill.Tbl(), "nyelv1"),
              (std::vector<std::string>{"barack", "citrom", "dinnye", "alma"}));
    EXPECT_EQ(card(), "peach/barack");

    seeds.Push({seedFor(0x20000000u), seedFor(0x40000000u)});
    drill.aJohetaKovetkezoExecute();
    EXPECT_EQ(seeds.used, 7);
    EXPECT_EQ(drill.DBText1Field(), "nyelv1");
    drill.aJohetaKovetkezoExecute();
    EXPECT_EQ(seeds.used, 8);
    EXPECT_EQ(drill.DBText1Field(), "nyelv2");
    EXPECT_EQ(drill.DBText2Field(), "nyelv1");

    // Only moving on draws a side: looking, knowing and Enter take no seed, and the next card
    // keeps nyelv2.
    drill.aMegnezemExecute();
    drill.aEztMarTudomExecute();
    drill.FormKeyPress('\r');
    EXPECT_EQ(seeds.used, 8);
    EXPECT_EQ(drill.DBText1Field(), "nyelv2");
}

// A card never shows its answer before it is asked: opening or appending a test (a download
// opens like "Megnyit") while the answer is shown hides it.
TEST_F(DrillTest, NewTestHidesTheAnswer) {
    for (const bool append : {false, true}) {
        SCOPED_TRACE(append ? "appended" : "opened");
        // Every loop opens fruits first, so appending in the second round adds to an open drill
        // rather than failing.
        drill.TesztMegnyitas(fruits(), false);
        drill.aMegnezemExecute();
        ASSERT_TRUE(drill.DBText2Visible());

        drill.TesztMegnyitas(
            writeTest(dir, QStringLiteral("other.ask"), {{"kutya", "dog"}, {"macska", "cat"}}),
            append);
        EXPECT_FALSE(drill.DBText2Visible());
        EXPECT_EQ(drill.DBText1Text(), column(drill.Tbl(), "nyelv1").front());
        EXPECT_EQ(drill.StatusPanelText(0), QStringLiteral("other.ask"));
    }
}

} // namespace

// Grading: what the drill hands to the review log.

namespace {

class RecordingSink : public review::AnswerSink {
public:
    void record(const review::Answer& answer) override { answers.push_back(answer); }
    std::vector<review::Answer> answers;
};

} // namespace

TEST_F(DrillTest, CardModeGradesAreHandedToTheSink) {
    RecordingSink sink;
    // The card citrom is shown at 1000700, looked at 2500 ms later and left 500 ms after that,
    // which gives 3000. Moving on without looking at dinnye grades nothing. The apple card appears
    // at 1003700 and is known 1200 ms later.
    qint64 clock = 1000000;
    drill.setAnswerSink(&sink);
    drill.setClock([&] { return clock; });
    scriptFruitOrder();
    const QString path = fruits();
    drill.TesztMegnyitas(path, false);
    ASSERT_EQ(card(), "barack/peach");
    // Moving on without looking grades nothing.
    clock += 700;
    drill.aJohetaKovetkezoExecute();
    EXPECT_TRUE(sink.answers.empty());
    // Looked at, then moved on: Again, timed from the card's showing.
    ASSERT_EQ(card(), "citrom/lemon");
    clock += 2500;
    drill.aMegnezemExecute();
    clock += 500;
    drill.aJohetaKovetkezoExecute();
    // Known: Good, asked in the second language.
    drill.SetKikerdezesIndex(Drill::MasodikNyelv);
    drill.aJohetaKovetkezoExecute();
    ASSERT_EQ(card(), "apple/alma");
    clock += 1200;
    drill.aEztMarTudomExecute();
    ASSERT_EQ(sink.answers.size(), 2u);
    const review::Answer& again = sink.answers[0];
    EXPECT_EQ(again.question, QStringLiteral("citrom"));
    EXPECT_EQ(again.answer, QStringLiteral("lemon"));
    EXPECT_EQ(again.direction, review::Direction::AskFirst);
    EXPECT_EQ(again.rating, review::Rating::Again);
    EXPECT_EQ(again.answeredAtMs - again.shownAtMs, 3000);
    EXPECT_EQ(again.mode, QStringLiteral("card"));
    EXPECT_EQ(again.testFile, QFileInfo(path).absoluteFilePath());
    const review::Answer& good = sink.answers[1];
    EXPECT_EQ(good.question, QStringLiteral("apple"));
    EXPECT_EQ(good.answer, QStringLiteral("alma"));
    EXPECT_EQ(good.direction, review::Direction::AskSecond);
    EXPECT_EQ(good.rating, review::Rating::Good);
    EXPECT_EQ(good.answeredAtMs - good.shownAtMs, 1200);
}

TEST_F(DrillTest, ReviewDrillAsksEachCardInItsOwnDirection) {
    RecordingSink sink;
    drill.setAnswerSink(&sink);
    // Each card's own direction and file go into the answer, whatever direction is set for the
    // drill.
    drill.SetKikerdezesIndex(Drill::ElsoNyelv);
    const std::vector<DrillCard> cards = {
        {QStringLiteral("apple"), QStringLiteral("alma"), review::Direction::AskSecond,
         QStringLiteral("/t/a.ask")},
        {QStringLiteral("körte"), QStringLiteral("pear"), review::Direction::AskFirst,
         QStringLiteral("/t/b.ask")},
    };
    drill.IsmetlesMegnyitas(cards, QStringLiteral("Mai ismétlés"));
    EXPECT_EQ(counters(), (Counters{"2", "0", "2"}));
    EXPECT_EQ(drill.StatusPanelText(0), QStringLiteral("Mai ismétlés"));
    // Three look-and-move rounds give three Again answers and two knowns give two Good answers,
    // five in all, and the drill finishes once.
    for (int i = 0; i < 3; ++i) {
        drill.aMegnezemExecute();
        drill.aJohetaKovetkezoExecute();
    }
    drill.aEztMarTudomExecute();
    drill.aEztMarTudomExecute();
    EXPECT_EQ(finishedCount, 1);
    ASSERT_EQ(sink.answers.size(), 5u);
    for (const review::Answer& answer : sink.answers) {
        const bool apple = answer.question == QStringLiteral("apple");
        EXPECT_EQ(answer.direction,
                  apple ? review::Direction::AskSecond : review::Direction::AskFirst);
        EXPECT_EQ(answer.testFile, apple ? QStringLiteral("/t/a.ask") : QStringLiteral("/t/b.ask"));
    }
}

namespace {

// Everything a restored drill must show again: the card, the bound question field, the row, both
// font sizes, the answer's visibility and which button is emphasised.
struct Place {
    std::string card;
    std::string question;
    int recNo;
    int questionSize;
    int answerSize;
    bool answerShown;
    bool megnezemBold;
    bool johetBold;
    friend bool operator==(const Place&, const Place&) = default;
};

Place placeOf(const Drill& drill) {
    return {drill.DBText1Text() + "/" + drill.DBText2Text(),
            drill.DBText1Field(),
            drill.Tbl().RecNo(),
            drill.DBText1FontSize(),
            drill.DBText2FontSize(),
            drill.DBText2Visible(),
            drill.SpeedButton2Bold(),
            drill.SpeedButton3Bold()};
}

} // namespace

// An output walks the drill table to its end; the drill comes back to the place it had,
// also when the output fails half-way.
TEST_F(DrillTest, KeepPlaceBringsTheDrillBackAfterAnOutput) {
    const std::string longText(71, 'x');
    scriptFruitOrder();
    drill.TesztMegnyitas(
        writeTest(
            dir, QStringLiteral("t.ask"),
            {{"alma", "apple"}, {"barack", longText}, {"citrom", "lemon"}, {"dinnye", "melon"}}),
        false);
    drill.SetKikerdezesIndex(Drill::MasodikNyelv);
    drill.aJohetaKovetkezoExecute();
    drill.FormKeyPress('\r'); // shows the answer, Enter moves on next
    const Place before = placeOf(drill);
    ASSERT_EQ(before.card, "lemon/citrom");
    ASSERT_TRUE(before.answerShown);
    ASSERT_TRUE(before.johetBold);

    for (const bool fails : {false, true}) {
        SCOPED_TRACE(fails ? "failing" : "finishing");
        try {
            // KeepPlace restores the place when it leaves scope, so the drill comes back the same
            // way after a full walk and after an exception at row 2.
            const Drill::KeepPlace place(drill);
            for (drill.Tbl().First(); !drill.Tbl().Eof(); drill.Tbl().Next()) {
                if (fails && drill.Tbl().RecNo() == 2)
                    throw VembaError("stopped");
            }
        } catch (const VembaError&) {
        }
        EXPECT_EQ(placeOf(drill), before);
    }
    // The drill goes on from its place.
    drill.FormKeyPress('\r');
    EXPECT_EQ(card(), "melon/dinnye");
}
