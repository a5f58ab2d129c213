// Layout arithmetic speed: both passes of the vertical and horizontal flow over rows of fixed,
// adjustable and padded children, the shape of the installer's panels, repeated many times.
//
//   build/host/bench/layout_bench

#include "ui/controls/AttributeValues.h"
#include "ui/controls/LayoutRules.h"

#include <chrono>
#include <cstdio>
#include <vector>

namespace {

using namespace SkinUI;

// Times pure layout and parsing code with no window or real controls. MakeChildren builds a
// repeatable row, this class answers the flow's size queries from that same row, and Measure runs
// the chosen flow over it many times. MeasureParsers does the same for the attribute parsers. Both
// add results into a printed checksum, so the compiler cannot drop the work as unused.
class FixedMeasure final : public FlowMeasure {
public:
    explicit FixedMeasure(const std::vector<FlowChild>& children) : m_children(children) {}
    CUISize Measure(int index, CUISize) override { return m_children[static_cast<size_t>(index)].fixedSize; }

private:
    // A reference, not a copy: the vector must outlive this object, as the one in Measure does.
    const std::vector<FlowChild>& m_children;
};

// Every third child adjustable, every fourth padded, one in ten floating.
std::vector<FlowChild> MakeChildren(int count)
{
    std::vector<FlowChild> children(static_cast<size_t>(count));
    // The patterns overlap on purpose-free arithmetic: child 0 is adjustable and padded, child 8
    // is padded with a fixed size of 17 by 23, and child 9 is adjustable and floating. In a row of
    // 12, child 9 is the one that floats.
    for (int i = 0; i < count; ++i) {
        FlowChild& child = children[static_cast<size_t>(i)];
        if (i % 3 != 0)
            child.fixedSize = CUISize(16 + i % 7, 20 + i % 5);
        if (i % 4 == 0)
            child.padding = CUIRect(10, 2, 0, 2);
        child.floating = i % 10 == 9;
    }
    return children;
}

void Measure(const char* label, bool vertical, int count, int rounds)
{
    const std::vector<FlowChild> children = MakeChildren(count);
    FixedMeasure measure(children);
    FlowInput input;
    input.area = CUIRect(0, 0, 600, 400);
    input.available = CUISize(600, 400);
    input.childPadding = 5;
    int64_t checksum = 0;
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < rounds; ++i) {
        const FlowResult result = vertical ? LayoutVertical(input, children, measure)
                                           : LayoutHorizontal(input, children, measure);
        checksum += result.needed;
    }
    // Dividing by rounds gives the time of a pass, and by count that of a child: 0.1 s for 200000
    // passes over 12 children is 0.5 us and 41.7 ns.
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("%-10s %5d children  %8d passes  %9.3f us/pass  %7.1f ns/child  (checksum %lld)\n", label, count,
                rounds, seconds * 1e6 / rounds, seconds * 1e9 / rounds / count, static_cast<long long>(checksum));
}

void MeasureParsers(int rounds)
{
    const char* values[] = { "20,36,580,76", "#FF2B7BD6", "0.5,0,0.5,0", "width=\"74\" height=\"32\" float=\"true\"" };
    int64_t checksum = 0;
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < rounds; ++i) {
        checksum += ParseRect(values[0]).right;
        checksum += ParseColor(values[1]) & 0xFF;
        // Doubled before the cast, since 0.5 alone would be cut to 0 and add nothing to the
        // checksum.
        checksum += static_cast<int64_t>(ParseDoubleList(values[2]).values[0] * 2);
        // The lambda captures nothing and reaches the sum through the void pointer. It adds the
        // first character of each value: '7', '3' and 't' give 55 + 51 + 116 = 222.
        ForEachAttributePair(values[3], [](void* sum, const char*, const char* v) { *static_cast<int64_t*>(sum) += v[0]; },
                             &checksum);
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("%-10s %8d rounds of four values  %7.1f ns/round  (checksum %lld)\n", "parsers", rounds,
                seconds * 1e9 / rounds, static_cast<long long>(checksum));
}

} // namespace

int main()
{
    Measure("vertical", true, 12, 200000);
    Measure("horizontal", false, 12, 200000);
    // Fewer rounds for the longer row keep the work alike: 2000 x 1000 is 2.0 million child
    // visits, 200000 x 12 is 2.4 million.
    Measure("vertical", true, 1000, 2000);
    Measure("horizontal", false, 1000, 2000);
    MeasureParsers(1000000);
    return 0;
}
