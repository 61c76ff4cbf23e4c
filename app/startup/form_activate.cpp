#include "app/startup/form_activate.h"

#include "app/handle_exception.h"
#include "app/startup/company_record.h"
#include "app/startup/created_module.h"
#include "app/startup/program_halt.h"
#include "app/startup/screen_values.h"
#include "app/startup/startup_files.h"
#include "data/modules/tdm5.h"
#include "data/rules/batch_choice.h"
#include "data/schema/column_lists.h"
#include "data/session/login_values.h"
#include "data/session/site_values.h"
#include "framework/shared_transaction.h"
#include "platform/format_settings.h"
#include "platform/prompts.h"

#include <optional>
#include <utility>

namespace velkoran {

namespace {

constexpr qsizetype kCompanyWidth = 60;

struct CompanyRecord {
    QString firma;
    QString cgc;
    QString cnpj;
};

// Set while a failure to read the company record has been reported and no read has succeeded
// since: the report's own message box, when it closes, activates the window again.
bool companyFailureReported = false;

// The company record's one row, or nothing when it cannot be read. Before login such a record
// cannot pass the check: the error is reported and the program ends (no station is taken
// yet). After login the session goes on, so that the clerk can finish and the close handler
// frees the station: the failure is reported once, and the activations that follow skip the
// check silently until the record can be read again.
std::optional<CompanyRecord> ReadCompanyRecord() {
    try {
        // The record and the key columns its provider looks up share one transaction: each
        // transaction start writes the database's header page.
        TSharedTransaction read({&Created(DM5).SQLConnection5});
        TClientDataSet& company = Created(DM5).DadosGer;
        company.Open();
        const auto text = [&company](const char* field) {
            return company.FieldByName(QLatin1String(field)).AsString();
        };
        CompanyRecord record{text("FIRMA"), text("CGC"), text("CNPJ")};
        company.Close();
        read.Commit();
        companyFailureReported = false;
        return record;
    } catch (const std::exception&) {
        if (CurrentStation.isEmpty()) {
            HandleStepException(std::current_exception());
            Halt(kFatalStartStatus);
        }
        if (!std::exchange(companyFailureReported, true))
            HandleStepException(std::current_exception());
        return std::nullopt;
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
    const std::optional<CompanyRecord> read = ReadCompanyRecord();
    if (!read)
        return;
    const CompanyRecord& record = *read;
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
