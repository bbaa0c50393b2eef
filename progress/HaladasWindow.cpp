/*
 * Builds and fills the progress window. The window is a two-page stack: the first page is a
 * message label, and the second is a scrolling grid of five sections for forecast, history,
 * retention, tests and hard words. The constructor creates every widget once. refresh reads
 * progress::Figures from the review database through the Context callbacks, then either shows the
 * message with a reason or redraws every chart and table from the one figures_ snapshot. The drill
 * and print buttons also read figures_, so they act on what was last shown. showEvent places the
 * window and refreshes, and closeEvent stores the placement.
 */
#include "progress/HaladasWindow.h"

#include "output/FeladatlapNyomtatas.h"
#include "platform/TableText.h"
#include "review/ReviewDb.h"
#include "ui/MessageBoxes.h"
#include "ui/WindowPlacement.h"

#include <QBarSeries>
#include <QBarSet>
#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QCloseEvent>
#include <QDateTime>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLegend>
#include <QLineSeries>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedBarSeries>
#include <QStackedWidget>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <QValueAxis>
#include <algorithm>
#include <cmath>
#include <exception>
#include <numeric>

namespace {

// The string literals in this file are UTF-8, so they go through fromUtf8. The ASCII object names
// use fromLatin1 instead.
QString utf8(const char* text) {
    return QString::fromUtf8(text);
}

// The grades as the drill names them, in the order of their numbers.
const char* const GradeNames[] = {"Újra", "Nehéz", "Jó", "Könnyű"};
// Indexed like GradeNames: drawHistory gives grade i's bar set GradeColors[i] as both fill and
// border.
const QColor GradeColors[] = {QColor(0xcc, 0x33, 0x33), QColor(0xe6, 0x99, 0x1a),
                              QColor(0x4d, 0x99, 0x4d), QColor(0x33, 0x80, 0xcc)};

// Labels a day by month and day only, taking its start in epoch milliseconds as local time.
QString dayLabel(qint64 ms) {
    return QDateTime::fromMSecsSinceEpoch(ms).date().toString(QStringLiteral("MM.dd."));
}

// Takes a share between 0 and 1 and writes it as a percentage with one decimal in Hungarian number
// form, so 0.875 becomes "87,5%".
QString percentText(double share) {
    return QLocale(QLocale::Hungarian).toString(100.0 * share, 'f', 1) + QLatin1Char('%');
}

// Animation is off, so each redraw in refresh shows its final state at once.
QChart* newChart(const char* name) {
    auto* chart = new QChart;
    chart->setObjectName(QString::fromLatin1(name));
    chart->setAnimationOptions(QChart::NoAnimation);
    chart->setBackgroundRoundness(0);
    chart->setMargins(QMargins(2, 2, 2, 2));
    return chart;
}

QChartView* viewOf(QChart* chart, QWidget* parent) {
    auto* view = new QChartView(chart, parent);
    view->setObjectName(chart->objectName() + QStringLiteral("View"));
    view->setRenderHint(QPainter::Antialiasing);
    view->setMinimumHeight(250);
    return view;
}

// An axis of day or week numbers labelled on the values given.
QCategoryAxis* labelledAxis(const std::vector<std::pair<int, QString>>& labels, int count,
                            const QString& title) {
    auto* axis = new QCategoryAxis;
    axis->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    // Bars sit on the whole values 0..count-1, so the range from -0.5 to count-0.5 leaves half a
    // bar of room at each end. Labels are drawn on their values, not between category bounds.
    axis->setStartValue(-0.5);
    for (const auto& [value, label] : labels)
        axis->append(label, value);
    axis->setRange(-0.5, count - 0.5);
    axis->setTitleText(title);
    axis->setGridLineVisible(false);
    return axis;
}

QValueAxis* countAxis(int highest, const QString& title) {
    auto* axis = new QValueAxis;
    // Whole numbers on whole ticks: the range is rounded up to a multiple of the steps.
    int step = 1;
    for (int candidate : {1, 2, 5, 10, 20, 25, 50, 100, 200, 250, 500, 1000, 2000, 5000, 10000,
                          20000, 50000, 100000})
        if ((highest + candidate - 1) / candidate <= 4) {
            step = candidate;
            break;
        }
    // Past 400000 no candidate fits, so the step becomes a quarter of highest, rounded up. With
    // highest 0 the first candidate fits and top is kept at one step, giving an axis of 0..1 with
    // two ticks.
    if (highest > 4 * step)
        step = (highest + 3) / 4;
    const int top = std::max(step, (highest + step - 1) / step * step);
    axis->setRange(0, top);
    axis->setTickCount(top / step + 1);
    axis->setLabelFormat(QStringLiteral("%d"));
    axis->setTitleText(title);
    return axis;
}

void clearChart(QChart* chart) {
    // removeAllSeries deletes the series together with their bar sets. removeAxis only detaches an
    // axis and leaves it to the caller, so each axis is deleted here before the draw functions add
    // fresh ones.
    chart->removeAllSeries();
    for (QAbstractAxis* axis : chart->axes()) {
        chart->removeAxis(axis);
        delete axis;
    }
}

// The value is also stored under Qt::UserRole beside the shown text, so a cell showing "87,5%"
// keeps its number. With no text given, the number itself is shown.
QTableWidgetItem* numberItem(double value, const QString& text = {}) {
    auto* item = new QTableWidgetItem(text.isEmpty() ? QString::number(value) : text);
    item->setData(Qt::UserRole, value);
    item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    return item;
}

QTableWidgetItem* textItem(const QString& text, const QString& tip = {}) {
    auto* item = new QTableWidgetItem(text);
    item->setToolTip(tip.isEmpty() ? text : tip);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    return item;
}

QTableWidget* newTable(const char* name, const QStringList& headers, QWidget* parent) {
    auto* table = new QTableWidget(0, headers.size(), parent);
    table->setObjectName(QString::fromLatin1(name));
    table->setHorizontalHeaderLabels(headers);
    table->verticalHeader()->hide();
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setAlternatingRowColors(true);
    table->horizontalHeader()->setStretchLastSection(false);
    table->setMinimumHeight(160);
    return table;
}

QGroupBox* section(const char* title, const char* name, QWidget* parent) {
    auto* box = new QGroupBox(utf8(title), parent);
    box->setObjectName(QString::fromLatin1(name));
    return box;
}

} // namespace

HaladasWindow::HaladasWindow(Context context, QWidget* parent)
    : QWidget(parent, Qt::Window)
    , context_(std::move(context)) {
    setObjectName(QString::fromLatin1(SectionName));
    setWindowTitle(utf8("Haladás"));
    // Closing only hides the window, so the same object is shown again later with its widgets and
    // last figures.
    setAttribute(Qt::WA_DeleteOnClose, false);
    resize(1180, 920);

    // A single-shot timer with interval zero fires once control returns to the event loop. Each
    // start call before then restarts it, so several scheduleRefresh calls end in one refresh.
    refreshTimer_ = new QTimer(this);
    refreshTimer_->setSingleShot(true);
    refreshTimer_->setInterval(0);
    connect(refreshTimer_, &QTimer::timeout, this, &HaladasWindow::refresh);

    auto* layout = new QVBoxLayout(this);
    pages_ = new QStackedWidget(this);
    layout->addWidget(pages_);

    message_ = new QLabel(utf8(EmptyText), pages_);
    message_->setObjectName(QStringLiteral("HaladasUres"));
    message_->setAlignment(Qt::AlignCenter);
    message_->setWordWrap(true);
    // Page 0 is the message. refresh switches to page 1, the scroll area, only when there are
    // figures to draw.
    pages_->addWidget(message_);

    auto* scroll = new QScrollArea(pages_);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* content = new QWidget(scroll);
    content->setObjectName(QStringLiteral("HaladasTartalom"));
    auto* grid = new QGridLayout(content);
    grid->addWidget(createForecast(), 0, 0);
    grid->addWidget(createHistory(), 0, 1);
    grid->addWidget(createRetention(), 1, 0);
    grid->addWidget(createTests(), 1, 1);
    grid->addWidget(createHardWords(), 2, 0, 1, 2);
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);
    scroll->setWidget(content);
    pages_->addWidget(scroll);

    // The create functions must run first, because applyFonts goes through the three chart
    // pointers.
    applyFonts();
}

HaladasWindow::~HaladasWindow() = default;

QWidget* HaladasWindow::createForecast() {
    QGroupBox* box = section("Esedékesség", "Esedekesseg", this);
    auto* layout = new QVBoxLayout(box);
    dueLabel_ = new QLabel(box);
    dueLabel_->setObjectName(QStringLiteral("MaEsedekes"));
    layout->addWidget(dueLabel_);
    forecastChart_ = newChart("forecastChart");
    forecastChart_->legend()->hide();
    layout->addWidget(viewOf(forecastChart_, box));
    return box;
}

QWidget* HaladasWindow::createHistory() {
    QGroupBox* box = section("Ismétlések", "Ismetlesek", this);
    auto* layout = new QVBoxLayout(box);
    streakLabel_ = new QLabel(box);
    streakLabel_->setObjectName(QStringLiteral("Sorozat"));
    layout->addWidget(streakLabel_);
    historyChart_ = newChart("historyChart");
    historyChart_->legend()->setAlignment(Qt::AlignBottom);
    layout->addWidget(viewOf(historyChart_, box));
    return box;
}

QWidget* HaladasWindow::createRetention() {
    QGroupBox* box = section("Megtartás", "Megtartas", this);
    auto* layout = new QVBoxLayout(box);
    retentionLabel_ = new QLabel(box);
    retentionLabel_->setObjectName(QStringLiteral("Megtartas30"));
    retentionLabel_->setWordWrap(true);
    layout->addWidget(retentionLabel_);
    retentionChart_ = newChart("retentionChart");
    retentionChart_->legend()->setAlignment(Qt::AlignBottom);
    layout->addWidget(viewOf(retentionChart_, box));
    return box;
}

QWidget* HaladasWindow::createTests() {
    QGroupBox* box = section("Tesztek", "Tesztek", this);
    auto* layout = new QVBoxLayout(box);
    tests_ = newTable("TesztTabla",
                      {utf8("Teszt"), utf8("Párok"), utf8("Új"), utf8("Tanulás"), utf8("Fiatal"),
                       utf8("Érett"), utf8("Ma esedékes")},
                      box);
    tests_->horizontalHeaderItem(4)->setToolTip(utf8("Időköz 21 napnál rövidebb"));
    tests_->horizontalHeaderItem(5)->setToolTip(utf8("Időköz legalább 21 nap"));
    tests_->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    for (int column = 1; column < tests_->columnCount(); ++column)
        tests_->horizontalHeader()->setSectionResizeMode(column, QHeaderView::ResizeToContents);
    layout->addWidget(tests_);
    auto* legend =
        new QLabel(utf8("Fiatal: 21 napnál rövidebb időköz, érett: legalább 21 nap."), box);
    legend->setWordWrap(true);
    layout->addWidget(legend);
    return box;
}

QWidget* HaladasWindow::createHardWords() {
    QGroupBox* box = section("Nehéz szavak", "NehezSzavak", this);
    auto* layout = new QVBoxLayout(box);
    leechLabel_ = new QLabel(box);
    leechLabel_->setObjectName(QStringLiteral("Makacs"));
    leechLabel_->setWordWrap(true);
    layout->addWidget(leechLabel_);
    hardWords_ = newTable(
        "NehezTabla",
        {utf8("Kérdés"), utf8("Válasz"), utf8("Teszt"), utf8("Botlások"), utf8("Felidézés most")},
        box);
    for (int column : {0, 1, 2})
        hardWords_->horizontalHeader()->setSectionResizeMode(column, QHeaderView::Stretch);
    for (int column : {3, 4})
        hardWords_->horizontalHeader()->setSectionResizeMode(column, QHeaderView::ResizeToContents);
    layout->addWidget(hardWords_);
    auto* buttons = new QHBoxLayout;
    drillButton_ = new QPushButton(utf8("Gyakorlás"), box);
    drillButton_->setObjectName(QStringLiteral("Gyakorlas"));
    drillButton_->setToolTip(utf8("A nehéz szavak kikérdezése a főablakban"));
    printButton_ = new QPushButton(utf8("Nyomtatás"), box);
    printButton_->setObjectName(QStringLiteral("Nyomtatas"));
    printButton_->setToolTip(utf8("A nehéz szavak feladatlapja"));
    buttons->addWidget(drillButton_);
    buttons->addWidget(printButton_);
    buttons->addStretch(1);
    layout->addLayout(buttons);
    // The drill gets figures_.hardCards() at the moment of the click, which is the list from the
    // last refresh that fillHardWords also shows.
    connect(drillButton_, &QPushButton::clicked, this,
            [this] { Q_EMIT drillRequested(figures_.hardCards()); });
    connect(printButton_, &QPushButton::clicked, this, &HaladasWindow::printHardWords);
    return box;
}

void HaladasWindow::refresh() {
    // Cancels a pending scheduled refresh, since this call already reads the current figures.
    refreshTimer_->stop();
    // An empty callback and a nullptr result both lead to the message page.
    review::ReviewDb* db = context_.database ? context_.database() : nullptr;
    // Reset before any early return, so after a failure figures() reflects no earlier read. nowMs
    // is still set.
    figures_ = progress::Figures{};
    figures_.nowMs = context_.nowMs();
    if (db == nullptr) {
        message_->setText(utf8("Az ismétlési napló ki van kapcsolva, vagy nem érhető el."));
        pages_->setCurrentIndex(0);
        return;
    }
    try {
        figures_ = progress::computeFigures(*db, figures_.nowMs);
    } catch (const review::ReviewDbError& error) {
        message_->setText(utf8("Az ismétlési napló nem olvasható: %1").arg(error.detail()));
        pages_->setCurrentIndex(0);
        return;
    }
    // Resets the text to EmptyText, since an earlier refresh may have left an error text in the
    // label.
    if (figures_.empty()) {
        message_->setText(utf8(EmptyText));
        pages_->setCurrentIndex(0);
        return;
    }
    // Each draw and fill function replaces its whole section from figures_. applyFonts runs last
    // because the draws create new axes with default fonts.
    pages_->setCurrentIndex(1);
    drawForecast();
    drawHistory();
    drawRetention();
    fillTests();
    fillHardWords();
    applyFonts();
}

void HaladasWindow::scheduleRefresh() {
    // A hidden window skips the read; showEvent refreshes on the next show in any case.
    if (isVisible())
        refreshTimer_->start();
}

void HaladasWindow::setPointSize(int pointSize) {
    context_.pointSize = pointSize;
    applyFonts();
}

void HaladasWindow::drawForecast() {
    clearChart(forecastChart_);
    auto* set = new QBarSet(utf8("Esedékes kártyák"));
    set->setColor(QColor(0x33, 0x80, 0xcc));
    int highest = 0;
    // One bar per forecast day, with index 0 as today, labelled "ma".
    for (int due : figures_.forecast) {
        set->append(due);
        highest = std::max(highest, due);
    }
    auto* series = new QBarSeries;
    series->setObjectName(QStringLiteral("forecast"));
    series->setBarWidth(0.8);
    series->append(set);
    forecastChart_->addSeries(series);
    std::vector<std::pair<int, QString>> labels{{0, utf8("ma")}};
    // Labels today and every seventh day after it with the date learningDayStartFrom gives for
    // that day.
    for (int day = 7; day < progress::ForecastDays; day += 7)
        labels.emplace_back(day, dayLabel(progress::learningDayStartFrom(figures_.nowMs, day)));
    QCategoryAxis* x = labelledAxis(labels, progress::ForecastDays, utf8("nap"));
    QValueAxis* y = countAxis(highest, utf8("kártya"));
    forecastChart_->addAxis(x, Qt::AlignBottom);
    forecastChart_->addAxis(y, Qt::AlignLeft);
    series->attachAxis(x);
    series->attachAxis(y);
    // The first figure is forecast[0], and the second is the sum over every forecast day.
    dueLabel_->setText(
        utf8("Ma esedékes (a lejártakkal): %1    30 nap alatt: %2")
            .arg(figures_.forecast[0])
            .arg(std::accumulate(figures_.forecast.begin(), figures_.forecast.end(), 0)));
}

void HaladasWindow::drawHistory() {
    clearChart(historyChart_);
    auto* series = new QStackedBarSeries;
    series->setObjectName(QStringLiteral("history"));
    series->setBarWidth(0.9);
    int highest = 0;
    // Four bar sets, one per grade, each with one value per history day. Stacking them makes each
    // bar as tall as the day's total, which is why highest comes from day.total() rather than from
    // any one set.
    for (int grade = 0; grade < 4; ++grade) {
        auto* set = new QBarSet(utf8(GradeNames[grade]));
        set->setColor(GradeColors[grade]);
        set->setBorderColor(GradeColors[grade]);
        for (const progress::DayReviews& day : figures_.history)
            set->append(day.byRating[grade]);
        series->append(set);
    }
    int total = 0;
    for (const progress::DayReviews& day : figures_.history) {
        highest = std::max(highest, day.total());
        total += day.total();
    }
    historyChart_->addSeries(series);
    std::vector<std::pair<int, QString>> labels;
    // Places five dates 15 days apart before the last day, which is labelled "ma". With
    // HistoryDays 90 these are days 14, 29, 44, 59 and 74. HistoryDays must be at least 76 so that
    // history[back] stays in range.
    for (int back = progress::HistoryDays - 1 - 15 * 5; back < progress::HistoryDays - 1;
         back += 15)
        labels.emplace_back(back, dayLabel(figures_.history[back].dayStartMs));
    labels.emplace_back(progress::HistoryDays - 1, utf8("ma"));
    QCategoryAxis* x = labelledAxis(labels, progress::HistoryDays, utf8("nap"));
    QValueAxis* y = countAxis(highest, utf8("ismétlés"));
    historyChart_->addAxis(x, Qt::AlignBottom);
    historyChart_->addAxis(y, Qt::AlignLeft);
    series->attachAxis(x);
    series->attachAxis(y);
    // The note after the streak appears only while a streak is running and today has no review
    // yet.
    streakLabel_->setText(utf8("Sorozat: %1 nap%2    90 nap alatt: %3 ismétlés")
                              .arg(figures_.streak)
                              .arg(figures_.reviewedToday || figures_.streak == 0
                                       ? QString()
                                       : utf8(" (ma még nem gyakorolt)"))
                              .arg(total));
}

void HaladasWindow::drawRetention() {
    clearChart(retentionChart_);
    auto* weeks = new QLineSeries;
    weeks->setObjectName(QStringLiteral("retention"));
    weeks->setName(utf8("Valódi megtartás hetente"));
    weeks->setPointsVisible(true);
    // lowest starts at the target and falls to the lowest weekly share, so the target stays above
    // the axis bottom. Weeks without a share get no point.
    double lowest = figures_.targetRetention;
    for (int week = 0; week < progress::RetentionWeeks; ++week)
        if (const std::optional<double> share = figures_.weeks[week].retention.share()) {
            weeks->append(week, 100.0 * *share);
            lowest = std::min(lowest, *share);
        }
    auto* target = new QLineSeries;
    target->setObjectName(QStringLiteral("target"));
    target->setName(utf8("Cél"));
    target->setPen(QPen(Qt::darkGray, 1.5, Qt::DashLine));
    // The target is a dashed line across the whole x range, matching the ends of the labelled
    // axis.
    target->append(-0.5, 100.0 * figures_.targetRetention);
    target->append(progress::RetentionWeeks - 0.5, 100.0 * figures_.targetRetention);
    retentionChart_->addSeries(weeks);
    retentionChart_->addSeries(target);
    std::vector<std::pair<int, QString>> labels;
    // Only odd weeks are labelled, each by its start day.
    for (int week = 1; week < progress::RetentionWeeks; week += 2)
        labels.emplace_back(week, dayLabel(figures_.weeks[week].weekStartMs));
    QCategoryAxis* x = labelledAxis(labels, progress::RetentionWeeks, utf8("hét kezdete"));
    auto* y = new QValueAxis;
    // The bottom is one tenth below the tenth holding the lowest share, and never below 0. For
    // example, lowest 0.87 gives floor(8.7-1)=7, so the axis runs 70..100 with four ticks.
    const double bottom = std::max(0.0, std::floor(lowest * 10 - 1) * 10);
    y->setRange(bottom, 100);
    y->setTickCount(static_cast<int>((100 - bottom) / 10) + 1);
    y->setLabelFormat(QStringLiteral("%d%%"));
    y->setTitleText(utf8("megtartás"));
    retentionChart_->addAxis(x, Qt::AlignBottom);
    retentionChart_->addAxis(y, Qt::AlignLeft);
    for (QLineSeries* series : {weeks, target}) {
        series->attachAxis(x);
        series->attachAxis(y);
    }
    const std::optional<double> share = figures_.retention.share();
    retentionLabel_->setText(
        share ? utf8("Az utolsó 30 nap valódi megtartása: %1 (%2 / %3 ismétlés)    Cél: %4")
                    .arg(percentText(*share))
                    .arg(figures_.retention.recalled)
                    .arg(figures_.retention.reviewed)
                    .arg(percentText(figures_.targetRetention))
              : utf8("Az utolsó 30 napban nem volt ismétlés megtanult szóból.    Cél: %1")
                    .arg(percentText(figures_.targetRetention)));
}

void HaladasWindow::fillTests() {
    // With sorting off, each row stays where insertRow put it while setItem fills it, so the total
    // row ends up last.
    tests_->setSortingEnabled(false);
    tests_->setRowCount(0);
    auto addRow = [&](const progress::TestRow& row, const QString& name, const QString& tip) {
        const int at = tests_->rowCount();
        tests_->insertRow(at);
        tests_->setItem(at, 0, textItem(name, tip));
        // Columns 1 to 6 take these six counts in the order of the headers.
        const int values[] = {row.pairs, row.newCards, row.learning,
                              row.young, row.mature,   row.dueToday};
        for (int i = 0; i < 6; ++i)
            tests_->setItem(at, i + 1, numberItem(values[i]));
    };
    for (const progress::TestRow& row : figures_.tests)
        addRow(row,
               row.path.isEmpty() ? utf8("(ismeretlen teszt)") : QFileInfo(row.path).fileName(),
               row.path);
    addRow(figures_.total, utf8("Összesen"), {});
    // The total row, added last, is made bold across every column.
    QFont bold = tests_->font();
    bold.setBold(true);
    for (int column = 0; column < tests_->columnCount(); ++column)
        tests_->item(tests_->rowCount() - 1, column)->setFont(bold);
}

void HaladasWindow::fillHardWords() {
    // The cards are read once into a local list, so the rows and the buttons' enabled state agree.
    const std::vector<progress::HardCard> cards = figures_.hardCards();
    hardWords_->setRowCount(0);
    for (const progress::HardCard& card : cards) {
        const int at = hardWords_->rowCount();
        hardWords_->insertRow(at);
        hardWords_->setItem(at, 0, textItem(card.question));
        hardWords_->setItem(at, 1, textItem(card.answer));
        hardWords_->setItem(at, 2, textItem(QFileInfo(card.testPath).fileName(), card.testPath));
        hardWords_->setItem(at, 3, numberItem(card.lapses));
        hardWords_->setItem(at, 4, numberItem(card.recall, percentText(card.recall)));
        // A card with at least LeechLapses lapses is marked red across its whole row.
        if (card.lapses >= progress::LeechLapses)
            for (int column = 0; column < hardWords_->columnCount(); ++column)
                hardWords_->item(at, column)->setForeground(QColor(0xb0, 0x20, 0x20));
    }
    // The two counts come from figures_.leeches and figures_.lowestRecall, separately from the
    // rows, which come from hardCards().
    leechLabel_->setText(
        utf8("Makacs szavak (legalább %1 botlás): %2    A legkevésbé valószínű felidézés: %3 "
             "szó")
            .arg(progress::LeechLapses)
            .arg(figures_.leeches.size())
            .arg(figures_.lowestRecall.size()));
    // With no hard cards both buttons are disabled, so neither handler runs from the window on an
    // empty list.
    drillButton_->setEnabled(!cards.empty());
    printButton_->setEnabled(!cards.empty());
}

void HaladasWindow::applyFonts() {
    QFont font = this->font();
    font.setPointSize(context_.pointSize);
    setFont(font);
    QFont small = font;
    // Legends and axis text use one point less, but never below 7 points: size 9 gives 8, and size
    // 7 stays 7.
    small.setPointSize(std::max(7, context_.pointSize - 1));
    for (QChart* chart : {forecastChart_, historyChart_, retentionChart_}) {
        chart->legend()->setFont(small);
        for (QAbstractAxis* axis : chart->axes()) {
            axis->setLabelsFont(small);
            axis->setTitleFont(small);
        }
    }
}

void HaladasWindow::printHardWords() {
    std::vector<ExamItem> items;
    for (const progress::HardCard& card : figures_.hardCards())
        items.push_back({card.question, card.answer});
    // The exam sheet gets question and answer pairs from the same hardCards() list the table
    // shows, with this window as parent.
    FeladatlapNyomtatas(items, utf8("Nehéz szavak"), this);
}

void HaladasWindow::showEvent(QShowEvent* event) {
    // Placement is restored before the base handler on the first show after construction and after
    // each close. Every show then reads the figures again.
    if (!placed_) {
        placed_ = true;
        restorePlacement(*this, context_.settingsFile, SectionName, context_.workArea);
    }
    QWidget::showEvent(event);
    refresh();
}

void HaladasWindow::closeEvent(QCloseEvent* event) {
    // A failure to store the placement is reported in a box, and the window still closes. Clearing
    // placed_ makes the next show restore the stored placement.
    try {
        storePlacement(*this, context_.settingsFile, SectionName);
    } catch (const std::exception& error) {
        ProgramErrorBox(error, this);
    }
    placed_ = false;
    event->accept();
}
