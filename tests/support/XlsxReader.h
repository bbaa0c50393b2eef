#pragma once

#include <QString>
#include <map>
#include <optional>
#include <string>
#include <vector>

// Reads an .xlsx workbook back with a real reader: Debian's python3 with openpyxl, run as a
// child process. The tests check what a spreadsheet program would see, not the file's XML.

// One cell as the reader sees it.
struct XlsxCell {
    // "s:text", "n:70000", "n:2.5", "b:true", or "-" for an empty cell. A number is written
    // as the reader's Python value prints it, so 70000 stays an integer and 2.5 a float.
    std::string shown;
    bool bold = false;
    std::string font;
    double size = 0;
    std::string align; // "left", "center", "right", or empty for the general alignment
};

struct XlsxBook {
    std::vector<std::string> sheets;
    std::vector<std::vector<XlsxCell>> rows; // the active sheet, every cell up to its extent
    std::map<std::string, double> widths;    // by column letter, the columns given a width
    std::string comment;                     // the first cell's note, if any
    std::string created;                     // the creation time, ISO 8601 without zone
};

// The workbook at path; nullopt with the reader's message in error when it cannot be read.
std::optional<XlsxBook> readXlsx(const QString& path, std::string* error = nullptr);

// The shown values of a row, for comparisons.
std::vector<std::string> shownRow(const XlsxBook& book, std::size_t row);
