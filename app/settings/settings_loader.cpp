/*
 * Reads "VELKORAN.INI" from the program folder and turns it into settings. ReadSettingsFile
 * matches the first 48 characters of each line against the known labels and stores the trimmed
 * value from column 50. TypedSettings then reads those values by their position in the label list
 * and converts them into SiteSettings fields. A missing or unreadable file, or an integer label
 * whose value is not a number, shows a message and throws SettingsFileFatal.
 */
#include "app/settings/settings_loader.h"

#include "app/settings/settings_table.h"
#include "platform/delphi_strings.h"
#include "platform/exceptions.h"
#include "platform/program_folder.h"
#include "platform/prompts.h"
#include "platform/text_file.h"

#include <QFileInfo>

namespace velkoran {

namespace {

// The label fills columns 1 to 48; column 49 is never read.
constexpr qsizetype kLabelLength = 48;
constexpr qsizetype kValueStart = 49;   // column 50
constexpr qsizetype kValueLength = 60;  // columns 50 to 109
// Used when the auto-logoff value is missing or not an integer.
constexpr int kDefaultAutoLogoffMinutes = 5;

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

// The message is shown before the throw, so the clerk sees it even when no caller reports it.
[[noreturn]] void EndProgram(const QString& message) {
    ShowMessage(message);
    throw SettingsFileFatal(message);
}

// Gives no value where StrToInt raises its conversion error, so callers can choose a fallback.
std::optional<int> IntegerOf(const QString& text) {
    try {
        return StrToInt(text);
    } catch (const EConvertError&) {
        return std::nullopt;
    }
}

void ApplyLine(const QString& line, SettingsFileValues& values) {
    const QStringView label = QStringView(line).left(kLabelLength);
    // Every definition is compared; a line whose label matches none is ignored.
    for (const SettingDefinition& setting : SettingDefinitions()) {
        if (label != setting.label)
            continue;
        const QString value = TrimBlanks(line.mid(kValueStart, kValueLength));
        // An integer setting with a non-numeric value ends the program right here, at reading
        // time.
        if (setting.integer && !IntegerOf(value))
            EndProgram(NotAnIntegerMessage(setting.label, value));
        // Integer values are stored whole; text values are cut to the width of their definition.
        values.Set(setting.label, setting.integer ? value : value.left(setting.width));
    }
}

// The settings by their number, their position in the label list.
class Numbered {
  public:
    explicit Numbered(const SettingsFileValues& values) : values_(values) {}

    // Numbers count from 1, so number n is entry n - 1 of the definition list.
    QLatin1StringView Label(int number) const { return SettingDefinitions()[number - 1].label; }
    bool Has(int number) const { return values_.Has(Label(number)); }
    QString Text(int number) const { return values_.Text(Label(number)); }
    // Only the exact text "Sim" counts as yes; "SIM" or "sim" give false.
    bool Sim(int number) const { return Text(number) == QLatin1String("Sim"); }
    // Any text other than exactly "Sim" or "Nao", empty included, gives Neither.
    YesNo Answer(int number) const {
        const QString text = Text(number);
        if (text == QLatin1String("Sim"))
            return YesNo::Sim;
        if (text == QLatin1String("Nao"))
            return YesNo::Nao;
        return YesNo::Neither;
    }
    // Keeps the raw text next to its value, which is empty when the text is not an integer.
    IntegerText Integer(int number) const {
        const QString text = Text(number);
        return {text, IntegerOf(text)};
    }
    int IntegerOr(int number, int fallback) const {
        return IntegerOf(Text(number)).value_or(fallback);
    }

  private:
    const SettingsFileValues& values_;
};

// The numbers below must match the order of SettingDefinitions; a shift in that list moves every
// setting.
SiteSettings TypedSettings(const SettingsFileValues& values) {
    const Numbered setting(values);
    SiteSettings s;
    s.CentralServerAddress = setting.Text(1);
    s.BackupServerAddress = setting.Text(3);
    s.SharedFolderName = setting.Text(5);
    s.SystemArea = setting.Text(6);
    s.ScreenBackgroundColour = setting.IntegerOr(8, 0);
    s.RequisitionModel = setting.Text(13);
    s.MandatoryAttendant = setting.Sim(15);
    s.ShowDiscountOnRequisition = setting.Sim(17);
    s.RequisitionWidth = setting.Integer(19);
    s.ShowAgreementOnRequisition = setting.Sim(20);
    s.FeedAfterRequisition = setting.Integer(21);
    s.RequisitionLeftMargin = setting.Integer(25);
    s.FormatClientName = setting.Sim(31);
    s.RequisitionCopies = setting.Integer(33);
    s.DeliveryDaysAfterFriday = setting.Integer(37);
    s.DeliveryDaysMonToThu = setting.Integer(38);
    s.LockOrderAfterPrint = setting.Text(50);
    s.MandatoryRequisitionPrint = setting.Sim(51);
    s.PrintOrdinanceHeader = setting.Sim(53);
    s.UpdateDatesOnTypeChange = setting.Sim(54);
    s.ShowCashierFields = setting.Sim(58);
    s.AgreementFieldText = setting.Text(60);
    s.DefaultLaboratory = setting.Text(62);
    s.DefaultAgreementName = setting.Text(64);
    s.AutoLogoffMinutes = setting.IntegerOr(71, kDefaultAutoLogoffMinutes);
    s.UseHomeopathySurcharges = setting.Sim(76);
    s.IncludeOrderKindOnRequisition = setting.Answer(83);
    // Any non-empty value turns the mask on, and the mask itself is the value without its first
    // two characters.
    s.UseOrderNumberMask = !setting.Text(84).isEmpty();
    s.OrderNumberMask = setting.Text(84).mid(2);
    // Fixed, whatever the file holds.
    s.FiscalPrinterChoice = QStringLiteral("Nao utiliza ECF");
    s.MandatoryClientNamePhone = setting.Sim(97);
    s.DavEcfActive = setting.Answer(105);
    // Compared without regard to case, so "nao" counts as well as "Nao".
    s.DavEcfAnswerStartsWithN = setting.Text(105).startsWith(QLatin1Char('N'), Qt::CaseInsensitive);
    s.DailyFormulaCapacity = setting.IntegerOr(106, kNoFormulaLimit);
    s.SortPrescriptionBookByCode = setting.Sim(107);
    s.OrderSearchDays = setting.Integer(108);
    s.RequisitionPrinterType = setting.Text(109);
    // Assigned only when the file had the label; otherwise the field keeps its SiteSettings
    // default.
    if (setting.Has(115))
        s.PatientRevisitDays = setting.IntegerOr(115, 0);
    return s;
}

}  // namespace

SettingsFileValues ReadSettingsFile() {
    const QString path = findFileIgnoringCase(ProgramFolder() + QString::fromUtf16(kFileName));
    // The name is looked up ignoring case, and a folder of that name counts as missing.
    if (!QFileInfo(path).isFile()) {
        EndProgram(QString::fromUtf16(kMissingFile));
    }
    const std::optional<QStringList> lines = readAllLines(path);
    if (!lines) {
        EndProgram(QString::fromUtf16(kUnreadableFile));
    }
    SettingsFileValues values;
    for (const QString& line : *lines) {
        ApplyLine(line, values);
    }
    return values;
}

SiteSettings LoadSettingsFile() {
    const SettingsFileValues values = ReadSettingsFile();
    const SiteSettings settings = TypedSettings(values);
    // The last label of the list decides whether the revisit warnings are shown, after the typed
    // settings are built.
    if (!values.Has(SettingDefinitions().back().label)) {
        ShowMessage(QString::fromUtf16(kRevisitDefault));
        ShowMessage(QString::fromUtf16(kRevisitHint));
    }
    return settings;
}

QString NotAnIntegerMessage(QLatin1StringView label, const QString& value) {
    return QString::fromUtf16(
               u"O parâmetro \"%1 %2\" do arquivo VELKORAN.INI não é um número "
               u"inteiro. Execute o programa Transilo.exe para corrigi-lo.")
        .arg(label, value);
}

// Only spaces are trimmed, not tabs; "  12 " gives "12", and a text of spaces alone gives the
// empty text.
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
