/*
 * Puts reading aloud onto the main window as a thin mirror of a DrillSpeech. The constructor adds
 * the F12 action "Felolvas" to the window, runs DrillSpeech::aFelolvasExecute from it and calls
 * refresh on every changed signal. createCardButton and createSettingsGroup build the card's
 * button and the settings group; their controls send changes to DrillSpeech, and refresh writes
 * the speech state back into them. refresh may run before the settings group exists and then only
 * updates the action.
 */
#include "app/SpeechPanel.h"

#include "app/DrillSpeech.h"
#include "speech/Languages.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QIcon>
#include <QLabel>
#include <QSlider>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWidget>
#include <algorithm>

namespace {

QString utf8(const char* text) {
    return QString::fromUtf8(text);
}

// The theme's volume icon is preferred; without one, the style's standard volume icon is used.
QIcon speakerIcon(const QWidget& window) {
    QIcon icon = QIcon::fromTheme(QStringLiteral("audio-volume-high"));
    return icon.isNull() ? window.style()->standardIcon(QStyle::SP_MediaVolume) : icon;
}

// Reason labels are dark red, wrapped plain text and hidden; refresh shows one only when its text
// is not empty.
QLabel* reasonLabel(QWidget* parent, const char* name) {
    auto* label = new QLabel(parent);
    label->setObjectName(QLatin1String(name));
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setVisible(false);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, QColor(0x80, 0x00, 0x00));
    label->setPalette(palette);
    return label;
}

} // namespace

// The window is the QObject parent, so the panel goes with the window. The final refresh sets the
// action's enabled state and tooltip before any widget exists.
SpeechPanel::SpeechPanel(QWidget& window, DrillSpeech& speech)
    : QObject(&window)
    , speech_(speech) {
    aFelolvas_ = new QAction(utf8("Felolvas"), &window);
    aFelolvas_->setObjectName(QStringLiteral("aFelolvas"));
    aFelolvas_->setIconText(aFelolvas_->text());
    aFelolvas_->setShortcut(QKeySequence(Qt::Key_F12));
    aFelolvas_->setIcon(speakerIcon(window));
    aFelolvas_->setProperty("category", QStringLiteral("Teszt"));
    window.addAction(aFelolvas_);
    connect(aFelolvas_, &QAction::triggered, &speech_, &DrillSpeech::aFelolvasExecute);
    connect(&speech_, &DrillSpeech::changed, this, &SpeechPanel::refresh);
    refresh();
}

// The button's right edge sits at topRight. For example, topRight (700, 10) gives a 24×24 button
// from x 676 at y 10. It takes no focus, so clicking it leaves the keyboard focus where it was.
QToolButton* SpeechPanel::createCardButton(QWidget* parent, const QPoint& topRight) {
    auto* button = new QToolButton(parent);
    button->setObjectName(QStringLiteral("FelolvasButton"));
    button->setDefaultAction(aFelolvas_);
    button->setAutoRaise(true);
    button->setFocusPolicy(Qt::NoFocus);
    button->setIconSize(QSize(16, 16));
    button->setGeometry(topRight.x() - 24, topRight.y(), 24, 24);
    return button;
}

// The group is filled from the current speech state by the refresh at its end; until then refresh
// skips the controls.
QGroupBox* SpeechPanel::createSettingsGroup(QWidget* parent) {
    auto* group = new QGroupBox(utf8("Felolvasás"), parent);
    group->setObjectName(QStringLiteral("FelolvasasGroup"));
    auto* layout = new QVBoxLayout(group);

    automatic_ = new QCheckBox(utf8("Automatikus felolvasás"), group);
    automatic_->setObjectName(QStringLiteral("AutomatikusFelolvasas"));
    connect(automatic_, &QCheckBox::toggled, &speech_, &DrillSpeech::setAutomatic);
    layout->addWidget(automatic_);

    auto* speedLabel = new QLabel(utf8("Sebesség"), group);
    layout->addWidget(speedLabel);
    speed_ = new QSlider(Qt::Horizontal, group);
    speed_->setObjectName(QStringLiteral("Sebesseg"));
    speed_->setRange(SpeechSettings::MinSpeed, SpeechSettings::MaxSpeed);
    speed_->setPageStep(2);
    speed_->setTickPosition(QSlider::TicksBelow);
    speed_->setTickInterval(5);
    speedLabel->setBuddy(speed_);
    connect(speed_, &QSlider::valueChanged, &speech_, &DrillSpeech::setSpeed);
    layout->addWidget(speed_);

    const char* captions[] = {"Első nyelv hangja", "Második nyelv hangja"};
    // Sides are numbered 1 and 2 and stored at index side - 1.
    for (int side = 1; side <= 2; ++side) {
        auto* label = new QLabel(utf8(captions[side - 1]), group);
        layout->addWidget(label);
        QComboBox* box = new QComboBox(group);
        box->setObjectName(QStringLiteral("NyelvHangja%1").arg(side));
        box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        box->setMinimumContentsLength(8);
        label->setBuddy(box);
        // An item's data is a language code; "Nincs" carries an empty one. The handler ignores
        // activations while refreshing_ is set.
        connect(box, &QComboBox::activated, this, [this, box, side](int index) {
            if (!refreshing_ && index >= 0)
                speech_.setLanguage(side, box->itemData(index).toString());
        });
        languages_[side - 1] = box;
        layout->addWidget(box);
        reasons_[side - 1] = reasonLabel(group, side == 1 ? "NyelvHangja1Ok" : "NyelvHangja2Ok");
        layout->addWidget(reasons_[side - 1]);
    }
    engineReason_ = reasonLabel(group, "FelolvasoHiany");
    layout->addWidget(engineReason_);
    refresh();
    return group;
}

// "Nincs" first, then the languages that have a voice, by their Hungarian names.
void SpeechPanel::fillLanguages(QComboBox* box, int side) {
    QList<std::pair<QString, QString>> items;
    for (const QString& code : speech_.speaker().languages()) {
        const QString name = speech::languageName(code);
        // An item reads "name (code)", or just the code when languageName returns the code
        // unchanged.
        items.append({name == code ? code : QStringLiteral("%1 (%2)").arg(name, code), code});
    }
    std::sort(items.begin(), items.end(),
              [](const auto& a, const auto& b) { return a.first.localeAwareCompare(b.first) < 0; });
    items.prepend({utf8("Nincs"), QString()});
    // The list is rebuilt only when the codes differ in count or order, so repeated refreshes
    // leave an unchanged box alone.
    bool same = box->count() == items.size();
    for (int i = 0; same && i < items.size(); ++i)
        same = box->itemData(i).toString() == items[i].second;
    if (!same) {
        box->clear();
        for (const auto& [text, code] : items)
            box->addItem(text, code);
    }
    // A missing language, or a code not in the list, makes findData or the fallback give -1.
    const std::optional<QString> code = speech_.language(side);
    // A language without a voice (or none known) selects nothing; the reason below says why.
    box->setCurrentIndex(code ? box->findData(*code) : -1);
    // The box is disabled without an open test or while the speech engine is unavailable.
    box->setEnabled(!speech_.testPath().isEmpty() &&
                    speech_.speaker().state() != speech::SpeakerState::Unavailable);
}

void SpeechPanel::refresh() {
    refreshing_ = true;
    const bool enabled = speech_.aFelolvasEnabled();
    const QString reason = speech_.aFelolvasReason();
    aFelolvas_->setEnabled(enabled);
    // A disabled action explains itself through its tooltip; otherwise the tooltip is the action's
    // name.
    aFelolvas_->setToolTip(reason.isEmpty() ? aFelolvas_->text() : reason);
    if (automatic_ != nullptr) {
        automatic_->setChecked(speech_.settings().automatic);
        speed_->setValue(speech_.settings().speed);
        const bool unavailable = speech_.speaker().state() == speech::SpeakerState::Unavailable;
        for (int side = 1; side <= 2; ++side) {
            fillLanguages(languages_[side - 1], side);
            // When the engine is unavailable, the per-side reasons are cleared and the engine's
            // own reason is shown instead.
            const QString sideReason = unavailable ? QString() : speech_.sideReason(side);
            reasons_[side - 1]->setText(sideReason);
            reasons_[side - 1]->setVisible(!sideReason.isEmpty());
        }
        engineReason_->setText(unavailable ? speech_.speaker().reason() : QString());
        engineReason_->setVisible(unavailable);
    }
    refreshing_ = false;
}
