#pragma once

#include "data/settings/site_settings.h"

#include <QString>

namespace velkoran {

// What a printout reads besides its order: the site settings and the company record.
struct PrintInputs {
    SiteSettings Settings;
    QString CompanyName;
    QString CompanyCNPJ;
};

// The settings in force and the company record the last activation of the main window read.
PrintInputs CurrentPrintInputs();

}  // namespace velkoran
