// The main window's answer modes: the answer box under the question, the panel that shows the
// verdict or the options where the picture is, and the group "Válaszadás" of the settings page.

#include "app/AnswerSettings.h"
#include "app/Config.h"
#include "app/MainWindow.h"
#include "platform/TableText.h"

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The answer box spans the card just under the question, in client coordinates; it takes the place
// of DBText2, which refreshAnswer hides while the box is shown.
constexpr QRect AnswerBoxRect{40, 86, 652, 28};
// Below the drill buttons, over the picture, as high as the pages beside it.
constexpr QRect AnswerPanelRect{304, 176, 401, 213};

// verdictHtml indexes VerdictWords and VerdictColours by the numeric value of review::Verdict, so
// both arrays must follow the enum's order with one entry per verdict.
const char* const VerdictWords[] = {"Pontos", "Ékezethiba", "Elírás", "Hibás"};
const char* const VerdictColours[] = {"#007000", "#9a5a00", "#9a5a00", "#c00000"};
// These are option button backgrounds: green marks the right option once a choice is made, and red
// marks a wrong choice.
constexpr const char* RightColour = "#c8f0c8";
constexpr const char* WrongColour = "#f6c4c4";

QString utf8(const char* text) {
    return QString::fromUtf8(text);
}

// Panel labels wrap and take rich text by default; ExpectedLabel is switched back to plain text
// because the expected answer is inserted as it stands.
QLabel* panelLabel(QWidget* parent, const char* name) {
    auto* label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setWordWrap(true);
    label->setTextFormat(Qt::RichText);
    return label;
}

// For example, the verdict at index 3 gives a bold "Hibás" in #c00000, and an accepted answer adds
// " – elfogadva" after the bold part, outside the colour.
QString verdictHtml(review::Verdict verdict, bool accepted) {
    const auto index = static_cast<std::size_t>(verdict);
    QString html = QStringLiteral("<b style=\"color:%1\">%2</b>")
                       .arg(utf8(VerdictColours[index]), utf8(VerdictWords[index]));
    if (accepted)
        html += utf8(" – elfogadva");
    return html;
}

} // namespace

// Both widgets start hidden, and refreshAnswer decides what shows. Each edit the user makes goes
// to the drill through SetTypedText; textEdited is not emitted by setText, so refreshAnswer
// writing the drill's text back does not loop.
void Tfrm_Main::createAnswerPanel(QWidget* client) {
    ValaszEdit = new QLineEdit(client);
    ValaszEdit->setObjectName(QStringLiteral("ValaszEdit"));
    ValaszEdit->setGeometry(AnswerBoxRect);
    ValaszEdit->setPlaceholderText(utf8("Válasz (Enter: ellenőrzés)"));
    ValaszEdit->hide();
    connect(ValaszEdit, &QLineEdit::textEdited, this,
            [this](const QString& text) { drill_.SetTypedText(text); });

    // The panel fills its background so it covers the picture area it sits over.
    ValaszPanel = new QWidget(client);
    ValaszPanel->setObjectName(QStringLiteral("ValaszPanel"));
    ValaszPanel->setGeometry(AnswerPanelRect);
    ValaszPanel->setAutoFillBackground(true);
    auto* layout = new QVBoxLayout(ValaszPanel);
    layout->setContentsMargins(8, 4, 8, 4);
    VerdictLabel = panelLabel(ValaszPanel, "VerdictLabel");
    ExpectedLabel = panelLabel(ValaszPanel, "ExpectedLabel");
    ExpectedLabel->setTextFormat(Qt::PlainText);
    ComparisonLabel = panelLabel(ValaszPanel, "ComparisonLabel");
    layout->addWidget(VerdictLabel);
    layout->addWidget(ExpectedLabel);
    layout->addWidget(ComparisonLabel);
    // There is one button per Drill::MaxOptions slot. Index 0 becomes OptionButton1 with the
    // action aValasz1 on key 1. Each number action starts disabled; refreshAnswer enables only the
    // shown options' keys, and only until a choice is made.
    for (std::size_t i = 0; i < OptionButtons.size(); ++i) {
        auto* option = new QPushButton(ValaszPanel);
        option->setObjectName(QStringLiteral("OptionButton%1").arg(i + 1));
        // Chosen by a click or its number key (an action of the window, so the key chooses
        // at once); the keyboard focus stays where it was.
        option->setFocusPolicy(Qt::NoFocus);
        auto* numberKey = new QAction(this);
        numberKey->setObjectName(QStringLiteral("aValasz%1").arg(i + 1));
        numberKey->setShortcut(QKeySequence(static_cast<int>(Qt::Key_1 + i)));
        numberKey->setEnabled(false);
        addAction(numberKey);
        connect(numberKey, &QAction::triggered, option, &QPushButton::click);
        option->setStyleSheet(QStringLiteral("text-align: left; padding: 3px 6px;"));
        // The choice runs through runCommand, so an error from ChooseOption reaches the error box
        // and the card is brought up to date afterwards.
        connect(option, &QPushButton::clicked, this,
                [this, i] { runCommand([this, i] { drill_.ChooseOption(static_cast<int>(i)); }); });
        OptionButtons[i] = option;
        layout->addWidget(option);
    }
    ElfogadomButton = new QToolButton(ValaszPanel);
    ElfogadomButton->setObjectName(QStringLiteral("ElfogadomButton"));
    ElfogadomButton->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    ElfogadomButton->setFocusPolicy(Qt::NoFocus);
    // This relies on createActions having already made aElfogadom, because action() returns
    // nullptr for an unknown name. Both Return and the keypad Enter are bound with Ctrl.
    QAction* accept = action("aElfogadom");
    accept->setShortcuts(
        {QKeySequence(Qt::CTRL | Qt::Key_Return), QKeySequence(Qt::CTRL | Qt::Key_Enter)});
    accept->setIconText(utf8("Elfogadom (Ctrl+Enter)"));
    accept->setEnabled(false);
    ElfogadomButton->setDefaultAction(accept);
    layout->addWidget(ElfogadomButton, 0, Qt::AlignLeft);
    layout->addStretch(1);
    ValaszPanel->hide();
}

// Radio ids equal their item indexes, so a button id is the drill's ValaszadasIndex. idToggled
// fires for the unchecked button as well, so only the checked one is forwarded.
QWidget* Tfrm_Main::createAnswerGroup() {
    auto* group = new QGroupBox(utf8("Válaszadás"));
    group->setObjectName(QStringLiteral("RadioGroup2"));
    auto* layout = new QVBoxLayout(group);
    Valaszadas = new QButtonGroup(group);
    for (int index = 0; index < static_cast<int>(Drill::ValaszadasItems.size()); ++index) {
        auto* item = new QRadioButton(fromTableText(Drill::ValaszadasItems[index]), group);
        item->setObjectName(QStringLiteral("Valaszadas%1").arg(index));
        Valaszadas->addButton(item, index);
        layout->addWidget(item);
    }
    // ValaszadasIndex must lie within ValaszadasItems, or button() finds nothing to check.
    Valaszadas->button(drill_.ValaszadasIndex())->setChecked(true);
    connect(Valaszadas, &QButtonGroup::idToggled, this, [this](int index, bool checked) {
        if (checked)
            drill_.SetValaszadasIndex(index);
    });
    // Each row holds the member the box is stored in, its object name and its caption.
    const std::pair<QCheckBox**, std::pair<const char*, const char*>> switches[] = {
        {&KisNagybetu, {"KisNagybetu", "Kis- és nagybetű számít"}},
        {&EkezetNelkul, {"EkezetNelkul", "Ékezet nélkül is jó"}},
        {&Irasjelek, {"Irasjelek", "Írásjelek számítanak"}},
    };
    for (const auto& [box, what] : switches) {
        *box = new QCheckBox(utf8(what.second), group);
        (*box)->setObjectName(QString::fromLatin1(what.first));
        layout->addWidget(*box);
        // Any toggle rebuilds the whole CheckOptions from all three boxes. It can read all three
        // because toggles only arrive after the loop has created them.
        connect(*box, &QCheckBox::toggled, this, [this] {
            review::CheckOptions options;
            options.caseSensitive = KisNagybetu->isChecked();
            options.ignoreAccents = EkezetNelkul->isChecked();
            options.keepPunctuation = Irasjelek->isChecked();
            drill_.SetCheckOptions(options);
        });
    }
    return group;
}

// The stored mode and switches, onto the drill through the controls.
void Tfrm_Main::applyAnswerSettings() {
    // setChecked emits a signal only when the state changes, so the drill is also set directly; it
    // then gets the stored values even when the controls already matched them.
    const AnswerSettings settings = loadAnswerSettings(config().BeallitasFile);
    Valaszadas->button(settings.mode)->setChecked(true);
    KisNagybetu->setChecked(settings.options.caseSensitive);
    EkezetNelkul->setChecked(settings.options.ignoreAccents);
    Irasjelek->setChecked(settings.options.keepPunctuation);
    drill_.SetValaszadasIndex(settings.mode);
    drill_.SetCheckOptions(settings.options);
}

// The values are read from the drill, not from the controls.
void Tfrm_Main::storeAnswerSettings() {
    AnswerSettings settings;
    settings.mode = drill_.ValaszadasIndex();
    settings.options = drill_.CheckOptions();
    saveAnswerSettings(settings, config().BeallitasFile);
}

// While commands are disabled, the mode falls back to Kartya, so the picture shows and the panel
// stays hidden whatever mode is chosen.
void Tfrm_Main::refreshAnswer() {
    const int mode = drill_.CommandsEnabled() ? drill_.CardMode() : Drill::Kartya;
    const bool typed = mode == Drill::Begepeles;
    const bool choice = mode == Drill::Valasztas;
    Image1->setVisible(!typed && !choice);
    ValaszPanel->setVisible(typed || choice);
    ValaszEdit->setVisible(typed);

    const bool checked = drill_.AnswerChecked();
    if (typed) {
        // The answer box stands where the answer would: the panel shows the answer instead.
        DBText2->hide();
        // The text is only written when it differs, which keeps the cursor where the user left it
        // while typing.
        if (ValaszEdit->text() != drill_.TypedText())
            ValaszEdit->setText(drill_.TypedText());
        ValaszEdit->setReadOnly(checked);
        // Focus is taken only while the window is active and the answer is not yet checked, so the
        // box is not grabbed away from other windows or after the verdict.
        if (isActiveWindow() && QApplication::focusWidget() != ValaszEdit && !checked)
            ValaszEdit->setFocus();
        VerdictLabel->setText(checked ? verdictHtml(drill_.Verdict(), drill_.Accepted())
                                      : QString());
        // The expected answer appears after the check, or earlier when the drill marks DBText2
        // visible.
        const bool showExpected = checked || drill_.DBText2Visible();
        ExpectedLabel->setText(showExpected ? utf8("Helyes válasz: ") + drill_.ExpectedAnswer()
                                            : QString());
        // The letter comparison is shown only for a checked answer whose verdict is not Exact.
        const bool compare = checked && drill_.Verdict() != review::Verdict::Exact;
        ComparisonLabel->setText(compare ? utf8("Beírtad: ") +
                                               review::letterComparisonHtml(drill_.Comparison())
                                         : QString());
    }
    // In typed mode the verdict follows the check; in choice mode it appears once an option is
    // chosen; in card mode it stays hidden.
    VerdictLabel->setVisible(typed ? checked : choice && drill_.ChosenOption() >= 0);
    ExpectedLabel->setVisible(typed && !ExpectedLabel->text().isEmpty());
    ComparisonLabel->setVisible(typed && !ComparisonLabel->text().isEmpty());
    ElfogadomButton->setVisible(typed && checked);
    action("aElfogadom")->setEnabled(drill_.aElfogadomEnabled());

    const std::vector<QString>& options = drill_.Options();
    const int chosen = drill_.ChosenOption();
    if (choice && chosen >= 0)
        VerdictLabel->setText(verdictHtml(review::Verdict::Wrong, false));
    for (std::size_t i = 0; i < OptionButtons.size(); ++i) {
        QPushButton* option = OptionButtons[i];
        const bool shown = choice && i < options.size();
        option->setVisible(shown);
        // The number key's action is found by its object name among the window's direct children.
        findChild<QAction*>(QStringLiteral("aValasz%1").arg(i + 1), Qt::FindDirectChildrenOnly)
            ->setEnabled(shown && chosen < 0);
        if (!shown)
            continue;
        // Marked in words as well as colour: the right one and the wrong choice.
        QString mark;
        QString colour;
        // For example, with right option 1 and chosen 2, button 2 gets "✓" on green and button 3
        // gets "✗" on red. When the chosen option is the right one, the first branch marks it "✓".
        if (chosen >= 0 && static_cast<int>(i) == drill_.RightOption()) {
            mark = utf8(" ✓");
            colour = utf8(RightColour);
        } else if (static_cast<int>(i) == chosen) {
            mark = utf8(" ✗");
            colour = utf8(WrongColour);
        }
        // The caption reads, for example, "2  answer ✓": the number, two spaces, the option text
        // and the mark.
        const QString caption = QStringLiteral("%1  %2%3").arg(i + 1).arg(options[i], mark);
        // A "&" in a caption would make a shortcut of the letter after it.
        QString shownCaption = option->fontMetrics().elidedText(caption, Qt::ElideRight, 370);
        option->setText(shownCaption.replace(QLatin1Char('&'), QStringLiteral("&&")));
        option->setToolTip(options[i]);
        // After a choice, only the marked buttons stay enabled.
        option->setEnabled(chosen < 0 || !colour.isEmpty());
        option->setStyleSheet(
            QStringLiteral("text-align: left; padding: 3px 6px;") +
            (colour.isEmpty() ? QString() : QStringLiteral("background: %1;").arg(colour)));
    }
}
