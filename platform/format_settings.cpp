/*
 * Keeps the one process-wide FormatSettings, made with its defaults on first call.
 */
#include "platform/format_settings.h"

namespace velkoran {

FormatSettings& processFormatSettings() {
    static FormatSettings settings;
    return settings;
}

}  // namespace velkoran
