/*
 * Builds the test editor window and connects its widgets to TesztLogic, which does the real work.
 * TesztDialogs carries out the logic's prompts with the program-wide boxes and dialogs, owned by
 * the window, and then hands the keyboard back to it. In the constructor, actions are made from
 * the Actions table before the widgets that list them. Then the search box and the logic's signals
 * are wired to the panels. Each command runs through runGridCommand. Closing always goes reject or
 * close, then closeEvent, then the logic's save question. The placement is saved and the dialog's
 * exec ended only when that question allows the window to close.
 */
#include "editor/Teszt.h"

#include "editor/Teszt_Szerkeszt.h"
#include "platform/TableText.h"
#include "ui/GridSearchBox.h"
#include "ui/ImageList.h"
#include "ui/MessageBoxes.h"
#include "ui/ThemeDBGrid.h"

#include <QCloseEvent>
#include <QLabel>
#include <QLineEdit>
#include <exception>

// ---- TesztDialogs -----------------------------------------------------------------------

int TesztDialogs::IgenNemMegse(std::string_view text, std::string_view caption) {
    // The answer is stored first so the owner is reactivated after the box has closed; the other
    // wrappers follow the same order.
    const int answer = ::IgenNemMegse(text, caption, owner_);
    takeKeyboardBack();
    return answer;
}

bool TesztDialogs::IgenNem(std::string_view text, std::string_view caption) {
    const bool yes = ::IgenNem(text, caption, owner_);
    takeKeyboardBack();
    return yes;
}

bool TesztDialogs::OpenDialog(FileDialogSettings& dialog) {
    const bool chosen = OpenFileDialog(dialog, owner_);
    takeKeyboardBack();
    return chosen;
}

bool TesztDialogs::SaveDialog(FileDialogSettings& dialog) {
    const bool chosen = SaveFileDialog(dialog, owner_);
    takeKeyboardBack();
    return chosen;
}

bool TesztDialogs::ParSzerkesztes(TMemTable& table) {
    // The window's settings go along, so the pair dialog uses the editor's font size and its saved
    // position.
    const bool confirmed = ::ParSzerkesztes(table, settings_, owner_);
    takeKeyboardBack();
    return confirmed;
}

// The editor takes the keyboard back when a box or dialog closes, also where no window
// manager hands it back, so the next shortcut (Insert, Ctrl+S) reaches it.
void TesztDialogs::takeKeyboardBack() const {
    // owner_ may be null, and an owner that is hidden is not raised.
    if (owner_ && owner_->isVisible())
        owner_->activateWindow();
}

// ---- the commands -----------------------------------------------------------------------

const Tfrm_Teszt::ActionSpec Tfrm_Teszt::Actions[] = {
    {&Tfrm_Teszt::aUj,
     "aUj",
     "Új sor",
     "Új sor",
     ImageList::UjSor,
     {Qt::Key_Insert},
     &Tfrm_Teszt::aUjExecute},
    {&Tfrm_Teszt::aSzerkeszt,
     "aSzerkeszt",
     "Szerkeszt",
     "Szerkeszt",
     ImageList::Szerkeszt,
     {Qt::Key_F2},
     &Tfrm_Teszt::aSzerkesztExecute},
    {&Tfrm_Teszt::aTorol,
     "aTorol",
     "Töröl",
     "Töröl",
     ImageList::Torol,
     {Qt::CTRL | Qt::Key_Delete},
     &Tfrm_Teszt::aTorolExecute},
    {&Tfrm_Teszt::aUjTeszt,
     "aUjTeszt",
     "Új teszt",
     "Új teszt",
     ImageList::UjTeszt,
     {Qt::CTRL | Qt::Key_N},
     &Tfrm_Teszt::aUjTesztExecute},
    {&Tfrm_Teszt::aMegnyit,
     "aMegnyit",
     "Megnyit",
     "Megnyit",
     ImageList::Megnyit,
     {Qt::CTRL | Qt::Key_O},
     &Tfrm_Teszt::aMegnyitExecute},
    {&Tfrm_Teszt::aMentes,
     "aMentes",
     "Mentés",
     "Mentés",
     ImageList::Mentes,
     {Qt::CTRL | Qt::Key_S},
     &Tfrm_Teszt::aMentesExecute},
    {&Tfrm_Teszt::aMentesMaskent,
     "aMentesMaskent",
     "Másként",
     "Mentés másként",
     ImageList::MentesMaskent,
     {Qt::SHIFT | Qt::CTRL | Qt::Key_S},
     &Tfrm_Teszt::aMentesMaskentExecute},
    {&Tfrm_Teszt::aImport,
     "aImport",
     "Import",
     "Import",
     ImageList::Import,
     {Qt::Key_F3},
     &Tfrm_Teszt::aImportExecute},
    {&Tfrm_Teszt::aBezar,
     "aBezar",
     "Bezár",
     "Bezár",
     ImageList::Bezar,
     {Qt::Key_Escape},
     &Tfrm_Teszt::aBezarExecute},
};

namespace {

// The same size is given to createGridWidgets and to showGridWindow, so the tool buttons keep it
// after the placement is restored.
constexpr QSize ToolButtonSize(53, 36);

} // namespace

// ---- the window -------------------------------------------------------------------------

Tfrm_Teszt::Tfrm_Teszt(const WindowSettings& settings, QWidget* parent,
                       review::PairChangeSink* pairChanges)
    : QDialog(parent)
    , settings_(settings)
    , dialogs_(this, settings)
    , logic_(dialogs_) {
    // logic_ was built from dialogs_, which works only because dialogs_ is declared before logic_.
    // A null sink is allowed.
    logic_.setPairChangeSink(pairChanges);
    setUpGridWindow(*this, FormName, fromTableText("Teszt szerkesztése"), TesztDesignFont());
    // This runs before createGridWidgets because the table's member pointers fill aUj and the
    // other actions, and the widget lists below read them.
    createGridActions(*this, Actions);
    // The title panel shows the file's name once the logic reports it.
    createGridWidgets(*this, *this,
                      {QString(),
                       {aUj, aSzerkeszt, aTorol, nullptr, aUjTeszt, aMegnyit, aMentes,
                        aMentesMaskent, nullptr, aImport, nullptr, aBezar},
                       ToolButtonSize,
                       &logic_.Tbl(),
                       {"nyelv1", "nyelv2"},
                       aSzerkeszt,
                       {aUj, aSzerkeszt, aTorol, nullptr, aUjTeszt, aMegnyit, nullptr, aMentes,
                        aMentesMaskent, nullptr, aBezar},
                       TesztDesignFont()});
    // Needs Edit1 and DBGrid1, which createGridWidgets has just made.
    connectSearch();
    connectLogic();
    resize(DesignWidth, DesignHeight);
    DBGrid1->setFocus();
}

// The grid watches the table that the logic owns; it must let go before the logic, a
// member, dies ahead of the child widgets.
Tfrm_Teszt::~Tfrm_Teszt() {
    DBGrid1->SetDataSource(nullptr);
}

void Tfrm_Teszt::connectSearch() {
    // Typed text goes to logic_.Kereses and a clicked column title to logic_.TitleClick, which
    // also re-sorts.
    new GridSearchBox(*this, *Edit1, *DBGrid1, settings_.HighlightColour,
                      {[this](std::string_view text) { logic_.Kereses(text); },
                       [this](std::string_view field) { logic_.TitleClick(field); }});
}

void Tfrm_Teszt::connectLogic() {
    connect(&logic_, &TesztLogic::fileNameChanged, this, &Tfrm_Teszt::showFileName);
    connect(&logic_, &TesztLogic::positionChanged, this, &Tfrm_Teszt::showPosition);
    // Called once directly so the panels show the untitled name and the position before any signal
    // arrives.
    showFileName();
    showPosition();
}

void Tfrm_Teszt::showFileName() {
    Panel1->setText(logic_.TitleText());
    StatusPanel1->setText(logic_.FilePanelText());
}

void Tfrm_Teszt::showPosition() {
    StatusPanel0->setText(logic_.PositionText());
}

// ---- showing and closing ----------------------------------------------------------------

void Tfrm_Teszt::showEvent(QShowEvent* event) {
    // Placement and font are applied on the first show only; a later show keeps whatever the user
    // made of the window.
    if (!shown_) {
        shown_ = true;
        FormShow();
    }
    QDialog::showEvent(event);
}

void Tfrm_Teszt::FormShow() {
    showGridWindow(*this,
                   {settings_.HighlightColour, settings_.FontSize, settings_.SettingsFile, FormName,
                    QSize(DesignWidth, DesignHeight), ToolButtonSize},
                   settings_.WorkArea, *this);
}

void Tfrm_Teszt::reject() {
    close();
}

void Tfrm_Teszt::closeEvent(QCloseEvent* event) {
    // Ignoring the event keeps the window open when the user cancelled or the save failed.
    if (!FormCloseQuery()) {
        event->ignore();
        return;
    }
    saveGridWindowPlacement(*this, settings_.SettingsFile, FormName);
    event->accept();
    // QDialog::done is called directly rather than reject, which here would call close again; done
    // ends exec with Rejected.
    QDialog::done(QDialog::Rejected);
}

bool Tfrm_Teszt::FormCloseQuery() {
    try {
        // Only std::exception is caught; any other exception thrown by the logic passes on to the
        // caller.
        return logic_.FormCloseQuery();
    } catch (const std::exception& error) {
        // A save that failed did not write the test: the window stays open.
        ProgramErrorBox(error, this);
        return false;
    }
}

// ---- grid and search box ----------------------------------------------------------------

bool Tfrm_Teszt::eventFilter(QObject* watched, QEvent* event) {
    if (watched == DBGrid1 && event->type() == QEvent::Resize)
        fitColumns();
    return QDialog::eventFilter(watched, event);
}

void Tfrm_Teszt::fitColumns() {
    // Every column gets the same width from the grid's width: a grid 303 wide leaves 263, half
    // rounded down is 131, and odd results are raised to 132.
    const int width = TesztLogic::ColumnWidth(DBGrid1->width());
    for (int column = 0; column < DBGrid1->ColumnCount(); ++column)
        DBGrid1->setColumnWidth(column, width);
}

void TesztSzerkeszto(const WindowSettings& settings, review::PairChangeSink* pairChanges) {
    // A stack window with no parent: exec blocks until closeEvent accepts, and the window is
    // destroyed on return.
    Tfrm_Teszt frm(settings, nullptr, pairChanges);
    frm.exec();
}
