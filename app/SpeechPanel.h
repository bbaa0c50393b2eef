#pragma once

#include <QObject>

class DrillSpeech;
class QAction;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QSlider;
class QToolButton;
class QWidget;

// The main window's widgets for reading aloud, wired to DrillSpeech: the command "Felolvas"
// (F12), the speaker button on the card and the group "Felolvasás" of the page "Teszt
// beállítás" (automatic reading, speed, each side's voice and why a side cannot be read).
class SpeechPanel : public QObject {
    Q_OBJECT

public:
    // The action is added to the window, so its shortcut works everywhere in it.
    SpeechPanel(QWidget& window, DrillSpeech& speech);

    QAction* action() const { return aFelolvas_; }
    // The small speaker button on the card, at the given top right corner.
    QToolButton* createCardButton(QWidget* parent, const QPoint& topRight);
    // The group for the settings page.
    QGroupBox* createSettingsGroup(QWidget* parent);

    // Brings every control up to date with DrillSpeech.
    void refresh();

private:
    void fillLanguages(QComboBox* box, int side);

    DrillSpeech& speech_;
    QAction* aFelolvas_ = nullptr;
    QCheckBox* automatic_ = nullptr;
    QSlider* speed_ = nullptr;
    QComboBox* languages_[2] = {nullptr, nullptr};
    QLabel* reasons_[2] = {nullptr, nullptr};
    QLabel* engineReason_ = nullptr;
    bool refreshing_ = false;
};
