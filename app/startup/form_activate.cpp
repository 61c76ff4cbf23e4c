#include "app/startup/form_activate.h"

#include "app/session/login_values.h"
#include "app/startup/column_lists.h"
#include "app/startup/company_record.h"
#include "app/startup/created_module.h"
#include "app/startup/program_halt.h"
#include "app/startup/screen_values.h"
#include "app/startup/startup_files.h"
#include "data/modules/tdm5.h"
#include "platform/format_settings.h"
#include "platform/prompts.h"

namespace velkoran {

namespace {

constexpr qsizetype kCompanyWidth = 60;

QString text(const TClientDataSet& dataSet, const char* field) {
    return dataSet.FieldByName(QLatin1String(field)).AsString();
}

void SwitchSeparators() {
    FormatSettings& format = processFormatSettings();
    SavedDecimalSeparator = format.decimalSeparator;
    SavedThousandSeparator = format.thousandSeparator;
    format.decimalSeparator = QLatin1Char('.');
    format.thousandSeparator = QLatin1Char(',');
}

void CheckCompanyRecord() {
    TClientDataSet& company = Created(DM5).DadosGer;
    company.Open();
    const std::optional<QString> problem =
        CompanyRecordProblem(text(company, "FIRMA"), text(company, "CGC"), text(company, "CNPJ"));
    company.Close();
    if (problem) {
        ShowMessage(*problem);
        Halt(kFatalStartStatus);
    }
    company.Open();
    CompanyName = text(company, "FIRMA").left(kCompanyWidth);
    CompanyCNPJ = text(company, "CNPJ").left(kCompanyWidth);
    company.Close();
}

}  // namespace

void FormActivate() {
    ExcludedBatch.clear();
    LoginName.clear();
    ProductEntryPending = false;
    SetColumnLists();
    SwitchSeparators();
    CreateTextFileWhenMissing(ProgramFile(QStringLiteral("versao.txt")), DefaultVersaoLines());
    CheckCompanyRecord();
}

}  // namespace velkoran
