// Feeds arbitrary bytes, one column line a line, to the web page's column list, and writes a
// page of a small drill table with the columns that loaded. A refused list must say so with
// one of the two messages; a page must keep every text escaped and end its lines in CR LF.

#include "data/FieldSets.h"
#include "data/MemTable.h"
#include "output/HtmlPage.h"
#include "platform/Error.h"

#include <QBuffer>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace {

[[noreturn]] void fail(std::string_view what, std::string_view detail) {
    std::fprintf(stderr, "fuzz_html_columns: %.*s: %.*s\n", int(what.size()), what.data(),
                 int(detail.size()), detail.data());
    std::abort();
}

std::vector<std::string> linesOf(std::string_view text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start <= text.size()) {
        const std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) {
            if (start < text.size())
                lines.emplace_back(text.substr(start));
            break;
        }
        lines.emplace_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

// what() ends at a NUL byte, so a width holding one shows only the start of its message.
bool knownListMessage(std::string_view message, std::string_view input) {
    const bool cut = input.find('\0') != std::string_view::npos;
    return (message.size() >= 2 && message.front() == '\'' &&
            message.ends_with("' is not a valid integer value")) ||
           (cut && message.starts_with("'")) ||
           message.starts_with("At most 50 columns can be given, not ");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    TMezoLista columns;
    try {
        columns = MezoListaBetoltes(linesOf(text));
    } catch (const VembaError& error) {
        if (!knownListMessage(error.what(), text))
            fail("a refused list without a message", text);
        return 0;
    }
    TMemTable table("Tbl");
    DefineDrillFields(table);
    table.Open();
    table.Append();
    table.SetFieldValue("nyelv1", std::string("<b>&\"x\""));
    table.SetFieldValue("nyelv2", std::string("fish & chips"));
    table.Post();
    THtmlOldal page(table, columns, "T<i>&", "S\"<u>");
    QByteArray bytes;
    try {
        bytes = page.Build();
    } catch (const VembaError&) {
        // A column naming a field the table lacks fails with the table's error.
        if (table.ControlsDisabled())
            fail("controls left off after a failure", "");
        return 0;
    }
    if (table.ControlsDisabled())
        fail("controls left off", "");
    const std::string_view out(bytes.constData(), std::size_t(bytes.size()));
    for (const std::string_view raw : {"<b>&", "T<i>&", "S\"<u>", "fish & chips"})
        if (out.find(raw) != std::string_view::npos)
            fail("unescaped text in the page", raw);
    for (std::size_t i = 0; i < out.size(); ++i)
        if (out[i] == '\n' && (i == 0 || out[i - 1] != '\r'))
            fail("a line end without CR", text);
    return 0;
}
