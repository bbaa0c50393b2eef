// Measures the two workbook writers on a drill table: the old worksheet format and the Office
// Open XML workbook on the largest table both take (65,535 pairs, the header filling the
// worksheet's last row), and the workbook alone on 1,000,000 pairs. Every phase runs in a child
// process of its own, so the peak resident memory it reports is that phase's.
//
//   bench_xlsx                  run every phase, print the table
//   bench_xlsx FORMAT PAIRS     run one phase (FORMAT xls or xlsx), print
//                               "wall cpu peak table bytes"

#include "bench/BenchPairs.h"
#include "bench/BenchSupport.h"
#include "output/DataToXLS.h"
#include "output/DataToXLSX.h"

#include <QFileInfo>
#include <QTemporaryDir>
#include <cstdio>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr int BothTake = TDataToXLS::MaxRows - 1;
constexpr int Million = 1'000'000;

struct Result {
    double seconds = 0;
    double cpu = 0;
    long peak = 0;  // KiB, the whole process
    long table = 0; // KiB the filled table added
    long long bytes = 0;
};

Result phase(const std::string& format, int pairs) {
    QTemporaryDir dir;
    Result result;
    const long base = statusKib("VmRSS:");
    TMemTable table("Tbl");
    fillDrillPairs(table, pairs);
    result.table = statusKib("VmRSS:") - base;
    const QString path = dir.filePath(QStringLiteral("ki.") + QString::fromStdString(format));
    std::unique_ptr<TDataExport> exporter;
    if (format == "xls")
        exporter = std::make_unique<TDataToXLS>();
    else
        exporter = std::make_unique<TDataToXLSX>();
    exporter->SetDataSet(&table);
    const auto wall = std::chrono::steady_clock::now();
    const double cpu = cpuSeconds();
    exporter->ExportToFile(path);
    result.seconds = secondsSince(wall);
    result.cpu = cpuSeconds() - cpu;
    result.peak = statusKib("VmHWM:");
    result.bytes = QFileInfo(path).size();
    return result;
}

std::string selfPath() {
    std::vector<char> buffer(4096);
    const ssize_t length = readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
    return length > 0 ? std::string(buffer.data(), std::size_t(length)) : "bench_xlsx";
}

bool runPhase(const std::string& format, int pairs, Result& result) {
    int pipeFds[2];
    if (pipe(pipeFds) != 0)
        return false;
    const pid_t child = fork();
    if (child == 0) {
        dup2(pipeFds[1], STDOUT_FILENO);
        close(pipeFds[0]);
        const std::string self = selfPath();
        const std::string count = std::to_string(pairs);
        execl(self.c_str(), self.c_str(), format.c_str(), count.c_str(), nullptr);
        _exit(127);
    }
    close(pipeFds[1]);
    std::string output;
    char buffer[256];
    for (ssize_t n; (n = read(pipeFds[0], buffer, sizeof buffer)) > 0;)
        output.append(buffer, std::size_t(n));
    close(pipeFds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 &&
           std::sscanf(output.c_str(), "%lf %lf %ld %ld %lld", &result.seconds, &result.cpu,
                       &result.peak, &result.table, &result.bytes) == 5;
}

int drive() {
    std::printf("%-34s %9s %9s %11s %11s %10s\n", "phase", "wall", "cpu", "peak RSS", "table",
                "file");
    struct Job {
        const char* label;
        const char* format;
        int pairs;
    };
    const Job jobs[] = {{".xls  worksheet, 65,535 pairs", "xls", BothTake},
                        {".xlsx workbook,  65,535 pairs", "xlsx", BothTake},
                        {".xlsx workbook,  1,000,000 pairs", "xlsx", Million}};
    bool ok = true;
    for (const Job& job : jobs) {
        Result r;
        if (!runPhase(job.format, job.pairs, r)) {
            std::printf("%-34s failed\n", job.label);
            ok = false;
            continue;
        }
        std::printf("%-34s %7.3f s %7.3f s %7.1f MiB %7.1f MiB %6.1f MB\n", job.label, r.seconds,
                    r.cpu, double(r.peak) / 1024.0, double(r.table) / 1024.0,
                    double(r.bytes) / 1e6);
    }
    std::printf("\nThe time is the export alone (the table is filled before it); the peak counts "
                "the table too.\nOn a busy machine the wall time also counts the time other "
                "programs held the processor.\n");
    return ok ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 3) {
        const std::string format = argv[1];
        if (format != "xls" && format != "xlsx")
            return 2;
        const Result r = phase(format, std::atoi(argv[2]));
        std::printf("%.9f %.9f %ld %ld %lld\n", r.seconds, r.cpu, r.peak, r.table, r.bytes);
        return 0;
    }
    return drive();
}
