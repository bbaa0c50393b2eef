#include "download/Letolt.h"

#include "download/Catalogue.h"
#include "editor/Teszt_Szerkeszt.h"
#include "platform/TableText.h"
#include "ui/GridSearchBox.h"
#include "ui/ImageList.h"
#include "ui/MessageBoxes.h"
#include "ui/ThemeDBGrid.h"

#include <QEvent>
#include <QFileInfo>
#include <QLabel>
#include <QTimer>
#include <exception>

bool LetoltDialogs::SaveDialog(FileDialogSettings& dialog) {
    const bool chosen = SaveFileDialog(dialog, owner_);
    // The keyboard comes back to the window also where no window manager hands it back.
    if (owner_ && owner_->isVisible())
        owner_->activateWindow();
    return chosen;
}

// ---- the commands -----------------------------------------------------------------------

const Tfrm_Letolt::ActionSpec Tfrm_Letolt::Actions[] = {
    {&Tfrm_Letolt::aFrissit,
     "aFrissit",
     "Lista frissítés",
     "Lista frissítés",
     ImageList::Frissit,
     {Qt::Key_F5},
     &Tfrm_Letolt::aFrissitExecute},
    // Enter of the main keys and of the keypad.
    {&Tfrm_Letolt::aLetolt,
     "aLetolt",
     "Letölt, megnyit",
     "",
     ImageList::Letolt,
     {Qt::Key_Return, Qt::Key_Enter},
     &Tfrm_Letolt::aLetoltExecute},
    {&Tfrm_Letolt::aBezar,
     "aBezar",
     "Bezár",
     "Bezár",
     ImageList::Bezar,
     {Qt::Key_Escape},
     &Tfrm_Letolt::aBezarExecute},
};

namespace {

constexpr QSize ToolButtonSize(79, 36);

} // namespace

// ---- the window -------------------------------------------------------------------------

Tfrm_Letolt::Tfrm_Letolt(const WindowSettings& settings, const LetoltSettings& letolt,
                         QWidget* parent)
    : QDialog(parent)
    , settings_(settings)
    , dialogs_(this)
    , progress_(this)
    , logic_(dialogs_, letolt) {
    logic_.Settings().Download.Progress = &progress_;
    setUpGridWindow(*this, FormName, fromTableText("Teszt állományok letöltése"),
                    TesztDesignFont());
    createGridActions(*this, Actions);
    createGridWidgets(*this, *this,
                      {fromTableText("Letölthető tesztek"),
                       {aFrissit, nullptr, aLetolt, nullptr, aBezar},
                       ToolButtonSize,
                       &logic_.Tbl(),
                       {"nyelv", "nev", "link"},
                       aLetolt,
                       {aFrissit, nullptr, aLetolt, nullptr, aBezar},
                       TesztDesignFont()});
    connectSearch();
    connect(&logic_, &LetoltLogic::positionChanged, this, &Tfrm_Letolt::showPosition);
    resize(DesignWidth, DesignHeight);
    DBGrid1->setFocus();
}

// The grid watches the table that the logic owns; it must let go before the logic, a
// member, dies ahead of the child widgets.
Tfrm_Letolt::~Tfrm_Letolt() {
    DBGrid1->SetDataSource(nullptr);
}

void Tfrm_Letolt::Megnyitas() {
    firstFetch_ = logic_.NoLocalCatalogue();
    try {
        logic_.Megnyitas();
    } catch (const std::exception& error) {
        ProgramErrorBox(error, this);
    }
    showPosition();
}

void Tfrm_Letolt::connectSearch() {
    new GridSearchBox(*this, *Edit1, *DBGrid1, settings_.HighlightColour,
                      {[this](std::string_view text) { logic_.Kereses(text); },
                       [this](std::string_view field) { logic_.TitleClick(field); }});
}

void Tfrm_Letolt::showPosition() {
    StatusPanel0->setText(logic_.PositionText());
    StatusPanel1->setText(logic_.EmptyListHint());
}

void Tfrm_Letolt::aFrissitExecute() {
    run([this] { logic_.aFrissitExecute(); });
    showFailure();
}

void Tfrm_Letolt::aLetoltExecute() {
    bool downloaded = false;
    run([&] { downloaded = logic_.aLetoltExecute(); });
    if (downloaded)
        accept();
    else
        showFailure();
}

void Tfrm_Letolt::showFailure() {
    if (!logic_.FailureMessage().isEmpty())
        HibaUzenet(toTableText(logic_.FailureMessage()), this);
}

// ---- showing and closing ----------------------------------------------------------------

void Tfrm_Letolt::showEvent(QShowEvent* event) {
    if (!shown_) {
        shown_ = true;
        FormShow();
    }
    QDialog::showEvent(event);
}

void Tfrm_Letolt::FormShow() {
    showGridWindow(*this,
                   {settings_.HighlightColour, settings_.FontSize, settings_.SettingsFile, FormName,
                    QSize(DesignWidth, DesignHeight), ToolButtonSize},
                   settings_.WorkArea, *this);
    // With no catalogue ever fetched the list would open empty: fetch it once the window is
    // up, so the progress window has its owner to stand over.
    if (firstFetch_) {
        firstFetch_ = false;
        QTimer::singleShot(0, this, [this] { aFrissitExecute(); });
    }
}

void Tfrm_Letolt::done(int result) {
    if (isVisible())
        saveGridWindowPlacement(*this, settings_.SettingsFile, FormName);
    QDialog::done(result);
}

// ---- grid -------------------------------------------------------------------------------

bool Tfrm_Letolt::eventFilter(QObject* watched, QEvent* event) {
    if (watched == DBGrid1 && event->type() == QEvent::Resize)
        fitColumns();
    return QDialog::eventFilter(watched, event);
}

void Tfrm_Letolt::fitColumns() {
    const std::array<int, 3> widths = LetoltLogic::ColumnWidths(DBGrid1->width());
    for (int column = 0; column < DBGrid1->ColumnCount() && column < 3; ++column)
        DBGrid1->setColumnWidth(column, widths[std::size_t(column)]);
}

QString TesztLetoltes(const WindowSettings& settings, const LetoltSettings& letolt,
                      QString* catalogueLanguage) {
    Tfrm_Letolt frm(settings, letolt);
    frm.Megnyitas();
    if (frm.exec() != QDialog::Accepted)
        return {};
    if (catalogueLanguage != nullptr)
        *catalogueLanguage = frm.logic().ResultLanguage();
    return frm.logic().ResultPath();
}
