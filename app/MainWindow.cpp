#include "app/MainWindow.h"

#include "app/AnswerSettings.h"
#include "app/Config.h"
#include "app/DrillButton.h"
#include "app/DrillSpeech.h"
#include "app/SpeechPanel.h"
#include "app/SqlExport.h"
#include "app/WheelToArrows.h"
#include "download/Letolt.h"
#include "editor/Teszt.h"
#include "output/FeladatlapNyomtatas.h"
#include "output/Hatarolt.h"
#include "output/ListaNyomtatas.h"
#include "output/Rezi2Ruva.h"
#include "platform/Error.h"
#include "platform/SaveBackup.h"
#include "platform/TableText.h"
#include "progress/HaladasWindow.h"
#include "review/ReviewSettings.h"
#include "speech/QtSpeaker.h"
#include "ui/ImageList.h"
#include "ui/Links.h"
#include "ui/Logo.h"
#include "ui/MenuBeallitas.h"
#include "ui/MessageBoxes.h"
#include "ui/Nevjegy.h"
#include "ui/WindowPlacement.h"

#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QClipboard>
#include <QCloseEvent>
#include <QDateTime>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QStatusBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <exception>
#include <initializer_list>
#include <optional>
#include <vector>

// The picture and the program icon are compiled into a static library; nothing else would
// pull them out of it. Q_INIT_RESOURCE must be used outside any namespace.
static void initVembaResources() {
    Q_INIT_RESOURCE(vemba);
}

// One command: the action's name, menu category, caption and hint (UTF-8; no hint: the
// caption), shortcut in portable text form, picture and handler. A command without a handler
// belongs to a window that is not part of the program yet: its action stays disabled, and
// naming the handler here is all it takes to enable it.
struct Tfrm_Main::ActionDescription {
    const char* name;
    const char* category;
    const char* caption;
    const char* hint;
    const char* shortcut;
    int image;
    Handler handler;
};

namespace {

constexpr int DefaultFontSize = 9;
constexpr int ToolBarHeight = 24;
constexpr int StatusBarHeight = 19;
constexpr int DirectionGroupHeight = 104;
constexpr int StatusPanel0Width = 150;
constexpr int BottomStripHeight = 20;
constexpr int NoticeWidth = 234;
constexpr int CounterBoxWidth = 153;
constexpr int CounterPixelSize = 27;
// Room for a counter caption in the largest font size the window is usually given.
constexpr int HeadingWidth = 225;
constexpr int HeadingHeight = 20;
constexpr std::string_view Separator = "-";

// Element positions in the client area (below the menu bar, the tool bar included).
constexpr QRect CardFrameRect{28, 40, 677, 93};
constexpr QPoint QuestionPos{40, 52};
constexpr QPoint AnswerPos{40, 84};
constexpr QRect SpeedButton1Rect{32, 120, 121, 49};
constexpr QRect SpeedButton2Rect{396, 120, 121, 49};
constexpr QRect SpeedButton3Rect{524, 120, 177, 49};
constexpr QRect PictureRect{304, 132, 401, 257};
constexpr QRect PagesRect{28, 180, 261, 209};
// The speaker button in the card frame's top right corner.
constexpr QPoint SpeakerButtonCorner{CardFrameRect.right() - 3, CardFrameRect.top() + 4};
// The speech engine starts this long after the window is first shown, so neither the start
// nor a quick close waits for it.
constexpr int SpeechStartDelayMs = 1000;

QString utf8(const char* text) {
    return QString::fromUtf8(text);
}

// The design font families; the first one found is used. Liberation Sans has the metrics of
// Arial, and stands in for both where the Windows fonts are missing.
QFont designFont(const char* family) {
    QFont font;
    font.setFamilies({utf8(family), QStringLiteral("Liberation Sans")});
    return font;
}

QFont designFont(const char* family, int pointSize) {
    QFont font = designFont(family);
    font.setPointSize(pointSize);
    return font;
}

QFont cardFont() {
    QFont font = designFont("Arial", Drill::DesignFontSize);
    font.setBold(true);
    return font;
}

QFont counterFont() {
    QFont font = designFont("Arial");
    font.setPixelSize(CounterPixelSize);
    font.setBold(true);
    return font;
}

// Only the weight is set, so the button keeps following the window's font otherwise.
QFont weightOnly(bool bold) {
    QFont font;
    font.setBold(bold);
    return font;
}

QLabel* plainLabel(QWidget* parent, const char* name, const QString& text = {}) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setTextFormat(Qt::PlainText);
    return label;
}

struct MenuDescription {
    const char* title;
    std::vector<const char*> items; // action names, "-" for a line
};

const MenuDescription MainMenu[] = {
    {"&File",
     {"aMegnyit", "aMegnyit2", "aMent", "-", "aLetolt", "-", "aNyomtat", "aNyomtatKep",
      "aFeladatlap", "-", "aExcelbe", "aHtml", "-", "aTesztSzerkeszto", "-", "aBezar"}},
    {"&Teszt",
     {"aEztMarTudom", "aMegnezem", "aJohetaKovetkezo", "-", "aFelolvas", "-", "aMaiIsmetles",
      "aHaladas"}},
    {"&Súgó", {"aHonlap", "aUjdonsag", "-", "aLevel", "-", "aNevjegy"}},
};

const char* const ToolBarItems[] = {"aMegnyit",
                                    "aMegnyit2",
                                    "aMent",
                                    "-",
                                    "aLetolt",
                                    "-",
                                    "aMaiIsmetles",
                                    "aHaladas",
                                    "-",
                                    "aTesztSzerkeszto",
                                    "-",
                                    "aNyomtat",
                                    "aNyomtatKep",
                                    "-",
                                    "aExcelbe",
                                    "aHtml",
                                    "-",
                                    "aHonlap",
                                    "aUjdonsag",
                                    "-",
                                    "aNevjegy",
                                    "-",
                                    "aBezar"};

// The commands that read the drill table to make an output; the drill keeps its place.
constexpr std::string_view OutputCommands[] = {"aNyomtat", "aNyomtatKep", "aFeladatlap",
                                               "aExcelbe", "aHtml",       "aSQLExp"};

bool isOutputCommand(std::string_view name) {
    return std::find(std::begin(OutputCommands), std::end(OutputCommands), name) !=
           std::end(OutputCommands);
}

} // namespace

std::span<const Tfrm_Main::ActionDescription> Tfrm_Main::actionTable() {
    using W = Tfrm_Main;
    static const ActionDescription table[] = {
        {"aMegnyit", "File", "Megnyit", nullptr, "Ctrl+O", ImageList::Megnyit, &W::aMegnyitExecute},
        {"aMegnyit2", "File", "Hozzányit...",
         "Jelenlegi megmaradt szavakhoz hozzákapcsolja a tesztet", "F7", ImageList::Hozzanyit,
         &W::aMegnyit2Execute},
        {"aMent", "File", "Pillanatnyi állapot mentése", nullptr, "Ctrl+S", ImageList::Mentes,
         &W::aMentExecute},
        {"aLetolt", "File", "Letölt", nullptr, "F9", ImageList::Letolt, &W::aLetoltExecute},
        {"aTesztSzerkeszto", "File", "Teszt szerkesztő", nullptr, "F8", ImageList::TesztSzerkeszto,
         &W::aTesztSzerkesztoExecute},
        {"aBezar", "File", "Bezár", nullptr, "", ImageList::Bezar, &W::aBezarExecute},
        {"aEztMarTudom", "Teszt", "Ezt már tudom", nullptr, "F2", ImageList::EztMarTudom,
         &W::aEztMarTudomExecute},
        {"aMegnezem", "Teszt", "Megnézem...", nullptr, "F3", ImageList::Megnezem,
         &W::aMegnezemExecute},
        {"aJohetaKovetkezo", "Teszt", "OK, jöhet a következő", nullptr, "F4",
         ImageList::JohetaKovetkezo, &W::aJohetaKovetkezoExecute},
        {"aHonlap", "Súgó", "Kelvarom honlapja", nullptr, "", ImageList::Honlap,
         &W::aHonlapExecute},
        {"aUjdonsag", "Súgó", "Újdonságok, verziókövetés", nullptr, "", ImageList::Ujdonsag,
         &W::aUjdonsagExecute},
        {"aLevel", "Súgó", "Levélküldés Kelvaromnak", nullptr, "", ImageList::Level,
         &W::aLevelExecute},
        {"aNevjegy", "Súgó", "Névjegy", nullptr, "", ImageList::Nevjegy, &W::aNevjegyExecute},
        {"aNyomtat", "File", "Nyomtat", nullptr, "Ctrl+P", ImageList::Nyomtat, &W::aNyomtatExecute},
        {"aNyomtatKep", "File", "Nyomtatási kép", nullptr, "Ctrl+K", ImageList::NyomtatasiKep,
         &W::aNyomtatKepExecute},
        {"aExcelbe", "File", "Excelbe...", nullptr, "Ctrl+E", ImageList::Excelbe,
         &W::aExcelbeExecute},
        {"aHtml", "File", "Html export", nullptr, "Ctrl+H", ImageList::Html, &W::aHtmlExecute},
        {"aSQLExp", "File", "SQL export", nullptr, "F6", ImageList::SQLExport, &W::aSQLExpExecute},
        {"aMaiIsmetles", "Teszt", "Mai ismétlés", "A ma esedékes szavak kikérdezése", "Ctrl+M",
         ImageList::Frissit, &W::aMaiIsmetlesExecute},
        {"aElfogadom", "Teszt", "Elfogadom", nullptr, "Ctrl+Return", ImageList::EztMarTudom,
         &W::aElfogadomExecute},
        {"aHaladas", "Teszt", "Haladás",
         "Előrejelzés, megtartás, tesztek és nehéz szavak az ismétlési naplóból", "Ctrl+G",
         ImageList::Haladas, &W::aHaladasExecute},
        {"aFeladatlap", "File", "Feladatlap nyomtatása...",
         "A teszt szavai kérdésként, üres sorral a válasznak", "", ImageList::Nyomtat,
         &W::aFeladatlapExecute},
    };
    return table;
}

Tfrm_Main::Tfrm_Main(std::shared_ptr<TStarterOpener> opener,
                     std::shared_ptr<speech::Speaker> speaker,
                     std::shared_ptr<speech::TestLanguages> testLanguages)
    : drill_(Beall())
    , opener_(opener)
    , Exe(std::move(opener))
    , splash_(LogoMegjelenites) {
    initVembaResources();
    setObjectName(QStringLiteral("frm_Main"));
    setWindowTitle(utf8(ProgramTitle));
    // A fixed single border with system menu and minimize box: no maximize box.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint);
    setFont(designFont("Segoe UI", 8));

    auto* client = new QWidget(this);
    client->setObjectName(QStringLiteral("client"));
    client->setFixedSize(ClientWidth, ClientHeight - StatusBarHeight);
    setCentralWidget(client);

    createActions();
    createSpeech(std::move(speaker), std::move(testLanguages));
    createMenu();
    createCard(client);
    createAnswerPanel(client);
    createPages(client);
    createToolBar(client);
    createBottomStrip(client);
    createStatusBar();
    connectDrill();
    fixClientSize();

    new WheelToArrows(this);
    QCoreApplication::instance()->installEventFilter(this);

    prepareDataFolder();
    BeallitasBetoltes(Beall(), config());
    applyAnswerSettings();
    speech_->setSettings(readSpeechSettings(config().BeallitasFile));
    createDialogs();
    createReviewLog();
}

// Every answer of every drill goes to the review log in the data folder, unless [Ismetles]
// Naplo is 0.
void Tfrm_Main::createReviewLog() {
    nowMs_ = [] { return QDateTime::currentMSecsSinceEpoch(); };
    reviewSettings_ = review::readReviewSettings(config().BeallitasFile);
    NaploCheck->setChecked(reviewSettings_.recording);
    RetentionSpin->setValue(qRound(reviewSettings_.retention * 100));
    IntervalSpin->setValue(reviewSettings_.maximumInterval);
    for (QObject* control :
         std::initializer_list<QObject*>{NaploCheck, RetentionSpin, IntervalSpin})
        control->blockSignals(false);
    reviewLog_ = std::make_unique<review::ReviewLog>(
        review::databasePath(config().AdatMappa), reviewSettings_,
        [this](const QString& message) { tellReviewNotice(message); });
    drill_.setAnswerSink(reviewLog_.get());
    connect(&drill_, &Drill::countersChanged, this, &Tfrm_Main::refreshDue);
    refreshDue();
}

// Told once the window is there: a notice while it is being made waits for its first show.
void Tfrm_Main::tellReviewNotice(const QString& message) {
    if (!shownOnce_)
        pendingNotices_ << message;
    else
        Uzenet(toTableText(message), this);
}

void Tfrm_Main::setClock(std::function<qint64()> nowMs) {
    nowMs_ = nowMs;
    drill_.setClock(std::move(nowMs));
    refreshDue();
}

void Tfrm_Main::refreshDue() {
    if (LabelEsedekes == nullptr || !reviewLog_)
        return;
    LabelEsedekes->setText(utf8("Esedékes ma: %1").arg(reviewLog_->dueCount(nowMs_())));
}

Tfrm_Main::~Tfrm_Main() {
    QCoreApplication::instance()->removeEventFilter(this);
}

QAction* Tfrm_Main::action(std::string_view name) const {
    const QString objectName =
        QString::fromLatin1(name.data(), static_cast<qsizetype>(name.size()));
    return findChild<QAction*>(objectName, Qt::FindDirectChildrenOnly);
}

void Tfrm_Main::runCommand(const std::function<void()>& command) {
    try {
        command();
    } catch (const std::exception& error) {
        refreshCard();
        ProgramErrorBox(error, this);
    }
    refreshCard();
}

void Tfrm_Main::openTest(const QString& path) {
    openDialog_.fileName = path;
    runCommand([&] {
        reviewLog_->restart();
        drill_.TesztMegnyitas(path, false);
    });
}

// Set-up.

// The speaker and the store are made here but opened only when used: the engine after the
// window is shown, the database when a test is opened.
void Tfrm_Main::createSpeech(std::shared_ptr<speech::Speaker> speaker,
                             std::shared_ptr<speech::TestLanguages> testLanguages) {
    speaker_ = speaker ? std::move(speaker) : std::make_shared<speech::QtSpeaker>();
    testLanguages_ = testLanguages ? std::move(testLanguages)
                                   : std::make_shared<speech::SqliteTestLanguages>(
                                         [] { return review::databasePath(config().AdatMappa); });
    speech_ = new DrillSpeech(drill_, *speaker_, *testLanguages_, this);
    speechPanel_ = new SpeechPanel(*this, *speech_);
}

void Tfrm_Main::speakAnswer() {
    speech_->speakAnswer();
}

void Tfrm_Main::createActions() {
    for (const ActionDescription& description : actionTable()) {
        auto* command = new QAction(utf8(description.caption), this);
        command->setObjectName(utf8(description.name));
        // The drill buttons show the caption as it is, its "..." included.
        command->setIconText(command->text());
        command->setToolTip(utf8(description.hint ? description.hint : description.caption));
        command->setShortcut(QKeySequence(utf8(description.shortcut), QKeySequence::PortableText));
        command->setIcon(ImageList::icon(description.image));
        command->setProperty("category", utf8(description.category));
        command->setProperty("imageIndex", description.image);
        command->setEnabled(description.handler != nullptr);
        if (const Handler handler = description.handler) {
            const bool output = isOutputCommand(description.name);
            connect(command, &QAction::triggered, this, [this, handler, output] {
                runCommand([this, handler, output] {
                    std::optional<Drill::KeepPlace> place;
                    if (output)
                        place.emplace(drill_);
                    (this->*handler)();
                });
            });
        }
        // Shortcuts work whether or not the command is in a menu or on the tool bar.
        addAction(command);
    }
}

void Tfrm_Main::createMenu() {
    QMenuBar* bar = menuBar();
    bar->setObjectName(QStringLiteral("MainMenu1"));
    for (const MenuDescription& description : MainMenu) {
        QMenu* menu = bar->addMenu(utf8(description.title));
        for (const char* item : description.items) {
            if (std::string_view(item) == Separator)
                menu->addSeparator();
            else
                menu->addAction(action(item));
        }
    }
}

void Tfrm_Main::createToolBar(QWidget* client) {
    auto* toolBar = new QToolBar(client);
    toolBar->setObjectName(QStringLiteral("ToolBar1"));
    toolBar->setGeometry(0, 0, ClientWidth, ToolBarHeight);
    toolBar->setMovable(false);
    toolBar->setFloatable(false);
    toolBar->setIconSize(QSize(16, 16));
    toolBar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    for (const char* item : ToolBarItems) {
        if (std::string_view(item) == Separator)
            toolBar->addSeparator();
        else
            toolBar->addAction(action(item));
    }
    // "Mai ismétlés" is the day's first command: its button shows its caption too.
    if (auto* today = qobject_cast<QToolButton*>(toolBar->widgetForAction(action("aMaiIsmetles"))))
        today->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
}

void Tfrm_Main::createCard(QWidget* client) {
    auto* picture = plainLabel(client, "Image1");
    Image1 = picture;
    picture->setGeometry(PictureRect);
    picture->setPixmap(QPixmap(QStringLiteral(":/vemba/kep.png")));

    auto* frame = new QFrame(client);
    frame->setObjectName(QStringLiteral("Shape1"));
    frame->setGeometry(CardFrameRect);
    frame->setFrameStyle(QFrame::Box | QFrame::Plain);
    frame->setAutoFillBackground(true);
    QPalette ground = frame->palette();
    ground.setColor(QPalette::Window, Qt::white);
    ground.setColor(QPalette::WindowText, QColor(0x80, 0x80, 0x80));
    frame->setPalette(ground);

    DBText1 = plainLabel(client, "DBText1");
    DBText1->move(QuestionPos);
    DBText2 = plainLabel(client, "DBText2");
    DBText2->move(AnswerPos);
    for (QLabel* label : {DBText1, DBText2})
        label->setFont(cardFont());

    const std::pair<QToolButton**, std::pair<const char*, QRect>> buttons[] = {
        {&SpeedButton1, {"aEztMarTudom", SpeedButton1Rect}},
        {&SpeedButton2, {"aMegnezem", SpeedButton2Rect}},
        {&SpeedButton3, {"aJohetaKovetkezo", SpeedButton3Rect}},
    };
    int number = 1;
    for (const auto& [button, what] : buttons) {
        *button = new DrillButton(client);
        (*button)->setObjectName(QStringLiteral("SpeedButton%1").arg(number++));
        (*button)->setGeometry(what.second);
        (*button)->setIconSize(QSize(32, 32));
        (*button)->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        // Like the classic speed buttons they stand for: clicked, never focused.
        (*button)->setFocusPolicy(Qt::NoFocus);
        (*button)->setDefaultAction(action(what.first));
    }
    speechPanel_->createCardButton(client, SpeakerButtonCorner);
}

void Tfrm_Main::createPages(QWidget* client) {
    auto* pages = new QTabWidget(client);
    pages->setObjectName(QStringLiteral("PageControl1"));
    pages->setGeometry(PagesRect);
    pages->addTab(createCountersPage(), QStringLiteral("Teszt"));
    // The settings page scrolls when its groups are taller than the page.
    auto* settings = new QScrollArea;
    settings->setObjectName(QStringLiteral("TabSheet2Scroll"));
    settings->setFrameShape(QFrame::NoFrame);
    settings->setWidgetResizable(true);
    settings->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    settings->setWidget(createDirectionPage());
    pages->addTab(settings, utf8("Teszt beállítás"));
}

QWidget* Tfrm_Main::createCountersPage() {
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("TabSheet1"));
    struct Counter {
        const char* headingName;
        const char* heading;
        const char* name;
        QLabel** label;
    };
    const Counter counters[] = {
        {"Label1", "Összes szó", "Label4", &Label4},
        {"Label2", "Ennyit tudok már", "Label5", &Label5},
        {"Label3", "Ennyit nem tudok még", "Label6", &Label6},
    };
    int top = 8;
    for (const Counter& counter : counters) {
        QLabel* heading = plainLabel(page, counter.headingName, utf8(counter.heading));
        heading->setGeometry(16, top, HeadingWidth, HeadingHeight);
        // Greyed: the captions are there to read, not to act on.
        heading->setEnabled(false);
        QLabel* number = plainLabel(page, counter.name, QStringLiteral("0"));
        *counter.label = number;
        number->setGeometry(16, top + 16, CounterBoxWidth, 34);
        number->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        number->setFont(counterFont());
        top += 56;
    }
    return page;
}

// The settings groups stand one below the other and scroll when the page is too short for
// them.
QWidget* Tfrm_Main::createDirectionPage() {
    auto* page = new QScrollArea;
    page->setObjectName(QStringLiteral("TabSheet2"));
    page->setFrameShape(QFrame::NoFrame);
    page->setWidgetResizable(true);
    page->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("TabSheet2Content"));
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(12, 10, 8, 10);
    auto* group = new QGroupBox(utf8("Kikérdezés"), content);
    group->setObjectName(QStringLiteral("RadioGroup1"));
    group->setFixedHeight(DirectionGroupHeight);
    column->addWidget(group);
    column->addWidget(createAnswerGroup());
    column->addWidget(createReviewGroup(content));
    column->addWidget(speechPanel_->createSettingsGroup(content));
    column->addStretch(1);
    page->setWidget(content);
    auto* layout = new QVBoxLayout(group);
    Kikerdezes = new QButtonGroup(group);
    for (int index = 0; index < static_cast<int>(Drill::KikerdezesItems.size()); ++index) {
        auto* item = new QRadioButton(fromTableText(Drill::KikerdezesItems[index]), group);
        Kikerdezes->addButton(item, index);
        layout->addWidget(item);
    }
    Kikerdezes->button(drill_.KikerdezesIndex())->setChecked(true);
    connect(Kikerdezes, &QButtonGroup::idToggled, this, [this](int index, bool checked) {
        if (checked)
            drill_.SetKikerdezesIndex(index);
    });
    return page;
}

// The review log's settings: recording on or off, the retention aimed at and the longest
// interval. A change is written to the settings file at once.
QGroupBox* Tfrm_Main::createReviewGroup(QWidget* page) {
    auto* group = new QGroupBox(utf8("Ismétlés"), page);
    group->setObjectName(QStringLiteral("IsmetlesGroup"));
    auto* layout = new QGridLayout(group);
    layout->setContentsMargins(6, 0, 6, 2);
    layout->setSpacing(2);
    NaploCheck = new QCheckBox(utf8("Naplózás"), group);
    NaploCheck->setObjectName(QStringLiteral("NaploCheck"));
    NaploCheck->setToolTip(utf8("Minden válasz bekerül az ismétlési naplóba (Vemba.db)"));
    RetentionSpin = new QSpinBox(group);
    RetentionSpin->setObjectName(QStringLiteral("RetentionSpin"));
    RetentionSpin->setRange(qRound(review::ReviewSettings::MinimumRetention * 100),
                            qRound(review::ReviewSettings::MaximumRetention * 100));
    RetentionSpin->setSuffix(QStringLiteral(" %"));
    RetentionSpin->setToolTip(utf8("Megtartás: a szavak ennyi százalékát tudja még, amikor "
                                   "esedékesek"));
    IntervalSpin = new QSpinBox(group);
    IntervalSpin->setObjectName(QStringLiteral("IntervalSpin"));
    IntervalSpin->setRange(1, 36500);
    IntervalSpin->setSuffix(utf8(" nap"));
    IntervalSpin->setToolTip(utf8("A leghosszabb időköz két ismétlés között"));
    layout->addWidget(NaploCheck, 0, 0);
    layout->addWidget(RetentionSpin, 0, 1);
    layout->addWidget(plainLabel(group, "IntervalLabel", utf8("Leghosszabb:")), 1, 0);
    layout->addWidget(IntervalSpin, 1, 1);
    // Quiet until the settings are read (createReviewLog).
    for (QObject* control :
         std::initializer_list<QObject*>{NaploCheck, RetentionSpin, IntervalSpin})
        control->blockSignals(true);
    connect(NaploCheck, &QCheckBox::toggled, this, &Tfrm_Main::reviewSettingsChanged);
    connect(RetentionSpin, &QSpinBox::valueChanged, this, &Tfrm_Main::reviewSettingsChanged);
    connect(IntervalSpin, &QSpinBox::valueChanged, this, &Tfrm_Main::reviewSettingsChanged);
    return group;
}

void Tfrm_Main::reviewSettingsChanged() {
    reviewSettings_.recording = NaploCheck->isChecked();
    reviewSettings_.retention = RetentionSpin->value() / 100.0;
    reviewSettings_.maximumInterval = IntervalSpin->value();
    runCommand([this] {
        reviewLog_->setSettings(reviewSettings_);
        refreshDue();
        review::writeReviewSettings(reviewSettings_, config().BeallitasFile);
    });
}

void Tfrm_Main::createBottomStrip(QWidget* client) {
    auto* strip = new QFrame(client);
    strip->setObjectName(QStringLiteral("Panel1"));
    strip->setGeometry(0, client->height() - BottomStripHeight, ClientWidth, BottomStripHeight);
    QLabel* notice = plainLabel(strip, "Label7", utf8(Links::MakerNotice));
    notice->setGeometry(ClientWidth - NoticeWidth, 0, NoticeWidth, BottomStripHeight);
    notice->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    notice->setContentsMargins(0, 0, 8, 0);
    notice->setEnabled(false);
    LabelEsedekes = plainLabel(strip, "LabelEsedekes");
    LabelEsedekes->setGeometry(28, 0, ClientWidth - NoticeWidth - 28, BottomStripHeight);
    LabelEsedekes->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
}

// The last test only pre-fills the open dialog; it is not opened.
void Tfrm_Main::createDialogs() {
    const std::string filter = "Teszt állományok (*.ask)|*.ask|Minden file (*.*)|*.*";
    for (FileDialogSettings* dialog : {&openDialog_, &saveDialog_}) {
        dialog->filter = filter;
        dialog->defaultExtension = QStringLiteral(".ask");
    }
    openDialog_.mustExist = true;
    openDialog_.fileName = Beall().UtolsoFile;
    saveDialog_.mustExist = false;
}

void Tfrm_Main::createStatusBar() {
    auto* bar = new QStatusBar(this);
    bar->setObjectName(QStringLiteral("StatusBar1"));
    bar->setSizeGripEnabled(false);
    bar->setFixedHeight(StatusBarHeight);
    StatusPanel0 = plainLabel(bar, "StatusPanel0");
    StatusPanel0->setFixedWidth(StatusPanel0Width);
    StatusPanel1 = plainLabel(bar, "StatusPanel1");
    for (QLabel* panel : {StatusPanel0, StatusPanel1})
        panel->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    bar->addWidget(StatusPanel0);
    bar->addWidget(StatusPanel1, 1);
    setStatusBar(bar);
}

void Tfrm_Main::connectDrill() {
    connect(&drill_, &Drill::cardChanged, this, &Tfrm_Main::scheduleCardRefresh);
    connect(&drill_, &Drill::emphasisChanged, this, &Tfrm_Main::refreshEmphasis);
    connect(&drill_, &Drill::countersChanged, this, &Tfrm_Main::refreshCounters);
    connect(&drill_, &Drill::commandsEnabledChanged, this, &Tfrm_Main::refreshCommandsEnabled);
    connect(&drill_, &Drill::statusChanged, this, &Tfrm_Main::refreshStatus);
    connect(&drill_, &Drill::finished, this, &Tfrm_Main::showFinished);
    connect(&drill_, &Drill::answerChanged, this, &Tfrm_Main::scheduleCardRefresh);
    connect(&drill_, &Drill::answerChecked, this, &Tfrm_Main::speakAnswer);
    refreshCard();
    refreshEmphasis();
    refreshCounters();
    refreshCommandsEnabled(drill_.CommandsEnabled());
    refreshStatus();
}

// The layout is fixed, but the status bar and the direction group grow to the font they
// show, so that a larger font is not cut at the bottom; the window grows with the status bar.
void Tfrm_Main::fitToFont() {
    // The status bar keeps 3 pixels above its panels and 2 below them.
    const int panel = fontMetrics().height() + 2 * StatusPanel0->frameWidth();
    statusBar()->setFixedHeight(std::max(StatusBarHeight, panel + 5));
    auto* group = findChild<QGroupBox*>(QStringLiteral("RadioGroup1"));
    group->setFixedHeight(std::max(DirectionGroupHeight, group->sizeHint().height()));
    for (const char* name : {"Label1", "Label2", "Label3"}) {
        auto* heading = findChild<QLabel*>(QLatin1String(name));
        heading->setFixedHeight(std::max(HeadingHeight, heading->fontMetrics().height()));
    }
    // A drill button too narrow for a word of its bold caption ("Megnézem...") grows to the
    // left, into the free room beside the counters, so the word is not broken.
    for (QToolButton* button : {SpeedButton1, SpeedButton2, SpeedButton3}) {
        QFont bold = button->font();
        bold.setBold(true);
        const QRect design = button->geometry();
        const int needed = static_cast<DrillButton*>(button)->widthForWholeWords(bold);
        if (needed > design.width())
            button->setGeometry(design.right() + 1 - needed, design.top(), needed, design.height());
    }
}

// The menu bar sits above the client area, so the window is the client area and the menu.
void Tfrm_Main::fixClientSize() {
    setFixedSize(ClientWidth, menuBar()->sizeHint().height() + ClientHeight - StatusBarHeight +
                                  statusBar()->maximumHeight());
}

// Showing and closing.

void Tfrm_Main::showEvent(QShowEvent* event) {
    if (!shownOnce_) {
        shownOnce_ = true;
        applyFirstShow();
    }
    QMainWindow::showEvent(event);
}

void Tfrm_Main::applyFirstShow() {
    QFont sized = font();
    sized.setPointSize(Beall().BetuMeret > 0 ? Beall().BetuMeret : DefaultFontSize);
    setFont(sized);
    MenuBeallitas(this);
    fitToFont();
    refreshStatus();
    fixClientSize();
    restorePlacement(*this, config().BeallitasFile, "frm_Main", config().MunkaTerulet);
    if (splash_)
        splash_();
    const QStringList notices = std::exchange(pendingNotices_, {});
    for (const QString& notice : notices)
        Uzenet(toTableText(notice), this);
    QTimer::singleShot(SpeechStartDelayMs, speaker_.get(), &speech::Speaker::prepare);
}

// The settings are written whichever way the window is closed. A failed write is shown, but
// does not keep the window open: the program could not be ended otherwise.
void Tfrm_Main::closeEvent(QCloseEvent* event) {
    drill_.FinishAnswer();
    speech_->stop();
    // "Haladás" open at the end is stored where it is, as closing it would.
    if (haladas_ != nullptr && haladas_->isVisible())
        haladas_->close();
    try {
        BeallitasMentes(Beall(), config().BeallitasFile);
        storeAnswerSettings();
        writeSpeechSettings(speech_->settings(), config().BeallitasFile);
    } catch (const std::exception& error) {
        ProgramErrorBox(error, this);
    }
    QMainWindow::closeEvent(event);
}

// Commands.

void Tfrm_Main::aMegnyitExecute() {
    if (OpenFileDialog(openDialog_, this)) {
        reviewLog_->restart();
        drill_.TesztMegnyitas(openDialog_.fileName, false);
    }
}

void Tfrm_Main::aMegnyit2Execute() {
    if (OpenFileDialog(openDialog_, this)) {
        reviewLog_->restart();
        drill_.TesztMegnyitas(openDialog_.fileName, true);
    }
}

void Tfrm_Main::aMentExecute() {
    requireTest();
    if (saveDialog_.fileName.isEmpty() && saveDialog_.initialDir.isEmpty())
        saveDialog_.initialDir = QFileInfo(Beall().UtolsoFile).absolutePath();
    if (SaveFileDialog(saveDialog_, this))
        drill_.Tbl().SaveToFile(saveDialog_.fileName);
}

// Nothing downloaded (Esc, a failed download) leaves the drill as it was.
void Tfrm_Main::aLetoltExecute() {
    QString catalogueLanguage;
    const QString path = TesztLetoltes(windowSettings(), letoltSettings(), &catalogueLanguage);
    if (path.isEmpty())
        return;
    reviewLog_->restart();
    speech_->expectDownload(path, catalogueLanguage);
    drill_.TesztMegnyitas(path, false);
}

// The editor works on a table of its own: the drill is not touched. The cards of the pairs
// its saves change follow them in the review log.
void Tfrm_Main::aTesztSzerkesztoExecute() {
    TesztSzerkeszto(windowSettings(), reviewLog_.get());
}

// A drill of exactly the cards due by the end of the learning day, each in its own
// direction.
void Tfrm_Main::aMaiIsmetlesExecute() {
    review::ReviewDb* database = reviewLog_->database();
    if (database == nullptr) {
        Uzenet("Az ismétlési napló ki van kapcsolva, vagy nem érhető el.", this);
        return;
    }
    std::vector<review::Card> due;
    try {
        due = database->dueCards(nowMs_());
    } catch (const review::ReviewDbError& error) {
        HibaUzenet(toTableText(utf8("Az ismétlési napló nem olvasható: %1").arg(error.detail())),
                   this);
        return;
    }
    if (due.empty()) {
        Uzenet("Ma nincs több esedékes szó.", this);
        refreshDue();
        return;
    }
    std::vector<DrillCard> cards;
    cards.reserve(due.size());
    for (const review::Card& card : due)
        cards.push_back({card.question, card.answer, card.direction, card.testPath});
    reviewLog_->restart();
    drill_.IsmetlesMegnyitas(cards, utf8("Mai ismétlés"));
}

// "Haladás": one window, shown again where it was when opened again.
void Tfrm_Main::aHaladasExecute() {
    if (haladas_ == nullptr) {
        HaladasWindow::Context context;
        context.database = [this] { return reviewLog_ ? reviewLog_->database() : nullptr; };
        context.nowMs = [this] { return nowMs_(); };
        context.settingsFile = config().BeallitasFile;
        context.workArea = config().MunkaTerulet;
        context.pointSize = Beall().BetuMeret > 0 ? Beall().BetuMeret : DefaultFontSize;
        haladas_ = new HaladasWindow(std::move(context), this);
        connect(&drill_, &Drill::countersChanged, haladas_, &HaladasWindow::scheduleRefresh);
        connect(haladas_, &HaladasWindow::drillRequested, this, &Tfrm_Main::drillHardWords);
    }
    haladas_->show();
    haladas_->raise();
    haladas_->activateWindow();
}

// The hard words of "Haladás" drilled as "Mai ismétlés" drills the due ones: each card in
// its own direction.
void Tfrm_Main::drillHardWords(const std::vector<progress::HardCard>& hard) {
    if (hard.empty())
        return;
    std::vector<DrillCard> cards;
    cards.reserve(hard.size());
    for (const progress::HardCard& card : hard)
        cards.push_back({card.question, card.answer, card.direction, card.testPath});
    reviewLog_->restart();
    drill_.IsmetlesMegnyitas(cards, utf8("Nehéz szavak"));
    activateWindow();
    raise();
}

// The exam sheet of the drill's pairs in its shuffled order, asked as the drill asks
// ("Vegyesen" as the first language).
void Tfrm_Main::aFeladatlapExecute() {
    FeladatlapNyomtatas(drill_.Tbl(), drill_.StatusPanelText(0),
                        drill_.KikerdezesIndex() == Drill::MasodikNyelv, this);
}

void Tfrm_Main::aBezarExecute() {
    close();
}

void Tfrm_Main::aEztMarTudomExecute() {
    drill_.aEztMarTudomExecute();
}

void Tfrm_Main::aMegnezemExecute() {
    drill_.aMegnezemExecute();
}

void Tfrm_Main::aJohetaKovetkezoExecute() {
    drill_.aJohetaKovetkezoExecute();
}

void Tfrm_Main::aHonlapExecute() {
    LinkInditas(Links::Honlap);
}

void Tfrm_Main::aUjdonsagExecute() {
    LinkInditas(Links::Honlap);
}

void Tfrm_Main::aLevelExecute() {
    LinkInditas(Links::LevelCim());
}

void Tfrm_Main::aNevjegyExecute() {
    Nevjegy();
}

// The export dialog on the drill table, in the drill's order.
void Tfrm_Main::aExcelbeExecute() {
    requireTest();
    HataroltExport(drill_.Tbl(), QString(), windowSettings(), this, opener_);
}

void Tfrm_Main::aSQLExpExecute() {
    requireTest();
    const std::string text = SQLExportText(drill_.Tbl());
    QGuiApplication::clipboard()->setText(fromTableText(text));
}

// The page of the drill in its shuffled order, the second language first when the direction
// is "Második nyelv"; the test's file name is the title.
void Tfrm_Main::aHtmlExecute() {
    requireTest();
    const bool masodikElol = drill_.KikerdezesIndex() == Drill::MasodikNyelv;
    HtmlKiiras(drill_.Tbl(), NyelvOszlopok(masodikElol), toTableText(drill_.StatusPanelText(0)), {},
               {}, Exe, windowSettings(), this);
}

void Tfrm_Main::aElfogadomExecute() {
    drill_.aElfogadomExecute();
}

void Tfrm_Main::aNyomtatExecute() {
    ListaNyomtatasDrill(true);
}

void Tfrm_Main::aNyomtatKepExecute() {
    ListaNyomtatasDrill(false);
}

// The word list of the drill in its shuffled order, titled with the test's file name, its
// columns in the order of the direction ("Vegyesen" as the first language first).
void Tfrm_Main::ListaNyomtatasDrill(bool print) {
    requireTest();
    const bool secondFirst = drill_.KikerdezesIndex() == Drill::MasodikNyelv;
    ListaNyomtatas(drill_.Tbl(), toTableText(drill_.StatusPanelText(0)),
                   secondFirst ? "nyelv2" : "nyelv1", secondFirst ? "nyelv1" : "nyelv2", print,
                   this);
}

// The commands that work on the drill's pairs say so plainly before a test is open.
void Tfrm_Main::requireTest() const {
    if (!drill_.Tbl().Active())
        throw VembaError("Nincs megnyitott teszt.");
}

void Tfrm_Main::reportInterruptedSaves() {
    for (const InterruptedSave& save : interruptedSaves(config().AdatMappa)) {
        HibaUzenet(interruptedSaveMessage(save), this);
        forgetInterruptedSave(save);
    }
}

void Tfrm_Main::LinkInditas(std::string_view address) {
    Exe.SetDefaultDir(toTableText(config().ProgramMappa));
    Exe.SetCommand(std::string(address));
    Exe.Inditas();
}

// Enter.

void Tfrm_Main::FormKeyPress(char key) {
    runCommand([this, key] { drill_.FormKeyPress(key); });
}

// A key press that a control ignores goes on to its parent, through the application's event
// filters again; only its first delivery is a key press of the user's.
bool Tfrm_Main::isFirstDelivery(QObject* receiver, const QEvent* event) {
    auto* widget = static_cast<QWidget*>(receiver);
    auto* last = qobject_cast<QWidget*>(lastKeyReceiver_.data());
    if (event == lastKey_ && last != nullptr && widget->isAncestorOf(last))
        return false;
    lastKey_ = event;
    lastKeyReceiver_ = receiver;
    return true;
}

bool Tfrm_Main::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyRelease) {
        lastKey_ = nullptr;
        lastKeyReceiver_ = nullptr;
    }
    if (event->type() != QEvent::KeyPress || !watched->isWidgetType())
        return false;
    if (static_cast<QWidget*>(watched)->window() != this || !isFirstDelivery(watched, event))
        return false;
    const auto* key = static_cast<const QKeyEvent*>(event);
    const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
    if (enter && !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier)))
        FormKeyPress('\r');
    return false;
}

// Mirroring the drill.

// The drill announces every step of its passes over the table; the card is drawn once the
// command has ended, and at the latest when the event loop runs again.
void Tfrm_Main::scheduleCardRefresh() {
    if (cardDirty_)
        return;
    cardDirty_ = true;
    QMetaObject::invokeMethod(this, &Tfrm_Main::refreshCard, Qt::QueuedConnection);
}

void Tfrm_Main::refreshCard() {
    cardDirty_ = false;
    const std::pair<QLabel*, std::pair<std::string, int>> labels[] = {
        {DBText1, {drill_.DBText1Text(), drill_.DBText1FontSize()}},
        {DBText2, {drill_.DBText2Text(), drill_.DBText2FontSize()}},
    };
    for (const auto& [label, shown] : labels) {
        QFont sized = label->font();
        sized.setPointSize(shown.second);
        label->setFont(sized);
        label->setText(fromTableText(shown.first));
        label->adjustSize();
    }
    DBText2->setVisible(drill_.DBText2Visible());
    refreshAnswer();
    speech_->cardShown();
}

void Tfrm_Main::refreshEmphasis() {
    SpeedButton2->setFont(weightOnly(drill_.SpeedButton2Bold()));
    SpeedButton3->setFont(weightOnly(drill_.SpeedButton3Bold()));
}

void Tfrm_Main::refreshCounters() {
    Label4->setText(fromTableText(drill_.Label4Text()));
    Label5->setText(fromTableText(drill_.Label5Text()));
    Label6->setText(fromTableText(drill_.Label6Text()));
}

void Tfrm_Main::refreshCommandsEnabled(bool enabled) {
    for (const char* name : {"aEztMarTudom", "aMegnezem", "aJohetaKovetkezo"})
        action(name)->setEnabled(enabled);
}

// Panel 0 grows from its design width to the whole file name, up to half the window; a name
// longer still loses its middle, and the panel's tip shows it whole.
void Tfrm_Main::refreshStatus() {
    const QString fileName = drill_.StatusPanelText(0);
    // The frame, the margins and the indent a framed label keeps (half an "x" on each side).
    const QMargins margins = StatusPanel0->contentsMargins();
    const int frame = 2 * StatusPanel0->frameWidth() + 2 * StatusPanel0->margin() + margins.left() +
                      margins.right() +
                      StatusPanel0->fontMetrics().horizontalAdvance(QLatin1Char('x')) + 2;
    const int wanted = StatusPanel0->fontMetrics().horizontalAdvance(fileName) + frame;
    const int width = std::clamp(wanted, StatusPanel0Width, ClientWidth / 2);
    StatusPanel0->setFixedWidth(width);
    StatusPanel0->setText(wanted <= width ? fileName
                                          : StatusPanel0->fontMetrics().elidedText(
                                                fileName, Qt::ElideMiddle, width - frame));
    StatusPanel0->setToolTip(fileName);
    StatusPanel1->setText(drill_.StatusPanelText(1));
}

void Tfrm_Main::showFinished(const std::string& message) {
    refreshCard();
    Uzenet(message, this);
}
