/*
 * Builds the printed word list's report and its PDF output. reportDesignFont, reportFooterText and
 * twoColumnA4Page make pieces that rptListaDefinition puts together: a page header with the title,
 * a detail band of two field texts per record, and a footer of five small items in two rows.
 * TrptLista builds its members in declaration order (definition, records over the table, a layout
 * made at once from both and the moment, then a renderer over all three), so each member can use
 * the ones before it. writePdf renders into memory, stamps the moment as the PDF's creation date,
 * and only then writes to the device.
 */
#include "output/RptLista.h"

#include "platform/Error.h"
#include "platform/OutputClock.h"
#include "platform/SafeSave.h"
#include "platform/TableText.h"
#include "ui/Links.h"

#include <QBuffer>
#include <QFileInfo>
#include <QPdfWriter>
#include <string_view>

QFont reportDesignFont(const char* family, const char* standIn, double points, bool bold) {
    QFont font;
    // The standIn name picks the last fallback: one ending in "Mono" adds the monospaced family,
    // any other the proportional one.
    const bool mono = std::string_view(standIn).ends_with("Mono");
    // Qt tries the families in list order, so the named family is used where it is installed, then
    // standIn, then the last one for characters the others lack.
    font.setFamilies({QString::fromLatin1(family), QString::fromLatin1(standIn),
                      mono ? QStringLiteral("DejaVu Sans Mono") : QStringLiteral("DejaVu Sans")});
    font.setPointSizeF(points);
    font.setBold(bold);
    return font;
}

ReportText reportFooterText(ReportTextKind kind, const QString& text, double top,
                            ReportAlign align) {
    ReportText item;
    item.kind = kind;
    item.text = text;
    item.top = top;
    item.bandAlign = align;
    item.alignment = align;
    item.autoSize = true;
    // Every footer item uses the same 6 pt monospaced design font, so the two rows line up.
    item.font = reportDesignFont("Courier New", "Liberation Mono", 6);
    return item;
}

ReportPage twoColumnA4Page() {
    ReportPage page;
    page.size = QPageSize(QPageSize::A4);
    page.orientation = QPageLayout::Portrait;
    // With 10 mm on each side, A4's 210 mm width leaves 190 mm, so each of the two gapless columns
    // is 95 mm wide.
    page.margins = QMarginsF(10, 10, 10, 10);
    page.columns = 2;
    page.columnGap = 0;
    return page;
}

namespace {

const QColor Grey(0x80, 0x80, 0x80);

ReportText pairText(const std::string& field, double left) {
    ReportText item;
    item.kind = ReportTextKind::Field;
    item.field = field;
    item.left = left;
    item.width = 44.0;
    item.height = 4.3;
    item.font = reportDesignFont("Segoe UI", "Liberation Sans", 9);
    // An opaque white background with word wrap and stretch lets a long text grow its line
    // downward instead of running into the next pair.
    item.transparent = false;
    item.background = Qt::white;
    item.wordWrap = true;
    item.stretch = true;
    return item;
}

} // namespace

ReportDefinition rptListaDefinition(const QString& title, const std::string& leftField,
                                    const std::string& rightField) {
    ReportDefinition report;
    report.title = QString::fromUtf8(TrptLista::ReportTitle);
    report.page = twoColumnA4Page();

    // A 7.6 mm band ruled at its bottom in grey; the heading starts 1.3 mm below its top.
    report.pageHeader.height = 7.6;
    report.pageHeader.lines = BottomLine;
    report.pageHeader.lineColor = Grey;
    ReportText heading;
    heading.text = title;
    heading.top = 1.3;
    heading.font = reportDesignFont("Arial", "Liberation Sans", 10, true);
    heading.autoSize = true;
    // Wider than the band, it wraps, and the band grows rather than the title covering the
    // first lines.
    heading.wordWrap = true;
    heading.stretch = true;
    report.pageHeader.texts.push_back(heading);

    report.detail.height = 5.3;
    // 94.9 mm fits inside the 95 mm column that the page margins leave.
    report.detail.width = 94.9;
    report.detail.lines = BottomLine;
    report.detail.lineColor = Grey;
    report.detail.texts.push_back(pairText(leftField, 0));
    report.detail.texts.push_back(pairText(rightField, 47.6));

    // The 14.6 mm footer holds two rows: left and right items at 1.3 mm, then left, centre and
    // right items at 4.0 mm.
    report.pageFooter.height = 14.6;
    report.pageFooter.lines = TopLine;
    report.pageFooter.lineColor = Grey;
    using Kind = ReportTextKind;
    report.pageFooter.texts = {
        reportFooterText(Kind::Fixed, QStringLiteral("Vemba"), 1.3, ReportAlign::Left),
        reportFooterText(Kind::DateTime, {}, 1.3, ReportAlign::Right),
        reportFooterText(Kind::PageNumber, QStringLiteral("oldal: "), 4.0, ReportAlign::Left),
        reportFooterText(Kind::Fixed, fromTableText(Links::Honlap), 4.0, ReportAlign::Center),
        reportFooterText(Kind::Fixed, QStringLiteral("rptLista"), 4.0, ReportAlign::Right),
    };
    return report;
}

// The initializer list follows the header's member order, which the dependencies need:
// layOutReport reads the table through records_ here, and the renderer keeps using definition_,
// layout_ and records_.
TrptLista::TrptLista(TMemTable& table, const std::string& title, const std::string& leftField,
                     const std::string& rightField, const QDateTime& moment)
    : moment_(moment)
    , definition_(rptListaDefinition(fromTableText(title), leftField, rightField))
    , records_(table)
    , layout_(layOutReport(definition_, records_, moment))
    , renderer_(definition_, layout_, records_) {}

namespace {

// Qt dates a PDF document with the clock. Puts the moment (in UTC) in its place, in a text of
// the same length, so the cross-reference offsets stay right.
void stampCreationDate(QByteArray& pdf, const QDateTime& moment) {
    // Worked case: the 14 digits of yyyyMMddHHmmss go in, plus "Z" when the original date spans 15
    // characters or "+00'00'" when it spans 21; any other span leaves the bytes as they were.
    // Because the length never changes, the cross-reference offsets stay valid.
    static const QByteArray key = "/CreationDate (D:";
    const qsizetype start = pdf.indexOf(key);
    // With no key, or no closing parenthesis after it, the document is left as it is.
    const qsizetype end = start < 0 ? -1 : pdf.indexOf(')', start);
    if (end < 0)
        return;
    const qsizetype at = start + key.size();
    QByteArray date = moment.toUTC().toString(QStringLiteral("yyyyMMddHHmmss")).toLatin1();
    date += end - at == date.size() + 1 ? QByteArray("Z") : QByteArray("+00'00'");
    if (date.size() == end - at)
        pdf.replace(at, date.size(), date);
}

} // namespace

void TrptLista::writePdf(QIODevice& device) {
    // The document goes to memory first, so its date can be changed before any byte reaches the
    // device.
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        // The writer lives in its own block, so it is destroyed before the buffer's bytes are
        // read.
        QPdfWriter writer(&buffer);
        writer.setTitle(definition_.title);
        writer.setCreator(QStringLiteral("Vemba"));
        if (!renderer_.print(writer))
            throw VembaError("Cannot write the PDF document.");
    }
    QByteArray pdf = buffer.buffer();
    stampCreationDate(pdf, moment_);
    // A short write counts as a failure, and the device's own error text is added to the message.
    if (device.write(pdf) != pdf.size())
        throw VembaError("Cannot write the PDF document. " + toTableText(device.errorString()));
}

void writeListaPdf(TMemTable& table, const std::string& title, const std::string& leftField,
                   const std::string& rightField, const QString& path) {
    // The footer and the PDF date both take the one moment from outputNow(), read once here.
    TrptLista report(table, title, leftField, rightField, outputNow());
    saveFileOrThrow(path, [&report](QIODevice& device) { report.writePdf(device); });
}
