#include "exception/report/web/http_progress_connection.h"

#include <algorithm>
#include <array>

namespace zivovaduv {

namespace {

constexpr std::array<int, 10> kStepTexts{114, 115, 113, 118, 119, 120, 116, 117, 121, 122};

}  // namespace

THTTPConnection::THTTPConnection(std::string_view url, std::string_view proxy,
                                 TSendProgressSink& sink, const TZivovaDuvModuleOptions& options)
    : THTTPConnectionBase(url, proxy), FSink(sink), FOptions(options) {}

void THTTPConnection::Progress(std::uint8_t step, std::int32_t percent) {
    if (step >= kStepTexts.size()) {
        return;
    }
    FSink.ShowStatus(FOptions.GetExpandedText(kStepTexts[step]));
    if (step <= hpSearching) {
        FSink.SetBar(5 * (step + 1));
    } else if (step <= hpSending) {
        // The last quarter of the bar follows the request's own percentage; what arrives
        // after the request (95 and more) keeps it full.
        FSink.SetBar(25 + 75 * std::clamp(percent, 0, 100) / 100);
    }
}

}  // namespace zivovaduv
