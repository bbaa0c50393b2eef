/*
 * Google Test cases that drive TThemeDBGrid over a TMemTable. They check two directions. The
 * table's edits, cursor moves, sorts, loads and closes must show up in the grid's TableModel,
 * selection and indicator. The grid's clicks and keys must move the table's current record.
 * GridTest builds a five-row table and attaches the grid to it. TitleTest also shows the window so
 * that synthetic mouse events can drive the title header through its hot, pressed, sizing and
 * dragging states. Model consistency is checked against the table's rows and through
 * QAbstractItemModelTester, whose warnings ModelTestWarnings gathers. Painting is checked by
 * grabbing widgets into images and sampling pixels.
 */
#include "ui/ThemeDBGrid.h"

#include "data/FieldSets.h"
#include "data/MemTable.h"
#include "platform/TableText.h"
#include "support/TestFiles.h"
#include "ui/ScriptedDialogs.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// Collects the complaints of QAbstractItemModelTester (category qt.modeltest) while it lives.
class ModelTestWarnings {
public:
    // Points the static sink at this object's list before installing the handler, so the handler
    // keeps messages from its first call on. The handler it replaces is stored so the destructor
    // can put it back.
    ModelTestWarnings() {
        sink_ = &messages_;
        previous_ = qInstallMessageHandler(&ModelTestWarnings::handle);
    }
    // Restores the earlier handler before clearing the sink, so no message reaches a list that is
    // being destroyed. Since sink_ is static, only one instance at a time can collect messages.
    ~ModelTestWarnings() {
        qInstallMessageHandler(previous_);
        sink_ = nullptr;
    }
    // Copying is deleted because the static sink holds the address of this object's own list.
    ModelTestWarnings(const ModelTestWarnings&) = delete;
    ModelTestWarnings& operator=(const ModelTestWarnings&) = delete;

    const QStringList& messages() const { return messages_; }

private:
    // Keeps only non-debug messages of the qt.modeltest category, and only while a sink is set.
    // Every other message is dropped here rather than passed on to the earlier handler.
    static void handle(QtMsgType type, const QMessageLogContext& context, const QString& text) {
        if (sink_ && type != QtDebugMsg && context.category &&
            std::string_view(context.category) == "qt.modeltest")
            sink_->append(text);
    }

    // Shared by the static handler, which cannot reach an instance in any other way.
    static inline QStringList* sink_ = nullptr;
    QStringList messages_;
    QtMessageHandler previous_ = nullptr;
};

// Appends and posts one record with only the two text fields set. Every other field is left as the
// table gives it.
void addPair(TMemTable& table, const std::string& first, const std::string& second) {
    table.Append();
    table.SetFieldValue("nyelv1", std::string(first));
    table.SetFieldValue("nyelv2", std::string(second));
    table.Post();
}

// The editor's table with five pairs in row order, and a grid on it showing nyelv1, nyelv2.
class GridTest : public ::testing::Test {
protected:
    // The five pairs are added out of alphabetical order, with körte first, so that a later sort
    // on nyelv1 moves records around. First puts the cursor back on record 1 before the grid
    // attaches, so the grid starts on row 0.
    void SetUp() override {
        DefineEditorFields(table);
        table.Open();
        for (const auto& [first, second] :
             std::vector<std::pair<std::string, std::string>>{{"körte", "pear"},
                                                              {"alma", "apple"},
                                                              {"szilva", "plum"},
                                                              {"barack", "peach"},
                                                              {"cseresznye", "cherry"}})
            addPair(table, first, second);
        table.First();
        grid.SetColumns({"nyelv1", "nyelv2"});
        grid.SetDataSource(&table);
        grid.resize(420, 260);
        grid.setColumnWidth(0, 150);
        grid.setColumnWidth(1, 150);
    }

    // Clicks, visual rectangles and grabs need a mapped window. ASSERT_TRUE inside this void
    // helper only returns from the helper, not from the calling test.
    void show() {
        grid.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
    }

    TableModel& model() { return grid.tableModel(); }

    QString cell(int row, int column) {
        return model().data(model().index(row, column)).toString();
    }

    // What the grid shows, column by column, against what the table holds in its order.
    void expectMirrorsTable() {
        // A closed table must give zero rows. Column 0 is compared with field index 1 of each
        // record, which relies on that field being nyelv1, the grid's first column. std::get
        // throws if the value holds no string.
        ASSERT_EQ(model().rowCount(), table.Active() ? table.RecordCount() : 0);
        for (int row = 0; row < model().rowCount(); ++row) {
            EXPECT_EQ(cell(row, 0).toStdString(),
                      fromTableText(std::get<std::string>(table.ValueAt(row, 1))).toStdString())
                << "row " << row;
        }
    }

    // Gives the row of the view's current index, or -1 when the view has none.
    int viewRow() { return grid.currentIndex().isValid() ? grid.currentIndex().row() : -1; }

    // The table is declared before the grid, so the grid is destroyed first and never outlives the
    // data source it points to.
    TMemTable table{"Tbl"};
    TThemeDBGrid grid;
};

// -- the model

struct TableStep {
    // One named change applied to the table. run also receives the temporary folder, for the steps
    // that save and load a file.
    const char* name;
    std::function<void(TMemTable&, const QString& folder)> run;
};

// Applies every step in turn to the same table, so each step works on what the earlier ones left.
// After the sort, inserts land in nyelv1 order, and the reopened table is empty until the final
// load. After each step the rows and the current row are compared with the table.
TEST_F(GridTest, ModelStaysConsistentThroughEveryKindOfChange) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::vector<TableStep> steps = {
        {"append", [](TMemTable& t, const QString&) { addPair(t, "dió", "walnut"); }},
        {"insert in row order",
         [](TMemTable& t, const QString&) {
             t.SetRecNo(2);
             t.Insert();
             t.SetFieldValue("nyelv1", "eper");
             t.Post();
         }},
        {"edit",
         [](TMemTable& t, const QString&) {
             t.SetRecNo(3);
             t.Edit();
             t.SetFieldValue("nyelv1", "zeller");
             t.Post();
         }},
        {"cancelled insert",
         [](TMemTable& t, const QString&) {
             // Insert followed by Cancel leaves the record count unchanged, so the model must end
             // with exactly the rows it had before.
             t.Insert();
             t.SetFieldValue("nyelv1", "mák");
             t.Cancel();
         }},
        {"sort",
         [](TMemTable& t, const QString&) { t.SortOn("nyelv1", TOption::CaseInsensitive); }},
        {"insert into the sort order",
         [](TMemTable& t, const QString&) {
             t.Insert();
             t.SetFieldValue("nyelv1", "bab");
             t.Post();
         }},
        {"delete",
         [](TMemTable& t, const QString&) {
             t.SetRecNo(1);
             t.Delete();
         }},
        {"delete the last",
         [](TMemTable& t, const QString&) {
             // Record numbers start at 1, so RecordCount() is also the number of the last record.
             t.SetRecNo(t.RecordCount());
             t.Delete();
         }},
        {"back to row order", [](TMemTable& t, const QString&) { t.SortOn(""); }},
        {"save and load",
         [](TMemTable& t, const QString& folder) {
             t.SaveToFile(folder + QStringLiteral("/a.ask"));
             t.LoadFromFile(folder + QStringLiteral("/a.ask"));
         }},
        {"empty", [](TMemTable& t, const QString&) { t.EmptyTable(); }},
        {"refill", [](TMemTable& t, const QString&) { addPair(t, "hagyma", "onion"); }},
        {"close", [](TMemTable& t, const QString&) { t.Close(); }},
        {"open", [](TMemTable& t, const QString&) { t.Open(); }},
        {"load into the reopened table",
         [](TMemTable& t, const QString& folder) {
             // The file written by the save-and-load step is still in the folder, so it refills
             // the table after Close and Open.
             t.LoadFromFile(folder + QStringLiteral("/a.ask"));
         }},
    };
    // Created before the tester, because the tester already runs its checks while it is being
    // constructed.
    ModelTestWarnings warnings;
    QAbstractItemModelTester tester(&model(),
                                    QAbstractItemModelTester::FailureReportingMode::Warning);
    for (const TableStep& step : steps) {
        SCOPED_TRACE(step.name);
        step.run(table, dir.path());
        expectMirrorsTable();
        // For an open, non-empty table the model's current row is RecNo() - 1, since records count
        // from 1 and rows from 0. Otherwise it must be -1.
        EXPECT_EQ(model().currentRow(),
                  table.Active() && table.RecordCount() > 0 ? table.RecNo() - 1 : -1);
    }
    EXPECT_TRUE(warnings.messages().isEmpty()) << warnings.messages().join(u'\n').toStdString();
}

// Record 2 (alma, row 1) gets hanyszor = 42 before the columns grow to three. sorszam was never
// set, so row 1, column 2 must give an invalid QVariant rather than an empty string. Text aligns
// left, the number aligns right, and no cell is editable.
TEST_F(GridTest, CellsShowTextNumbersAndTheFieldsAlignment) {
    table.SetRecNo(2);
    table.Edit();
    table.SetFieldValue("hanyszor", 42);
    table.Post();
    grid.SetColumns({"nyelv1", "hanyszor", "sorszam"});
    EXPECT_EQ(cell(0, 0), QStringLiteral("körte"));
    EXPECT_EQ(cell(1, 1), QStringLiteral("42"));
    EXPECT_EQ(model().data(model().index(1, 2)), QVariant()) << "null shows nothing";
    const auto alignment = [&](int column) {
        return model().data(model().index(0, column), Qt::TextAlignmentRole).value<Qt::Alignment>();
    };
    EXPECT_TRUE(alignment(0) & Qt::AlignLeft);
    EXPECT_TRUE(alignment(1) & Qt::AlignRight);
    EXPECT_EQ(model().flags(model().index(0, 0)) & Qt::ItemIsEditable, Qt::NoItemFlags);
}

// Record 3 is szilva, on row 2. The single dataChanged must span that whole row, from column 0 to
// column 1. The cell shows the unposted value, and Cancel brings back the stored one.
TEST_F(GridTest, RowBeingEditedShowsItsWorkingCopy) {
    QSignalSpy changed(&model(), &QAbstractItemModel::dataChanged);
    table.SetRecNo(3);
    table.Edit();
    table.SetFieldValue("nyelv1", "áfonya");
    // The count covers both Edit and SetFieldValue, so Edit on its own must not emit dataChanged.
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed[0][0].toModelIndex().row(), 2);
    EXPECT_EQ(changed[0][1].toModelIndex().column(), 1);
    EXPECT_EQ(cell(2, 0), QStringLiteral("áfonya"));
    table.Cancel();
    EXPECT_EQ(cell(2, 0), QStringLiteral("szilva"));
}

// Before the load, the title comes from the editor field's label. The loaded file holds nyelv2
// before nyelv1 and has no labels. The titles therefore fall back to field names, while the grid
// keeps its own column order of nyelv1 then nyelv2.
TEST_F(GridTest, TitlesFollowTheFieldsThatALoadBrings) {
    EXPECT_EQ(grid.ColumnTitle(0), QStringLiteral("Első nyelv"));
    // A file of the drill's fields, nyelv2 before nyelv1 and without labels.
    QTemporaryDir dir;
    TMemTable other("Tbl1");
    other.AddField("nyelv2", TFieldType::String, 255);
    other.AddField("nyelv1", TFieldType::String, 255);
    other.Open();
    other.Append();
    other.SetFieldValue("nyelv2", "grape");
    other.SetFieldValue("nyelv1", "szőlő");
    other.Post();
    const QString path = dir.path() + QStringLiteral("/other.ask");
    other.SaveToFile(path);

    // Loading brings the other file's fields into table, and the grid still finds each of its
    // columns by field name, so column 0 shows szőlő.
    table.LoadFromFile(path);
    EXPECT_EQ(grid.ColumnTitle(0), QStringLiteral("nyelv1"));
    EXPECT_EQ(grid.ColumnTitle(1), QStringLiteral("nyelv2"));
    EXPECT_EQ(cell(0, 0), QStringLiteral("szőlő"));
    EXPECT_EQ(cell(0, 1), QStringLiteral("grape"));
    EXPECT_EQ(model().columnCount(), 2);

    table.Close();
    EXPECT_EQ(model().rowCount(), 0);
    EXPECT_EQ(grid.ColumnTitle(0), QStringLiteral("nyelv1")) << "a closed table keeps titles";
}

// DisableControls is called twice, so the first EnableControls only undoes one level and the model
// must stay silent. Meanwhile the table goes from 5 to 6 records and back to 5 (append, sort,
// delete record 1). The model keeps answering for the five rows it last reported.
TEST_F(GridTest, DisabledControlsHearNothingAndGetOneResetAtTheEnd) {
    QSignalSpy resets(&model(), &QAbstractItemModel::modelReset);
    QSignalSpy data(&model(), &QAbstractItemModel::dataChanged);
    QSignalSpy inserted(&model(), &QAbstractItemModel::rowsInserted);
    QSignalSpy current(&model(), &TableModel::currentRecordChanged);
    table.DisableControls();
    table.DisableControls();
    addPair(table, "répa", "carrot");
    table.SortOn("nyelv1");
    table.SetRecNo(1);
    table.Delete();
    table.EnableControls();
    EXPECT_EQ(resets.count() + data.count() + inserted.count() + current.count(), 0);
    EXPECT_EQ(model().rowCount(), 5) << "the views keep the row count they were told";
    // Reading every stale row must go through without failing while the model has not yet caught
    // up.
    for (int row = 0; row < 5; ++row)
        cell(row, 0); // answering a stale row is safe
    table.EnableControls();
    // The second EnableControls ends the nesting and must bring exactly one reset, with no
    // dataChanged on top.
    EXPECT_EQ(resets.count(), 1);
    EXPECT_EQ(data.count(), 0);
    EXPECT_EQ(model().rowCount(), 5);
    expectMirrorsTable();
    EXPECT_EQ(viewRow(), table.RecNo() - 1);
}

// The file holds the same five pairs. Moving to record 4 first shows that the load itself puts the
// view and the indicator back on row 0.
TEST_F(GridTest, LoadingAFileResetsOnceAndShowsTheFirstRecord) {
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/t.ask");
    table.SaveToFile(path);
    table.SetRecNo(4);
    QSignalSpy resets(&model(), &QAbstractItemModel::modelReset);
    table.LoadFromFile(path);
    EXPECT_EQ(resets.count(), 1);
    EXPECT_EQ(viewRow(), 0);
    EXPECT_EQ(grid.indicator().currentRow(), 0);
}

// -- current row and current record

TEST_F(GridTest, ViewFollowsTheTablesCursor) {
    // The moves run in order on the same table, so Delete removes the record that First chose.
    // After each move, the view's current row, the indicator and the single selected row must all
    // equal RecNo() - 1.
    const std::vector<std::pair<const char*, std::function<void()>>> moves = {
        {"SetRecNo", [&] { table.SetRecNo(4); }},
        {"Next", [&] { table.Next(); }},
        {"Locate", [&] { table.Locate("nyelv1", "alma"); }},
        {"sort keeps the record", [&] { table.SortOn("nyelv1"); }},
        {"First", [&] { table.First(); }},
        {"Delete", [&] { table.Delete(); }},
    };
    for (const auto& [name, move] : moves) {
        SCOPED_TRACE(name);
        move();
        EXPECT_EQ(viewRow(), table.RecNo() - 1);
        EXPECT_EQ(grid.indicator().currentRow(), table.RecNo() - 1);
        EXPECT_TRUE(grid.selectionModel()->isRowSelected(table.RecNo() - 1));
        EXPECT_EQ(grid.selectionModel()->selectedRows().size(), 1);
    }
    EXPECT_EQ(cell(viewRow(), 0), fromTableText(std::get<std::string>(table.FieldValue("nyelv1"))));
}

// While inserting, the indicator shows no current row and nothing is selected. After Cancel, the
// view returns to record 3, which is row 2.
TEST_F(GridTest, InsertShowsNoCurrentRowUntilItEnds) {
    show();
    table.SetRecNo(3);
    table.Insert();
    EXPECT_EQ(grid.indicator().currentRow(), -1);
    EXPECT_TRUE(grid.selectionModel()->selectedRows().isEmpty());
    // Focus coming back from the pair dialog must not choose a row and end the insert.
    grid.clearFocus();
    grid.setFocus(Qt::OtherFocusReason);
    // Delivers any queued events from the focus change before the table's state is checked.
    QApplication::processEvents();
    EXPECT_EQ(table.State(), TDataSetState::Insert);
    table.Cancel();
    EXPECT_EQ(viewRow(), 2);
    EXPECT_EQ(grid.indicator().currentRow(), 2);
    EXPECT_TRUE(grid.selectionModel()->isRowSelected(2));
}

// Starting from an empty table, the focus change comes while no row exists yet. The first posted
// record must still become row 0.
TEST_F(GridTest, FirstPairOfAnEmptyTableBecomesTheCurrentRow) {
    table.EmptyTable();
    table.First();
    show();
    table.Insert();
    table.SetFieldValue("nyelv1", "első");
    grid.clearFocus();
    grid.setFocus(Qt::OtherFocusReason);
    QApplication::processEvents();
    EXPECT_EQ(table.State(), TDataSetState::Insert);
    table.Post();
    EXPECT_EQ(viewRow(), 0);
}

// A click on row 2 moves the table to record 3 with exactly one AfterScroll. A Ctrl+click on the
// same row must neither move the table nor drop the selection. setCurrentIndex moves the table
// just as a click does.
TEST_F(GridTest, ChoosingARowMakesItsRecordCurrentOnce) {
    show();
    int scrolls = 0;
    table.AfterScroll = [&](TMemTable&) { ++scrolls; };
    const QRect third = grid.visualRect(model().index(2, 1));
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, third.center());
    EXPECT_EQ(table.RecNo(), 3);
    EXPECT_EQ(scrolls, 1);
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, Qt::ControlModifier, third.center());
    EXPECT_EQ(scrolls, 1) << "the same row again moves nothing";
    EXPECT_TRUE(grid.selectionModel()->isRowSelected(2)) << "Ctrl+click keeps the selection";
    grid.setCurrentIndex(model().index(4, 0));
    EXPECT_EQ(table.RecNo(), 5);
    EXPECT_EQ(scrolls, 2);
}

// Choosing a row while an insert is pending posts the record first. With the sort on nyelv1, zab
// lands last (row 5), and row 0 then takes record 1.
TEST_F(GridTest, ChoosingARowFinishesAPendingNewRecord) {
    table.SortOn("nyelv1");
    table.Insert();
    table.SetFieldValue("nyelv1", "zab");
    grid.setCurrentIndex(model().index(0, 0));
    EXPECT_EQ(table.State(), TDataSetState::Browse);
    EXPECT_EQ(table.RecordCount(), 6);
    EXPECT_EQ(table.RecNo(), 1);
    EXPECT_EQ(viewRow(), 0);
    EXPECT_EQ(cell(5, 0), QStringLiteral("zab"));

    // The same by a click: the post reorders the rows while the view handles the press.
    show();
    table.Insert();
    table.SetFieldValue("nyelv1", "bab");
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {},
                      grid.visualRect(model().index(2, 0)).center());
    EXPECT_EQ(table.RecordCount(), 7);
    EXPECT_EQ(table.RecNo(), 3);
    EXPECT_EQ(viewRow(), 2);
    EXPECT_EQ(grid.selectionModel()->selectedRows().size(), 1);
    EXPECT_EQ(cell(1, 0), QStringLiteral("bab"));
}

// One key press made from a start record. Beyond the trailing comment, expectedRecNo of -1 means
// about one page below record 1, and -2 means about one page above the last record.
struct KeyCase {
    const char* name;
    int startRecNo;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    int expectedRecNo; // 0: the last record
};

TEST_F(GridTest, KeysMoveTheTablesCurrentRecord) {
    // The 45 extra pairs give 50 records, so Page Down and End have rows to move over.
    for (int i = 0; i < 45; ++i)
        addPair(table, "x" + std::to_string(i), "y");
    show();
    const int last = table.RecordCount();
    // The number of whole rows the viewport holds. For example, a 230-pixel viewport with 30-pixel
    // rows gives 7, so Page Down from record 1 expects record 8, give or take one.
    const int page = grid.viewport()->height() / grid.rowHeight(0);
    const std::vector<KeyCase> cases = {
        {"down", 1, Qt::Key_Down, {}, 2},
        {"up", 3, Qt::Key_Up, {}, 2},
        {"up at the top", 1, Qt::Key_Up, {}, 1},
        {"down at the bottom", last, Qt::Key_Down, {}, 0},
        {"end", 1, Qt::Key_End, {}, 0},
        {"home", 20, Qt::Key_Home, {}, 1},
        {"ctrl end", 1, Qt::Key_End, Qt::ControlModifier, 0},
        {"ctrl home", 20, Qt::Key_Home, Qt::ControlModifier, 1},
        {"page down", 1, Qt::Key_PageDown, {}, -1},
        {"page up", last, Qt::Key_PageUp, {}, -2},
    };
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(c.name);
        table.SetRecNo(c.startRecNo);
        QTest::keyClick(&grid, c.key, c.modifiers);
        if (c.expectedRecNo > 0)
            EXPECT_EQ(table.RecNo(), c.expectedRecNo);
        else if (c.expectedRecNo == 0)
            EXPECT_EQ(table.RecNo(), last);
        else if (c.expectedRecNo == -1)
            EXPECT_NEAR(table.RecNo(), 1 + page, 1);
        else
            EXPECT_NEAR(table.RecNo(), last - page, 1);
        EXPECT_EQ(viewRow(), table.RecNo() - 1);
        // After every key, the current row must be at least partly inside the viewport.
        EXPECT_TRUE(grid.viewport()->rect().intersects(grid.visualRect(grid.currentIndex())));
    }
}

// With 100 records, record 60 is centred in the view. A posted edit and then a delete must leave
// the scroll bar where it was, and after the delete the current row stays at index 59.
TEST_F(GridTest, ChangesKeepTheScrollPositionWhileTheCurrentRowIsVisible) {
    for (int i = 0; i < 95; ++i)
        addPair(table, "x" + std::to_string(i), "y");
    show();
    table.SetRecNo(60);
    grid.scrollTo(grid.currentIndex(), QAbstractItemView::PositionAtCenter);
    const int scrolled = grid.verticalScrollBar()->value();
    ASSERT_TRUE(grid.viewport()->rect().contains(grid.visualRect(grid.currentIndex())));
    table.Edit();
    table.SetFieldValue("nyelv2", "változott");
    table.Post();
    EXPECT_EQ(grid.verticalScrollBar()->value(), scrolled);
    table.Delete();
    EXPECT_EQ(grid.verticalScrollBar()->value(), scrolled);
    EXPECT_EQ(viewRow(), 59);
}

// A failure while the grid moves the table (here: an edit box that cannot write its text when
// the pending change is posted) reaches the error box, and the grid shows where the table
// stayed.
class FailingEditBox : public TableObserver {
public:
    // Change notices are ignored. Only the write-back of pending edits fails, with a VembaError.
    void tableChanged(TMemTable&, Change) override {}
    void updateRecord(TMemTable&) override { throw VembaError("Tbl: nem sikerült"); }
};

// Record 2 is being edited when row 4 is chosen. The failed post must produce one program-error
// box, whose text gains a final full stop. The table stays on record 2 and the view returns to row
// 1.
TEST_F(GridTest, FailureWhileChoosingARowIsShownAndTheGridStaysWithTheTable) {
    ScriptedMessageBoxes boxes;
    FailingEditBox editBox;
    table.AddObserver(&editBox);
    table.SetRecNo(2);
    table.Edit();
    table.SetFieldValue("nyelv1", "füge");
    grid.setCurrentIndex(model().index(4, 0));
    // Removed while the observer still exists, because the fixture's table outlives this local
    // object.
    table.RemoveObserver(&editBox);
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0].kind, MessageBoxKind::ProgramError);
    EXPECT_EQ(boxes.shown()[0].text, "Tbl: nem sikerült.");
    EXPECT_EQ(table.RecNo(), 2);
    EXPECT_EQ(viewRow(), 1);
}

// A left double-click on row 1 is reported and moves to record 2. One near the bottom of the
// viewport, below the five rows, is reported too. A right-button double-click is not.
TEST_F(GridTest, DoubleClickIsReportedAlsoBelowTheRows) {
    show();
    QSignalSpy dbl(&grid, &TThemeDBGrid::dblClick);
    QTest::mouseDClick(grid.viewport(), Qt::LeftButton, {},
                       grid.visualRect(model().index(1, 0)).center());
    EXPECT_EQ(dbl.count(), 1);
    EXPECT_EQ(table.RecNo(), 2);
    QTest::mouseDClick(grid.viewport(), Qt::LeftButton, {},
                       QPoint(10, grid.viewport()->height() - 3));
    EXPECT_EQ(dbl.count(), 2);
    QTest::mouseDClick(grid.viewport(), Qt::RightButton, {},
                       grid.visualRect(model().index(1, 0)).center());
    EXPECT_EQ(dbl.count(), 2);
}

// The view's keyboard search would otherwise jump to the row starting with the typed text, here
// szilva.
TEST_F(GridTest, TypedLettersDoNotSearchTheGrid) {
    show();
    table.SetRecNo(1);
    QTest::keyClicks(&grid, QStringLiteral("sz"));
    EXPECT_EQ(table.RecNo(), 1);
}

// Neither a double-click nor F2 may open a cell editor or take the table out of Browse.
TEST_F(GridTest, GridIsReadOnly) {
    show();
    const QRect first = grid.visualRect(model().index(0, 0));
    QTest::mouseDClick(grid.viewport(), Qt::LeftButton, {}, first.center());
    QTest::keyClick(&grid, Qt::Key_F2);
    EXPECT_EQ(grid.findChild<QLineEdit*>(), nullptr) << "no cell editor opened";
    EXPECT_EQ(table.State(), TDataSetState::Browse);
}

// -- the titles

class TitleTest : public GridTest {
protected:
    // Shows the grid so that the header has real section positions for the mouse events.
    void SetUp() override {
        GridTest::SetUp();
        show();
    }

    GridHeader& titles() { return grid.titles(); }
    // All title events are sent to the header's viewport, in its coordinates.
    QWidget* area() { return titles().viewport(); }
    QPoint middleOf(int column) {
        return {titles().sectionViewportPosition(column) + titles().sectionSize(column) / 2,
                titles().height() / 2};
    }
    // The last pixel column of a section, where a press begins resizing instead of a click.
    QPoint border(int column) {
        return {titles().sectionViewportPosition(column) + titles().sectionSize(column) - 1,
                titles().height() / 2};
    }
    // A point 20 pixels below the header, in the header viewport's coordinates, so it lies over
    // the rows.
    QPoint onTheRows() { return {middleOf(1).x(), titles().height() + 20}; }

    TitleState state(int column) { return titles().titleState(column); }
};

// hotColumn and lastMouseCell count the indicator as column 0, so grid column 1 is reported as 2.
// A Leave event clears both the hot title and the remembered cell.
TEST_F(TitleTest, HoverShowsTheTitleUnderThePointerHot) {
    QTest::mouseMove(area(), middleOf(1));
    EXPECT_EQ(state(1), TitleState::Hot);
    EXPECT_EQ(state(0), TitleState::Normal);
    EXPECT_EQ(titles().hotColumn(), 2) << "the indicator counts as column 0";
    EXPECT_EQ(titles().lastMouseCell(), (GridHeader::Cell{2, 0}));
    QTest::mouseMove(area(), middleOf(0));
    EXPECT_EQ(state(0), TitleState::Hot);
    EXPECT_EQ(state(1), TitleState::Normal);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(area(), &leave);
    EXPECT_EQ(state(0), TitleState::Normal);
    EXPECT_EQ(titles().lastMouseCell(), GridHeader::Cell{});
}

// The press alone only shows Pressed. A release over the same title emits titleClick with the
// column index 1 and its field name, then clears the pressed column.
TEST_F(TitleTest, ReleaseOverTheTitleClicksWithTheFieldName) {
    QSignalSpy clicks(&grid, &TThemeDBGrid::titleClick);
    QTest::mouseMove(area(), middleOf(1));
    QTest::mousePress(area(), Qt::LeftButton, {}, middleOf(1));
    EXPECT_EQ(state(1), TitleState::Pressed);
    EXPECT_TRUE(titles().pressedInTitle());
    EXPECT_EQ(clicks.count(), 0);
    QTest::mouseRelease(area(), Qt::LeftButton, {}, middleOf(1));
    ASSERT_EQ(clicks.count(), 1);
    EXPECT_EQ(clicks[0][0].toInt(), 1);
    EXPECT_EQ(clicks[0][1].value<std::string>(), "nyelv2");
    EXPECT_EQ(state(1), TitleState::Normal);
    EXPECT_EQ(titles().pressedColumn(), -1);
}

// Moving straight down off the title clears the hot column but keeps the Pressed look, and does
// not count as a drag. Releasing there gives no click.
TEST_F(TitleTest, MovingOffWhilePressedAndReleasingThereIsNoClick) {
    QSignalSpy clicks(&grid, &TThemeDBGrid::titleClick);
    QTest::mouseMove(area(), middleOf(0));
    QTest::mousePress(area(), Qt::LeftButton, {}, middleOf(0));
    QTest::mouseMove(area(), QPoint(middleOf(0).x(), titles().height() + 30));
    EXPECT_EQ(titles().hotColumn(), -1);
    EXPECT_EQ(state(0), TitleState::Pressed) << "held until the button comes up";
    EXPECT_FALSE(titles().dragging());
    QTest::mouseRelease(area(), Qt::LeftButton, {},
                        QPoint(middleOf(0).x(), titles().height() + 30));
    EXPECT_EQ(clicks.count(), 0);
    EXPECT_EQ(state(0), TitleState::Normal);
}

// Pressing on the border starts sizing with no pressed column and no hot title. Moving 30 pixels
// right widens column 0 from 150 to 180.
TEST_F(TitleTest, PressOnAColumnBorderSizesAndDoesNotClick) {
    QSignalSpy clicks(&grid, &TThemeDBGrid::titleClick);
    QTest::mouseMove(area(), border(0));
    QTest::mousePress(area(), Qt::LeftButton, {}, border(0));
    EXPECT_TRUE(titles().sizing());
    EXPECT_EQ(titles().pressedColumn(), -1);
    EXPECT_EQ(state(0), TitleState::Normal);
    EXPECT_EQ(state(1), TitleState::Normal);
    QTest::mouseMove(area(), border(0) + QPoint(30, 0));
    EXPECT_EQ(state(1), TitleState::Normal) << "no hot title while sizing";
    QTest::mouseRelease(area(), Qt::LeftButton, {}, border(0) + QPoint(30, 0));
    EXPECT_EQ(clicks.count(), 0);
    EXPECT_FALSE(titles().sizing());
    EXPECT_EQ(grid.columnWidth(0), 180) << "the standard resize did its work";
}

// With title clicks disallowed, the pressed title keeps its Hot look and no column is pressed. A
// click with the field name is still emitted on release.
TEST_F(TitleTest, WithoutAllowTitleClickNoTitleLooksPressedButTheClickIsReported) {
    grid.SetAllowTitleClick(false);
    QSignalSpy clicks(&grid, &TThemeDBGrid::titleClick);
    QTest::mouseMove(area(), middleOf(0));
    QTest::mousePress(area(), Qt::LeftButton, {}, middleOf(0));
    EXPECT_EQ(state(0), TitleState::Hot);
    EXPECT_EQ(titles().pressedColumn(), -1);
    QTest::mouseRelease(area(), Qt::LeftButton, {}, middleOf(0));
    ASSERT_EQ(clicks.count(), 1);
    EXPECT_EQ(clicks[0][1].value<std::string>(), "nyelv1");
}

// A right-button press must not give a Pressed look, and its release emits nothing.
TEST_F(TitleTest, OnlyTheLeftButtonPressesAndClicks) {
    QSignalSpy clicks(&grid, &TThemeDBGrid::titleClick);
    QTest::mouseMove(area(), middleOf(0));
    QTest::mousePress(area(), Qt::RightButton, {}, middleOf(0));
    EXPECT_NE(state(0), TitleState::Pressed);
    QTest::mouseRelease(area(), Qt::RightButton, {}, middleOf(0));
    EXPECT_EQ(clicks.count(), 0);
}

// Moving 40 pixels with the button down starts a column drag. Dropping beyond column 1 moves
// nyelv1 to visual position 1, while ColumnFieldName still goes by the logical column.
TEST_F(TitleTest, DraggingAColumnMovesItWithoutAClick) {
    QSignalSpy clicks(&grid, &TThemeDBGrid::titleClick);
    QTest::mouseMove(area(), middleOf(0));
    QTest::mousePress(area(), Qt::LeftButton, {}, middleOf(0));
    QTest::mouseMove(area(), middleOf(0) + QPoint(40, 0));
    EXPECT_TRUE(titles().dragging());
    QTest::mouseMove(area(), middleOf(1) + QPoint(40, 0));
    QTest::mouseRelease(area(), Qt::LeftButton, {}, middleOf(1) + QPoint(40, 0));
    EXPECT_EQ(clicks.count(), 0);
    EXPECT_FALSE(titles().dragging());
    EXPECT_EQ(titles().visualIndex(0), 1) << "nyelv1 now stands second";
    EXPECT_EQ(grid.ColumnFieldName(0), "nyelv1") << "columns keep their numbers";
}

// The pixels of one title section as the header paints it now.
QImage sectionImage(GridHeader& titles, int column) {
    // Grabs the whole header and crops one section by its position and size, giving that title's
    // pixels in its current state.
    const QImage whole = titles.grab().toImage();
    return whole.copy(titles.sectionViewportPosition(column), 0, titles.sectionSize(column),
                      titles.height());
}

// Grows a box over every pixel that exactly equals ink. Uniting with an empty QRect yields the
// other rectangle, so the result stays empty when no pixel matches.
QRect inkOf(const QImage& image, const QColor& ink) {
    QRect box;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixelColor(x, y) == ink)
                box |= QRect(x, y, 1, 1);
    return box;
}

// The caption is painted in a distinct ButtonText colour so that its pixels can be found exactly.
// Images are taken in the normal, hot and pressed states, and all three must differ. The caption
// must start at least 2 pixels in, and the pressed caption's box must be the normal one moved one
// pixel right and one down.
TEST_F(TitleTest, TheThreeStatesLookDifferentAndAPressedCaptionSitsOneDownRight) {
    const QColor ink(255, 0, 255);
    QPalette palette = titles().palette();
    palette.setColor(QPalette::ButtonText, ink);
    titles().setPalette(palette);
    QTest::mouseMove(area(), onTheRows());
    ASSERT_EQ(state(0), TitleState::Normal);
    const QImage normal = sectionImage(titles(), 0);
    QTest::mouseMove(area(), middleOf(0));
    const QImage hot = sectionImage(titles(), 0);
    QTest::mousePress(area(), Qt::LeftButton, {}, middleOf(0));
    const QImage pressed = sectionImage(titles(), 0);
    // The release over the rows ends the press without clicking the title.
    QTest::mouseRelease(area(), Qt::LeftButton, {}, onTheRows());

    EXPECT_NE(normal, hot);
    EXPECT_NE(normal, pressed);
    EXPECT_NE(hot, pressed);
    const QRect normalText = inkOf(normal, ink);
    ASSERT_FALSE(normalText.isEmpty()) << "the caption is painted in the title colour";
    EXPECT_GE(normalText.left(), 2);
    EXPECT_EQ(inkOf(pressed, ink), normalText.translated(1, 1));
}

// -- colours, indicator

TEST_F(GridTest, OszlopKiemelesHighlightsExactlyTheNamedColumn) {
    // Highlights column 1, then 0, then 2. Each time, only the chosen column gets the colour and a
    // background brush, while the others report the palette's Base and no brush. Highlighting
    // column 7, which is past the last column, leaves every column at Base.
    grid.SetColumns({"nyelv1", "nyelv2", "hanyszor"});
    const QColor highlight(255, 255, 185);
    // colorFromBgr reads the low byte as blue, so 0xB9FFFF gives red 255, green 255 and blue 185.
    EXPECT_EQ(colorFromBgr(0xB9FFFF), highlight);
    const QColor window = grid.palette().color(QPalette::Base);
    for (int chosen : {1, 0, 2}) {
        SCOPED_TRACE(chosen);
        OszlopKiemeles(grid, chosen, 0xB9FFFF);
        for (int column = 0; column < grid.ColumnCount(); ++column) {
            EXPECT_EQ(grid.ColumnColor(column), column == chosen ? highlight : window);
            const QVariant brush = model().data(model().index(3, column), Qt::BackgroundRole);
            EXPECT_EQ(brush.isValid(), column == chosen);
        }
    }
    OszlopKiemeles(grid, 7, 0xB9FFFF);
    for (int column = 0; column < grid.ColumnCount(); ++column)
        EXPECT_EQ(grid.ColumnColor(column), window);
}

// Samples each cell near its top right, away from the text. Row 3, column 1 shows the highlight
// and row 3, column 0 shows Base. Row 0 (record 1) shows the active highlight colour in both
// columns.
TEST_F(GridTest, HighlightedColumnAndTheSelectedRowArePainted) {
    show();
    OszlopKiemeles(grid, 1, 0xB9FFFF);
    table.SetRecNo(1);
    // Removes focus so the check covers how the selection looks when the grid is not focused.
    grid.clearFocus();
    const QImage image = grid.viewport()->grab().toImage();
    const auto sample = [&](int row, int column) {
        const QRect cell = grid.visualRect(model().index(row, column));
        return image.pixelColor(cell.right() - 3, cell.top() + 2);
    };
    EXPECT_EQ(sample(3, 1), QColor(255, 255, 185));
    EXPECT_EQ(sample(3, 0), grid.palette().color(QPalette::Base));
    const QColor selection = grid.palette().color(QPalette::Active, QPalette::Highlight);
    EXPECT_EQ(sample(0, 0), selection) << "selected also without focus";
    EXPECT_EQ(sample(0, 1), selection);
}

// Both bounds are inclusive, because QRect's right() and bottom() are the last pixels inside the
// rectangle.
int blackPixelsIn(const QImage& image, const QRect& area) {
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (image.pixelColor(x, y) == Qt::black)
                ++count;
    return count;
}

// Record 3 is row 2. Only that row's section may contain black pixels, and more than ten of them.
// Two sample points 8 pixels below its top must be black on the left and white further toward the
// tip.
TEST_F(GridTest, ArrowMarksTheCurrentRecordOnly) {
    show();
    table.SetRecNo(3);
    IndicatorHeader& indicator = grid.indicator();
    EXPECT_EQ(indicator.width(), IndicatorHeader::IndicatorWidth);
    const auto rowArea = [&](int row) {
        return QRect(0, indicator.sectionViewportPosition(row), indicator.width(),
                     indicator.sectionSize(row));
    };
    QImage image = indicator.grab().toImage();
    EXPECT_GT(blackPixelsIn(image, rowArea(2)), 10);
    EXPECT_EQ(blackPixelsIn(image, rowArea(1)), 0);
    EXPECT_EQ(blackPixelsIn(image, rowArea(3)), 0);

    const QRect row = rowArea(2);
    EXPECT_EQ(image.pixelColor(row.left() + 3, row.top() + 3 + 5), Qt::black);
    EXPECT_EQ(image.pixelColor(row.left() + 9, row.top() + 3 + 5), Qt::white)
        << "the white arrow shows on the tip side";

    // An emptied table leaves no arrow at all and no current row in the indicator.
    table.EmptyTable();
    table.First();
    image = indicator.grab().toImage();
    EXPECT_EQ(blackPixelsIn(image, image.rect()), 0);
    EXPECT_EQ(indicator.currentRow(), -1);
}

// A closed table gives no rows and no current row. Detaching the grid with nullptr also leaves
// zero rows.
TEST_F(GridTest, ClosedTableShowsNoRowsAndNoArrow) {
    table.Close();
    EXPECT_EQ(model().rowCount(), 0);
    EXPECT_EQ(grid.indicator().currentRow(), -1);
    EXPECT_EQ(model().currentRow(), -1);
    grid.SetDataSource(nullptr);
    EXPECT_EQ(model().rowCount(), 0);
}

// -- a large table

TEST(ThemeDBGridLarge, HundredThousandRowsScrollToTheEnd) {
    // Fills 100,000 records, attaches and shows a grid, then presses End, sorts on nyelv2 and
    // presses Ctrl+Home. Each step checks the cursor, the current index and the scroll bar. The
    // timings are only printed, with no limit asserted.
    TMemTable table("Tbl");
    DefineEditorFields(table);
    table.Open();
    constexpr int Rows = 100000;
    QElapsedTimer timer;
    timer.start();
    // DisableControls brackets the fill so that the 100,000 posts do not each send change notices.
    table.DisableControls();
    for (int i = 0; i < Rows; ++i)
        addPair(table, "szo" + std::to_string(i), "word" + std::to_string(i));
    table.EnableControls();
    table.First();
    // restart returns the milliseconds since the last start and begins timing the next phase.
    const qint64 fill = timer.restart();

    TThemeDBGrid grid;
    grid.SetColumns({"nyelv1", "nyelv2"});
    grid.SetDataSource(&table);
    grid.resize(500, 400);
    grid.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
    const qint64 attach = timer.restart();

    QTest::keyClick(&grid, Qt::Key_End);
    QApplication::processEvents();
    const qint64 end = timer.restart();
    // End must reach record 100000, which is row 99999, and push the scroll bar to its maximum.
    EXPECT_EQ(table.RecNo(), Rows);
    EXPECT_EQ(grid.currentIndex().row(), Rows - 1);
    EXPECT_EQ(grid.verticalScrollBar()->value(), grid.verticalScrollBar()->maximum());
    EXPECT_EQ(grid.model()->data(grid.currentIndex()).toString(),
              QStringLiteral("szo%1").arg(Rows - 1));

    // Sorting on nyelv2 moves the current record to a new row. The view must follow it there and
    // keep it visible.
    table.SortOn("nyelv2");
    QApplication::processEvents();
    const qint64 sort = timer.restart();
    EXPECT_EQ(grid.currentIndex().row(), table.RecNo() - 1);
    EXPECT_TRUE(grid.viewport()->rect().intersects(grid.visualRect(grid.currentIndex())));

    QTest::keyClick(&grid, Qt::Key_Home, Qt::ControlModifier);
    QApplication::processEvents();
    const qint64 home = timer.restart();
    EXPECT_EQ(table.RecNo(), 1);
    EXPECT_EQ(grid.verticalScrollBar()->value(), 0);
    std::printf("[ figures  ] fill %lld ms, attach and show %lld ms, End %lld ms, sort and "
                "follow %lld ms, Ctrl+Home %lld ms\n",
                fill, attach, end, sort, home);
}

} // namespace
