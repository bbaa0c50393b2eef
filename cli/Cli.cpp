/*
 * Runs the vemba-cli commands. runCli hands speak to runSpeak and dispatch hands check to
 * runCheck; every other command goes through one QCommandLineParser that knows the options of all
 * of them, and the first positional word picks the run function. Convert checks its options in
 * convertJob before any file is read, loads the table one of three ways and writes it in the
 * format that outputFormats picks by OUT's extension. Writers add to a shared notices list, which
 * runCli clears first and prints to stderr only on success. UsageError ends with status 2 and the
 * usage text; VembaError and other std::exception end with status 1.
 */
#include "cli/Cli.h"

#include "app/Config.h"
#include "app/Drill.h"
#include "cli/CheckCommand.h"
#include "cli/Progress.h"
#include "cli/Review.h"
#include "cli/Schedule.h"
#include "cli/Speak.h"
#include "cli/UsageError.h"
#include "data/FieldSets.h"
#include "data/MemTable.h"
#include "download/Catalogue.h"
#include "download/TestDownload.h"
#include "editor/CsvImport.h"
#include "editor/TesztLogic.h"
#include "output/DataToXLS.h"
#include "output/DataToXLSX.h"
#include "output/DelimitedText.h"
#include "output/HtmlPage.h"
#include "output/RptLista.h"
#include "platform/TableText.h"

#include <QCommandLineParser>
#include <QFileInfo>
#include <QGuiApplication>
#include <QTextStream>
#include <algorithm>
#include <exception>
#include <functional>
#include <map>
#include <vector>

namespace {

// Printed on stdout for --help, and on stderr after the message of every usage error, where runCli
// reads it as UTF-8.
const char* const Usage = R"(Usage:
  vemba-cli info FILE
      Prints the fields of a test file (name, type, size, display name) and its
      number of records.
  vemba-cli convert [--table drill|editor|catalogue] [--sort FIELDS]
                    [--case-insensitive] IN OUT
      Loads IN into a table with the fields of the named window (default: drill),
      optionally sorts it on FIELDS (a ";" list), and writes it to OUT.
  vemba-cli convert --shuffle [--append FILE]... IN OUT
      Opens IN as the drill does, appends each FILE as "Hozzányit..." does, and
      writes the drill in its shuffled order.
  vemba-cli convert --import IN OUT
      Imports the semicolon-separated text file IN as the test editor's "Import"
      does in a new test, and writes the pairs in the editor's order (by the first
      language, ignoring case).
  vemba-cli convert [any options above] [--title TEXT] [--left FIELD]
                    [--right FIELD] IN OUT.pdf
      Writes the pairs, in the order the other options make, as the printed word
      list: two columns on A4 pages, one pair a line, the field LEFT (default:
      nyelv1) beside the field RIGHT (default: nyelv2), TEXT at the top of every
      page (default: IN's file name).
  vemba-cli convert --exam [--direction first|second] [--key] IN OUT.pdf
      Writes the exam sheet of IN's pairs, in the order the other options make:
      the questions in the first language (default) or the second, numbered,
      each with a line to write the answer on, in two columns on A4 pages under
      the title (--title, default: IN's file name) and the date. The answers are
      not on these pages; --key appends the key pages with them.
  vemba-cli download URL OUT
      Downloads the http or https URL into OUT as the download window does; OUT is
      replaced only by a complete download that is a test and stays as it was on
      failure.
  vemba-cli catalogue [--refresh] [--url URL]
      Prints the catalogue of downloadable tests as the download window shows it,
      one test a line: language, name and link, separated by tabs. --refresh first
      fetches it again as "Lista frissítés" does, from URL, else from [Download]
      CatalogueUrl of the settings file, else from the maker's catalogue.
  vemba-cli schedule [--retention R] [--maximum-interval DAYS]
      Schedules review histories read from standard input, one review a line:
      TIME GRADE, TIME in UTC as 2025-01-01T09:00:00Z, GRADE 1 (again), 2 (hard),
      3 (good) or 4 (easy); an empty line starts a new card and is echoed. For
      every review prints the due moment (in the same form), the interval in
      days, the stability and the difficulty with 6 decimals and the lapses,
      separated by tabs. R is the retention aimed at, more than 0 and at most 1
      (default: 0.9), DAYS the longest interval (default: 36500). The intervals
      are not fuzzed. A line that cannot be read stops it with exit status 1
      and the line's number.
  vemba-cli drill [--db PATH] [--direction first|second|mixed] [--due] [FILE...]
      Drills on the terminal in typed mode: prints "? QUESTION", reads the answer
      line, records it in the review log, then prints "= VERDICT EXPECTED" with the
      verdict of check below (exact, accents, typo or wrong). A known pair (any
      verdict but wrong) leaves the drill, a wrong one comes round again; it ends at the end of input or when nothing is
      left. FILE's pairs are asked by the first language (default), the second or
      either, drawn for each pair; --due drills the cards due today, of the FILEs
      or of every test, each in its own direction.
  vemba-cli reviews [--db PATH]
      Prints the review log as CSV in time order, one review a line:
      card_id,review_time,review_rating,review_state,review_duration (the time in
      ms since the epoch, UTC; the duration in ms).
  vemba-cli due [--db PATH]
      Prints the cards due by the end of the learning day (it starts at 04:00):
      test, question, answer and due moment (UTC), separated by tabs.
  vemba-cli stats [--db PATH] [--csv]
      Prints the figures of the "Haladás" window: per test the word pairs and
      the cards new, learning, young (interval under 21 days), mature (21 days
      or more) and due today, a last line summing every test; the cards due
      today (overdue ones included) and on each of the next 30 days, today
      first; the true retention of the last 30 days (the share of reviews of
      cards in the review state not answered "again") beside the target
      retention; the streak of days with a review; the leeches (cards of 8 or
      more lapses: lapses, question, answer, test). Days are learning days,
      starting at 04:00. --csv prints the same as CSV tables separated by an
      empty line: the tests, the forecast (day,due), the retention
      (recalled,reviewed,retention,target) and the leeches
      (question,answer,direction,test,lapses).
      PATH is the review log's database, by default Vemba.db in the program's
      data folder.
  vemba-cli check [--case-sensitive] [--ignore-accents] [--keep-punctuation] [--]
                  EXPECTED TYPED
      Prints the verdict on the answer TYPED to a pair whose answer is EXPECTED,
      as the typed-answer mode gives it: exact, accents (right but for accents),
      typo (a slip the length of the answer allows) or wrong. EXPECTED may give
      several right forms separated by ";" or "/", and a part in parentheses may
      be left out. The options are the switches of the settings page: case
      counts, an answer without its accents is right, punctuation counts.
  vemba-cli speak [--language LANG] [--rate R] TEXT...
      Reads the TEXTs aloud one after the other through the desktop's speech
      engine, as "Felolvas" does, and returns once they are spoken. LANG is a
      language code such as hu, en, ru (default: guessed from the texts, else hu);
      R runs from -1 (slowest) through 0 (normal) to 1 (fastest). Exit status 1
      with the reason when there is no engine or no voice for LANG.
  vemba-cli speak --voices
      Prints the language codes the speech engine has voices for, one a line.
  vemba-cli --help | --version

OUT's extension, in any case, chooses what convert writes:
  .ask          a test file.
  .xls          an Excel worksheet, as the export dialog writes it.
  .xlsx         an Excel workbook, as the export dialog writes it: every
                character kept, numbers as numbers.
  .htm, .html   a web page of the table, as "Html export" writes it.
  .pdf          the printed word list, as "Nyomtat" prints it, or with --exam
                the exam sheet (see above).
  anything else delimited text, as the export dialog writes it.
The worksheet, the workbook and delimited text write the table in its current
order and take:
  --fields F1,F2,...            only these fields, in the table's field order
                                (default: all)
Delimited text only, with the export dialog's defaults:
  --delimiter ';'|tab|','|'|'   after every field, the last one included
                                (default: ;)
  --qualifier '"'|"'"|none      around every value, doubled inside it
                                (default: none)
  --no-header                   an empty first line instead of the header line
  --field-names                 the header line holds field names, not display
                                names
  --encoding auto|utf-8|cp1250  auto: code page 1250 when every character has a
                                form there, else UTF-8 with a byte-order mark;
                                cp1250 writes "?" for a missing character and
                                says how many on stderr (default: auto)
The web page (--title also names the printed list):
  --title TEXT                  the page's title (default: IN's file name without
                                folders)
  --subtitle TEXT               the line below the title (default: none)
  --column SPEC                 a column "field;caption;width;", the width in
                                percent of the table's; repeatable, in page order,
                                replacing the default columns "nyelv1;;50;" and
                                "nyelv2;;50;"
An option of another kind of output is a usage error.
Texts are UTF-8 on the command line and the terminal.
Exit status: 0 success, 1 error (no output file is left behind), 2 usage error.
)";

// The convert command's choices as convertJob leaves them. convertJob rejects the combinations
// that don't go together, so the run functions can trust the flags.
struct ConvertJob {
    // The window whose fields the table gets; it must be a key of tableKinds.
    QString table = QStringLiteral("drill");
    QString sortFields;
    // Kept apart from sortFields: convertTable sorts only when --sort was given, and sortFields
    // alone is empty both when --sort is missing and when it has an empty value.
    bool sort = false;
    bool caseInsensitive = false;
    bool shuffle = false;
    // Tests appended after IN in convertShuffled, in command-line order.
    QStringList appends;
    bool import = false;
    QString in;
    QString out;
};

// Maps each --table value to the function that defines that window's fields. convertJob uses it to
// reject an unknown --table, and windowTable uses it to build the table.
const std::map<QString, std::function<void(TMemTable&)>>& tableKinds() {
    // Built once, on the first call.
    static const std::map<QString, std::function<void(TMemTable&)>> kinds = {
        {QStringLiteral("drill"), DefineDrillFields},
        {QStringLiteral("editor"), DefineEditorFields},
        {QStringLiteral("catalogue"), DefineCatalogueFields},
    };
    return kinds;
}

// A closed table named "Tbl" with the fields the named window defines.
std::unique_ptr<TMemTable> windowTable(const QString& kind) {
    auto table = std::make_unique<TMemTable>("Tbl");
    // at() throws std::out_of_range for an unknown kind, so callers pass only names already
    // checked against tableKinds or the literal "drill".
    tableKinds().at(kind)(*table);
    return table;
}

// Any type other than Integer is reported as String, so info prints only these two names.
const char* typeName(TFieldType type) {
    return type == TFieldType::Integer ? "Integer" : "String";
}

// One kind of file convert writes. OUT's extension chooses it; the options it lists belong
// to it alone, so giving one of them with another kind of output is a usage error.
struct OutputFormat {
    // Whether OUT's extension (without the dot, compared ignoring case) selects this format.
    std::function<bool(const QString& suffix)> matches;
    // Names without dashes of the options that belong to this format alone. checkFormatOptions
    // rejects any of them when OUT chooses another format.
    QStringList options;
    std::function<void(TMemTable& table, const QCommandLineParser& parser, const ConvertJob& job)>
        write;
    // Checks the values of the format's options before anything is read; none: no values.
    std::function<void(const QCommandLineParser& parser)> check = nullptr;
    // Writing needs Qt's GUI classes (fonts, painting), so the program makes a
    // QGuiApplication for it.
    bool needsGui = false;
};

bool suffixIs(const QString& suffix, std::initializer_list<const char*> names) {
    return std::any_of(names.begin(), names.end(), [&](const char* name) {
        // Case is ignored: the suffix "HTML" matches {"htm","html"}.
        return suffix.compare(QLatin1String(name), Qt::CaseInsensitive) == 0;
    });
}

// The title of the page and of the printed list: --title, or IN's file name without folders.
QString outputTitle(const QCommandLineParser& parser, const ConvertJob& job) {
    return parser.isSet(QStringLiteral("title")) ? parser.value(QStringLiteral("title"))
                                                 : QFileInfo(job.in).fileName();
}

// The columns of --column (code page 1250), or the two languages; a column that cannot be
// read is a mistake of the command line.
TMezoLista htmlColumns(const QCommandLineParser& parser) {
    // Each --column text is turned into table text before being parsed.
    std::vector<std::string> lines;
    for (const QString& column : parser.values(QStringLiteral("column")))
        lines.push_back(toTableText(column));
    // No --column given: the two language columns stand in their place.
    if (lines.empty())
        lines = NyelvOszlopok(false);
    // A column that MezoListaBetoltes cannot read becomes a usage error (status 2, with the usage
    // text). This is why the web page's check calls this function before IN is read.
    try {
        return MezoListaBetoltes(lines);
    } catch (const VembaError& error) {
        throw UsageError{QStringLiteral("--column: ") + fromTableText(error.what())};
    }
}

// The page "Html export" writes to a fixed file name, titled with IN's file name unless
// --title says otherwise; it is neither opened nor mailed.
void writeHtmlPage(TMemTable& table, const QCommandLineParser& parser, const ConvertJob& job) {
    // --subtitle unset gives an empty value, and so an empty subtitle.
    THtmlOldal page(table, htmlColumns(parser), toTableText(outputTitle(parser, job)),
                    toTableText(parser.value(QStringLiteral("subtitle"))));
    page.WriteToFile(job.out);
}

// The printed word list as a PDF file. Its title is IN's file name unless --title gives one.
void writeListaPdfOutput(TMemTable& table, const QCommandLineParser& parser,
                         const ConvertJob& job) {
    // The word list is painted with Qt's GUI classes. This stops with status 1 when the program
    // runs without a QGuiApplication, which needsGuiApplication asks for on a .pdf OUT.
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) == nullptr)
        throw VembaError("The printed word list needs a QGuiApplication");
    // The field named by the option, or the default name. With no --left, "nyelv1" is used.
    auto field = [&](const char* option, const char* standard) {
        const QString name = QString::fromLatin1(option);
        return parser.isSet(name) ? toTableText(parser.value(name)) : std::string(standard);
    };
    writeListaPdf(table, toTableText(outputTitle(parser, job)), field("left", "nyelv1"),
                  field("right", "nyelv2"), job.out);
}

// --fields: the names of the fields to write, by default every field of the table. A name
// the table does not have is an error of the table's own.
std::vector<std::string> exportFields(const TMemTable& table, const QCommandLineParser& parser) {
    std::vector<std::string> fields;
    // Without --fields, every field of the table is listed, in the table's order.
    if (!parser.isSet(QStringLiteral("fields"))) {
        for (int i = 0; i < table.FieldCount(); ++i)
            fields.push_back(table.Fields(i).FieldName());
        return fields;
    }
    // Empty parts are dropped, so "nyelv1,,nyelv2" names two fields.
    for (const QString& name :
         parser.value(QStringLiteral("fields")).split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        fields.push_back(toTableText(name));
        // The result is unused; the call is made only for the check the comment above describes,
        // and it runs before anything is written.
        table.FieldByName(fields.back());
    }
    return fields;
}

char delimiterOption(const QCommandLineParser& parser) {
    // value() is read before isSet() is checked; it is used only when the option is set.
    const QString value = parser.value(QStringLiteral("delimiter"));
    if (!parser.isSet(QStringLiteral("delimiter")))
        return DelimiterChoices.front();
    if (value == QLatin1String("tab"))
        return '\t';
    // Any other value must be exactly one of the allowed characters. "," returns ','; ";;" or "x"
    // is a usage error.
    for (char choice : DelimiterChoices)
        if (value == QString(QLatin1Char(choice)))
            return choice;
    throw UsageError{QStringLiteral("--delimiter takes ; tab , or |: ") + value};
}

std::string qualifierOption(const QCommandLineParser& parser) {
    const QString value = parser.value(QStringLiteral("qualifier"));
    // An empty string means no qualifier; unset and "none" both give it.
    if (!parser.isSet(QStringLiteral("qualifier")) || value == QLatin1String("none"))
        return {};
    // Only a single double or single quote is accepted as a qualifier.
    if (value == QLatin1String("\"") || value == QLatin1String("'"))
        return toTableText(value);
    throw UsageError{QStringLiteral("--qualifier takes \" ' or none: ") + value};
}

TextEncoding encodingOption(const QCommandLineParser& parser) {
    const QString value = parser.value(QStringLiteral("encoding"));
    // Unset or "auto" leaves the choice between code page 1250 and UTF-8 to the exporter.
    if (!parser.isSet(QStringLiteral("encoding")) || value == QLatin1String("auto"))
        return TextEncoding::Automatic;
    if (value == QLatin1String("utf-8"))
        return TextEncoding::Utf8;
    if (value == QLatin1String("cp1250"))
        return TextEncoding::Cp1250;
    throw UsageError{QStringLiteral("--encoding takes auto, utf-8 or cp1250: ") + value};
}

// Called for the results' side effect only. Each helper throws its usage error for a bad value, so
// a wrong --delimiter, --qualifier or --encoding fails before IN is read.
void checkDelimitedOptions(const QCommandLineParser& parser) {
    delimiterOption(parser);
    qualifierOption(parser);
    encodingOption(parser);
}

// What a successful command has to tell besides its output, written to stderr at its end.
QStringList& notices() {
    // A function-local static, so it outlives a single command. runCli clears it at its start so
    // notices of an earlier run are not printed again.
    static QStringList list;
    return list;
}

// As the export dialog's "Export indítás" writes a name ending in .xls or .xlsx.
void writeSheet(TDataExport& exporter, TMemTable& table, const QCommandLineParser& parser,
                const ConvertJob& job) {
    // Computed before the callback below, which captures fields and exporter by reference; it may
    // therefore be called only while this function runs.
    const std::vector<std::string> fields = exportFields(table, parser);
    exporter.SetDataSet(&table);
    // As the dialog, only leaves columns out: a field the test hides stays out in any case.
    exporter.OnBeginExport = [&](TDataExport&) {
        TExportFields& columns = exporter.GetColumns();
        for (int i = 0; i < columns.Count(); ++i) {
            TExportField& column = columns.Item(i);
            // A column only loses its Save flag, never gains one. A column already off stays off
            // even when --fields lists it.
            column.Save = column.Save &&
                          std::find(fields.begin(), fields.end(), column.DataField) != fields.end();
        }
    };
    exporter.ExportToFile(job.out);
}

// The .xls writer; the extension choice is made by isWorkbookSuffix.
void writeWorkbook(TMemTable& table, const QCommandLineParser& parser, const ConvertJob& job) {
    TDataToXLS exporter;
    writeSheet(exporter, table, parser, job);
}

// The .xlsx writer; the choice is made by isXlsxSuffix.
void writeXlsxWorkbook(TMemTable& table, const QCommandLineParser& parser, const ConvertJob& job) {
    TDataToXLSX exporter;
    writeSheet(exporter, table, parser, job);
}

// As the export dialog's "Export indítás" writes any other name.
void writeDelimited(TMemTable& table, const QCommandLineParser& parser, const ConvertJob& job) {
    TDelimitedTextExport exporter;
    // The option helpers were already run by checkDelimitedOptions, so their usage errors cannot
    // arise here after a file was read.
    exporter.Options.Delimiter = delimiterOption(parser);
    exporter.Options.Qualifier = qualifierOption(parser);
    exporter.Options.NoHeader = parser.isSet(QStringLiteral("no-header"));
    exporter.Options.FieldNames = parser.isSet(QStringLiteral("field-names"));
    exporter.Options.Fields = exportFields(table, parser);
    exporter.Options.Encoding = encodingOption(parser);
    exporter.ExportToFile(table, job.out);
    // Characters that the code page could not hold are only counted here. The notice reaches
    // stderr after the output, and only if the command succeeds.
    if (exporter.Replaced() > 0)
        notices() << fromTableText(replacedCharactersMessage(exporter.Replaced()));
}

// The formats in the order they are tried: the first that matches OUT's extension writes it.
const std::vector<OutputFormat>& outputFormats() {
    // Order matters: .ask, .xls, .xlsx, .htm/.html, .pdf, then delimited text for everything else.
    // The web page's check builds its columns to reject a bad --column early. The PDF entry has no
    // check and is the only one that needs the GUI.
    static const std::vector<OutputFormat> formats = {
        {[](const QString& suffix) { return suffixIs(suffix, {"ask"}); },
         {},
         [](TMemTable& table, const QCommandLineParser&, const ConvertJob& job) {
             // A test file takes none of the format options, so any of them with a .ask OUT is a
             // usage error.
             table.SaveToFile(job.out);
         }},
        {isWorkbookSuffix, {QStringLiteral("fields")}, writeWorkbook},
        {isXlsxSuffix, {QStringLiteral("fields")}, writeXlsxWorkbook},
        {[](const QString& suffix) {
             return suffixIs(suffix, {"htm", "html"});
         },
         {QStringLiteral("title"), QStringLiteral("subtitle"), QStringLiteral("column")},
         writeHtmlPage,
         [](const QCommandLineParser& parser) { htmlColumns(parser); }},
        {[](const QString& suffix) { return suffixIs(suffix, {"pdf"}); },
         {QStringLiteral("title"), QStringLiteral("left"), QStringLiteral("right")},
         writeListaPdfOutput,
         nullptr,
         true},
        // Any other extension: this entry must stay the last.
        {[](const QString&) { return true; },
         {QStringLiteral("delimiter"), QStringLiteral("qualifier"), QStringLiteral("fields"),
          QStringLiteral("no-header"), QStringLiteral("field-names"), QStringLiteral("encoding")},
         writeDelimited,
         checkDelimitedOptions},
    };
    return formats;
}

// The first format that claims OUT's extension; delimited text, the last, claims every one.
const OutputFormat& outputFormat(const QString& path) {
    // Only the part after the last dot counts. "words.tar.HTML" gives "HTML", which the web page
    // entry takes.
    const QString suffix = QFileInfo(path).suffix();
    for (const OutputFormat& format : outputFormats())
        if (format.matches(suffix))
            return format;
    return outputFormats().back();
}

// Every format option given must belong to OUT's format.
void checkFormatOptions(const QCommandLineParser& parser, const OutputFormat& chosen) {
    // Walks the options of every format, so an option that several formats share passes when the
    // chosen one lists it. --fields passes with .xls, .xlsx or delimited text; --delimiter with
    // out.xlsx is a usage error naming out.xlsx.
    for (const OutputFormat& format : outputFormats())
        for (const QString& option : format.options)
            if (parser.isSet(option) && !chosen.options.contains(option))
                throw UsageError{QStringLiteral("--") + option +
                                 QStringLiteral(" does not apply to this output: ") +
                                 parser.positionalArguments().value(2)};
}

// Writes the table, in its current order, in the format OUT's extension chooses.
void writeOutput(TMemTable& table, const QCommandLineParser& parser, const ConvertJob& job) {
    // The exam sheet takes precedence over the format's own writer; its options were checked
    // earlier by checkExamOptions.
    if (isExamConvert(parser)) {
        writeExamOutput(table, parser, outputTitle(parser, job), job.out);
        return;
    }
    outputFormat(job.out).write(table, parser, job);
}

int runInfo(const QStringList& positional, QTextStream& out) {
    // The first positional word is "info" itself, so FILE is the second.
    if (positional.size() != 2)
        throw UsageError{QStringLiteral("info takes one FILE")};
    // The file is always read with the drill's fields, whatever the file holds.
    auto table = windowTable(QStringLiteral("drill"));
    // The table is closed when made and must be opened before it is loaded.
    table->Open();
    table->LoadFromFile(positional.at(1));
    // One tab-separated line per field (name, type, size, display name), then the record count.
    for (int i = 0; i < table->FieldCount(); ++i) {
        const TField& field = table->Fields(i);
        out << fromTableText(field.FieldName()) << '\t' << typeName(field.DataType()) << '\t'
            << field.Size() << '\t' << fromTableText(field.DisplayName()) << '\n';
    }
    out << "records\t" << table->RecordCount() << '\n';
    return 0;
}

void convertTable(const QCommandLineParser& parser, const ConvertJob& job) {
    auto table = windowTable(job.table);
    table->Open();
    table->LoadFromFile(job.in);
    // Sorting happens after loading and before writing, so every output format sees the sorted
    // order.
    if (job.sort) {
        TOptions options;
        if (job.caseInsensitive)
            options |= TOption::CaseInsensitive;
        // The field list is passed on as given on the command line, as a ";" list.
        table->SortOn(toTableText(job.sortFields), options);
    }
    writeOutput(*table, parser, job);
}

ConvertJob convertJob(const QCommandLineParser& parser) {
    // Every check here runs before any file is read, so a usage error leaves no output. The
    // format's options are checked first, then --table, then the combinations. --case-insensitive
    // needs --sort, --append needs --shuffle, --shuffle excludes --sort and --table, and --import
    // excludes all three; "--import --sort x" is a usage error.
    ConvertJob job;
    const QStringList positional = parser.positionalArguments();
    // Three words: "convert", IN and OUT.
    if (positional.size() != 3)
        throw UsageError{QStringLiteral("convert takes IN and OUT")};
    job.in = positional.at(1);
    job.out = positional.at(2);
    const OutputFormat& format = outputFormat(job.out);
    checkFormatOptions(parser, format);
    checkExamOptions(parser, job.out);
    if (format.check)
        format.check(parser);
    if (parser.isSet(QStringLiteral("table")))
        job.table = parser.value(QStringLiteral("table"));
    if (!tableKinds().count(job.table))
        throw UsageError{QStringLiteral("unknown table: ") + job.table};
    job.sort = parser.isSet(QStringLiteral("sort"));
    // Read even when --sort is unset, giving an empty list that convertTable never uses.
    job.sortFields = parser.value(QStringLiteral("sort"));
    job.caseInsensitive = parser.isSet(QStringLiteral("case-insensitive"));
    job.shuffle = parser.isSet(QStringLiteral("shuffle"));
    job.appends = parser.values(QStringLiteral("append"));
    if (job.caseInsensitive && !job.sort)
        throw UsageError{QStringLiteral("--case-insensitive goes with --sort")};
    if (!job.appends.isEmpty() && !job.shuffle)
        throw UsageError{QStringLiteral("--append goes with --shuffle")};
    if (job.shuffle && (job.sort || parser.isSet(QStringLiteral("table"))))
        throw UsageError{QStringLiteral("--shuffle works on the drill alone")};
    job.import = parser.isSet(QStringLiteral("import"));
    if (job.import && (job.shuffle || job.sort || parser.isSet(QStringLiteral("table"))))
        throw UsageError{QStringLiteral("--import works on the editor's table alone")};
    return job;
}

// Opens IN as "Megnyit" does and appends each further test as "Hozzányit..." does, then
// writes the drill table in its shuffled order.
void convertShuffled(const QCommandLineParser& parser, const ConvertJob& job) {
    // A default settings object; the drill opens IN as the drill window would.
    TBeall settings;
    Drill drill(settings);
    // false opens IN as a new drill; true, in the loop below, appends each --append file to it in
    // order.
    drill.TesztMegnyitas(job.in, false);
    for (const QString& path : job.appends)
        drill.TesztMegnyitas(path, true);
    // The drill's own table is written, in the order the drill keeps it.
    writeOutput(drill.Tbl(), parser, job);
}

// Imports IN into a test editor's table as it is right after the editor opened.
void convertImported(const QCommandLineParser& parser, const ConvertJob& job) {
    TMemTable table("Tbl");
    // The editor's table is opened empty before the import fills it.
    openEditorTable(table);
    importCsvFile(table, job.in);
    writeOutput(table, parser, job);
}

int runConvert(const QCommandLineParser& parser) {
    ConvertJob job = convertJob(parser);
    // The three paths are exclusive, since convertJob rejects --import with --shuffle; the order
    // of the tests only reflects that.
    if (job.import)
        convertImported(parser, job);
    else if (job.shuffle)
        convertShuffled(parser, job);
    else
        convertTable(parser, job);
    return 0;
}

// Positional words are "download", URL and OUT.
int runDownload(const QStringList& positional) {
    if (positional.size() != 3)
        throw UsageError{QStringLiteral("download takes URL and OUT")};
    const DownloadResult result = downloadTest(positional.at(1), positional.at(2));
    // The failure reason becomes a VembaError, so runCli reports it with status 1.
    if (!result.Ok)
        throw VembaError(toTableText(result.Reason));
    return 0;
}

// One line per entry in the table's current order: nyelv, nev and link, tab-separated.
void printCatalogue(const TMemTable& table, QTextStream& out) {
    // The field indexes are looked up once; the table must have fields nyelv, nev and link.
    const int fields[] = {table.FieldByName("nyelv").Index(), table.FieldByName("nev").Index(),
                          table.FieldByName("link").Index()};
    for (int row = 0; row < table.RecordCount(); ++row) {
        for (int i = 0; i < 3; ++i) {
            const TValue value = table.ValueAt(row, fields[i]);
            // Tabs go only between values, none at the end; a null value prints as an empty
            // column.
            out << (i > 0 ? "\t" : "")
                << (isNull(value) ? QString() : fromTableText(std::get<std::string>(value)));
        }
        out << '\n';
    }
}

// The catalogue in the data folder and with the settings file the program itself uses.
int runCatalogue(const QCommandLineParser& parser, QTextStream& out) {
    // Only the word "catalogue" itself may be positional.
    if (parser.positionalArguments().size() != 1)
        throw UsageError{QStringLiteral("catalogue takes no file")};
    const bool refresh = parser.isSet(QStringLiteral("refresh"));
    // --url only says where to refresh from, so it is a usage error without --refresh.
    if (parser.isSet(QStringLiteral("url")) && !refresh)
        throw UsageError{QStringLiteral("--url goes with --refresh")};
    const ConfigValues& values = config();
    // Both paths need the data folder: the refresh writes there, and the local catalogue is read
    // from there.
    if (values.AdatMappa.isEmpty())
        throw VembaError("the data folder is not known");
    TMemTable table("Tbl");
    if (refresh) {
        // The source: --url if given, else the one catalogueUrl reads from the settings file.
        const QString url = parser.isSet(QStringLiteral("url"))
                                ? parser.value(QStringLiteral("url"))
                                : catalogueUrl(values.BeallitasFile);
        // The table gets the catalogue's fields before the refresh fills it.
        openEmptyCatalogue(table);
        const DownloadResult result = refreshCatalogue(table, url, values.AdatMappa);
        // A failed refresh ends with status 1 before anything is printed.
        if (!result.Ok)
            throw VembaError(toTableText(result.Reason));
    } else {
        loadLocalCatalogue(table, localCatalogueFile(values.AdatMappa));
    }
    printCatalogue(table, out);
    return 0;
}

void addOptions(QCommandLineParser& parser) {
    // "-table" is read as "--table", not as the letters t, a, b, l, e. The parser knows the
    // options of every command at once, so giving an option to a command it does not fit is left
    // to that command's own checks.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.addOptions({
        {{QStringLiteral("h"), QStringLiteral("help")}, QStringLiteral("Show this help.")},
        {QStringLiteral("version"), QStringLiteral("Show the version.")},
        {QStringLiteral("table"), QStringLiteral("Fields of this window."), QStringLiteral("kind")},
        {QStringLiteral("sort"), QStringLiteral("Sort on these fields."), QStringLiteral("fields")},
        {QStringLiteral("case-insensitive"), QStringLiteral("Sort ignoring case.")},
        {QStringLiteral("shuffle"), QStringLiteral("Shuffle as the drill does.")},
        {QStringLiteral("append"), QStringLiteral("Append a test."), QStringLiteral("file")},
        {QStringLiteral("import"), QStringLiteral("Import a CSV file as the editor does.")},
        // Shared by every output with a title: the web page and the printed list.
        {QStringLiteral("title"), QStringLiteral("The output's title."), QStringLiteral("text")},
        {QStringLiteral("fields"), QStringLiteral("Export these fields."), QStringLiteral("list")},
        {QStringLiteral("delimiter"), QStringLiteral("Delimiter of the text export."),
         QStringLiteral("char")},
        {QStringLiteral("qualifier"), QStringLiteral("Qualifier of the text export."),
         QStringLiteral("char")},
        {QStringLiteral("no-header"), QStringLiteral("No header line in the text export.")},
        {QStringLiteral("field-names"), QStringLiteral("Field names in the header line.")},
        {QStringLiteral("encoding"), QStringLiteral("Encoding of the text export."),
         QStringLiteral("name")},
        {QStringLiteral("refresh"), QStringLiteral("Fetch the catalogue again first.")},
        {QStringLiteral("url"), QStringLiteral("The catalogue's address."), QStringLiteral("url")},
    });
    // The web page's own.
    parser.addOptions({
        {QStringLiteral("subtitle"), QStringLiteral("The page's subtitle."),
         QStringLiteral("text")},
        {QStringLiteral("column"), QStringLiteral("A column of the page."),
         QStringLiteral("column")},
    });
    // The schedule, review and progress commands add their own options.
    addScheduleOptions(parser);
    addReviewOptions(parser);
    addProgressOptions(parser);
    // The printed list's own.
    parser.addOptions({
        {QStringLiteral("left"), QStringLiteral("The printed list's left field."),
         QStringLiteral("field")},
        {QStringLiteral("right"), QStringLiteral("The printed list's right field."),
         QStringLiteral("field")},
    });
}

// Shared by dispatch and needsGuiApplication so that both read the command line the same way.
bool parseArguments(QCommandLineParser& parser, const QStringList& arguments) {
    addOptions(parser);
    // QCommandLineParser wants the program name first.
    return parser.parse(QStringList{QStringLiteral("vemba-cli")} + arguments);
}

int dispatch(const QStringList& arguments, QTextStream& out) {
    // This runs before the general parser, which does not know check's switches and would reject
    // them.
    if (isCheckCommand(arguments))
        return runCheck(arguments, out);
    QCommandLineParser parser;
    if (!parseArguments(parser, arguments))
        throw UsageError{parser.errorText()};
    // --help wins over --version and over any command.
    if (parser.isSet(QStringLiteral("help"))) {
        out << Usage;
        return 0;
    }
    if (parser.isSet(QStringLiteral("version"))) {
        out << "vemba-cli " << VEMBA_VERSION << '\n';
        return 0;
    }
    const QStringList positional = parser.positionalArguments();
    // With no positional word the command is empty, and the error below says no command was given.
    const QString command = positional.value(0);
    if (command == QStringLiteral("info"))
        return runInfo(positional, out);
    if (command == QStringLiteral("convert"))
        return runConvert(parser);
    if (command == QStringLiteral("download"))
        return runDownload(positional);
    if (command == QStringLiteral("catalogue"))
        return runCatalogue(parser, out);
    if (command == QStringLiteral("schedule"))
        return runSchedule(parser, out);
    if (command == QStringLiteral("drill"))
        return runDrill(parser, out);
    if (command == QStringLiteral("reviews"))
        return runReviews(parser, out);
    if (command == QStringLiteral("due"))
        return runDue(parser, out);
    if (command == QStringLiteral("stats"))
        return runStats(parser, out);
    throw UsageError{command.isEmpty() ? QStringLiteral("no command given")
                                       : QStringLiteral("unknown command: ") + command};
}

// Standard output is flushed first so that what a command already printed comes before the error.
// The text must carry its own line ending.
int fail(QTextStream& out, QTextStream& err, const QString& text, int status) {
    out.flush();
    err << "vemba-cli: " << text;
    err.flush();
    return status;
}

} // namespace

// Parses its own copy of the command line. A parse error returns false and leaves the report to
// runCli. Only a convert with exactly IN and OUT can need the GUI, and then by OUT's extension
// alone: any .pdf gets it, --exam included.
bool needsGuiApplication(const QStringList& arguments) {
    QCommandLineParser parser;
    if (!parseArguments(parser, arguments))
        return false;
    const QStringList positional = parser.positionalArguments();
    if (positional.value(0) != QStringLiteral("convert") || positional.size() != 3)
        return false;
    return outputFormat(positional.at(2)).needsGui;
}

int runCli(const QStringList& arguments, QTextStream& out, QTextStream& err) {
    // Clears what an earlier run in this process collected.
    notices().clear();
    try {
        // Only a first word "speak" goes to runSpeak, with the rest of the words. Its exceptions
        // are still caught below, but no notices are printed for it.
        if (arguments.value(0) == QStringLiteral("speak"))
            return runSpeak(arguments.mid(1), out, err);
        int status = dispatch(arguments, out);
        out.flush();
        // Notices go out only after a command succeeds; the error paths below leave them
        // unprinted.
        for (const QString& notice : notices())
            err << "vemba-cli: " << notice << '\n';
        err.flush();
        return status;
    } catch (const UsageError& e) {
        // A usage error prints its message, an empty line and the whole usage text, with status 2.
        return fail(out, err, e.message + QStringLiteral("\n\n") + QString::fromUtf8(Usage), 2);
    } catch (const VembaError& e) {
        // The program's own errors print their message alone, with status 1.
        return fail(out, err, fromTableText(e.what()) + QLatin1Char('\n'), 1);
    } catch (const std::exception& e) {
        // Not a failure of the program's own, such as memory running out on a huge file.
        return fail(out, err, QString::fromLocal8Bit(e.what()) + QLatin1Char('\n'), 1);
    }
}
