#pragma once

#include <string_view>

#include "exception/base/options/module_options.h"
#include "exception/report/web/http_connection.h"
#include "exception/report/web/send_progress.h"

namespace zivovaduv {

// The connection the sending pipeline uses: each step shows its customised text in the
// send-progress dialog and moves the bar.
class THTTPConnection : public THTTPConnectionBase {
  public:
    THTTPConnection(std::string_view url, std::string_view proxy, TSendProgressSink& sink,
                    const TZivovaDuvModuleOptions& options);

    void Progress(std::uint8_t step, std::int32_t percent) override;

  private:
    TSendProgressSink& FSink;
    const TZivovaDuvModuleOptions& FOptions;
};

}  // namespace zivovaduv
