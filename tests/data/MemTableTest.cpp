/*
 * Tests of TMemTable, the in-memory dataset: field properties and lookup, value conversion and
 * limits, failure messages, opening, closing and emptying, navigation, record changes with their
 * cursor and event order, sort order kept through posts, finishing a pending change, bookmarks,
 * slot reuse, observers, a failing collation and bulk loading. Recorder attaches to a table and
 * keeps two lists. One holds the handler events, each with the RecNo seen inside it. The other
 * holds the observer notifications. events() and changes() drain their list, so each assertion
 * sees only what happened since the last read. TableTest supplies an open drill table, and its
 * helpers append numbered words and read nyelv1 in the current order.
 */
#include "data/MemTable.h"

#include "data/FieldSets.h"
#include "support/TestFiles.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <optional>
#include <utility>

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using Change = TableObserver::Change;

namespace {

// Readable names for ElementsAre; "?" for a value outside the switch.
const char* changeName(Change change) {
    switch (change) {
    case Change::Active:
        return "Active";
    case Change::DataSet:
        return "DataSet";
    case Change::Record:
        return "Record";
    case Change::Scroll:
        return "Scroll";
    case Change::State:
        return "State";
    }
    return "?";
}

// Records, in order, the table's events (with the RecNo seen inside the handler) and, in a
// second list, what attached controls are told.
class Recorder : public TableObserver {
public:
    // Registers as an observer and takes over the three handlers, replacing any handler a test set
    // earlier.
    explicit Recorder(TMemTable& table)
        : table_(table) {
        table.AddObserver(this);
        table.AfterScroll = [this](TMemTable& t) { note("AfterScroll", t); };
        table.AfterPost = [this](TMemTable& t) { note("AfterPost", t); };
        table.AfterDelete = [this](TMemTable& t) { note("AfterDelete", t); };
    }
    // Tests create the Recorder after the fixture's table, so it is destroyed first and
    // unregisters while the table still exists.
    ~Recorder() { table_.RemoveObserver(this); }
    // The handlers capture this, so a copy would still write into the original's lists.
    Recorder(const Recorder&) = delete;
    Recorder& operator=(const Recorder&) = delete;

    void tableChanged(TMemTable&, Change change) override {
        changes_.push_back(changeName(change));
    }
    // Post and load ask observers for pending edits through this call; onUpdate lets a test play
    // an edit control that writes its typing into the fields.
    void updateRecord(TMemTable& table) override {
        changes_.push_back("updateRecord");
        if (onUpdate)
            onUpdate(table);
    }

    // std::exchange returns the list and leaves it empty.
    std::vector<std::string> events() { return std::exchange(events_, {}); }
    std::vector<std::string> changes() { return std::exchange(changes_, {}); }
    void clear() {
        events_.clear();
        changes_.clear();
    }

    std::function<void(TMemTable&)> onUpdate;

private:
    // The RecNo is read inside the handler, so "AfterScroll -1" shows the handler ran while an
    // inserted record had no row.
    void note(const char* name, TMemTable& t) {
        events_.push_back(std::string(name) + " " + std::to_string(t.RecNo()));
    }

    TMemTable& table_;
    std::vector<std::string> events_;
    std::vector<std::string> changes_;
};

// The drill table, open, holding the given words in nyelv1 (sorszam numbering them 1, 2, ...).
class TableTest : public ::testing::Test {
protected:
    TableTest() {
        DefineDrillFields(table);
        table.Open();
    }

    // A null number leaves sorszam null; nyelv1 is always set.
    void add(std::string_view word, std::optional<int> number = std::nullopt) {
        table.Append();
        if (number)
            table.FieldByName("sorszam").SetAsInteger(*number);
        table.FieldByName("nyelv1").SetAsString(std::string(word));
        table.Post();
    }

    // Numbers the records 1, 2, ... and ends on the first row, so tests start with flags "B-".
    void fill(std::initializer_list<std::string_view> words) {
        int number = 1;
        for (std::string_view w : words)
            add(w, number++);
        table.First();
    }

    std::string current() const { return table.FieldByName("nyelv1").AsString(); }

    // nyelv1 of every record in the current order.
    std::vector<std::string> words() const {
        std::vector<std::string> out;
        for (int row = 0; row < table.RecordCount(); ++row) {
            // Column 1 is nyelv1.
            const TValue v = table.ValueAt(row, 1);
            out.push_back(isNull(v) ? "<null>" : std::get<std::string>(v));
        }
        return out;
    }

    // Two letters: B when at the start, E at the end; an empty table shows "BE".
    std::string flags() const {
        return std::string(table.Bof() ? "B" : "-") + (table.Eof() ? "E" : "-");
    }

    template <typename F>
    std::string failure(F&& f) {
        try {
            f();
        } catch (const VembaError& e) {
            return e.what();
        }
        return "no failure";
    }

    TMemTable table{"Tbl"};
};

// ---- Fields --------------------------------------------------------------------------------

TEST(FieldTest, PropertiesAndDefaults) {
    // An integer field's display width is 10; a string field's is its size until set. A label
    // equal to the name reads back empty, including when set later.
    TMemTable table("Tbl");
    TField& number = table.AddField("hanyszor", TFieldType::Integer, 0, "Hányszor?");
    TField& text = table.AddField("nyelv1", TFieldType::String, 255, "nyelv1");
    TField& small = table.AddField("nyelv", TFieldType::String, 25);

    EXPECT_EQ(number.DisplayLabel(), "Hányszor?");
    EXPECT_EQ(number.DisplayName(), "Hányszor?");
    EXPECT_EQ(text.DisplayLabel(), "") << "a label equal to the name is stored empty";
    EXPECT_EQ(text.DisplayName(), "nyelv1");
    EXPECT_EQ(number.DisplayWidth(), 10);
    EXPECT_EQ(text.DisplayWidth(), 255);
    EXPECT_EQ(small.DisplayWidth(), 25);
    small.SetDisplayWidth(7);
    EXPECT_EQ(small.DisplayWidth(), 7);
    EXPECT_EQ(number.Alignment(), TAlignment::Right);
    EXPECT_EQ(text.Alignment(), TAlignment::Left);
    EXPECT_EQ(number.Size(), 0);
    EXPECT_EQ(text.Size(), 255);
    EXPECT_TRUE(text.Visible());
    EXPECT_FALSE(text.Required());
    EXPECT_FALSE(text.ReadOnly());
    EXPECT_EQ(text.FieldKind(), TFieldKind::Data);
    EXPECT_EQ(small.Index(), 2);
    number.SetDisplayLabel("hanyszor");
    EXPECT_EQ(number.DisplayLabel(), "");
}

// FindField returns null for an unknown name, while FieldByName and FieldValue throw with the
// table name in front.
TEST_F(TableTest, FieldLookupIgnoresCase) {
    EXPECT_EQ(&table.FieldByName("NYELV1"), &table.Fields(1));
    EXPECT_EQ(table.FindField("Sorszam"), &table.Fields(0));
    EXPECT_EQ(table.FindField("nyelv3"), nullptr);
    EXPECT_EQ(failure([&] { table.FieldByName("nyelv3"); }), "Tbl: Field 'nyelv3' not found");
    EXPECT_EQ(failure([&] { table.FieldValue("x"); }), "Tbl: Field 'x' not found");
}

// Case is ignored for accented letters too, but an accented letter never matches its plain form.
TEST(FieldTest, AccentedNamesMatchInAnyCase) {
    TMemTable table("Tbl");
    table.AddField("szó", TFieldType::String, 10);
    EXPECT_NE(table.FindField("SZÓ"), nullptr);
    EXPECT_EQ(table.FindField("SZO"), nullptr) << "accents are letters of their own";
}

// Adding or clearing fields throws on an open table and works once it is closed.
TEST(FieldTest, FieldsAreForAClosedTable) {
    TMemTable table("Tbl");
    DefineDrillFields(table);
    table.Open();
    EXPECT_THROW(table.AddField("x", TFieldType::Integer), VembaError);
    EXPECT_THROW(table.ClearFields(), VembaError);
    table.Close();
    table.ClearFields();
    EXPECT_EQ(table.FieldCount(), 0);
}

// ---- Values --------------------------------------------------------------------------------

// TextAt reads a text in place, in the current order; EveryText visits the texts of the
// fields asked for only, skipping nulls and integers.
TEST_F(TableTest, TextsAreReadInPlace) {
    // After the sort, the rows are null, alma, körte, привет. TextAt returns nothing for a null or
    // an integer field and throws for row 4 of four rows. EveryText returns false as soon as the
    // callback does: the Cyrillic word in nyelv1 stops latin. For fields 0 and 2 the callback
    // never runs, since sorszam is an integer and nyelv2 is null everywhere.
    fill({"körte", "привет", "alma"});
    table.Append();
    table.FieldByName("sorszam").SetAsInteger(4);
    table.Post(); // nyelv1 null
    table.SortOn("nyelv1");
    EXPECT_EQ(table.TextAt(0, 1), std::nullopt) << "null sorts first";
    EXPECT_EQ(table.TextAt(1, 1), std::optional<std::string_view>("alma"));
    EXPECT_EQ(table.TextAt(3, 1), std::optional<std::string_view>("привет"));
    EXPECT_EQ(table.TextAt(1, 0), std::nullopt) << "an integer field";
    EXPECT_EQ(failure([&] { table.TextAt(4, 1); }), "Tbl: List index out of bounds (4)");

    std::vector<std::string> seen;
    auto collect = [&](std::string_view text) {
        seen.emplace_back(text);
        return true;
    };
    EXPECT_TRUE(table.EveryText({0, 1}, collect));
    EXPECT_THAT(seen, ::testing::UnorderedElementsAre("körte", "привет", "alma"));
    auto latin = [](std::string_view text) { return text.find("\xD0") == std::string_view::npos; };
    EXPECT_FALSE(table.EveryText({1}, latin));
    EXPECT_TRUE(table.EveryText({0, 2}, latin)) << "nyelv2 is null everywhere";
}

TEST_F(TableTest, StringsAreCutToSizeAndAtTheFirstNul) {
    // A string is cut to the field size, 255, and at an embedded NUL. An empty text is a value,
    // not null. A null field reads back as "" or 0.
    table.Append();
    TField& text = table.FieldByName("nyelv1");
    text.SetAsString(std::string(300, 'x'));
    EXPECT_EQ(text.AsString(), std::string(255, 'x'));
    text.SetAsString(std::string("ab\0cd", 5));
    EXPECT_EQ(text.AsString(), "ab");
    text.SetAsString("");
    EXPECT_FALSE(text.IsNull()) << "an empty text is a value";
    table.Post();
    EXPECT_EQ(table.FieldValue("nyelv1"), TValue(std::string()));
    EXPECT_TRUE(table.FieldByName("nyelv2").IsNull()) << "a new record starts all null";
    EXPECT_EQ(table.FieldByName("nyelv2").AsString(), "");
    EXPECT_EQ(table.FieldByName("sorszam").AsInteger(), 0);
}

// A damaged file can define a string field of size 0; like any size, it is the limit.
TEST(TableValues, StringFieldOfSizeZeroHoldsOnlyEmptyText) {
    // The size-0 field cuts "alma" to nothing, leaving an empty, non-null text.
    TMemTable table("Tbl");
    table.AddField("nyelv1", TFieldType::String, 0);
    table.Open();
    table.Append();
    table.FieldByName("nyelv1").SetAsString("alma");
    table.Post();
    EXPECT_EQ(table.FieldValue("nyelv1"), TValue(std::string()));
}

// fails marks a text that must throw. Otherwise stored gives the value, and nullopt means the
// field becomes null.
struct IntegerCase {
    const char* name;
    const char* text;
    std::optional<std::int32_t> stored; // nullopt: stored null
    bool fails;
};

class IntegerTextTest : public TableTest, public ::testing::WithParamInterface<IntegerCase> {};

TEST_P(IntegerTextTest, TextWrittenToAnIntegerField) {
    const IntegerCase& c = GetParam();
    table.Append();
    TField& number = table.FieldByName("sorszam");
    // 77 is written first so a failed write can be shown to keep the old value and the Insert
    // state.
    number.SetAsInteger(77);
    if (c.fails) {
        EXPECT_EQ(failure([&] { number.SetAsString(c.text); }),
                  "'" + std::string(c.text) + "' is not a valid integer value for field 'sorszam'");
        EXPECT_EQ(number.AsInteger(), 77) << "a failed write keeps the old value";
        EXPECT_EQ(table.State(), TDataSetState::Insert);
        return;
    }
    number.SetAsString(c.text);
    if (c.stored) {
        EXPECT_EQ(number.Value(), TValue(*c.stored));
        EXPECT_EQ(number.AsString(), std::to_string(*c.stored));
    } else {
        EXPECT_TRUE(number.IsNull());
    }
}

// The smallest value is written as -2147483647 - 1 because the literal 2147483648 does not fit an
// int before negation. "2147483648" one above the largest must fail, not wrap.
INSTANTIATE_TEST_SUITE_P(
    Texts, IntegerTextTest,
    ::testing::Values(IntegerCase{"plain", "42", 42, false},
                      IntegerCase{"negative", "-5", -5, false},
                      IntegerCase{"plus_sign", "+7", 7, false},
                      IntegerCase{"blanks_around", " 12 ", 12, false},
                      IntegerCase{"largest", "2147483647", 2147483647, false},
                      IntegerCase{"smallest", "-2147483648", -2147483647 - 1, false},
                      IntegerCase{"empty_is_null", "", std::nullopt, false},
                      IntegerCase{"letters", "abc", std::nullopt, true},
                      IntegerCase{"fraction", "1.5", std::nullopt, true},
                      IntegerCase{"too_large", "2147483648", std::nullopt, true},
                      IntegerCase{"two_signs", "+-3", std::nullopt, true},
                      IntegerCase{"sign_alone", "-", std::nullopt, true},
                      IntegerCase{"inner_blank", "1 2", std::nullopt, true}),
    [](const auto& info) { return std::string(info.param.name); });

// The message names the field by its display label, "Hányszor?", not by "hanyszor".
TEST_F(TableTest, InvalidIntegerNamesTheDisplayName) {
    table.Close();
    table.ClearFields();
    table.AddField("hanyszor", TFieldType::Integer, 0, "Hányszor?");
    table.Open();
    table.Append();
    EXPECT_EQ(failure([&] { table.SetFieldValue("hanyszor", std::string("x1")); }),
              "'x1' is not a valid integer value for field 'Hányszor?'");
}

// An integer written to a string field becomes its text, a numeric text written to the integer
// field becomes a number, and an empty TValue makes a field null; any write sets Modified.
TEST_F(TableTest, ValuesConvertToTheFieldType) {
    table.Append();
    table.SetFieldValue("nyelv1", std::int32_t(-12));
    table.SetFieldValue("sorszam", std::string("31"));
    table.SetFieldValue("nyelv2", std::string("x"));
    table.SetFieldValue("nyelv2", TValue());
    EXPECT_EQ(table.FieldValue("nyelv1"), TValue(std::string("-12")));
    EXPECT_EQ(table.FieldValue("sorszam"), TValue(std::int32_t(31)));
    EXPECT_TRUE(isNull(table.FieldValue("nyelv2")));
    EXPECT_TRUE(table.Modified());
}

// With the table in Browse, both a write and Clear throw and the record keeps "alma".
TEST_F(TableTest, WritingOutsideEditFails) {
    fill({"alma"});
    EXPECT_EQ(failure([&] { table.FieldByName("nyelv1").SetAsString("x"); }),
              "Tbl: Dataset is not in edit mode.");
    EXPECT_EQ(failure([&] { table.FieldByName("nyelv1").Clear(); }),
              "Tbl: Dataset is not in edit mode.");
    EXPECT_EQ(current(), "alma");
}

// ---- Failures ------------------------------------------------------------------------------

struct ClosedCase {
    const char* name;
    std::function<void(TMemTable&)> op;
};

class ClosedTableTest : public ::testing::TestWithParam<ClosedCase> {};

// The table is never opened. Each operation throws the closed-table message, prefixed with "Tbl1",
// and the table stays inactive.
TEST_P(ClosedTableTest, FailsWithTheClosedMessage) {
    TMemTable table("Tbl1");
    DefineDrillFields(table);
    try {
        GetParam().op(table);
        FAIL() << "no failure";
    } catch (const VembaError& e) {
        EXPECT_STREQ(e.what(), "Tbl1: Cannot perform this operation on a closed dataset");
    }
    EXPECT_FALSE(table.Active());
}

INSTANTIATE_TEST_SUITE_P(
    Operations, ClosedTableTest,
    ::testing::Values(ClosedCase{"First", [](TMemTable& t) { t.First(); }},
                      ClosedCase{"Next", [](TMemTable& t) { t.Next(); }},
                      ClosedCase{"RecordCount", [](TMemTable& t) { t.RecordCount(); }},
                      ClosedCase{"SetRecNo", [](TMemTable& t) { t.SetRecNo(1); }},
                      ClosedCase{"Locate", [](TMemTable& t) { t.Locate("nyelv1", TValue()); }},
                      ClosedCase{"Insert", [](TMemTable& t) { t.Insert(); }},
                      ClosedCase{"Append", [](TMemTable& t) { t.Append(); }},
                      ClosedCase{"Edit", [](TMemTable& t) { t.Edit(); }},
                      ClosedCase{"Post", [](TMemTable& t) { t.Post(); }},
                      ClosedCase{"Delete", [](TMemTable& t) { t.Delete(); }},
                      ClosedCase{"EmptyTable", [](TMemTable& t) { t.EmptyTable(); }},
                      ClosedCase{"ValueAt", [](TMemTable& t) { t.ValueAt(0, 0); }}),
    [](const auto& info) { return std::string(info.param.name); });

// A closed table reads as empty: Bof and Eof both true, RecNo -1, a null bookmark and a null field
// value. Cancel, Close, SortOn and GotoBookmark on it do not throw.
TEST(ClosedTable, ReadsAndHarmlessCallsDoNotFail) {
    TMemTable table("Tbl");
    DefineDrillFields(table);
    EXPECT_EQ(table.State(), TDataSetState::Inactive);
    EXPECT_TRUE(table.Bof());
    EXPECT_TRUE(table.Eof());
    EXPECT_TRUE(table.IsEmpty());
    EXPECT_EQ(table.RecNo(), -1);
    EXPECT_TRUE(table.GetBookmark().isNull());
    EXPECT_TRUE(isNull(table.FieldValue("nyelv1")));
    table.Cancel();
    table.Close();
    table.SortOn("nyelv1");
    table.GotoBookmark(TBookmark{});
}

// A row's bookmark names its record through sorts and edits; a record added after a deleted
// one reuses its slot but neither its bookmark nor a lower serial.
TEST_F(TableTest, BookmarkAtNamesTheRecordOfARow) {
    // Trace: the rows are b, c, a, so RecNo 2 is c. Sorted, c is at row 2. Editing a to d gives b,
    // c, d. The cursor keeps RecNo 1, now b, so c is at row 1 and d at row 2. Delete then removes
    // b, and the appended e takes b's slot, yet gets a new bookmark and a larger serial than c or
    // d. Rows outside 0..count-1 throw.
    fill({"b", "c", "a"});
    table.SetRecNo(2);
    const TBookmark c = table.GetBookmark();
    EXPECT_EQ(table.BookmarkAt(1), c);
    table.SortOn("nyelv1");
    EXPECT_EQ(words(), (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(table.BookmarkAt(2), c);
    table.Locate("nyelv1", std::string("a"));
    table.Edit();
    table.FieldByName("nyelv1").SetAsString("d");
    table.Post();
    EXPECT_EQ(table.BookmarkAt(1), c);
    const TBookmark d = table.BookmarkAt(2);
    table.Delete();
    table.Append();
    table.FieldByName("nyelv1").SetAsString("e");
    table.Post();
    const TBookmark e = table.BookmarkAt(2);
    EXPECT_NE(e, d);
    EXPECT_GT(e.serial(), c.serial());
    EXPECT_GT(e.serial(), d.serial());
    EXPECT_THROW(table.BookmarkAt(3), std::exception);
    EXPECT_THROW(table.BookmarkAt(-1), std::exception);
}

// Delete on an empty table throws with the table name in front.
TEST_F(TableTest, DeleteOnAnEmptyTableFails) {
    EXPECT_EQ(failure([&] { table.Delete(); }),
              "Tbl: Cannot perform this operation on an empty dataset");
}

// Post in Browse throws.
TEST_F(TableTest, PostOutsideEditFails) {
    fill({"alma"});
    EXPECT_EQ(failure([&] { table.Post(); }), "Tbl: Dataset not in edit or insert mode");
}

// The prefix is the name given to this table, not the fixture's "Tbl".
TEST_F(TableTest, MessagesCarryTheTableName) {
    TMemTable other("DataSource1Tbl");
    other.Open();
    EXPECT_EQ(failure([&] { other.Delete(); }),
              "DataSource1Tbl: Cannot perform this operation on an empty dataset");
}

// ---- Opening and closing -------------------------------------------------------------------

TEST_F(TableTest, OpenGivesAnEmptyTableInRowOrder) {
    // Close keeps the fields; Open gives an empty, unsorted table in Browse, and new records come
    // back in the order appended.
    fill({"b", "a"});
    table.SortOn("nyelv1");
    table.Close();
    EXPECT_EQ(table.FieldCount(), 3) << "the fields stay";
    table.Open();
    EXPECT_EQ(table.RecordCount(), 0);
    EXPECT_FALSE(table.Sorted());
    EXPECT_EQ(flags(), "BE");
    EXPECT_EQ(table.State(), TDataSetState::Browse);
    fill({"b", "a"});
    EXPECT_THAT(words(), ElementsAre("b", "a"));
}

TEST_F(TableTest, CloseDropsAPendingChange) {
    // Close discards the edit without posting and clears Modified. Calling Open on an open table
    // does not throw.
    fill({"a"});
    table.Edit();
    table.FieldByName("nyelv1").SetAsString("x");
    table.Close();
    EXPECT_EQ(table.State(), TDataSetState::Inactive);
    EXPECT_FALSE(table.Modified());
    table.Open();
    table.Open();
    EXPECT_EQ(table.RecordCount(), 0);
}

TEST_F(TableTest, EmptyTableKeepsFieldsAndSortAndFiresNothing) {
    // EmptyTable fires no handler and sends one DataSet change. It keeps the sort, so new records
    // d, c come back sorted.
    fill({"b", "a"});
    table.SortOn("nyelv1");
    Recorder rec(table);
    table.EmptyTable();
    EXPECT_THAT(rec.events(), IsEmpty());
    EXPECT_THAT(rec.changes(), ElementsAre("DataSet"));
    EXPECT_EQ(table.RecordCount(), 0);
    EXPECT_TRUE(table.Sorted());
    EXPECT_EQ(flags(), "BE");
    fill({"d", "c"});
    EXPECT_THAT(words(), ElementsAre("c", "d")) << "the sort order stays current";
}

// ---- Navigation ----------------------------------------------------------------------------

TEST_F(TableTest, NextRunsOffTheEndOnce) {
    // The second Next finds no row after b, so it sets Eof but still fires AfterScroll at RecNo 2;
    // the third, already at Eof, fires nothing. First clears Eof and fires again.
    fill({"a", "b"});
    Recorder rec(table);
    EXPECT_EQ(flags(), "B-");
    table.Next();
    EXPECT_EQ(current(), "b");
    EXPECT_EQ(flags(), "--");
    table.Next();
    EXPECT_EQ(current(), "b") << "the last record stays current";
    EXPECT_EQ(flags(), "-E");
    table.Next();
    EXPECT_THAT(rec.events(), ElementsAre("AfterScroll 2", "AfterScroll 2"));
    table.First();
    EXPECT_EQ(current(), "a");
    EXPECT_EQ(flags(), "B-");
    EXPECT_THAT(rec.events(), ElementsAre("AfterScroll 1"));
}

TEST_F(TableTest, FirstOnAnEmptyTableFiresAndNextDoesNot) {
    // First on an empty table fires AfterScroll with RecNo -1; Next does not fire at all.
    Recorder rec(table);
    table.First();
    table.Next();
    EXPECT_THAT(rec.events(), ElementsAre("AfterScroll -1"));
    EXPECT_EQ(flags(), "BE");
    EXPECT_TRUE(table.IsEmpty());
    EXPECT_EQ(table.RecNo(), -1);
}

TEST_F(TableTest, SetRecNoMakesThatRowCurrent) {
    // RecNo 0 and 4, outside 1..3, are ignored without an event or notification.
    fill({"a", "b", "c"});
    Recorder rec(table);
    table.SetRecNo(3);
    EXPECT_EQ(current(), "c");
    EXPECT_EQ(flags(), "--");
    table.SetRecNo(0);
    table.SetRecNo(4);
    EXPECT_EQ(current(), "c") << "a row that does not exist is ignored";
    EXPECT_THAT(rec.events(), ElementsAre("AfterScroll 3"));
    EXPECT_THAT(rec.changes(), ElementsAre("Scroll"));
}

// ---- Changing records: cursor and events ---------------------------------------------------

TEST_F(TableTest, InsertThenPostPutsTheRecordInFrontOfTheCurrentOne) {
    // Insert fires AfterScroll at -1, since the new record has no row yet. Post puts it in front
    // of b, the current record, and fires AfterPost at its RecNo 2.
    fill({"a", "b", "c"});
    table.Next();
    Recorder rec(table);
    table.Insert();
    EXPECT_EQ(table.State(), TDataSetState::Insert);
    EXPECT_EQ(table.RecordCount(), 3) << "not counted before it is posted";
    table.FieldByName("nyelv1").SetAsString("new");
    table.Post();
    EXPECT_THAT(words(), ElementsAre("a", "new", "b", "c"));
    EXPECT_EQ(current(), "new");
    EXPECT_EQ(table.RecNo(), 2);
    EXPECT_THAT(rec.events(), ElementsAre("AfterScroll -1", "AfterPost 2"));
}

TEST_F(TableTest, CancelOfInsertReturnsToThePreviousRecord) {
    // Cancel drops the new record and fires AfterScroll back at c, RecNo 3.
    fill({"a", "b", "c"});
    table.Next();
    table.Next();
    Recorder rec(table);
    table.Insert();
    table.FieldByName("nyelv1").SetAsString("new");
    table.Cancel();
    EXPECT_EQ(current(), "c");
    EXPECT_EQ(table.State(), TDataSetState::Browse);
    EXPECT_THAT(words(), ElementsAre("a", "b", "c"));
    EXPECT_THAT(rec.events(), ElementsAre("AfterScroll -1", "AfterScroll 3"));
}

TEST_F(TableTest, AppendGoesToTheEnd) {
    // Append fires AfterScroll at -1 and puts the record after the last one, at RecNo 3.
    fill({"a", "b"});
    Recorder rec(table);
    table.Append();
    table.FieldByName("nyelv1").SetAsString("z");
    table.Post();
    EXPECT_THAT(words(), ElementsAre("a", "b", "z"));
    EXPECT_EQ(table.RecNo(), 3);
    EXPECT_THAT(rec.events(), ElementsAre("AfterScroll -1", "AfterPost 3"));
}

TEST_F(TableTest, InsertIntoAnEmptyTable) {
    // The inserted record becomes row 1, and with one record it is neither at Bof nor at Eof.
    table.Insert();
    table.FieldByName("nyelv1").SetAsString("a");
    table.Post();
    EXPECT_EQ(table.RecNo(), 1);
    EXPECT_EQ(flags(), "--");
}

TEST_F(TableTest, EditOnAnEmptyTableStartsAnInsert) {
    // Edit with no record to edit starts an insert instead, firing the same AfterScroll at -1.
    Recorder rec(table);
    table.Edit();
    EXPECT_EQ(table.State(), TDataSetState::Insert);
    EXPECT_THAT(rec.events(), ElementsAre("AfterScroll -1"));
}

TEST_F(TableTest, EditAndCancelKeepTheRecord) {
    // A second Edit does nothing. The fields show the working copy while ValueAt reads the stored
    // record. Cancel restores b without an event; a second Cancel in Browse does nothing.
    fill({"a", "b"});
    table.Next();
    Recorder rec(table);
    table.Edit();
    table.Edit();
    table.FieldByName("nyelv1").SetAsString("x");
    EXPECT_EQ(current(), "x") << "fields show the working copy";
    EXPECT_EQ(std::get<std::string>(table.ValueAt(1, 1)), "b") << "the stored record is unchanged";
    table.Cancel();
    EXPECT_EQ(current(), "b");
    EXPECT_THAT(rec.events(), IsEmpty());
    table.Cancel();
    EXPECT_EQ(table.State(), TDataSetState::Browse);
}

TEST_F(TableTest, RecNoInsideTheScrollOfInsertIsMinusOne) {
    // Inside the AfterScroll of Insert and afterwards, RecNo is -1 and the bookmark is null,
    // because the new record has no row.
    fill({"a"});
    int seen = 0;
    table.AfterScroll = [&](TMemTable& t) { seen = t.RecNo(); };
    table.Insert();
    EXPECT_EQ(seen, -1);
    EXPECT_EQ(table.RecNo(), -1);
    EXPECT_TRUE(table.GetBookmark().isNull());
}

// current is the record that must be current after the delete; empty means the table ends up with
// no records.
struct DeleteCase {
    const char* name;
    std::vector<std::string_view> records;
    int deleteRecNo;
    std::vector<std::string> left;
    std::string current; // empty: no record left
};

class DeleteTest : public TableTest, public ::testing::WithParamInterface<DeleteCase> {};

TEST_P(DeleteTest, CursorStaysAtThePosition) {
    // The expected RecNo is the position of current in left, 1-based: for "middle", c in a, c
    // gives 2. With nothing left it is -1. AfterDelete and AfterScroll both fire at that RecNo.
    const DeleteCase& c = GetParam();
    int number = 1;
    for (std::string_view w : c.records)
        add(w, number++);
    table.SetRecNo(c.deleteRecNo);
    Recorder rec(table);
    table.Delete();
    EXPECT_EQ(words(), c.left);
    const int recNo =
        c.current.empty()
            ? -1
            : int(std::find(c.left.begin(), c.left.end(), c.current) - c.left.begin()) + 1;
    EXPECT_THAT(rec.events(), ElementsAre("AfterDelete " + std::to_string(recNo),
                                          "AfterScroll " + std::to_string(recNo)));
    if (c.current.empty()) {
        EXPECT_EQ(flags(), "BE");
        EXPECT_EQ(table.RecordCount(), 0);
    } else {
        EXPECT_EQ(current(), c.current);
        EXPECT_EQ(flags(), "--");
    }
}

// Deleting the last row moves the cursor back to the new last row; the other positions keep their
// RecNo.
INSTANTIATE_TEST_SUITE_P(Positions, DeleteTest,
                         ::testing::Values(DeleteCase{"first", {"a", "b", "c"}, 1, {"b", "c"}, "b"},
                                           DeleteCase{
                                               "middle", {"a", "b", "c"}, 2, {"a", "c"}, "c"},
                                           DeleteCase{"last", {"a", "b", "c"}, 3, {"a", "b"}, "b"},
                                           DeleteCase{"only", {"a"}, 1, {}, ""}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(TableTest, DeleteDuringEditDropsTheChange) {
    // Delete during Edit deletes the record being edited and drops the change.
    fill({"a", "b"});
    table.Edit();
    table.FieldByName("nyelv1").SetAsString("x");
    table.Delete();
    EXPECT_THAT(words(), ElementsAre("b"));
    EXPECT_EQ(table.State(), TDataSetState::Browse);
}

TEST_F(TableTest, DeleteDuringInsertCancels) {
    // Delete during Insert only cancels it: no record is removed, and the cursor returns to b with
    // AfterScroll 2.
    fill({"a", "b"});
    table.Next();
    Recorder rec(table);
    table.Insert();
    table.Delete();
    EXPECT_THAT(words(), ElementsAre("a", "b"));
    EXPECT_EQ(current(), "b");
    EXPECT_THAT(rec.events(), ElementsAre("AfterScroll -1", "AfterScroll 2"));
}

// ---- Sort order ----------------------------------------------------------------------------

TEST_F(TableTest, SortOnKeepsTheCurrentRecord) {
    // Three Nexts leave b current at Eof. Sorting to a, b, c keeps b current at RecNo 2, clears
    // Eof and fires no event. A blank field list unsorts, back to c, a, b with b at 3.
    fill({"c", "a", "b"});
    table.Next();
    table.Next();
    table.Next();
    ASSERT_EQ(flags(), "-E");
    Recorder rec(table);
    table.SortOn("nyelv1");
    EXPECT_THAT(words(), ElementsAre("a", "b", "c"));
    EXPECT_EQ(current(), "b");
    EXPECT_EQ(table.RecNo(), 2);
    EXPECT_EQ(flags(), "--");
    EXPECT_THAT(rec.events(), IsEmpty());
    table.SortOn("  ");
    EXPECT_FALSE(table.Sorted());
    EXPECT_THAT(words(), ElementsAre("c", "a", "b"));
    EXPECT_EQ(table.RecNo(), 3);
}

TEST_F(TableTest, SortOnAnEmptyTableDoesFirst) {
    // Sorting an empty table runs First, so AfterScroll fires at -1.
    Recorder rec(table);
    table.SortOn("nyelv1");
    EXPECT_THAT(rec.events(), ElementsAre("AfterScroll -1"));
    EXPECT_TRUE(table.Sorted());
}

TEST_F(TableTest, SortOnAClosedTableIsNotRemembered) {
    // SortOn on a closed table is ignored, so a later Open starts unsorted.
    table.Close();
    table.SortOn("nyelv1");
    table.Open();
    fill({"b", "a"});
    EXPECT_FALSE(table.Sorted());
    EXPECT_THAT(words(), ElementsAre("b", "a"));
}

TEST_F(TableTest, SortOnAnUnknownFieldChangesNothing) {
    // The unknown field fails before the pending edit is posted, so the table stays in Edit and
    // the order stays a, b, c.
    fill({"b", "a", "c"});
    table.SortOn("nyelv1");
    table.Edit();
    table.FieldByName("nyelv2").SetAsString("x");
    EXPECT_EQ(failure([&] { table.SortOn("nyelv1; nincs"); }), "Tbl: Field 'nincs' not found");
    EXPECT_EQ(table.State(), TDataSetState::Edit) << "the pending change is not finished";
    EXPECT_THAT(words(), ElementsAre("a", "b", "c"));
}

TEST_F(TableTest, SortOnSeveralFieldsAndNulls) {
    // Blanks around names and ';' are ignored. The order is null (a), -5 (c), 2 (b), 2 (d), 3 (a):
    // nulls first, then numbers, with nyelv1 breaking the tie at 2.
    add("b", 2);
    add("a", std::nullopt);
    add("c", -5);
    add("a", 3);
    add("d", 2);
    table.SortOn(" sorszam ; nyelv1 ");
    EXPECT_THAT(words(), ElementsAre("a", "c", "b", "d", "a"));
    EXPECT_TRUE(isNull(table.ValueAt(0, 0))) << "null sorts before every number";
    EXPECT_EQ(table.ValueAt(1, 0), TValue(std::int32_t(-5)));
}

TEST_F(TableTest, SortIgnoringCaseKeepsEqualKeysInSlotOrder) {
    // Ignoring case, A(2), a(3), a(5) tie and stay in slot order, then b(1), B(4). With case
    // counting, lower case sorts before upper case.
    fill({"b", "A", "a", "B", "a"});
    table.SortOn("nyelv1", TOption::CaseInsensitive);
    EXPECT_THAT(words(), ElementsAre("A", "a", "a", "b", "B"));
    std::vector<std::int32_t> numbers;
    for (int row = 0; row < table.RecordCount(); ++row)
        numbers.push_back(std::get<std::int32_t>(table.ValueAt(row, 0)));
    EXPECT_THAT(numbers, ElementsAre(2, 3, 5, 1, 4));
    table.SortOn("nyelv1");
    EXPECT_THAT(words(), ElementsAre("a", "a", "A", "b", "B"));
}

TEST_F(TableTest, PostKeepsTheSortOrder) {
    // Editing d (RecNo 2) to a moves it to the front, and the cursor keeps RecNo 2, now b. The
    // insert of e lands at row 3 while the cursor keeps RecNo 1. After Append the cursor goes to
    // the last row, f. Unsorted, the row order is b, a, f, e, c: inserts in a sorted table are
    // added at the end of the row order.
    fill({"b", "d", "f"});
    table.SortOn("nyelv1");
    table.SetRecNo(2); // d
    Recorder rec(table);
    table.Edit();
    table.FieldByName("nyelv1").SetAsString("a");
    table.Post();
    EXPECT_THAT(words(), ElementsAre("a", "b", "f"));
    EXPECT_EQ(current(), "b") << "the record now at the edited position is current";
    EXPECT_THAT(rec.events(), ElementsAre("AfterPost 2"));

    table.SetRecNo(1);
    table.Insert();
    table.FieldByName("nyelv1").SetAsString("e");
    table.Post();
    EXPECT_THAT(words(), ElementsAre("a", "b", "e", "f"));
    EXPECT_EQ(current(), "a") << "the inserted record landed elsewhere";

    table.SetRecNo(2);
    table.Append();
    table.FieldByName("nyelv1").SetAsString("c");
    table.Post();
    EXPECT_THAT(words(), ElementsAre("a", "b", "c", "e", "f"));
    EXPECT_EQ(current(), "f") << "after Append the last position is current";
    table.SortOn("");
    EXPECT_THAT(words(), ElementsAre("b", "a", "f", "e", "c"))
        << "inserts go to the end of the row order";
}

// order is sorszam per row after Post; current is the sorszam at the edited RecNo.
struct MoveCase {
    const char* name;
    int editRecNo;
    const char* field;
    const char* value;
    std::vector<std::int32_t> order; // sorszam in the sort order after Post
    std::int32_t current;
};

class EditMoveTest : public TableTest, public ::testing::WithParamInterface<MoveCase> {};

// b (1), d (2), f (3) sorted on nyelv1; one record is edited and posted.
TEST_P(EditMoveTest, OnlyTheEditedRecordMoves) {
    // Trace for in_front_of_an_equal_one: f (3) becomes d and goes in front of the old d, giving
    // 1, 3, 2. RecNo 3 then holds record 2, which is why current is not the edited record.
    const MoveCase& c = GetParam();
    fill({"b", "d", "f"});
    table.SortOn("nyelv1");
    table.SetRecNo(c.editRecNo);
    table.Edit();
    table.FieldByName(c.field).SetAsString(c.value);
    table.Post();
    std::vector<std::int32_t> order;
    for (int row = 0; row < table.RecordCount(); ++row)
        order.push_back(std::get<std::int32_t>(table.ValueAt(row, 0)));
    EXPECT_EQ(order, c.order);
    EXPECT_EQ(table.FieldByName("sorszam").AsInteger(), c.current);
    EXPECT_EQ(table.RecNo(), c.editRecNo) << "the cursor keeps its position";
}

// other_field changes nyelv2 only, so nothing moves; an empty text sorts before every other text.
INSTANTIATE_TEST_SUITE_P(
    Moves, EditMoveTest,
    ::testing::Values(MoveCase{"to_the_front", 2, "nyelv1", "a", {2, 1, 3}, 1},
                      MoveCase{"to_the_end", 1, "nyelv1", "z", {2, 3, 1}, 2},
                      MoveCase{"in_front_of_an_equal_one", 3, "nyelv1", "d", {1, 3, 2}, 2},
                      MoveCase{"back_in_front_of_an_equal_one", 1, "nyelv1", "d", {1, 2, 3}, 1},
                      MoveCase{"other_field", 2, "nyelv2", "x", {1, 2, 3}, 2},
                      MoveCase{"empty_text_first", 3, "nyelv1", "", {3, 1, 2}, 2}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TableTest, PostWithEqualSortKeyKeepsThePlace) {
    // Posting with an unchanged sort key keeps RecNo 2. Changing nyelv1 and back to "a" leaves the
    // key equal, so record 3 stays at row 2 instead of moving in front of the equal ones.
    fill({"a", "a", "a"});
    table.SortOn("nyelv1");
    table.SetRecNo(2);
    table.Edit();
    table.FieldByName("nyelv2").SetAsString("x");
    table.Post();
    EXPECT_EQ(table.RecNo(), 2);
    EXPECT_EQ(table.FieldByName("nyelv2").AsString(), "x");
    table.SetRecNo(3);
    table.Edit();
    table.FieldByName("nyelv1").SetAsString("A");
    table.FieldByName("nyelv1").SetAsString("a");
    table.Post();
    EXPECT_EQ(std::get<std::int32_t>(table.ValueAt(2, 0)), 3);
}

TEST_F(TableTest, ChangedRecordGoesInFrontOfEqualOnes) {
    // c (3) changed to b moves in front of both earlier b's: 3, 1, 2.
    fill({"b", "b", "c"});
    table.SortOn("nyelv1");
    table.SetRecNo(3);
    table.Edit();
    table.FieldByName("nyelv1").SetAsString("b");
    table.Post();
    std::vector<std::int32_t> numbers;
    for (int row = 0; row < 3; ++row)
        numbers.push_back(std::get<std::int32_t>(table.ValueAt(row, 0)));
    EXPECT_THAT(numbers, ElementsAre(3, 1, 2));
}

// ---- Finishing a pending change (*) --------------------------------------------------------

struct PendingCase {
    // after is the state expected once the operation has finished the pending change.
    const char* name;
    TDataSetState after;
    // Runs the operation; the marker names the second record of the row order.
    std::function<void(TMemTable&, const TBookmark&)> op;
};

class PendingTest : public TableTest, public ::testing::WithParamInterface<PendingCase> {
protected:
    // Takes the bookmark of row 2 and returns to row 1, so the pending change in each test is made
    // on the first row.
    TBookmark secondRecord() {
        table.SetRecNo(2);
        const TBookmark mark = table.GetBookmark();
        table.First();
        return mark;
    }
};

// The inserted record goes in front of a at row 1, so its post fires "AfterPost 1" first. Unsorted
// again, it is the first of three records.
TEST_P(PendingTest, ChangedWorkingCopyIsPosted) {
    fill({"a", "b"});
    const TBookmark second = secondRecord();
    table.Insert();
    table.FieldByName("nyelv1").SetAsString("new");
    Recorder rec(table);
    GetParam().op(table, second);
    EXPECT_EQ(table.State(), GetParam().after);
    EXPECT_EQ(rec.events().front(), "AfterPost 1");
    table.SortOn("");
    EXPECT_EQ(table.RecordCount(), 3);
    EXPECT_EQ(std::get<std::string>(table.ValueAt(0, 1)), "new");
}

// An insert with no field written is discarded: no AfterPost and still two records.
TEST_P(PendingTest, UntouchedWorkingCopyIsDropped) {
    fill({"a", "b"});
    const TBookmark second = secondRecord();
    table.Insert();
    Recorder rec(table);
    GetParam().op(table, second);
    EXPECT_EQ(table.State(), GetParam().after);
    for (const std::string& e : rec.events())
        EXPECT_NE(e.rfind("AfterPost", 0), 0u) << e;
    table.SortOn("");
    EXPECT_EQ(table.RecordCount(), 2);
}

// The edit of nyelv2 on the first record is posted before the operation runs.
TEST_P(PendingTest, ChangedEditIsPosted) {
    fill({"a", "b"});
    const TBookmark second = secondRecord();
    table.Edit();
    table.FieldByName("nyelv2").SetAsString("x");
    GetParam().op(table, second);
    table.SortOn("");
    EXPECT_EQ(std::get<std::string>(table.ValueAt(0, 2)), "x");
}

INSTANTIATE_TEST_SUITE_P(
    Operations, PendingTest,
    ::testing::Values(
        PendingCase{"First", TDataSetState::Browse,
                    [](TMemTable& t, const TBookmark&) { t.First(); }},
        PendingCase{"Next", TDataSetState::Browse,
                    [](TMemTable& t, const TBookmark&) { t.Next(); }},
        PendingCase{"SetRecNo", TDataSetState::Browse,
                    [](TMemTable& t, const TBookmark&) { t.SetRecNo(2); }},
        PendingCase{"SortOn", TDataSetState::Browse,
                    [](TMemTable& t, const TBookmark&) { t.SortOn("nyelv2"); }},
        PendingCase{"Locate", TDataSetState::Browse,
                    [](TMemTable& t, const TBookmark&) { t.Locate("nyelv1", std::string("b")); }},
        PendingCase{"Insert", TDataSetState::Insert,
                    [](TMemTable& t, const TBookmark&) { t.Insert(); }},
        PendingCase{"Append", TDataSetState::Insert,
                    [](TMemTable& t, const TBookmark&) { t.Append(); }},
        PendingCase{"GotoBookmark", TDataSetState::Browse,
                    [](TMemTable& t, const TBookmark& second) { t.GotoBookmark(second); }}),
    [](const auto& info) { return std::string(info.param.name); });

// EmptyTable posts the changed appended record first, firing AfterPost at 2, and then removes
// everything.
TEST_F(TableTest, EmptyTablePostsAChangedWorkingCopyFirst) {
    fill({"a"});
    table.Append();
    table.FieldByName("nyelv1").SetAsString("b");
    Recorder rec(table);
    table.EmptyTable();
    EXPECT_THAT(rec.events(), ElementsAre("AfterPost 2"));
    EXPECT_EQ(table.RecordCount(), 0);
}

// ---- Bookmarks -----------------------------------------------------------------------------

TEST_F(TableTest, BookmarkFollowsTheRecordIntoAnotherOrder) {
    // The bookmark taken on c at row 1 still finds c after sorting, at RecNo 3, with one
    // AfterScroll. SetBookmark does the same. FreeBookmark makes the bookmark null.
    fill({"c", "a", "b"});
    TBookmark mark = table.GetBookmark();
    EXPECT_EQ(mark, table.Bookmark());
    table.SortOn("nyelv1");
    table.First();
    Recorder rec(table);
    table.GotoBookmark(mark);
    EXPECT_EQ(current(), "c");
    EXPECT_EQ(table.RecNo(), 3);
    EXPECT_EQ(flags(), "--");
    EXPECT_THAT(rec.events(), ElementsAre("AfterScroll 3"));
    table.First();
    table.SetBookmark(mark);
    EXPECT_EQ(current(), "c");
    table.FreeBookmark(mark);
    EXPECT_TRUE(mark.isNull());
}

TEST_F(TableTest, BookmarkOfADeletedRecordDoesNothing) {
    // The bookmark of the deleted b finds nothing even though "new" took its slot. Like a null
    // bookmark, it leaves the cursor and fires nothing.
    fill({"a", "b", "c"});
    table.Next();
    const TBookmark gone = table.GetBookmark();
    table.Delete();
    add("new"); // takes the freed slot
    table.First();
    Recorder rec(table);
    table.GotoBookmark(gone);
    table.GotoBookmark(TBookmark{});
    EXPECT_EQ(current(), "a");
    EXPECT_THAT(rec.events(), IsEmpty());
}

TEST_F(TableTest, BookmarksDoNotSurviveEmptyTable) {
    // A bookmark from before EmptyTable matches none of the new records, so the cursor stays on x.
    fill({"a", "b"});
    table.Next();
    const TBookmark old = table.GetBookmark();
    table.EmptyTable();
    fill({"x", "y"});
    table.GotoBookmark(old);
    EXPECT_EQ(current(), "x");
}

// ---- Slots ---------------------------------------------------------------------------------

// Ties in a sort are broken by slot, which shows how slots are reused.
TEST_F(TableTest, FreedSlotsAreReusedLastInFirstOut) {
    // Numbers 2 (slot 1) and 4 (slot 3) are deleted, so slots are freed in the order 1, then 3.
    // Taken last in, first out: 5 gets slot 3, 6 gets slot 1 and 7 a new slot 4. With equal keys,
    // the sort lists slots 0..4: 1, 6, 3, 5, 7.
    fill({"k", "k", "k", "k"}); // slots 0..3, numbers 1..4
    table.SetRecNo(2);
    table.Delete(); // frees slot 1
    table.SetRecNo(3);
    table.Delete(); // frees slot 3 (number 4)
    add("k", 5);    // slot 3
    add("k", 6);    // slot 1
    add("k", 7);    // slot 4
    table.SortOn("nyelv1");
    std::vector<std::int32_t> numbers;
    for (int row = 0; row < table.RecordCount(); ++row)
        numbers.push_back(std::get<std::int32_t>(table.ValueAt(row, 0)));
    EXPECT_THAT(numbers, ElementsAre(1, 6, 3, 5, 7));
}

TEST_F(TableTest, EmptyTableRestartsSlotNumbering) {
    // After EmptyTable the first new record takes slot 0, so record 1 sorts first among the equal
    // keys.
    fill({"k", "k", "k"});
    table.SetRecNo(1);
    table.Delete();
    table.SetRecNo(1);
    table.Delete(); // slots 0 and 1 free: without a restart slot 1 would be taken first
    table.EmptyTable();
    add("k", 1);
    add("k", 2);
    table.SortOn("nyelv1");
    EXPECT_EQ(std::get<std::int32_t>(table.ValueAt(0, 0)), 1);
}

// ---- Attached controls ---------------------------------------------------------------------

TEST_F(TableTest, ControlsHearEveryKindOfChange) {
    // Expected notifications per call: Close and Open each send Active. Append sends State and
    // Scroll, a field write sends Record, and Post sends updateRecord, DataSet and State. Edit and
    // Cancel send State, State and Record. First sends Scroll, while SortOn and Delete each send
    // DataSet and Scroll.
    Recorder rec(table);
    table.Close();
    table.Open();
    EXPECT_THAT(rec.changes(), ElementsAre("Active", "Active"));
    table.Append();
    EXPECT_THAT(rec.changes(), ElementsAre("State", "Scroll"));
    table.FieldByName("nyelv1").SetAsString("a");
    EXPECT_THAT(rec.changes(), ElementsAre("Record"));
    table.Post();
    EXPECT_THAT(rec.changes(), ElementsAre("updateRecord", "DataSet", "State"));
    table.Edit();
    table.Cancel();
    EXPECT_THAT(rec.changes(), ElementsAre("State", "State", "Record"));
    table.First();
    EXPECT_THAT(rec.changes(), ElementsAre("Scroll"));
    table.SortOn("nyelv1");
    EXPECT_THAT(rec.changes(), ElementsAre("DataSet", "Scroll"));
    table.Delete();
    EXPECT_THAT(rec.changes(), ElementsAre("DataSet", "Scroll"));
}

TEST_F(TableTest, DisabledControlsHearNothingUntilTheLastEnable) {
    // Disabling is counted, so it takes two enables. Meanwhile observers still get updateRecord
    // and the handlers still fire. The enable that reaches zero sends one DataSet, and an enable
    // beyond that is ignored.
    fill({"a", "b"});
    Recorder rec(table);
    table.DisableControls();
    table.DisableControls();
    EXPECT_TRUE(table.ControlsDisabled());
    table.Next();
    table.Edit();
    table.FieldByName("nyelv1").SetAsString("x");
    table.Post();
    table.EnableControls();
    EXPECT_THAT(rec.changes(), ElementsAre("updateRecord")) << "Post still asks for edits";
    EXPECT_THAT(rec.events(), ElementsAre("AfterScroll 2", "AfterPost 2")) << "events still fire";
    table.EnableControls();
    EXPECT_FALSE(table.ControlsDisabled());
    EXPECT_THAT(rec.changes(), ElementsAre("DataSet"));
    table.EnableControls();
    EXPECT_THAT(rec.changes(), IsEmpty()) << "an extra enable is ignored";
}

TEST_F(TableTest, PostAsksEditControlsFirstAlsoWhileControlsAreDisabled) {
    // onUpdate writes "typed" as an edit control would. Post asks for it first, also inside the
    // QuietControls scope, so the typing is stored with the record.
    fill({"a", "b"});
    Recorder rec(table);
    rec.onUpdate = [](TMemTable& t) { t.FieldByName("nyelv2").SetAsString("typed"); };
    table.Edit();
    table.Post();
    EXPECT_EQ(table.FieldByName("nyelv2").AsString(), "typed");

    table.Next();
    table.Edit();
    {
        const QuietControls quiet(table);
        table.Post();
    }
    EXPECT_EQ(table.FieldByName("nyelv2").AsString(), "typed") << "the typing is not lost";
}

// A load finishes the change in progress first, and that change gets the edit box's typing;
// the records the load reads get nothing from it.
TEST_F(TableTest, LoadAsksForEditsOnlyForTheChangeInProgress) {
    // typed lets the edit control write only once. The Append in the load posts the pending edit,
    // which gets "typed". The read record's Post does not ask, even with typed set again, so its
    // nyelv2 stays null and only one updateRecord appears.
    fill({"a"});
    Recorder rec(table);
    bool typed = true;
    rec.onUpdate = [&](TMemTable& t) {
        if (std::exchange(typed, false))
            t.FieldByName("nyelv2").SetAsString("typed");
    };
    table.Edit();
    table.FieldByName("nyelv1").SetAsString("b");
    rec.clear();
    table.BeginLoad();
    table.Append(); // posts the edit
    table.FieldByName("nyelv1").SetAsString("read");
    typed = true;
    table.Post();
    table.FinishLoad();
    EXPECT_THAT(rec.changes(), ElementsAre("updateRecord", "DataSet"));
    EXPECT_EQ(std::get<std::string>(table.ValueAt(0, 2)), "typed");
    EXPECT_TRUE(isNull(table.ValueAt(1, 2)));
}

TEST_F(TableTest, ObserverMayDetachWhileBeingTold) {
    // The leaver is added twice and removes itself on its first notification. Over two First calls
    // it is told once, and the Recorder still hears both scrolls.
    struct Leaver : TableObserver {
        int calls = 0;
        void tableChanged(TMemTable& t, Change) override {
            ++calls;
            t.RemoveObserver(this);
        }
    } leaver;
    Recorder rec(table);
    table.AddObserver(&leaver);
    table.AddObserver(&leaver);
    table.First();
    table.First();
    EXPECT_EQ(leaver.calls, 1);
    EXPECT_THAT(rec.changes(), ElementsAre("Scroll", "Scroll"));
}

TEST_F(TableTest, HandlerMayReplaceItself) {
    // A handler may clear AfterScroll while running; the second First then calls nothing.
    fill({"a"});
    int calls = 0;
    table.AfterScroll = [&](TMemTable& t) {
        ++calls;
        t.AfterScroll = nullptr;
    };
    table.First();
    table.First();
    EXPECT_EQ(calls, 1);
}

// ---- Collation failure ---------------------------------------------------------------------

// The collation's own message reaches the caller without the table's name, and the failed
// sort leaves the order as it was.
TEST(TableCollation, FailingCollationGivesInvalidLocaleWithoutPrefix) {
    // The locale id is rejected, so every text comparison fails with the collation's own message.
    // The sort leaves the table unsorted, Locate leaves RecNo at 1, and sorting on the integer
    // field still works.
    TMemTable table("Tbl", Collation::fromLocaleId("hu@colStrength=nonsense"));
    DefineDrillFields(table);
    table.Open();
    for (const char* word : {"b", "a"}) {
        table.Append();
        table.FieldByName("nyelv1").SetAsString(word);
        table.Post();
    }
    table.First();
    auto message = [](const std::function<void()>& call) {
        try {
            call();
        } catch (const VembaError& e) {
            return std::string(e.what());
        }
        return std::string("no failure");
    };
    EXPECT_EQ(message([&] { table.SortOn("nyelv1"); }), "Invalid locale.");
    EXPECT_FALSE(table.Sorted());
    EXPECT_EQ(message([&] { table.Locate("nyelv1", std::string("a")); }), "Invalid locale.");
    EXPECT_EQ(table.RecNo(), 1);
    table.SortOn("sorszam");
    EXPECT_TRUE(table.Sorted()) << "numbers need no collation";
}

// ---- Loading -------------------------------------------------------------------------------

TEST_F(TableTest, LoadStoresRecordsAndRebuildsTheOrdersOnce) {
    // m is deleted, freeing slot 0. Load appends take b → slot 0, a → 2, c → 3, and the pending a
    // → 4. Seven events: AfterScroll and AfterPost for each of three records, plus the pending
    // Append's AfterScroll. FinishLoad posts it at RecNo 5, since the order is only rebuilt then,
    // goes to the first row and sends one DataSet. Unsorted, the slots read b, n, a, c, a.
    fill({"m", "n"});
    table.SetRecNo(1);
    table.Delete(); // slot 0 free: the next record takes it
    table.SortOn("nyelv1");
    Recorder rec(table);
    table.BeginLoad();
    EXPECT_TRUE(table.ControlsDisabled());
    for (const char* w : {"b", "a", "c"}) {
        table.Append();
        table.FieldByName("nyelv1").SetAsString(w);
        table.Post();
    }
    table.Append();
    table.FieldByName("nyelv1").SetAsString("a"); // pending: posted by FinishLoad
    EXPECT_EQ(rec.events().size(), 7u) << "AfterScroll and AfterPost per record";
    table.FinishLoad();
    EXPECT_FALSE(table.ControlsDisabled());
    EXPECT_THAT(rec.events(), ElementsAre("AfterPost 5", "AfterScroll 1"));
    EXPECT_THAT(rec.changes(), ElementsAre("DataSet"));
    EXPECT_THAT(words(), ElementsAre("a", "a", "b", "c", "n"));
    EXPECT_EQ(table.RecNo(), 1);
    EXPECT_EQ(flags(), "B-");
    table.SortOn("");
    EXPECT_THAT(words(), ElementsAre("b", "n", "a", "c", "a")) << "row order is slot order";
}

TEST_F(TableTest, FinishLoadDropsAnUntouchedRecord) {
    // A record appended but never written is dropped by FinishLoad, which leaves the table in
    // Browse.
    table.BeginLoad();
    table.Append();
    table.FieldByName("nyelv1").SetAsString("a");
    table.Post();
    table.Append();
    table.FinishLoad();
    EXPECT_EQ(table.RecordCount(), 1);
    EXPECT_EQ(table.State(), TDataSetState::Browse);
}

TEST_F(TableTest, FinishLoadOnAClosedTableOnlyEnablesControls) {
    // With the table closed, FinishLoad only re-enables controls.
    table.BeginLoad();
    table.Close();
    table.FinishLoad();
    EXPECT_FALSE(table.ControlsDisabled());
    EXPECT_FALSE(table.Active());
}

TEST_F(TableTest, LoadIntoAClosedAndReopenedTable) {
    // The table can be closed, given new fields and reopened inside a load. FinishLoad then sends
    // a single DataSet and the record posted under the new field stays readable.
    Recorder rec(table);
    table.BeginLoad();
    table.Close();
    table.ClearFields();
    table.AddField("nev", TFieldType::String, 50, "Teszt neve");
    table.Open();
    table.Append();
    table.FieldByName("nev").SetAsString("x");
    table.Post();
    table.FinishLoad();
    EXPECT_THAT(rec.changes(), ElementsAre("DataSet"));
    EXPECT_EQ(table.FieldByName("nev").AsString(), "x");
}

} // namespace
