#pragma once

#include "output/Report.h"

#include <QDateTime>
#include <QString>
#include <string>
#include <vector>

class QIODevice;
class QPagedPaintDevice;
class QPainter;
class TMemTable;

// One question of the exam sheet and its answer, as the learner reads them.
struct ExamItem {
    QString question;
    QString answer;
};

// The pairs of a word table in its current order, asking the first language (nyelv1) or,
// with askSecond, the second (nyelv2).
std::vector<ExamItem> examItems(TMemTable& table, bool askSecond);

// The exam sheet: the questions numbered, each with a blank line to write the answer on, in
// two columns on A4 pages under the title and the date, with the word list's footer; with
// the key, its pages follow: every number with its question and answer.
class TrptFeladatlap {
public:
    // The print job's name and the preview window's caption (UTF-8).
    static constexpr const char* ReportTitle = "Feladatlap nyomtatás";
    // The key pages' title after the sheet's (UTF-8).
    static constexpr const char* KeyTitle = "megoldókulcs";

    TrptFeladatlap(std::vector<ExamItem> items, const QString& title, bool key,
                   const QDateTime& moment);
    ~TrptFeladatlap();
    TrptFeladatlap(const TrptFeladatlap&) = delete;
    TrptFeladatlap& operator=(const TrptFeladatlap&) = delete;

    bool hasKey() const;
    // The question pages, then the key's.
    int pageCount() const;
    int questionPageCount() const;
    const ReportDefinition& definition() const;

    // Paints one page (from 0) with a painter whose coordinates are millimetres from the
    // paper's top-left corner.
    void paintPage(QPainter& painter, int page);
    // As ReportRenderer::print, over the question pages and then the key's.
    bool print(QPagedPaintDevice& device, const ReportRenderer::Progress& progress = {});
    // Every page as a PDF document whose texts stay text. Throws VembaError.
    void writePdf(QIODevice& device);

private:
    struct Part;
    QDateTime moment_;
    std::vector<ExamItem> items_;
    std::unique_ptr<Part> questions_;
    std::unique_ptr<Part> key_;
};

// Writes the exam sheet as a PDF file through QSaveFile; the date is outputNow().
void writeFeladatlapPdf(std::vector<ExamItem> items, const QString& title, bool key,
                        const QString& path);
