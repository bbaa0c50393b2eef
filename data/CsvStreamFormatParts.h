#pragma once

// What the reading and the writing of the test file format share. Only their two files
// include it.

#include "data/MemTable.h"
#include "platform/TableText.h"

#include <QDir>
#include <QFileInfo>
#include <QString>
#include <algorithm>
#include <array>
#include <string>
#include <string_view>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace csvformat {

inline constexpr char Quote = '"';
inline constexpr char Comma = ',';

inline constexpr std::string_view FileVersionMark = "@@FILE VERSION@@";
inline constexpr std::string_view TableDefStart = "@@TABLEDEF START@@";
inline constexpr std::string_view TableDefEnd = "@@TABLEDEF END@@";
inline constexpr std::string_view IndexDefStart = "@@INDEXDEF START@@";
inline constexpr std::string_view IndexDefEnd = "@@INDEXDEF END@@";
// The version of the layout; the same in every file.
inline constexpr std::string_view LayoutVersion = "251";

// Indexed by TFieldType and TFieldKind.
inline constexpr std::array<std::string_view, 38> TypeNames = {
    "Unknown",     "String",       "SmallInt",   "Integer",    "Word",     "Boolean",    "Float",
    "Currency",    "BCD",          "Date",       "Time",       "DateTime", "Bytes",      "VarBytes",
    "AutoInc",     "Blob",         "Memo",       "Graphic",    "FmtMemo",  "ParadoxOle", "dBaseOle",
    "TypedBinary", "Cursor",       "FixedChar",  "WideString", "LargeInt", "ADT",        "Array",
    "Reference",   "DataSet",      "HugeBlob",   "HugeClob",   "Variant",  "Interface",  "Dispatch",
    "Guid",        "SQLTimeStamp", "FMTBcdField"};
inline constexpr std::array<std::string_view, 5> KindNames = {"Data", "Calculated", "Lookup",
                                                              "InternalCalc", "Aggregate"};

inline bool isLineBreak(char c) {
    return c == '\r' || c == '\n' || c == '\0';
}
inline bool isBlank(char c) {
    return static_cast<unsigned char>(c) >= 1 && static_cast<unsigned char>(c) <= 32;
}

// Line breaks are searched 16 bytes at a time where the processor allows it: the scan runs
// over every byte of a file of a million records.
inline const char* findLineBreak(const char* from, const char* end) {
#ifdef __SSE2__
    const __m128i cr = _mm_set1_epi8('\r');
    const __m128i lf = _mm_set1_epi8('\n');
    const __m128i nul = _mm_setzero_si128();
    for (; end - from >= 16; from += 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from));
        const __m128i breaks =
            _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(bytes, cr), _mm_cmpeq_epi8(bytes, lf)),
                         _mm_cmpeq_epi8(bytes, nul));
        if (const int mask = _mm_movemask_epi8(breaks))
            return from + __builtin_ctz(static_cast<unsigned>(mask));
    }
#endif
    return std::find_if(from, end, isLineBreak);
}

inline std::string_view typeName(TFieldType type) {
    return TypeNames[static_cast<std::size_t>(type)];
}
inline std::string_view kindName(TFieldKind kind) {
    return KindNames[static_cast<std::size_t>(kind)];
}

inline std::string fullPath(const QString& path) {
    return toTableText(QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath()));
}

inline VembaError fileError(std::string_view what, const QString& path, const QString& reason) {
    std::string message(what);
    message += " \"" + fullPath(path) + "\". " + toTableText(reason);
    return VembaError(message);
}

} // namespace csvformat
