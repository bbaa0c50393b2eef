#pragma once

#include "progress/Progress.h"
#include "ui/Placement.h"

#include <QString>
#include <QWidget>
#include <functional>
#include <vector>

class QChart;
class QLabel;
class QPushButton;
class QStackedWidget;
class QTableWidget;
class QTimer;

// The window "Haladás": the figures of the review log in charts and tables. The due
// forecast, the reviews of 90 days stacked by grade with the streak, the true retention beside
// the target per week, the tests' cards by state and the hard words, which "Gyakorlás" hands
// to the main window's drill and "Nyomtatás" to the exam sheet. Non-modal; placed from and
// stored to its section [frm_Haladas] of the settings file.
class HaladasWindow : public QWidget {
    Q_OBJECT

public:
    struct Context {
        // The log's database; nullptr while the log is off or cannot be opened.
        std::function<review::ReviewDb*()> database;
        std::function<qint64()> nowMs;
        QString settingsFile;
        TRect workArea;
        int pointSize = 9; // [Font] Size
    };

    static constexpr const char* SectionName = "frm_Haladas";
    // Shown instead of the charts while the log holds no review (UTF-8).
    static constexpr const char* EmptyText =
        "Még nincs ismétlés: nyisson meg egy tesztet és gyakoroljon.";

    explicit HaladasWindow(Context context, QWidget* parent = nullptr);
    ~HaladasWindow() override;

    // Reads the figures again and redraws every section at once.
    void refresh();
    // Reads them again once the events waiting are handled (several answers: one read), and
    // only while the window is shown.
    void scheduleRefresh();
    // Takes a new [Font] Size.
    void setPointSize(int pointSize);

    const progress::Figures& figures() const { return figures_; }

Q_SIGNALS:
    // "Gyakorlás": drill exactly these cards.
    void drillRequested(const std::vector<progress::HardCard>& cards);

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    QWidget* createForecast();
    QWidget* createHistory();
    QWidget* createRetention();
    QWidget* createTests();
    QWidget* createHardWords();
    void drawForecast();
    void drawHistory();
    void drawRetention();
    void fillTests();
    void fillHardWords();
    void applyFonts();
    void printHardWords();

    Context context_;
    progress::Figures figures_;
    bool placed_ = false;
    QTimer* refreshTimer_ = nullptr;
    QStackedWidget* pages_ = nullptr;
    QLabel* message_ = nullptr;
    QChart* forecastChart_ = nullptr;
    QChart* historyChart_ = nullptr;
    QChart* retentionChart_ = nullptr;
    QLabel* dueLabel_ = nullptr;
    QLabel* streakLabel_ = nullptr;
    QLabel* retentionLabel_ = nullptr;
    QTableWidget* tests_ = nullptr;
    QTableWidget* hardWords_ = nullptr;
    QLabel* leechLabel_ = nullptr;
    QPushButton* drillButton_ = nullptr;
    QPushButton* printButton_ = nullptr;
};
