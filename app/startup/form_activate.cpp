#include "app/startup/form_activate.h"

#include "app/handle_exception.h"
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

struct CompanyRecord {
    QString firma;
    QString cgc;
    QString cnpj;
};

// The company record's one row. A record that cannot be read cannot pass the check either:
// the error is reported and the program ends, rather than failing again at every activation
// that the error's own message box causes when it closes.
CompanyRecord ReadCompanyRecord() {
    try {
        TClientDataSet& company = Created(DM5).DadosGer;
        company.Open();
        const auto text = [&company](const char* field) {
            return company.FieldByName(QLatin1String(field)).AsString();
        };
        CompanyRecord record{text("FIRMA"), text("CGC"), text("CNPJ")};
        company.Close();
        return record;
    } catch (const std::exception&) {
        HandleException(std::current_exception());
        Halt(kFatalStartStatus);
    }
}

void SwitchSeparators() {
    FormatSettings& format = processFormatSettings();
    SavedDecimalSeparator = format.decimalSeparator;
    SavedThousandSeparator = format.thousandSeparator;
    format.decimalSeparator = QLatin1Char('.');
    format.thousandSeparator = QLatin1Char(',');
}

void CheckCompanyRecord() {
    const CompanyRecord record = ReadCompanyRecord();
    if (const auto problem = CompanyRecordProblem(record.firma, record.cgc, record.cnpj)) {
        ShowMessage(*problem);
        Halt(kFatalStartStatus);
    }
    CompanyName = record.firma.left(kCompanyWidth);
    CompanyCNPJ = record.cnpj.left(kCompanyWidth);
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
