/*
 * Builds the export dialog by hand at fixed design coordinates, fills a checkable list with the
 * table's field names, and on "Export indítás" picks one of three writers from the file name: the
 * .xls worksheet object, the .xlsx workbook object, or a TDelimitedTextExport created for that
 * run. The list, radio groups, check boxes and combo box are read only when an export starts,
 * through textOptions for text or through the begin-export hook for workbooks. exporting_,
 * closeResult_ and done work together so that a close requested while events are let through
 * during an export waits until the export returns. The font size and position come from the
 * WindowSettings copy and are applied on the first show.
 */
#include "output/Hatarolt.h"

#include "platform/TableText.h"
#include "ui/DialogFont.h"
#include "ui/FocusColour.h"
#include "ui/ImageList.h"
#include "ui/MessageBoxes.h"
#include "ui/ShellFolders.h"
#include "ui/WindowPlacement.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFocusEvent>
#include <QFontMetrics>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <exception>

namespace {

// The strip at the bottom reserved for the progress bar; the field list ends where it begins.
constexpr int ProgressBarHeight = 17;

// Pairs of description and pattern separated by '|', in the order the save dialog lists them; csv
// comes first, matching the default extension set in the constructor.
const char* const SaveFilter = "CSV állományok (*.csv)|*.csv|Text állományok "
                               "(*.txt)|*.txt|Excel munkalap (*.xls)|*.xls|Excel "
                               "munkafüzet (*.xlsx)|*.xlsx|Minden állomány (*.*)|*.*";
// Appended to the file name in the message after a successful text export.
const char* const DoneMessage = " file kész.";

QString utf8(const char* text) {
    return QString::fromUtf8(text);
}

// Segoe UI with a character height of 11 pixels, Liberation Sans (Arial's metrics) where it
// is missing; the shown size comes from the settings when the dialog is first shown.
QFont designFont() {
    QFont font;
    font.setFamilies({QStringLiteral("Segoe UI"), QStringLiteral("Liberation Sans")});
    font.setPixelSize(11);
    return font;
}

template <class W>
W* placed(W* widget, const char* name, int left, int top, int width, int height) {
    widget->setObjectName(QLatin1String(name));
    widget->setGeometry(left, top, width, height);
    return widget;
}

QPushButton* button(QWidget* parent, const char* name, const char* caption, QRect rect) {
    auto* b = new QPushButton(utf8(caption), parent);
    return placed(b, name, rect.x(), rect.y(), rect.width(), rect.height());
}

QCheckBox* checkBox(QWidget* parent, const char* name, const char* caption, int top) {
    // Every option box sits at x 136 and is 409 by 17 pixels; callers space them 20 pixels apart.
    return placed(new QCheckBox(utf8(caption), parent), name, 136, top, 409, 17);
}

// A radio group: the caption and its items one under the other, evenly spread, the first
// item of the group numbered 0.
QGroupBox* radioGroup(QWidget* parent, const char* name, const char* caption,
                      std::initializer_list<const char*> items, QButtonGroup*& group, QRect rect) {
    auto* box = placed(new QGroupBox(utf8(caption), parent), name, rect.x(), rect.y(), rect.width(),
                       rect.height());
    // The group is parented to the box, so Qt deletes it with the box; its ids 0, 1, … are the
    // indexes textOptions uses in the choice tables.
    group = new QButtonGroup(box);
    auto* layout = new QVBoxLayout(box);
    int id = 0;
    for (const char* item : items) {
        auto* radio = new QRadioButton(utf8(item), box);
        // The dialog filters every radio's events, so eventFilter can move Tab focus onto the
        // checked item.
        radio->installEventFilter(parent);
        group->addButton(radio, id++);
        // Equal stretch spreads the items evenly over the box height.
        layout->addWidget(radio, 1);
    }
    return box;
}

} // namespace

Tfrm_Hatarolt::Tfrm_Hatarolt(TMemTable& table, const QString& fileName,
                             const WindowSettings& settings, QWidget* parent,
                             std::shared_ptr<TStarterOpener> opener)
    : QDialog(parent)
    , Exe(std::move(opener))
    , table_(table)
    , settings_(settings) {
    // FormName also keys the stored window position in the settings file.
    setObjectName(QLatin1String(FormName));
    setWindowTitle(utf8("Határolt szöveg export"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    // The font is set before the controls exist, so every child inherits it.
    setFont(designFont());
    setFixedSize(DesignWidth, DesignHeight);
    // The controls must exist before fillFieldList and the file name below, which write into them.
    createControls();

    // The workbooks: no columns and no title of their own; bold 10-point Arial title and
    // header.
    for (TxlBand* band :
         {static_cast<TxlBand*>(&DataToXLS1.Title), static_cast<TxlBand*>(&DataToXLS1.Header),
          static_cast<TxlBand*>(&DataToXLSX1.Title), static_cast<TxlBand*>(&DataToXLSX1.Header)}) {
        band->Font.Name = "Arial";
        band->Font.Size = 10;
        band->Font.Bold = true;
    }
    for (TDataExport* workbook :
         {static_cast<TDataExport*>(&DataToXLS1), static_cast<TDataExport*>(&DataToXLSX1)})
        workbook->OnBeginExport = [this](TDataExport& w) { DataToXLS1BeginExport(w); };
    // Each written record steps the progress bar; the .xlsx handler also lets events through.
    DataToXLS1.AfterWriteRecord = [this](TDataExport&) { DataToXLS1AfterWriteRecord(); };
    DataToXLSX1.AfterWriteRecord = [this](TDataExport&) { DataToXLSX1AfterWriteRecord(); };

    SaveDialog1.defaultExtension = QStringLiteral("csv");
    SaveDialog1.filter = SaveFilter;
    SaveDialog1.mustExist = false;

    fillFieldList();
    const QString initial =
        fileName.isEmpty() ? JavasoltMappa() + QStringLiteral("/File001.csv") : fileName;
    Edit1->setText(initial);
    // The save dialog starts from the same name the edit box shows.
    SaveDialog1.fileName = initial;
}

Tfrm_Hatarolt::~Tfrm_Hatarolt() = default;

void Tfrm_Hatarolt::createControls() {
    CheckListBox1 =
        placed(new QListWidget(this), "CheckListBox1", 0, 0, 121, DesignHeight - ProgressBarHeight);
    Button4 = button(this, "Button4", "összes", {132, 12, 89, 25});
    Button5 = button(this, "Button5", "Egyik sem", {132, 44, 89, 25});
    Image3 = placed(new QLabel(this), "Image3", 140, 80, 72, 72);
    Image3->setPixmap(ImageList::largeImage(ImageList::Excelbe));
    Image3->setAlignment(Qt::AlignCenter);
    createChoices();
    createOptions();
    createFileControls();
    Bevel1 = placed(new QFrame(this), "Bevel1", 132, 348, 345, 10);
    Bevel1->setFrameShape(QFrame::HLine);
    Bevel1->setFrameShadow(QFrame::Sunken);
    ProgressBar1 = placed(new QProgressBar(this), "ProgressBar1", 0,
                          DesignHeight - ProgressBarHeight, DesignWidth, ProgressBarHeight);
    ProgressBar1->setRange(0, 100);
    ProgressBar1->setValue(0);
    ProgressBar1->setTextVisible(false);
    setTabOrder();

    connect(Button4, &QPushButton::clicked, this, [this] { checkAll(true); });
    connect(Button5, &QPushButton::clicked, this, [this] { checkAll(false); });
    connect(SpeedButton1, &QToolButton::clicked, this, [this] { SpeedButton1Click(); });
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
    connect(Button3, &QPushButton::clicked, this, [this] { Button3Click(); });
}

void Tfrm_Hatarolt::createChoices() {
    RadioGroup2 = radioGroup(this, "RadioGroup2", "Határoló karakter",
                             {"Pontosvessző (;)", "Tabulátor", "Vessző (,)", "Cső (|)"},
                             RadioGroup2Items, {228, 8, 209, 153});
    // The first delimiter is the default; RadioGroup1 below starts on its third item.
    RadioGroup2Items->button(0)->setChecked(true);
    RadioGroup1 =
        radioGroup(this, "RadioGroup1", "Szövegjelölő", {"Idézőjel (\")", "Aposztróf (')", "Semmi"},
                   RadioGroup1Items, {444, 8, 177, 153});
    RadioGroup1Items->button(2)->setChecked(true);
}

void Tfrm_Hatarolt::createOptions() {
    CheckBox1 = checkBox(this, "CheckBox1",
                         "Többsoros mezőket is kiírja (egy sorba cső karakter választással)", 172);
    CheckBox2 = checkBox(this, "CheckBox2",
                         "Eredeti mezőneveket használja (nem a megjelenített neveket)", 192);
    CheckBox3 = checkBox(this, "CheckBox3", "Fejléc nem kell (az első sorban)", 212);
    CheckBox4 = checkBox(this, "CheckBox4", "Export után megnyitás", 232);
}

void Tfrm_Hatarolt::createFileControls() {
    // Zero size at first; adjustSize then fits the label to its text.
    Label1 = placed(new QLabel(QStringLiteral("Filenév"), this), "Label1", 136, 260, 0, 0);
    Label1->adjustSize();
    Edit1 = placed(new QLineEdit(this), "Edit1", 136, 276, 445, 21);
    showFocusColour(*Edit1);
    Label1->setBuddy(Edit1);
    SpeedButton1 = placed(new QToolButton(this), "SpeedButton1", 584, 272, 33, 33);
    SpeedButton1->setAutoRaise(true);
    SpeedButton1->setIcon(ImageList::icon(ImageList::Megnyit));
    SpeedButton1->setIconSize(QSize(16, 16));
    // No focus keeps this button out of the Tab chain, which setTabOrder does not list either.
    SpeedButton1->setFocusPolicy(Qt::NoFocus);
    Button3 = button(this, "Button3", "Megállít", {140, 312, 89, 25});
    // Enabled only while a text export runs, since only that export can be stopped.
    Button3->setEnabled(false);
    Label2 = placed(new QLabel(utf8("Kódolás"), this), "Label2", 236, 317, 0, 0);
    Label2->adjustSize();
    ComboBox1 = placed(new QComboBox(this), "ComboBox1", 290, 312, 115, 25);
    // The item order must match EncodingChoices, which textOptions indexes by the current index.
    ComboBox1->addItems(
        {utf8("Automatikus"), QStringLiteral("UTF-8"), QStringLiteral("Windows-1250")});
    Label2->setBuddy(ComboBox1);
    Button1 = button(this, "Button1", "Export indítás", {412, 312, 97, 25});
    // The default button, so Enter starts the export.
    Button1->setDefault(true);
    Button2 = button(this, "Button2", "Bezár", {520, 312, 97, 25});
}

void Tfrm_Hatarolt::setTabOrder() {
    QList<QWidget*> chain = {CheckListBox1, Button4, Button5};
    for (QAbstractButton* radio : RadioGroup2Items->buttons())
        chain << radio;
    for (QAbstractButton* radio : RadioGroup1Items->buttons())
        chain << radio;
    chain << CheckBox1 << CheckBox2 << CheckBox3 << CheckBox4 << Edit1 << ComboBox1 << Button1
          << Button2 << Button3;
    // Linking each neighbour to the next makes Tab walk the chain in list order; every radio is
    // listed, but eventFilter moves focus onto the checked one of each group.
    for (int i = 1; i < chain.size(); ++i)
        QWidget::setTabOrder(chain[i - 1], chain[i]);
}

void Tfrm_Hatarolt::fillFieldList() {
    // One ticked item per field in field order; item i must stay paired with workbook column i in
    // DataToXLS1BeginExport.
    for (int i = 0; i < table_.FieldCount(); ++i) {
        auto* item =
            new QListWidgetItem(fromTableText(table_.Fields(i).FieldName()), CheckListBox1);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Checked);
    }
}

void Tfrm_Hatarolt::showEvent(QShowEvent* event) {
    // Runs only on the first show, after construction, so the stored font size and position apply
    // once and a reshow keeps the current state.
    if (!positioned_) {
        positioned_ = true;
        applyFontSize();
        restorePosition();
    }
    QDialog::showEvent(event);
}

void Tfrm_Hatarolt::applyFontSize() {
    // Scales from the design size relative to a default WindowSettings' font size; Label1 is
    // refitted because the new font changes its text width.
    growWithFont(*this, settings_.FontSize, WindowSettings().FontSize,
                 QSize(DesignWidth, DesignHeight));
    Label1->adjustSize();
}

// Left and top only: the dialog's size is fixed.
void Tfrm_Hatarolt::restorePosition() {
    ::restorePosition(*this, settings_.SettingsFile, FormName);
}

void Tfrm_Hatarolt::savePosition() {
    // A failure to store the position is shown, but the close still goes ahead.
    try {
        storePosition(*this, settings_.SettingsFile, FormName);
    } catch (const std::exception& error) {
        ProgramErrorBox(error, this);
    }
}

bool Tfrm_Hatarolt::eventFilter(QObject* watched, QEvent* event) {
    // Tab into a radio group lands on its chosen item.
    if (event->type() == QEvent::FocusIn) {
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        auto* radio = qobject_cast<QRadioButton*>(watched);
        QAbstractButton* chosen =
            radio && radio->group() ? radio->group()->checkedButton() : nullptr;
        // Only Tab or Backtab into an unchecked item is redirected; a mouse click still focuses
        // the item clicked.
        if (chosen != nullptr && chosen != radio &&
            (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason)) {
            chosen->setFocus(reason);
            // The event is not swallowed; the setFocus call has already moved focus on to the
            // checked item.
            return false;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void Tfrm_Hatarolt::done(int result) {
    // During an export the request is only remembered; Button1Click calls done again once the
    // writer returns.
    if (exporting_) {
        closeResult_ = result;
        return;
    }
    // Every close passes here, including Bezár's reject and Esc, so the position is stored on each
    // one.
    savePosition();
    QDialog::done(result);
}

void Tfrm_Hatarolt::checkAll(bool checked) {
    for (int i = 0; i < CheckListBox1->count(); ++i)
        CheckListBox1->item(i)->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
}

void Tfrm_Hatarolt::SpeedButton1Click() {
    SaveDialog1.fileName = Edit1->text();
    // Edit1 changes only when the save dialog is accepted.
    if (SaveFileDialog(SaveDialog1, this))
        Edit1->setText(SaveDialog1.fileName);
}

void Tfrm_Hatarolt::Button1Click() {
    // Events are processed during a text export, so a second click can arrive here while the first
    // export is still running.
    if (exporting_)
        return;
    if (Edit1->text().isEmpty()) {
        // An empty name asks for one; a cancel starts nothing.
        if (!SaveFileDialog(SaveDialog1, this))
            return;
        Edit1->setText(SaveDialog1.fileName);
    }
    const QString path = Edit1->text();
    exporting_ = true;
    // The workbook checks come first in this order; any name that matches neither goes to the text
    // export.
    const bool written = isWorkbookPath(path) ? workbookExport(DataToXLS1, path)
                         : isXlsxPath(path)   ? workbookExport(DataToXLSX1, path)
                                              : textExport(path);
    // Cleared before the call to done below, so that call is not deferred again.
    exporting_ = false;
    if (written && CheckBox4->isChecked()) {
        if (Exe.OpenDocument(path) != 0)
            HibaUzenet(TStarter::OpenFailureMessage(path), this);
        // Opening after the export also closes the dialog as Accepted, even when opening fails.
        closeResult_ = QDialog::Accepted;
    }
    // closeResult_ is set either just above or by a close deferred during the export; for example,
    // closing the window mid-export stores Rejected, and the dialog shuts here. −1 means no close
    // was asked for.
    if (closeResult_ >= 0)
        done(closeResult_);
}

void Tfrm_Hatarolt::Button3Click() {
    // textExport_ is set only while a text export runs, so otherwise the click does nothing.
    if (textExport_ != nullptr)
        textExport_->Stop();
}

DelimitedTextOptions Tfrm_Hatarolt::textOptions() const {
    DelimitedTextOptions options;
    // The checked ids index the choice tables directly, so the order of the radio captions must
    // match the order of DelimiterChoices and QualifierChoices.
    options.Delimiter = DelimiterChoices.at(std::size_t(RadioGroup2Items->checkedId()));
    options.Qualifier = QualifierChoices.at(std::size_t(RadioGroup1Items->checkedId()));
    options.JoinMemoLines = CheckBox1->isChecked();
    options.FieldNames = CheckBox2->isChecked();
    options.NoHeader = CheckBox3->isChecked();
    options.Encoding = EncodingChoices.at(std::size_t(ComboBox1->currentIndex()));
    // Only ticked field names go into Fields, in list order, converted back to table text.
    for (int i = 0; i < CheckListBox1->count(); ++i) {
        const QListWidgetItem* item = CheckListBox1->item(i);
        if (item->checkState() == Qt::Checked)
            options.Fields.push_back(toTableText(item->text()));
    }
    return options;
}

// Window messages are let through while it runs, so "Megállít" and the progress bar work.
bool Tfrm_Hatarolt::textExport(const QString& path) {
    // Enabled before the export starts, so a click can reach Button3Click while events are
    // processed.
    Button3->setEnabled(true);
    TDelimitedTextExport exporter;
    exporter.Options = textOptions();
    // Each progress call processes pending events, so Megállít, repaints and close requests are
    // handled mid-export.
    exporter.OnProgress = [this](int finished) {
        ProgressBar1->setValue(finished);
        QCoreApplication::processEvents();
    };
    // A pointer to the stack exporter, valid only until it is cleared below before returning.
    textExport_ = &exporter;
    std::string failure;
    try {
        // A maximum of at least 1 keeps the range valid for an empty table.
        ProgressBar1->setMaximum(std::max(1, table_.RecordCount()));
        exporter.ExportToFile(table_, path);
        ProgressBar1->setValue(0);
    } catch (const std::exception& error) {
        // The text is kept and shown only after Megállít is disabled and the pointer is cleared.
        failure = error.what();
    }
    // "Megállít" is off before the box, which waits for the user.
    textExport_ = nullptr;
    Button3->setEnabled(false);
    if (!failure.empty()) {
        HibaUzenet("Hiba: " + failure, this);
        return false;
    }
    Uzenet(toTableText(path) + DoneMessage, this);
    // Replaced is the exporter's count of replaced characters; a second message appears only when
    // it is above zero.
    if (exporter.Replaced() > 0)
        Uzenet(replacedCharactersMessage(exporter.Replaced()), this);
    return true;
}

// Not guarded by the dialog: a failure reaches the program-wide error box.
bool Tfrm_Hatarolt::workbookExport(TDataExport& workbook, const QString& path) {
    // The table is attached again on every export.
    workbook.SetDataSet(&table_);
    // Invalid, so the first record's handler lets events through at once.
    messagesLetThrough_.invalidate();
    try {
        // The range is set only for an active table.
        if (table_.Active())
            ProgressBar1->setMaximum(std::max(1, table_.RecordCount()));
        workbook.ExportToFile(path);
        ProgressBar1->setValue(0);
        // Only the old worksheet is code page text; the .xlsx workbook keeps every character.
        if (&workbook == &DataToXLS1 && DataToXLS1.Replaced() > 0)
            Uzenet(replacedCharactersMessage(DataToXLS1.Replaced()), this);
        return true;
    } catch (const std::exception& error) {
        // On failure false is returned, so Button1Click neither opens the file nor closes the
        // dialog.
        ProgramErrorBox(error, this);
        return false;
    }
}

// Both workbooks: the columns follow the field list by position, an unticked item's column
// is not written.
void Tfrm_Hatarolt::DataToXLS1BeginExport(TDataExport& workbook) {
    TExportFields& columns = workbook.GetColumns();
    // Stops at the shorter of the column and list counts, pairing column i with list item i.
    for (int i = 0; i < columns.Count() && i < CheckListBox1->count(); ++i)
        if (CheckListBox1->item(i)->checkState() != Qt::Checked)
            columns.Item(i).Save = false;
}

void Tfrm_Hatarolt::DataToXLS1AfterWriteRecord() {
    // One step per written record, used by both workbooks.
    ProgressBar1->setValue(ProgressBar1->value() + 1);
}

// A workbook of a million rows takes seconds: window messages go through after its first
// record and then as often as in the text export, so the window repaints and a close waits.
void Tfrm_Hatarolt::DataToXLSX1AfterWriteRecord() {
    DataToXLS1AfterWriteRecord();
    // For example, on the first record the timer is invalid, so events are processed and the timer
    // starts; after that, events go through again only once ProgressInterval has passed.
    if (!messagesLetThrough_.isValid() ||
        messagesLetThrough_.elapsed() >= TDelimitedTextExport::ProgressInterval) {
        QCoreApplication::processEvents();
        messagesLetThrough_.start();
    }
}

void HataroltExport(TMemTable& table, const QString& fileName, const WindowSettings& settings,
                    QWidget* owner, std::shared_ptr<TStarterOpener> opener) {
    // The dialog lives on the stack and exec blocks until it closes.
    Tfrm_Hatarolt dialog(table, fileName, settings, owner, std::move(opener));
    dialog.exec();
}
