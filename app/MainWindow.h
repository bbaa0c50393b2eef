#pragma once

#include "app/Drill.h"
#include "progress/Progress.h"
#include "review/ReviewLog.h"
#include "speech/Speaker.h"
#include "speech/TestLanguages.h"
#include "ui/FileDialogs.h"
#include "ui/Starter.h"

#include <QMainWindow>
#include <QPointer>
#include <array>
#include <functional>
#include <memory>
#include <span>
#include <string_view>

class DrillSpeech;
class SpeechPanel;
class QAction;
class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QSpinBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class HaladasWindow;

// The main window, the only window that lives for the whole run: the drill card and its
// counters, and every command of the program as an action feeding the menu, the tool bar, the
// three drill buttons and the shortcuts. The drill itself is the widget-free Drill; the window
// mirrors it. Closing the window writes the settings and ends the program.
//
// Creating it takes the data folder decision again, creates the folder and reads the
// settings, so initConfig must have run.
class Tfrm_Main : public QMainWindow {
    Q_OBJECT

public:
    static constexpr int ClientWidth = 730;
    static constexpr int ClientHeight = 435;

    // Links are opened through the opener given (the desktop's by default). The card is read
    // aloud by the speaker given (by default the desktop's speech engine, started once the
    // window is shown) and each test's languages are kept in the store given (by default
    // the review database in the data folder).
    explicit Tfrm_Main(std::shared_ptr<TStarterOpener> opener = std::make_shared<TDesktopOpener>(),
                       std::shared_ptr<speech::Speaker> speaker = {},
                       std::shared_ptr<speech::TestLanguages> testLanguages = {});
    ~Tfrm_Main() override;

    Drill& drill() { return drill_; }
    // Reading the card aloud. speakAnswer() is what an answer mode calls once a typed answer
    // is checked: it reads the expected answer.
    DrillSpeech& speech() { return *speech_; }
    void speakAnswer();

    // The review log the drill records into (the database may be missing: recording off, or
    // it could not be opened).
    review::ReviewLog& reviewLog() { return *reviewLog_; }
    // The clock of "Esedékes ma" and "Mai ismétlés" (ms since the epoch); tests pass theirs.
    void setClock(std::function<qint64()> nowMs);
    // Brings "Esedékes ma: N" up to date.
    void refreshDue();

    // The command's action by its name ("aMegnyit"); nullptr for an unknown name.
    QAction* action(std::string_view name) const;

    // Opens a test into the drill as "Megnyit" does, showing a failure in the program-wide
    // error box: the test named on the command line. The open dialog starts from it next.
    void openTest(const QString& path);

    // Reports each save that was interrupted since the last start ("Egy mentés megszakadt; az
    // előző változat: PATH" and the file it belongs to) once, in the error box "Hiba".
    void reportInterruptedSaves();

    // Runs a command: an error it does not handle ends it and reaches the program-wide error
    // box; the program goes on. The card is brought up to date afterwards.
    void runCommand(const std::function<void()>& command);

    // What the window does to show the splash when it is first shown (LogoMegjelenites by
    // default); tests keep the splash away or count it. An empty function shows nothing.
    void setSplash(std::function<void()> show) { splash_ = std::move(show); }

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    // Enter is seen before the window's controls get it (and they still get it).
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    using Handler = void (Tfrm_Main::*)();
    struct ActionDescription;
    static std::span<const ActionDescription> actionTable();

    // Commands. The File, Teszt and Súgó menus, the tool bar and the shortcuts run these.
    void aMegnyitExecute();
    void aMegnyit2Execute();
    void aMentExecute();
    void aLetoltExecute();
    void aTesztSzerkesztoExecute();
    void aBezarExecute();
    void aEztMarTudomExecute();
    void aMegnezemExecute();
    void aJohetaKovetkezoExecute();
    void aHonlapExecute();
    void aUjdonsagExecute();
    void aLevelExecute();
    void aHtmlExecute();
    void aNevjegyExecute();
    void aExcelbeExecute();
    void aSQLExpExecute();
    void aNyomtatExecute();
    void aNyomtatKepExecute();
    void aMaiIsmetlesExecute();
    void aElfogadomExecute();
    void aHaladasExecute();
    void aFeladatlapExecute();
    void drillHardWords(const std::vector<progress::HardCard>& cards);

    void LinkInditas(std::string_view address);
    // Throws "Nincs megnyitott teszt." while the drill has no test.
    void requireTest() const;
    void ListaNyomtatasDrill(bool print);
    void FormKeyPress(char key);

    // Set-up.
    void createActions();
    void createSpeech(std::shared_ptr<speech::Speaker> speaker,
                      std::shared_ptr<speech::TestLanguages> testLanguages);
    void createMenu();
    void createToolBar(QWidget* client);
    void createCard(QWidget* client);
    void createPages(QWidget* client);
    QWidget* createCountersPage();
    QWidget* createDirectionPage();
    QGroupBox* createReviewGroup(QWidget* page);
    void reviewSettingsChanged();
    void createReviewLog();
    void tellReviewNotice(const QString& message);
    // The answer modes: the answer box, the panel of the verdict and the options, and the
    // group "Válaszadás" of the settings page with the check's switches.
    void createAnswerPanel(QWidget* client);
    QWidget* createAnswerGroup();
    void applyAnswerSettings();
    void storeAnswerSettings();
    void refreshAnswer();
    void createBottomStrip(QWidget* client);
    void createStatusBar();
    void createDialogs();
    void connectDrill();
    void applyFirstShow();
    void fitToFont();
    void fixClientSize();

    // Mirroring the drill.
    void scheduleCardRefresh();
    void refreshCard();
    void refreshEmphasis();
    void refreshCounters();
    void refreshCommandsEnabled(bool enabled);
    void refreshStatus();
    void showFinished(const std::string& message);

    bool isFirstDelivery(QObject* receiver, const QEvent* event);

    Drill drill_;
    std::shared_ptr<speech::Speaker> speaker_;
    std::shared_ptr<speech::TestLanguages> testLanguages_;
    DrillSpeech* speech_ = nullptr;
    SpeechPanel* speechPanel_ = nullptr;
    // The opener of the links, also handed to the export dialog.
    std::shared_ptr<TStarterOpener> opener_;
    TStarter Exe;
    // The dialog shared by "Megnyit" and "Hozzányit...", and the one of "Pillanatnyi állapot
    // mentése": each use starts where the last one ended.
    FileDialogSettings openDialog_;
    FileDialogSettings saveDialog_;
    bool shownOnce_ = false;
    // The review log, its settings and the notices that came before the window was shown.
    std::unique_ptr<review::ReviewLog> reviewLog_;
    review::ReviewSettings reviewSettings_;
    QStringList pendingNotices_;
    std::function<qint64()> nowMs_;
    QLabel* LabelEsedekes = nullptr;
    // "Haladás", made when first opened.
    HaladasWindow* haladas_ = nullptr;
    QCheckBox* NaploCheck = nullptr;
    QSpinBox* RetentionSpin = nullptr;
    QSpinBox* IntervalSpin = nullptr;
    std::function<void()> splash_;
    bool cardDirty_ = false;

    // The key press last seen, so that its trip to the parents of a control that ignored it
    // is not taken for another press.
    const QEvent* lastKey_ = nullptr;
    QPointer<QObject> lastKeyReceiver_;

    QLabel* DBText1 = nullptr;
    QLabel* DBText2 = nullptr;
    QToolButton* SpeedButton1 = nullptr;
    QToolButton* SpeedButton2 = nullptr;
    QToolButton* SpeedButton3 = nullptr;
    QLabel* Label4 = nullptr;
    QLabel* Label5 = nullptr;
    QLabel* Label6 = nullptr;
    QButtonGroup* Kikerdezes = nullptr;
    QLabel* Image1 = nullptr;
    QLineEdit* ValaszEdit = nullptr;
    QWidget* ValaszPanel = nullptr;
    QLabel* VerdictLabel = nullptr;
    QLabel* ExpectedLabel = nullptr;
    QLabel* ComparisonLabel = nullptr;
    QToolButton* ElfogadomButton = nullptr;
    std::array<QPushButton*, Drill::MaxOptions> OptionButtons{};
    QButtonGroup* Valaszadas = nullptr;
    QCheckBox* KisNagybetu = nullptr;
    QCheckBox* EkezetNelkul = nullptr;
    QCheckBox* Irasjelek = nullptr;
    QLabel* StatusPanel0 = nullptr;
    QLabel* StatusPanel1 = nullptr;
};
