/*
 * Turns a list of question-and-answer items into a two-part report: the question sheet and, when
 * asked, the key. Each part owns its definition, records, layout and renderer, and is laid out
 * once at construction with the same moment. Pages are numbered across both parts, the key's after
 * the questions'. print sets the question part's paper on a device and paints every page with one
 * painter; writePdf prints into memory, puts the moment in the PDF's creation date and writes the
 * bytes out in one call.
 */
#include "output/RptFeladatlap.h"

#include "data/MemTable.h"
#include "output/RptLista.h"
#include "platform/Error.h"
#include "platform/OutputClock.h"
#include "platform/SafeSave.h"
#include "platform/TableText.h"
#include "ui/Links.h"

#include <QBuffer>
#include <QPageLayout>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>

namespace {

const QColor Grey(0x80, 0x80, 0x80);
constexpr double MmPerInch = 25.4;

// The exam's items as report records: its number ("12."), question and answer.
class ExamRecords final : public ReportRecords {
public:
    // Only a reference to the items is kept, so they must outlive the records.
    explicit ExamRecords(const std::vector<ExamItem>& items)
        : items_(items) {}
    void first() override { row_ = 0; }
    void next() override { ++row_; }
    // With no items, eof is true at once and the report has no detail bands.
    bool eof() const override { return row_ >= items_.size(); }
    // A field's number is its index in Fields (sorszam 0, kerdes 1, valasz 2); a misspelled name
    // in a definition makes the layout throw.
    int field(std::string_view name) override {
        for (int i = 0; i < 3; ++i)
            if (name == Fields[i])
                return i;
        throw VembaError("No such field: " + std::string(name));
    }
    QString text(int field) const override {
        // at() checks the row, so reading a text after eof throws instead of reading past the end.
        const ExamItem& item = items_.at(row_);
        switch (field) {
        case 0:
            // Counted from 1: row 11 reads "12.".
            return QString::number(row_ + 1) + QLatin1Char('.');
        case 1:
            return item.question;
        // Any field number other than 0 and 1 reads the answer.
        default:
            return item.answer;
        }
    }

private:
    static constexpr const char* Fields[] = {"sorszam", "kerdes", "valasz"};
    const std::vector<ExamItem>& items_;
    std::size_t row_ = 0;
};

// Every field text starts 1 mm below its band's top, 4.6 mm high; wrapping and stretching let a
// long question grow its detail band downward instead of being cut.
ReportText fieldText(const char* field, double left, double width, double points,
                     bool bold = false) {
    ReportText item;
    item.kind = ReportTextKind::Field;
    item.field = field;
    item.left = left;
    item.top = 1.0;
    item.width = width;
    item.height = 4.6;
    item.font = reportDesignFont("Segoe UI", "Liberation Sans", points, bold);
    item.wordWrap = true;
    item.stretch = true;
    return item;
}

// The page of either part: the title and the date above, the word list's footer below.
ReportDefinition examDefinition(const QString& title) {
    ReportDefinition report;
    report.title = QString::fromUtf8(TrptFeladatlap::ReportTitle);
    report.page = twoColumnA4Page();

    report.pageHeader.height = 9.0;
    report.pageHeader.lines = BottomLine;
    report.pageHeader.lineColor = Grey;
    ReportText heading;
    heading.text = title;
    // The title wraps within 150 mm and stretches, so a long title grows the header band.
    heading.top = 1.3;
    heading.width = 150;
    heading.height = 5;
    heading.font = reportDesignFont("Arial", "Liberation Sans", 11, true);
    heading.wordWrap = true;
    heading.stretch = true;
    report.pageHeader.texts.push_back(heading);
    ReportText date;
    date.kind = ReportTextKind::DateTime;
    date.top = 1.8;
    // Auto-sized to its text and set against the header's right edge, so the date needs no left or
    // width.
    date.bandAlign = ReportAlign::Right;
    date.alignment = ReportAlign::Right;
    date.autoSize = true;
    date.font = reportDesignFont("Segoe UI", "Liberation Sans", 9);
    report.pageHeader.texts.push_back(date);

    report.pageFooter.height = 14.6;
    report.pageFooter.lines = TopLine;
    report.pageFooter.lineColor = Grey;
    using Kind = ReportTextKind;
    report.pageFooter.texts = {
        reportFooterText(Kind::Fixed, QStringLiteral("Vemba"), 1.3, ReportAlign::Left),
        reportFooterText(Kind::PageNumber, QStringLiteral("oldal: "), 4.0, ReportAlign::Left),
        reportFooterText(Kind::Fixed, fromTableText(Links::Honlap), 4.0, ReportAlign::Center),
        reportFooterText(Kind::Fixed, QStringLiteral("rptFeladatlap"), 4.0, ReportAlign::Right),
    };
    return report;
}

// A question: its number, the question and, below it, the line to write the answer on.
ReportDefinition questionDefinition(const QString& title) {
    ReportDefinition report = examDefinition(title);
    // The number spans 0–9 mm and the question 11–88 mm, filling the 88 mm band; the 13 mm band
    // leaves 13 − 1 − 4.6 = 7.4 mm under a one-line question, above the black bottom line the
    // answer is written on.
    report.detail.height = 13.0;
    report.detail.width = 88.0;
    report.detail.lines = BottomLine;
    report.detail.lineColor = Qt::black;
    ReportText number = fieldText("sorszam", 0, 9, 9, true);
    number.alignment = ReportAlign::Right;
    report.detail.texts.push_back(number);
    report.detail.texts.push_back(fieldText("kerdes", 11, 77, 10));
    return report;
}

// A line of the key: the number, the question and the answer beside it.
ReportDefinition keyDefinition(const QString& title) {
    ReportDefinition report =
        examDefinition(title + QStringLiteral(" – ") + QString::fromUtf8(TrptFeladatlap::KeyTitle));
    // Number 0–9 mm, question 11–49 mm, answer 51–91 mm, all inside the 92 mm band.
    report.detail.height = 6.0;
    report.detail.width = 92.0;
    report.detail.lines = BottomLine;
    report.detail.lineColor = Grey;
    ReportText number = fieldText("sorszam", 0, 9, 9, true);
    number.alignment = ReportAlign::Right;
    report.detail.texts.push_back(number);
    report.detail.texts.push_back(fieldText("kerdes", 11, 38, 9));
    report.detail.texts.push_back(fieldText("valasz", 51, 40, 9, true));
    return report;
}

// Qt dates a PDF document with the clock: the moment goes in its place, in a text of the
// same length, so the cross-reference offsets stay right.
void stampCreationDate(QByteArray& pdf, const QDateTime& moment) {
    static const QByteArray key = "/CreationDate (D:";
    const qsizetype start = pdf.indexOf(key);
    // Without the key, or without a closing parenthesis after it, the document is left as written.
    const qsizetype end = start < 0 ? -1 : pdf.indexOf(')', start);
    if (end < 0)
        return;
    // at is the first character after "D:", where the date digits begin.
    const qsizetype at = start + key.size();
    QByteArray date = moment.toUTC().toString(QStringLiteral("yyyyMMddHHmmss")).toLatin1();
    // The 14 digits get "Z" when the old text is 15 characters long, and "+00'00'" otherwise, the
    // length of a date ending in a zone offset of the form +hh'mm'.
    date += end - at == date.size() + 1 ? QByteArray("Z") : QByteArray("+00'00'");
    // Any other length is left alone, since replacing it would shift every later byte.
    if (date.size() == end - at)
        pdf.replace(at, date.size(), date);
}

} // namespace

// The members are built in the order declared: the layout reads the definition and the records,
// and the renderer holds references to all three, so reordering them would use unbuilt members.
struct TrptFeladatlap::Part {
    Part(ReportDefinition report, const std::vector<ExamItem>& items, const QDateTime& moment)
        : definition(std::move(report))
        , records(items)
        , layout(layOutReport(definition, records, moment))
        , renderer(definition, layout, records) {}
    ReportDefinition definition;
    ExamRecords records;
    ReportLayout layout;
    ReportRenderer renderer;
};

// Reads nyelv1 and nyelv2 of every row; a null value becomes an empty text and both are trimmed.
// askSecond swaps them, asking the second language and answering with the first.
std::vector<ExamItem> examItems(TMemTable& table, bool askSecond) {
    std::vector<ExamItem> items;
    TField& first = table.FieldByName("nyelv1");
    TField& second = table.FieldByName("nyelv2");
    items.reserve(table.RecordCount());
    for (int row = 0; row < table.RecordCount(); ++row) {
        auto text = [&](const TField& field) {
            const TValue value = table.ValueAt(row, field.Index());
            return isNull(value) ? QString() : fromTableText(std::get<std::string>(value));
        };
        ExamItem item{text(first).trimmed(), text(second).trimmed()};
        if (askSecond)
            std::swap(item.question, item.answer);
        items.push_back(std::move(item));
    }
    return items;
}

// The key part is built only when key is true; both parts are laid out over all the items here,
// with the same moment.
TrptFeladatlap::TrptFeladatlap(std::vector<ExamItem> items, const QString& title, bool key,
                               const QDateTime& moment)
    : moment_(moment)
    , items_(std::move(items))
    , questions_(std::make_unique<Part>(questionDefinition(title), items_, moment))
    , key_(key ? std::make_unique<Part>(keyDefinition(title), items_, moment) : nullptr) {}

TrptFeladatlap::~TrptFeladatlap() = default;

bool TrptFeladatlap::hasKey() const {
    return key_ != nullptr;
}

int TrptFeladatlap::questionPageCount() const {
    return questions_->layout.pageCount;
}

int TrptFeladatlap::pageCount() const {
    // For example, 3 question pages and 2 key pages make 5.
    return questionPageCount() + (key_ ? key_->layout.pageCount : 0);
}

const ReportDefinition& TrptFeladatlap::definition() const {
    return questions_->definition;
}

// With 3 question pages, page 4 is the key's page 1; a page past the end, or past the questions
// without a key, paints nothing.
void TrptFeladatlap::paintPage(QPainter& painter, int page) {
    if (page < questionPageCount())
        questions_->renderer.paintPage(painter, page);
    else if (key_)
        key_->renderer.paintPage(painter, page - questionPageCount());
}

bool TrptFeladatlap::print(QPagedPaintDevice& device, const ReportRenderer::Progress& progress) {
    device.setPageLayout(definition().page.paperLayout());
    QPainter painter;
    if (!painter.begin(&device))
        throw VembaError("Cannot print");
    // The device paints from its paint rectangle's corner; translating by minus that corner, in
    // millimetres, makes the painter count from the paper's corner, as paintPage expects.
    const QPointF corner = device.pageLayout().paintRect(QPageLayout::Millimeter).topLeft();
    // Dots per inch over 25.4 gives dots per millimetre: at 1200 dpi, about 47.24.
    painter.scale(device.logicalDpiX() / MmPerInch, device.logicalDpiY() / MmPerInch);
    painter.translate(-corner);
    bool complete = true;
    const int total = pageCount();
    // The loop stops when a new page cannot be started or progress returns false.
    for (int page = 0; page < total && complete; ++page) {
        if (page > 0 && !device.newPage()) {
            complete = false;
            break;
        }
        paintPage(painter, page);
        complete = !progress || progress(page + 1, total);
    }
    // A failing end() also makes the print incomplete.
    return painter.end() && complete;
}

void TrptFeladatlap::writePdf(QIODevice& device) {
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&buffer);
        writer.setTitle(definition().title);
        writer.setCreator(QStringLiteral("Vemba"));
        if (!print(writer))
            throw VembaError("Cannot write the PDF document.");
    }
    QByteArray pdf = buffer.buffer();
    stampCreationDate(pdf, moment_);
    // A short write throws with the device's error text.
    if (device.write(pdf) != pdf.size())
        throw VembaError("Cannot write the PDF document. " + toTableText(device.errorString()));
}

void writeFeladatlapPdf(std::vector<ExamItem> items, const QString& title, bool key,
                        const QString& path) {
    // The output clock's moment is taken once: it is what the date texts and the PDF's creation
    // date both show.
    TrptFeladatlap report(std::move(items), title, key, outputNow());
    saveFileOrThrow(path, [&report](QIODevice& device) { report.writePdf(device); });
}
