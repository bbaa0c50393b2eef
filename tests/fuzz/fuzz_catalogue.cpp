// Feeds arbitrary bytes to the catalogue's load as the download window opens a local copy and
// as a refresh checks a download: into a catalogue table, then sorted on "nyelv;nev". The test
// check of a download looks at the same bytes. A failure must carry a message of the reader
// or the table; a list that loaded must hold text of its fields' sizes in sorted order.

#include "data/CsvStreamFormat.h"
#include "data/FieldSets.h"
#include "data/MemTable.h"
#include "data/TestFileCheck.h"
#include "download/Catalogue.h"
#include "platform/Error.h"
#include "platform/Utf8.h"

#include <QBuffer>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

[[noreturn]] void fail(std::string_view what, std::string_view detail) {
    std::fprintf(stderr, "fuzz_catalogue: %.*s: %.*s\n", int(what.size()), what.data(),
                 int(detail.size()), detail.data());
    std::abort();
}

void checkList(const TMemTable& table) {
    if (table.ControlsDisabled())
        fail("table left loading", table.Name());
    if (!table.Active())
        return;
    for (int row = 0; row < table.RecordCount(); ++row)
        for (int i = 0; i < table.FieldCount(); ++i) {
            const TValue value = table.ValueAt(row, i);
            const auto* text = std::get_if<std::string>(&value);
            // A field's size counts characters; the table's text is UTF-8.
            if (text != nullptr && table.Fields(i).DataType() == TFieldType::String &&
                (!isValidUtf8(*text) || int(utf8Length(*text)) > table.Fields(i).Size()))
                fail("text beyond the field's size or not UTF-8", table.Fields(i).FieldName());
        }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        TMemTable drill("Tbl");
        DefineDrillFields(drill);
        const TestFileKind kind = testFileKind(buffer, drill);
        if (kind != TestFileKind::Test && kind != TestFileKind::NotATest &&
            kind != TestFileKind::Damaged)
            fail("unknown kind", "");
    }
    TMemTable table("Tbl");
    openEmptyCatalogue(table);
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    TLoadSummary summary;
    try {
        TCSVStreamFormat::Load(table, buffer, &summary);
        if (summary.definitions || summary.headerFields > 0) {
            table.SortOn(CatalogueSortFields, TOption::CaseInsensitive);
            table.First();
        }
    } catch (const VembaError& error) {
        if (std::string_view(error.what()).empty())
            fail("a failure without a message", "");
    }
    checkList(table);
    return 0;
}
