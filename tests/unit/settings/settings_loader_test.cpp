#include "app/settings/settings_loader.h"

#include "app/settings/settings.h"
#include "app/settings/settings_table.h"
#include "platform/program_folder.h"
#include "platform/scripted_prompts.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace velkoran {
namespace {

const QByteArray kCentral = "IP DO SERVIDOR CENTRAL.........................:";
const QByteArray kModel = "MODELO DA REQUISICAO...........................:";
const QByteArray kArea = "AREA DE ATUACAO DO SISTEMA.....................:";
const QByteArray kPreservative = "CONSERVANTE ADICION. NAS EMBALAGENS DE CAPSULAS:";
const QByteArray kRepeatButton = "HABILITAR BOTAO \"REPETIR PEDIDO\"...............:";
const QByteArray kOrderKind = "INCLUIR TEXTO \"PEDIDO\" OU \"ORCAM\" NA REQUISICAO:";
const QByteArray kInsertButton = "OCULTAR BOTAO \"INSERIR\" NA PESQUISA DE MEDICO..:";
const QByteArray kColour = "COR DE FUNDO DAS TELAS.........................:";
const QByteArray kRevisit = "PRAZO MIN. ENTRE ATENDIMENTOS DO MESMO PACIENTE:";
const QByteArray kRevisitLine = kRevisit + " 30";

const QString kMissingFile = QString::fromUtf16(
    u"Arquivo VELKORAN.INI não encontrado. Execute o programa Transilo.exe para criá-lo.");

// A line as the maintenance program writes it: the label, a blank, the value.
QByteArray Line(const QByteArray& label, const QByteArray& value) {
    return label + ' ' + value;
}

// The text a label's setting holds, whether or not it has a global of its own.
QString Stored(const QByteArray& label) {
    for (const SettingDefinition& setting : SettingDefinitions()) {
        if (setting.label == QLatin1StringView(label)) {
            return *setting.text;
        }
    }
    ADD_FAILURE() << "no such label: " << label.constData();
    return {};
}

class SettingsFileTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(folder_.isValid());
        setProgramFolder(folder_.path() + '/');
    }
    void TearDown() override { setProgramFolder({}); }

    // Writes the file byte for byte, lines ended by CR LF.
    void Write(const QList<QByteArray>& lines, const QByteArray& name = "VELKORAN.INI") {
        QFile file(folder_.filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        for (const QByteArray& line : lines) {
            file.write(line + "\r\n");
        }
    }

    // Loads and gives the message of a fatal end, or nothing when the program may go on.
    std::optional<QString> Load() {
        try {
            LoadSettingsFile();
        } catch (const SettingsFileFatal& fatal) {
            return fatal.Message();
        }
        return std::nullopt;
    }

    QTemporaryDir folder_;
    ScriptedPrompts prompts_;
    ScopedPrompts installed_{prompts_};
};

struct TextCase {
    const char* what;
    QList<QByteArray> lines;
    QByteArray label;
    QString expected;
};

TEST_F(SettingsFileTest, TextValuesComeFromColumns50To109TrimmedAndCut) {
    const QByteArray sixty(60, 'c');
    const TextCase cases[] = {
        {"value from column 50", {Line(kCentral, "10.0.0.5")}, kCentral, "10.0.0.5"},
        {"value from column 49 loses a character", {kCentral + "10.0.0.5"}, kCentral, "0.0.0.5"},
        {"blanks around the value go", {Line(kCentral, "   srv1   ")}, kCentral, "srv1"},
        {"tabs stay", {Line(kCentral, "\tsrv1 \t")}, kCentral, "\tsrv1 \t"},
        {"35 characters cut to 30",
         {Line(kModel, QByteArray(30, 'b') + "BBBBB")},
         kModel,
         QString(30, u'b')},
        {"the area holds 15",
         {Line(kArea, "Esta\xe7\xe3o Central Norte")},
         kArea,
         QString::fromUtf16(u"Estação Central")},
        {"column 109 is the last",
         {Line(kPreservative, sixty + "dd")},
         kPreservative,
         QString::fromLatin1(sixty)},
        {"cut at column 109 before the blanks go",
         {Line(kPreservative, "abc" + QByteArray(57, ' ') + "XYZ")},
         kPreservative,
         "abc"},
        {"Windows-1252 text", {Line(kModel, "\xdanica")}, kModel, QString::fromUtf16(u"Única")},
        {"the last of two equal labels wins",
         {Line(kCentral, "first"), Line(kModel, "Bobina"), Line(kCentral, "second")},
         kCentral,
         "second"},
        {"a label without value empties it", {Line(kCentral, "first"), kCentral}, kCentral, ""},
        {"labels compare with their case", {Line(kCentral.toLower(), "10.0.0.5")}, kCentral, ""},
        {"a line shorter than the label", {kCentral.left(47)}, kCentral, ""},
        {"a missing label leaves the setting empty", {Line(kModel, "Bobina")}, kCentral, ""},
        {"quotes in a label (1)", {Line(kRepeatButton, "Sim")}, kRepeatButton, "Sim"},
        {"quotes in a label (2)", {Line(kOrderKind, "PEDIDO")}, kOrderKind, "PEDIDO"},
        {"quotes in a label (3)", {Line(kInsertButton, "Nao")}, kInsertButton, "Nao"},
    };
    for (const TextCase& c : cases) {
        SCOPED_TRACE(c.what);
        Write(c.lines + QList<QByteArray>{kRevisitLine});
        ASSERT_EQ(Load(), std::nullopt);
        EXPECT_EQ(Stored(c.label), c.expected);
    }
    EXPECT_TRUE(prompts_.texts().isEmpty());
}

TEST_F(SettingsFileTest, LinesMayEndWithLfAlone) {
    QFile file(folder_.filePath("VELKORAN.INI"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(Line(kCentral, "10.0.0.5") + "\n" + Line(kModel, "Bobina") + "\n" + kRevisitLine);
    file.close();
    ASSERT_EQ(Load(), std::nullopt);
    EXPECT_EQ(CentralServerAddress, "10.0.0.5");
    EXPECT_EQ(RequisitionModel, "Bobina");
    EXPECT_EQ(PatientRevisitDays, 30);
}

TEST_F(SettingsFileTest, IntegerSettingsTakeTheTrimmedValue) {
    const struct {
        QByteArray line;
        int* setting;
        int expected;
    } cases[] = {
        {Line(kColour, "  16777215  "), &ScreenBackgroundColour, 16777215},
        {Line(kColour, "-2147483643"), &ScreenBackgroundColour, -2147483643},
        {Line(kRevisit, "0"), &PatientRevisitDays, 0},
        {Line(kRevisit, "45"), &PatientRevisitDays, 45},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line.constData());
        Write({kRevisitLine, c.line});
        ASSERT_EQ(Load(), std::nullopt);
        EXPECT_EQ(*c.setting, c.expected);
    }
    EXPECT_TRUE(PatientRevisitDaysFound);
    EXPECT_TRUE(prompts_.texts().isEmpty());
}

TEST_F(SettingsFileTest, WithoutTheRevisitLineThePeriodIs15AndTheUserIsTold) {
    Write({Line(kCentral, "10.0.0.5")});
    ASSERT_EQ(Load(), std::nullopt);
    EXPECT_EQ(PatientRevisitDays, 15);
    EXPECT_FALSE(PatientRevisitDaysFound);
    EXPECT_EQ(prompts_.texts(),
              QStringList({QString::fromUtf16(
                               u"Não foi encontrado o parâmetro \"PRAZO MIN. ENTRE ATENDIMENTOS DO "
                               u"MESMO PACIENTE: 15\" no arquivo de configurações VELKORAN.INI. "
                               u"Será adotado o prazo padrão de \"15 dias\"."),
                           QString::fromUtf16(u"A inclusão do parâmetro citado permitirá ajustes "
                                              u"futuros no \"prazo entre atendimentos de um mesmo "
                                              u"paciente\" caso necessário.")}));
}

TEST_F(SettingsFileTest, EachLoadStartsFromEmptySettings) {
    Write({Line(kCentral, "10.0.0.5"), Line(kColour, "5"), kRevisitLine});
    ASSERT_EQ(Load(), std::nullopt);
    Write({Line(kModel, "Bobina"), kRevisitLine});
    ASSERT_EQ(Load(), std::nullopt);
    EXPECT_EQ(CentralServerAddress, "");
    EXPECT_EQ(ScreenBackgroundColour, 0);
    EXPECT_EQ(RequisitionModel, "Bobina");
}

// Going on without the settings would open the wrong database or none, so these end the
// program after one message.
TEST_F(SettingsFileTest, AnUnusableFileEndsTheProgramWithOneMessage) {
    const auto notAnInteger = [](const QByteArray& line) {
        return QString::fromUtf16(
                   u"O parâmetro \"%1\" do arquivo VELKORAN.INI não é um número "
                   u"inteiro. Execute o programa Transilo.exe para corrigi-lo.")
            .arg(QString::fromLatin1(line));
    };
    const struct {
        const char* what;
        std::optional<QList<QByteArray>> lines;
        QString message;
    } cases[] = {
        {"no file", std::nullopt, kMissingFile},
        {"a colour that is no number",
         {{Line(kColour, "azul"), kRevisitLine}},
         notAnInteger(Line(kColour, "azul"))},
        {"an empty colour", {{kColour, kRevisitLine}}, notAnInteger(Line(kColour, ""))},
        {"a period with words",
         {{Line(kRevisit, "15 dias")}},
         notAnInteger(Line(kRevisit, "15 dias"))},
        {"a period beyond 32 bits",
         {{Line(kRevisit, "4294967311")}},
         notAnInteger(Line(kRevisit, "4294967311"))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QFile::remove(folder_.filePath("VELKORAN.INI"));
        if (c.lines) {
            Write(*c.lines);
        }
        const std::size_t shown = prompts_.records().size();
        EXPECT_EQ(Load(), c.message);
        ASSERT_EQ(prompts_.records().size(), shown + 1);
        EXPECT_EQ(prompts_.records().back().text, c.message);
    }
}

TEST_F(SettingsFileTest, AFolderNamedLikeTheFileCountsAsMissing) {
    ASSERT_TRUE(QDir(folder_.path()).mkdir("VELKORAN.INI"));
    EXPECT_EQ(Load(), kMissingFile);
}

TEST_F(SettingsFileTest, AnUnreadableFileEndsTheProgram) {
    Write({Line(kCentral, "10.0.0.5"), kRevisitLine});
    QFile file(folder_.filePath("VELKORAN.INI"));
    ASSERT_TRUE(file.setPermissions({}));
    if (file.open(QIODevice::ReadOnly)) {
        GTEST_SKIP() << "permissions do not bind this user";
    }
    const QString message = QString::fromUtf16(
        u"Não foi possível ler o arquivo VELKORAN.INI. Execute o programa Transilo.exe para "
        u"recriá-lo.");
    EXPECT_EQ(Load(), message);
    EXPECT_EQ(prompts_.texts(), QStringList{message});
}

// The file often comes over from a Windows machine, whose file names ignore case.
TEST_F(SettingsFileTest, TheFileNameIgnoresCase) {
    Write({Line(kCentral, "10.0.0.5"), kRevisitLine}, "velkoran.ini");
    ASSERT_EQ(Load(), std::nullopt);
    EXPECT_EQ(CentralServerAddress, "10.0.0.5");
}

// Every label of the list is recognised and fills its own setting, cut to its width; the
// settings other code reads are the globals of the same positions.
TEST_F(SettingsFileTest, EveryLabelFillsItsSetting) {
    const auto value = [](int position) {
        return QByteArray::number(position).leftJustified(60, '*');
    };
    QList<QByteArray> lines;
    int position = 0;
    for (const SettingDefinition& setting : SettingDefinitions()) {
        ++position;
        lines.append(
            Line(QByteArray(setting.label.data(), setting.label.size()),
                 setting.text != nullptr ? value(position) : QByteArray::number(position)));
    }
    Write(lines);
    ASSERT_EQ(Load(), std::nullopt);

    position = 0;
    for (const SettingDefinition& setting : SettingDefinitions()) {
        ++position;
        if (setting.text != nullptr) {
            // The repeated label (positions 10 and 75) holds the later line's value.
            const int from = position == 10 ? 75 : position;
            EXPECT_EQ(*setting.text, QString::fromLatin1(value(from).left(setting.width)))
                << position;
        }
    }
    const auto textAt = [&](int position) { return QString::fromLatin1(value(position).left(30)); };
    EXPECT_EQ(SystemArea, QString::fromLatin1(value(6).left(15)));
    EXPECT_EQ(Stored(kPreservative).size(), 60);
    EXPECT_EQ(ScreenBackgroundColour, 8);
    EXPECT_EQ(PatientRevisitDays, 115);
    const struct {
        const QString* global;
        int position;
    } named[] = {
        {&CentralServerAddress, 1},
        {&BackupServerAddress, 3},
        {&SharedFolderName, 5},
        {&RequisitionModel, 13},
        {&MandatoryAttendant, 15},
        {&ShowDiscountOnRequisition, 17},
        {&RequisitionWidth, 19},
        {&ShowAgreementOnRequisition, 20},
        {&FeedAfterRequisition, 21},
        {&RequisitionLeftMargin, 25},
        {&FormatClientName, 31},
        {&ShowAddressOnRequisition, 32},
        {&RequisitionCopies, 33},
        {&IncludeNoteOnRequisition, 36},
        {&DeliveryDaysAfterFridayText, 37},
        {&DeliveryDaysMonToThuText, 38},
        {&LockOrderAfterPrint, 50},
        {&MandatoryRequisitionPrint, 51},
        {&PrintOrdinanceHeader, 53},
        {&UpdateDatesOnTypeChange, 54},
        {&ShowCashierFields, 58},
        {&AgreementFieldText, 60},
        {&DefaultLaboratory, 62},
        {&DefaultAgreementName, 64},
        {&MandatoryDeliveryRoute, 66},
        {&AutoLogoffMinutesText, 71},
        {&UseHomeopathySurcharges, 76},
        {&IncludeOrderKindOnRequisition, 83},
        {&OrderNumberMaskText, 84},
        {&FiscalPrinterChoice, 90},
        {&MandatoryClientNamePhone, 97},
        {&DavEcfActive, 105},
        {&DailyFormulaCapacityText, 106},
        {&SortPrescriptionBookByCode, 107},
        {&OrderSearchDays, 108},
        {&RequisitionPrinterType, 109},
    };
    for (const auto& n : named) {
        EXPECT_EQ(*n.global, textAt(n.position)) << n.position;
    }
    EXPECT_TRUE(prompts_.texts().isEmpty());
}

// A pharmacy's file as the maintenance program leaves it (tests/fixtures/settings), with
// accents in Windows-1252: each value lands in its setting.
TEST_F(SettingsFileTest, ASitesFileFillsEverySettingItNames) {
    ASSERT_TRUE(
        QFile::copy(QStringLiteral(VELKORAN_SOURCE_DIR "/tests/fixtures/settings/VELKORAN.INI"),
                    folder_.filePath("VELKORAN.INI")));
    ASSERT_EQ(Load(), std::nullopt);
    const std::pair<const QString*, QString> texts[] = {
        {&CentralServerAddress, "192.168.0.10"},
        {&BackupServerAddress, "192.168.0.11"},
        {&SharedFolderName, "VELKORAN"},
        {&SystemArea, QString::fromUtf16(u"Única")},
        {&RequisitionModel, "Bobina"},
        {&MandatoryAttendant, "Sim"},
        {&ShowDiscountOnRequisition, "Sim"},
        {&RequisitionWidth, "48"},
        {&ShowAgreementOnRequisition, "Nao"},
        {&FeedAfterRequisition, "8"},
        {&RequisitionLeftMargin, "2"},
        {&FormatClientName, "Sim"},
        {&ShowAddressOnRequisition, "Sim"},
        {&RequisitionCopies, "2"},
        {&IncludeNoteOnRequisition, "Nao"},
        {&DeliveryDaysAfterFridayText, "3"},
        {&DeliveryDaysMonToThuText, "1"},
        {&LockOrderAfterPrint, "Bloquear"},
        {&MandatoryRequisitionPrint, "Sim"},
        {&PrintOrdinanceHeader, "Nao"},
        {&UpdateDatesOnTypeChange, "Sim"},
        {&ShowCashierFields, "Nao"},
        {&AgreementFieldText, QString::fromUtf16(u"Convênio")},
        {&DefaultLaboratory, "Almoxarifado"},
        {&DefaultAgreementName, "PREFEITURA MUNICIPAL"},
        {&MandatoryDeliveryRoute, "Nao"},
        {&AutoLogoffMinutesText, "15"},
        {&UseHomeopathySurcharges, "Nao"},
        {&IncludeOrderKindOnRequisition, "Sim"},
        {&OrderNumberMaskText, "9-99999"},
        {&FiscalPrinterChoice, "Utiliza ECF ATS"},
        {&MandatoryClientNamePhone, "Sim"},
        {&DavEcfActive, "Nao"},
        {&DailyFormulaCapacityText, "250"},
        {&SortPrescriptionBookByCode, "Sim"},
        {&OrderSearchDays, "60"},
        {&RequisitionPrinterType, "Matricial"},
    };
    for (const auto& [setting, expected] : texts)
        EXPECT_EQ(*setting, expected) << expected.toStdString();
    EXPECT_EQ(ScreenBackgroundColour, 12632256);
    EXPECT_EQ(PatientRevisitDays, 30);
    EXPECT_TRUE(PatientRevisitDaysFound);
    EXPECT_EQ(Stored("IP DA ESTACAO DO USUARIO.......................:"), "192.168.0.23");
    EXPECT_EQ(Stored("CAMINHO DO BACKUP MANUAL DO BD DO SISTEMA......:"), "D:\\BACKUP\\VELKORAN");
    EXPECT_EQ(Stored("LOG DE ATIVIDADES..............................:"), "Sim");
    EXPECT_EQ(Stored(kPreservative),
              QString::fromUtf16(u"Sílica gel em sachê no frasco de cápsulas"));
    EXPECT_TRUE(prompts_.texts().isEmpty());
}

TEST(TrimBlanks, RemovesOnlyBlanksAtBothEnds) {
    const struct {
        QString text;
        QString expected;
    } cases[] = {
        {"", ""},
        {"     ", ""},
        {"  a b  ", "a b"},
        {"\ta\t", "\ta\t"},
        {" \r\n x \x01 ", "\r\n x \x01"},
        {QString::fromUtf16(u"\u00a0a\u00a0"), QString::fromUtf16(u"\u00a0a\u00a0")},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TrimBlanks(c.text), c.expected) << c.text.toStdString();
    }
}

}  // namespace
}  // namespace velkoran
