#include "app/settings/settings_loader.h"

#include "app/settings/settings.h"
#include "app/settings/settings_table.h"
#include "platform/delphi_strings.h"
#include "platform/exceptions.h"
#include "platform/program_folder.h"
#include "platform/prompts.h"
#include "platform/text_file.h"

#include <QFileInfo>

namespace velkoran {

namespace {

constexpr qsizetype kLabelLength = 48;
constexpr qsizetype kValueStart = 49;   // column 50
constexpr qsizetype kValueLength = 60;  // columns 50 to 109
constexpr int kDefaultRevisitDays = 15;

const char16_t kFileName[] = u"VELKORAN.INI";
const char16_t kMissingFile[] =
    u"Arquivo VELKORAN.INI não encontrado. Execute o programa Transilo.exe para criá-lo.";
const char16_t kUnreadableFile[] =
    u"Não foi possível ler o arquivo VELKORAN.INI. Execute o programa Transilo.exe para "
    u"recriá-lo.";
const char16_t kRevisitDefault[] =
    u"Não foi encontrado o parâmetro \"PRAZO MIN. ENTRE ATENDIMENTOS DO MESMO PACIENTE: 15\" "
    u"no arquivo de configurações VELKORAN.INI. Será adotado o prazo padrão de \"15 dias\".";
const char16_t kRevisitHint[] =
    u"A inclusão do parâmetro citado permitirá ajustes futuros no \"prazo entre atendimentos "
    u"de um mesmo paciente\" caso necessário.";

[[noreturn]] void EndProgram(const QString& message) {
    ShowMessage(message);
    throw SettingsFileFatal(message);
}

void Store(const SettingDefinition& setting, const QString& value) {
    if (setting.text != nullptr) {
        *setting.text = value.left(setting.width);
        return;
    }
    bool converted = true;
    try {
        *setting.number = StrToInt(value);
    } catch (const EConvertError&) {
        converted = false;
    }
    if (!converted) {
        EndProgram(NotAnIntegerMessage(setting.label, value));
    }
    if (setting.found != nullptr) {
        *setting.found = true;
    }
}

void ApplyLine(const QString& line) {
    const QStringView label = QStringView(line).left(kLabelLength);
    for (const SettingDefinition& setting : SettingDefinitions()) {
        if (label == setting.label) {
            Store(setting, TrimBlanks(line.mid(kValueStart, kValueLength)));
        }
    }
}

}  // namespace

void LoadSettingsFile() {
    ClearSettings();
    const QString path = findFileIgnoringCase(ProgramFolder() + QString::fromUtf16(kFileName));
    if (!QFileInfo(path).isFile()) {
        EndProgram(QString::fromUtf16(kMissingFile));
    }
    const std::optional<QStringList> lines = readAllLines(path);
    if (!lines) {
        EndProgram(QString::fromUtf16(kUnreadableFile));
    }
    for (const QString& line : *lines) {
        ApplyLine(line);
    }
    if (!PatientRevisitDaysFound) {
        PatientRevisitDays = kDefaultRevisitDays;
        ShowMessage(QString::fromUtf16(kRevisitDefault));
        ShowMessage(QString::fromUtf16(kRevisitHint));
    }
}

QString NotAnIntegerMessage(QLatin1StringView label, const QString& value) {
    return QString::fromUtf16(
               u"O parâmetro \"%1 %2\" do arquivo VELKORAN.INI não é um número "
               u"inteiro. Execute o programa Transilo.exe para corrigi-lo.")
        .arg(label, value);
}

QString TrimBlanks(const QString& text) {
    qsizetype first = 0;
    qsizetype last = text.size();
    while (first < last && text[first] == u' ') {
        ++first;
    }
    while (last > first && text[last - 1] == u' ') {
        --last;
    }
    return text.sliced(first, last - first);
}

}  // namespace velkoran
