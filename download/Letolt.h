#pragma once

#include "download/DownloadProgressWindow.h"
#include "download/LetoltLogic.h"
#include "ui/GridWindow.h"
#include "ui/WindowSettings.h"

#include <QDialog>
#include <functional>

// The download window's question: the program's save dialog, modal to the window.
class LetoltDialogs final : public LetoltPrompts {
public:
    explicit LetoltDialogs(QWidget* owner)
        : owner_(owner) {}
    bool SaveDialog(FileDialogSettings& dialog) override;

private:
    QWidget* owner_;
};

// The download window "Teszt állományok letöltése": the tool bar, the title panel with the
// search box, the grid of the catalogue and the status bar. Everything it does is
// LetoltLogic's; the window wires widgets to it. Accepted exactly when a test was downloaded.
// The status bar's second panel says how to fill the list while it is empty. A window that
// finds no local catalogue fetches it as soon as it is shown.
class Tfrm_Letolt : public QDialog, public GridWindowWidgets {
public:
    static constexpr const char* FormName = "frm_Letolt";
    static constexpr int DesignWidth = 599;
    static constexpr int DesignHeight = 464;

    // The font size, the highlight colour and where the placement is kept come from the
    // window settings; the catalogue URL, the data folder and where the save dialog starts
    // from the download settings.
    Tfrm_Letolt(const WindowSettings& settings, const LetoltSettings& letolt,
                QWidget* parent = nullptr);
    ~Tfrm_Letolt() override;

    LetoltLogic& logic() { return logic_; }
    DownloadProgressWindow& progressWindow() { return progress_; }

    // Fills the list as the window opens; a local catalogue that cannot be read is shown in
    // the program-wide error box and the list stays empty.
    void Megnyitas();

    QAction* aFrissit;
    QAction* aLetolt;
    QAction* aBezar;

    // Every close, accepted or not, stores the placement.
    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    using ActionSpec = GridActionSpec<Tfrm_Letolt>;
    static const ActionSpec Actions[];

    void connectSearch();
    // A failed download or refresh says why in the error box "Hiba".
    void showFailure();

    void aFrissitExecute();
    void aLetoltExecute();
    void aBezarExecute() { reject(); }
    void run(const std::function<void()>& command) { runGridCommand(*this, command); }

    void FormShow();
    void fitColumns();
    void showPosition();

    WindowSettings settings_;
    LetoltDialogs dialogs_;
    DownloadProgressWindow progress_;
    LetoltLogic logic_;
    bool shown_ = false;
    bool firstFetch_ = false; // no local catalogue when the window opened
};

// Shows the download window modally and returns the full path of the test downloaded, or an
// empty text when nothing was. The catalogue's "nyelv" of the test goes to catalogueLanguage
// when it is given.
QString TesztLetoltes(const WindowSettings& settings, const LetoltSettings& letolt,
                      QString* catalogueLanguage = nullptr);
