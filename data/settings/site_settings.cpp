/*
 * Keeps one process-wide SiteSettings, created empty on first use inside InForce; Settings reads
 * it and UseSettings replaces it whole.
 */
#include "data/settings/site_settings.h"

#include "platform/delphi_strings.h"

namespace velkoran {

namespace {

SiteSettings& InForce() {
    static SiteSettings settings;
    return settings;
}

}  // namespace

int IntegerText::Value() const {
    // A parsed Number wins; otherwise the text goes through StrToInt.
    return Number ? *Number : StrToInt(Text);
}

const SiteSettings& Settings() {
    return InForce();
}

void UseSettings(SiteSettings settings) {
    InForce() = std::move(settings);
}

}  // namespace velkoran
