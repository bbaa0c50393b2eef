#pragma once

#include <QString>
#include <vector>

namespace review {

// A pair whose texts the editor changed: its cards follow it in both directions.
struct PairChange {
    QString oldFirst, oldSecond; // nyelv1, nyelv2 before
    QString newFirst, newSecond; // and after
};

// Where a saved test's changed pairs go, so that what was learnt of them is kept (the main
// window hands its review log to the editor). It must not throw: the test is saved already,
// and whatever goes wrong afterwards is for the sink to tell.
class PairChangeSink {
public:
    virtual ~PairChangeSink() = default;
    virtual void pairsChanged(const std::vector<PairChange>& changes) = 0;
};

} // namespace review
