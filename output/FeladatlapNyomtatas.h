#pragma once

#include "output/RptFeladatlap.h"

#include <QString>
#include <vector>

class QWidget;

// What the learner chooses before the exam sheet is shown.
struct FeladatlapValasztas {
    bool askSecond = false; // the questions in the second language
    bool key = false;       // the key pages after the questions
};

// The exam sheet's dialog and preview. The real one shows the dialog "Feladatlap nyomtatása"
// and the print preview (which prints, or prints to a PDF file); tests install one of their
// own that shows nothing.
class FeladatlapService {
public:
    virtual ~FeladatlapService() = default;
    // Lets the learner choose; the direction only when offered. False: cancelled.
    virtual bool choose(FeladatlapValasztas& choice, bool offerDirection, QWidget* owner) = 0;
    // Shows the sheet until the learner closes the preview.
    virtual void preview(TrptFeladatlap& sheet, QWidget* owner) = 0;

    static FeladatlapService& current();
    // Installs a service for as long as the caller keeps it; nullptr: the real one again.
    // Returns the service installed before.
    static FeladatlapService* install(FeladatlapService* service);
};

// "Feladatlap nyomtatása...": the dialog, then the preview of the sheet. With a table, the
// pairs in its current order in the direction chosen (the choice starts at askSecond); with
// items, these questions as they are.
void FeladatlapNyomtatas(TMemTable& table, const QString& title, bool askSecond,
                         QWidget* owner = nullptr);
void FeladatlapNyomtatas(const std::vector<ExamItem>& items, const QString& title,
                         QWidget* owner = nullptr);
