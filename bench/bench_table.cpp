// Measures the word table on a drill test of 1,000,000 pairs: loading, sorting, searching
// and saving, next to a naive reader of the same file. Every phase runs in a fresh child
// process, so the peak resident memory it reports belongs to that phase and what it needs.
//
//   bench_table                 generate the files, run every phase, print the table
//   bench_table PHASE FILE      run one phase on FILE, print "wall cpu peak_kib count"
//   bench_table generate FILE   only write the test file, for profiling a phase by hand
//   bench_table generate-utf8 FILE   the same test in UTF-8 with Russian and Greek words
//
// The code page file is the one every test file was until the table held UTF-8; the UTF-8
// file mixes Latin, Cyrillic and Greek on its question side.

#include "bench/BenchSupport.h"
#include "data/MemTable.h"
#include "platform/TableText.h"

#include <QString>
#include <QTemporaryDir>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <time.h>
#include <unistd.h>
#include <vector>

namespace {

// Number of record lines each generated file gets, besides its header lines.
constexpr int RecordCount = 1'000'000;
// Sorted locates are cheap, so many are run to get a stable per-call time; without sorting each
// Locate is a scan (the row's budget says so), so only ten are run.
constexpr int SortedLocates = 2000;
constexpr int RowOrderLocates = 10;

// Question-side words, turned into code page 1250 for one file and into UTF-8 for the other.
const char* const Hungarian[] = {
    "alma",      "körte",    "szilva",   "cseresznye",  "őszibarack", "szőlő",    "görögdinnye",
    "sárgarépa", "burgonya", "hagyma",   "fokhagyma",   "káposzta",   "kenyér",   "vaj",
    "sajt",      "tej",      "tojás",    "hús",         "ház",        "kert",     "ablak",
    "ajtó",      "szék",     "asztal",   "könyv",       "füzet",      "ceruza",   "toll",
    "iskola",    "tanító",   "nagyon",   "szép",        "csúnya",     "gyors",    "lassú",
    "erős",      "gyenge",   "öreg",     "fiatal",      "új",         "régi",     "hosszú",
    "rövid",     "magas",    "alacsony", "fehér",       "fekete",     "piros",    "zöld",
    "kék",       "sárga",    "barna",    "szürke",      "hétfő",      "kedd",     "szerda",
    "csütörtök", "péntek",   "szombat",  "vasárnap",    "tavasz",     "nyár",     "ősz",
    "tél",       "hegy",     "folyó",    "tó",          "tenger",     "erdő",     "mező",
    "város",     "falu",     "utca",     "híd",         "vonat",      "autóbusz", "repülőgép",
    "hajó",      "kerékpár", "üzlet",    "piac",        "pénz",       "munka",    "szabadság",
    "egészség",  "betegség", "orvos",    "kórház",      "gyógyszer",  "víz",      "tűz",
    "föld",      "levegő",   "nap",      "hold",        "csillag",    "felhő",    "eső",
    "hó",        "szél",     "villám",   "mennydörgés", "beszél",     "olvas",    "ír",
    "számol",    "énekel",   "táncol",   "fut",         "úszik",      "repül",    "alszik",
    "ébred",     "főz",      "mos",      "takarít",     "vásárol",    "fizet",    "kérdez",
    "válaszol"};

// Added to the question side only in the UTF-8 file.
const char* const OtherScripts[] = {
    "привет",  "спасибо", "яблоко", "груша",    "дом",     "сад",    "окно",     "дверь",
    "книга",   "учитель", "школа",  "красный",  "зелёный", "синий",  "жёлтый",   "белый",
    "чёрный",  "вода",    "огонь",  "земля",    "солнце",  "луна",   "звезда",   "дождь",
    "λόγος",   "σπίτι",   "κήπος",  "παράθυρο", "πόρτα",   "βιβλίο", "δάσκαλος", "σχολείο",
    "κόκκινο", "πράσινο", "μπλε",   "νερό",     "φωτιά",   "ήλιος",  "φεγγάρι",  "αστέρι",
    "niño",    "garçon",  "Straße", "żółw",     "ćma",     "łódź",   "œuvre",    "søster"};

// The answer side is converted to code page 1250 in both files; every word here is ASCII, so its
// bytes are the same in UTF-8.
const char* const English[] = {
    "apple",    "pear",     "plum",      "cherry",   "peach",    "grape",   "watermelon",
    "carrot",   "potato",   "onion",     "garlic",   "cabbage",  "bread",   "butter",
    "cheese",   "milk",     "egg",       "meat",     "house",    "garden",  "window",
    "door",     "chair",    "table",     "book",     "notebook", "pencil",  "pen",
    "school",   "teacher",  "very",      "pretty",   "ugly",     "fast",    "slow",
    "strong",   "weak",     "old",       "young",    "new",      "ancient", "long",
    "short",    "tall",     "low",       "white",    "black",    "red",     "green",
    "blue",     "yellow",   "brown",     "grey",     "Monday",   "Tuesday", "Wednesday",
    "Thursday", "Friday",   "Saturday",  "Sunday",   "spring",   "summer",  "autumn",
    "winter",   "mountain", "river",     "lake",     "sea",      "forest",  "meadow",
    "town",     "village",  "street",    "bridge",   "train",    "bus",     "aeroplane",
    "ship",     "bicycle",  "shop",      "market",   "money",    "work",    "holiday",
    "health",   "illness",  "doctor",    "hospital", "medicine", "water",   "fire",
    "earth",    "air",      "sun",       "moon",     "star",     "cloud",   "rain",
    "snow",     "wind",     "lightning", "thunder",  "to speak", "to read", "to write",
    "to count", "to sing",  "to dance",  "to run",   "to swim",  "to fly",  "to sleep"};

using Clock = std::chrono::steady_clock;

// Wall and CPU time of one phase.
struct Stopwatch {
    // Both fields are set when the object is made, so declaring a Stopwatch starts the timing;
    // phases declare it after loading whenever the load must not be counted.
    Clock::time_point wall = Clock::now();
    double cpu = cpuSeconds();
};

// ---------------------------------------------------------------------------------------
// The test file

void generate(const std::string& path, bool utf8 = false) {
    // Built in code page 1250 first and replaced wholesale when UTF-8 is asked for.
    std::vector<std::string> first = inCp1250(Hungarian, std::size(Hungarian));
    const auto english = inCp1250(English, std::size(English));
    if (utf8) {
        first = inUtf8(Hungarian, std::size(Hungarian));
        const auto others = inUtf8(OtherScripts, std::size(OtherScripts));
        first.insert(first.end(), others.begin(), others.end());
    }
    // A fixed seed, so every run writes the same file and runs can be compared.
    std::mt19937 random(20240601);
    std::ofstream out(path, std::ios::binary);
    // Only the UTF-8 file starts with a byte order mark.
    if (utf8)
        out << "\xEF\xBB\xBF";
    // A version line, a table definition of the integer sorszam and the two 255-character text
    // fields, empty index definitions, then a row of field names; every value is quoted, each line
    // ends in a comma and CRLF.
    out << "\"@@FILE VERSION@@\",\"251\"\r\n"
           "\"@@TABLEDEF START@@\"\r\n"
           "\"sorszam=Integer,0,\"\"sorszam\"\",\"\"\"\",10,Data,\"\"\"\"\"\r\n"
           "\"nyelv1=String,255,\"\"nyelv1\"\",\"\"\"\",255,Data,\"\"\"\"\"\r\n"
           "\"nyelv2=String,255,\"\"nyelv2\"\",\"\"\"\",255,Data,\"\"\"\"\"\r\n"
           "\"@@INDEXDEF START@@\"\r\n\"@@INDEXDEF END@@\"\r\n\"@@TABLEDEF END@@\"\r\n"
           "\"sorszam\",\"nyelv1\",\"nyelv2\",\r\n";
    // sorszam is drawn at random from 0 to RecordCount - 1, so numbers repeat and are out of
    // order.
    for (int i = 0; i < RecordCount; ++i)
        out << '"' << random() % RecordCount << "\",\"" << phrase(first, random) << "\",\""
            << phrase(english, random) << "\",\r\n";
}

// ---------------------------------------------------------------------------------------
// Phases, each run in its own process

struct Result {
    // seconds and cpu are per call; peak is in KiB; count means whatever the phase counted.
    double seconds = 0;
    double cpu = 0;
    long peak = 0;
    long count = 0;
};

// Times are divided by the number of calls: 2000 locates taking 0.5 s give 0.00025 s each. The
// peak is read from VmHWM, the peak resident set of the whole process, so it includes the load.
Result measured(const Stopwatch& start, long count, int calls = 1) {
    return {secondsSince(start.wall) / calls, (cpuSeconds() - start.cpu) / calls,
            statusKib("VmHWM:"), count};
}

void loaded(TMemTable& table, const std::string& path) {
    table.LoadFromFile(QString::fromLocal8Bit(path.c_str()));
}

// The table is made before the stopwatch, so only LoadFromFile is timed.
Result loadPhase(const std::string& path) {
    TMemTable table("Tbl");
    const Stopwatch start;
    loaded(table, path);
    return measured(start, table.RecordCount());
}

// Loading comes before the stopwatch, so only SortOn is timed.
Result sortPhase(const std::string& path) {
    TMemTable table("Tbl");
    loaded(table, path);
    const Stopwatch start;
    table.SortOn("nyelv1", TOption::CaseInsensitive);
    return measured(start, table.RecordCount());
}

// Prefixes of texts that occur, half of them in capitals, as the editor's search box sends.
std::vector<std::string> searchValues(const TMemTable& table, int count) {
    // A fixed seed picks the same rows and lengths each run. Each value is the first 1 to 4
    // characters of a random row's nyelv1, cut as characters rather than bytes; values at even
    // positions are upper-cased, so a row "körte" cut at 2 gives "KÖ".
    std::mt19937 random(7);
    std::vector<std::string> values;
    const int field = table.FieldByName("nyelv1").Index();
    for (int i = 0; i < count; ++i) {
        const TValue value = table.ValueAt(int(random() % unsigned(table.RecordCount())), field);
        QString text = fromTableText(std::get<std::string>(value)).left(int(1 + random() % 4));
        values.push_back(toTableText(i % 2 == 0 ? text.toUpper() : text));
    }
    return values;
}

Result locatePhase(const std::string& path, bool sorted, int count) {
    TMemTable table("Tbl");
    loaded(table, path);
    if (sorted)
        table.SortOn("nyelv1", TOption::CaseInsensitive);
    // The search values are made before the stopwatch, so only the Locate calls are timed.
    const std::vector<std::string> values = searchValues(table, count);
    long found = 0;
    const Stopwatch start;
    for (const std::string& value : values)
        found += table.Locate("nyelv1", value, TOption::CaseInsensitive | TOption::PartialKey);
    return measured(start, found, count);
}

Result savePhase(const std::string& path) {
    TMemTable table("Tbl");
    loaded(table, path);
    const Stopwatch start;
    // The copy is written beside the input with ".saved" added, inside the same temporary folder.
    table.SaveToFile(QString::fromLocal8Bit((path + ".saved").c_str()));
    return measured(start, table.RecordCount());
}

// The least a reader can do: split each line at its commas and keep the pieces.
Result naivePhase(const std::string& path) {
    const Stopwatch start;
    std::ifstream in(path, std::ios::binary);
    std::vector<std::vector<std::string>> records;
    for (std::string line; std::getline(in, line);) {
        std::vector<std::string> values;
        std::istringstream fields(line);
        for (std::string value; std::getline(fields, value, ',');)
            values.push_back(value);
        records.push_back(std::move(values));
    }
    return measured(start, long(records.size()));
}

// The generate phases print zeros; an unknown phase returns 2 and prints nothing, so runChild's
// parse fails.
int runPhase(const std::string& phase, const std::string& path) {
    Result result;
    if (phase == "generate")
        generate(path);
    else if (phase == "generate-utf8")
        generate(path, true);
    else if (phase == "load")
        result = loadPhase(path);
    else if (phase == "sort")
        result = sortPhase(path);
    else if (phase == "locate-sorted")
        result = locatePhase(path, true, SortedLocates);
    else if (phase == "locate-rows")
        result = locatePhase(path, false, RowOrderLocates);
    else if (phase == "save")
        result = savePhase(path);
    else if (phase == "naive")
        result = naivePhase(path);
    else
        return 2;
    std::printf("%.9f %.9f %ld %ld\n", result.seconds, result.cpu, result.peak, result.count);
    return 0;
}

// ---------------------------------------------------------------------------------------
// The driver

std::string selfPath() {
    std::vector<char> buffer(4096);
    // readlink does not end the text with a null, so the length it returns is used; on failure the
    // bare name is left for the shell to find.
    const ssize_t length = readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
    return length > 0 ? std::string(buffer.data(), std::size_t(length)) : "bench_table";
}

// The paths are single-quoted for the shell. The result is true only when the child exits with 0
// and all four numbers were read.
bool runChild(const std::string& phase, const std::string& path, Result& result) {
    std::string command = "'";
    command.append(selfPath()).append("' ").append(phase).append(" '").append(path).append("'");
    FILE* child = popen(command.c_str(), "r");
    if (child == nullptr)
        return false;
    const int read = std::fscanf(child, "%lf %lf %ld %ld", &result.seconds, &result.cpu,
                                 &result.peak, &result.count);
    return pclose(child) == 0 && read == 4;
}

struct Row {
    const char* phase;
    const char* label;
    const char* unit; // "s" or "us" (per call)
    const char* budget;
};

void printRow(const Row& row, const Result& result) {
    // Per-call rows are shown in microseconds: 0.00025 s becomes 250.000.
    const double scale = std::string(row.unit) == "us" ? 1e6 : 1;
    std::printf("%-36s %10.3f %10.3f %-3s %9.1f MiB %8ld   %s\n", row.label, result.seconds * scale,
                result.cpu * scale, row.unit, double(result.peak) / 1024.0, result.count,
                row.budget);
}

int drive() {
    QTemporaryDir dir;
    const std::string path = dir.filePath(QStringLiteral("bench.ask")).toStdString();
    const std::string utf8Path = dir.filePath(QStringLiteral("bench-utf8.ask")).toStdString();
    const auto start = Clock::now();
    generate(path);
    generate(utf8Path, true);
    // Opened at the end, so tellg gives each file's size.
    std::ifstream file(path, std::ios::binary | std::ios::ate);
    std::ifstream utf8File(utf8Path, std::ios::binary | std::ios::ate);
    std::printf("Drill test: %d records, %.1f MB in code page 1250, %.1f MB in UTF-8 with mixed "
                "scripts, generated in %.2f s\n\n",
                RecordCount, double(file.tellg()) / 1e6, double(utf8File.tellg()) / 1e6,
                secondsSince(start));

    const Row rows[] = {
        {"load", "LoadFromFile", "s", "<= 0.25 s, <= 150 MiB"},
        {"load-utf8", "LoadFromFile, UTF-8 mixed scripts", "s", "<= 0.35 s"},
        {"sort", "SortOn nyelv1, case-insensitive", "s", "<= 0.6 s"},
        {"locate-sorted", "Locate nyelv1 (ci+partial), sorted", "us", "<= 1000 us per call"},
        {"locate-rows", "Locate nyelv1 (ci+partial), rows", "us", "per call, a scan"},
        {"save", "SaveToFile", "s", "<= 0.3 s"},
        {"naive", "naive getline + split baseline", "s", ""},
    };
    std::printf("%-36s %10s %10s %-3s %13s %8s   %s\n", "phase", "wall", "cpu", "", "peak RSS",
                "count", "budget");
    bool ok = true;
    // A failed row is printed as failed and makes the exit code 1, but the remaining rows still
    // run.
    for (const Row& row : rows) {
        Result result;
        // The UTF-8 row runs the ordinary load phase on the other file.
        const bool utf8 = std::string(row.phase) == "load-utf8";
        if (!runChild(utf8 ? "load" : row.phase, utf8 ? utf8Path : path, result)) {
            std::printf("%-36s failed\n", row.label);
            ok = false;
            continue;
        }
        printRow(row, result);
    }
    std::printf("\nPeak RSS is that of the whole child process: the load, plus what the phase "
                "itself needed.\n");
    return ok ? 0 : 1;
}

} // namespace

// Exactly two arguments run one phase in this process, which is also how "generate FILE" works;
// any other count runs the whole table.
int main(int argc, char** argv) {
    if (argc == 3)
        return runPhase(argv[1], argv[2]);
    return drive();
}
