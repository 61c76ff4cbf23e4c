// The form readers over a tracker's page of unclosed tags and bare "&", beside one plain scan
// of the same page. "ratio_to_scan" is the readers' time over the scan's; "growth_4x" is that
// ratio for a page four times as long over the ratio for the short one: about 1 when the
// readers take one pass, about 4 when each tag is read to the end of the page.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>

#include "exception/report/web/html_form.h"

namespace {

using TClock = std::chrono::steady_clock;

std::string HostilePage(std::size_t size) {
    const std::string tags = "<INPUT name=x value=1 <select name=y <option value=2 &&& ";
    std::string page;
    while (page.size() + tags.size() < size) {
        page += tags;
    }
    return page + "<input name=\"token\" value=\"abc\">";
}

double Seconds(TClock::duration duration) {
    return std::chrono::duration<double>(duration).count();
}

// The readers' time over the time of counting the page's "<" and "&".
double RatioToScan(const std::string& page) {
    auto start = TClock::now();
    benchmark::DoNotOptimize(zivovaduv::FindInputValue(page, "token"));
    benchmark::DoNotOptimize(zivovaduv::FindSelectedValue(page, "project_id"));
    benchmark::DoNotOptimize(zivovaduv::FindTextareaValue(page, "description"));
    benchmark::DoNotOptimize(zivovaduv::DecodeHTMLEntities(page));
    const double readers = Seconds(TClock::now() - start);
    start = TClock::now();
    for (int i = 0; i < 4; ++i) {
        benchmark::DoNotOptimize(std::count(page.begin(), page.end(), i % 2 == 0 ? '<' : '&'));
    }
    return readers / std::max(Seconds(TClock::now() - start), 1e-9);
}

void BM_FormReadersOnUnclosedTags(benchmark::State& state) {
    const std::string shortPage = HostilePage(256 << 10);
    const std::string longPage = HostilePage(1 << 20);
    double shortRatio = 0;
    double longRatio = 0;
    for (auto _ : state) {
        shortRatio += RatioToScan(shortPage);
        longRatio += RatioToScan(longPage);
    }
    state.counters["ratio_to_scan"] = longRatio / static_cast<double>(state.iterations());
    state.counters["growth_4x"] = longRatio / shortRatio;
}
BENCHMARK(BM_FormReadersOnUnclosedTags)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
