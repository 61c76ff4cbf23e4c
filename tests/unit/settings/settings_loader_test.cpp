/*
 * Runs the settings loader against real files in a temporary program folder. Each test writes
 * VELKORAN.INI byte for byte, loads it through the fixture, and then inspects the parsed
 * SiteSettings, the raw text of each label and the prompts shown. A fatal problem arrives as a
 * SettingsFileFatal exception, which Load turns into its message. The scripted prompts stay
 * installed for the fixture's lifetime and record every message, so tests can count them and read
 * them. One test drops the thread's file-override capabilities so that a file without permissions
 * really cannot be read.
 */
#include "app/settings/settings_loader.h"

#include "app/settings/settings_table.h"
#include "platform/program_folder.h"
#include "platform/scripted_prompts.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace velkoran {
namespace {

// Each label fills exactly 48 columns, so with the blank Line adds at column 49 the value starts
// at column 50.
const QByteArray kCentral = "IP DO SERVIDOR CENTRAL.........................:";
const QByteArray kModel = "MODELO DA REQUISICAO...........................:";
const QByteArray kArea = "AREA DE ATUACAO DO SISTEMA.....................:";
const QByteArray kPreservative = "CONSERVANTE ADICION. NAS EMBALAGENS DE CAPSULAS:";
const QByteArray kRepeatButton = "HABILITAR BOTAO \"REPETIR PEDIDO\"...............:";
const QByteArray kOrderKind = "INCLUIR TEXTO \"PEDIDO\" OU \"ORCAM\" NA REQUISICAO:";
const QByteArray kInsertButton = "OCULTAR BOTAO \"INSERIR\" NA PESQUISA DE MEDICO..:";
const QByteArray kColour = "COR DE FUNDO DAS TELAS.........................:";
const QByteArray kRevisit = "PRAZO MIN. ENTRE ATENDIMENTOS DO MESMO PACIENTE:";
// Most tests append this line so that the missing-period prompt stays out of their checks.
const QByteArray kRevisitLine = kRevisit + " 30";

const QString kMissingFile = QString::fromUtf16(
    u"Arquivo VELKORAN.INI não encontrado. Execute o programa Transilo.exe para criá-lo.");

// A line as the maintenance program writes it: the label, a blank, the value.
QByteArray Line(const QByteArray& label, const QByteArray& value) {
    return label + ' ' + value;
}

// The calling thread without root's power to read any file, while the object lives, so that a
// file's permissions bind the test whoever runs it. Nothing changes for another user.
class ThreadWithoutFileAccessOverride {
  public:
    // capget reads both 32-bit capability words of the calling thread (pid 0 in the header) into
    // saved_. Only the first word's effective set loses the two overrides, since both bits lie
    // below 32. The permitted set is kept, so the destructor can raise them again.
    ThreadWithoutFileAccessOverride() {
        syscall(SYS_capget, &header_, saved_);
        __user_cap_data_struct reduced[2] = {saved_[0], saved_[1]};
        reduced[0].effective &= ~(1U << CAP_DAC_OVERRIDE | 1U << CAP_DAC_READ_SEARCH);
        syscall(SYS_capset, &header_, reduced);
    }
    // Restores the saved sets. Copying is deleted so that this restore runs once per object.
    ~ThreadWithoutFileAccessOverride() { syscall(SYS_capset, &header_, saved_); }
    ThreadWithoutFileAccessOverride(const ThreadWithoutFileAccessOverride&) = delete;
    ThreadWithoutFileAccessOverride& operator=(const ThreadWithoutFileAccessOverride&) = delete;

  private:
    // Version 3 of the interface uses two data structs, one for each 32-bit half of the capability
    // bits.
    __user_cap_header_struct header_{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct saved_[2]{};
};

class SettingsFileTest : public ::testing::Test {
  protected:
    // Points the program folder at the fresh temporary directory, so each load finds only the
    // files this test wrote. TearDown clears it again before the directory is removed.
    void SetUp() override {
        ASSERT_TRUE(folder_.isValid());
        setProgramFolder(folder_.path() + '/');
    }
    void TearDown() override { setProgramFolder({}); }

    // Writes the file byte for byte, lines ended by CR LF.
    void Write(const QList<QByteArray>& lines, const QByteArray& name = "VELKORAN.INI") {
        // The ASSERT returns only from Write, not from the test. The file is closed when the QFile
        // leaves scope, so the data is complete before any Load reads it.
        QFile file(folder_.filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        for (const QByteArray& line : lines) {
            file.write(line + "\r\n");
        }
    }

    // Loads and gives the message of a fatal end, or nothing when the program may go on.
    std::optional<QString> Load() {
        // If the first call throws, values_ keeps what the previous Load read. A successful load
        // replaces both members whole.
        try {
            settings_ = LoadSettingsFile();
            values_ = ReadSettingsFile();
        } catch (const SettingsFileFatal& fatal) {
            return fatal.Message();
        }
        return std::nullopt;
    }

    // The text a label holds, whether or not this program reads its setting.
    QString Stored(const QByteArray& label) const { return values_.Text(QLatin1StringView(label)); }

    // Member order matters here. installed_ is built after prompts_ and destroyed before it, so
    // the installation never outlives the recorder.
    QTemporaryDir folder_;
    ScriptedPrompts prompts_;
    ScopedPrompts installed_{prompts_};
    SiteSettings settings_;
    SettingsFileValues values_;
};

struct TextCase {
    const char* what;
    QList<QByteArray> lines;
    QByteArray label;
    QString expected;
};

TEST_F(SettingsFileTest, TextValuesComeFromColumns50To109TrimmedAndCut) {
    const QByteArray sixty(60, 'c');
    // Columns 50 to 109 give 60 characters. A value glued to the label starts at column 49 and
    // loses its first character. Text past column 109 is cut before the blanks are trimmed, so the
    // 'XYZ' after 57 blanks vanishes. The model setting keeps 30 characters and the area keeps 15,
    // so 'Estação Central Norte' stops after 'Estação Central'.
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
        // Appending the revisit line keeps the missing-period prompt away, which the empty-prompt
        // check after the loop relies on.
        Write(c.lines + QList<QByteArray>{kRevisitLine});
        ASSERT_EQ(Load(), std::nullopt);
        EXPECT_EQ(Stored(c.label), c.expected);
    }
    EXPECT_TRUE(prompts_.texts().isEmpty());
}

TEST_F(SettingsFileTest, LinesMayEndWithLfAlone) {
    QFile file(folder_.filePath("VELKORAN.INI"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Written by hand rather than through Write, so lines end with LF alone and the last line has
    // no ending at all.
    file.write(Line(kCentral, "10.0.0.5") + "\n" + Line(kModel, "Bobina") + "\n" + kRevisitLine);
    file.close();
    ASSERT_EQ(Load(), std::nullopt);
    EXPECT_EQ(settings_.CentralServerAddress, "10.0.0.5");
    EXPECT_EQ(settings_.RequisitionModel, "Bobina");
    EXPECT_EQ(settings_.PatientRevisitDays, 30);
}

TEST_F(SettingsFileTest, IntegerSettingsTakeTheTrimmedValue) {
    // A pointer to member lets one table check different integer fields. The value -2147483643
    // still fits a 32-bit int.
    const struct {
        QByteArray line;
        int SiteSettings::*setting;
        int expected;
    } cases[] = {
        {Line(kColour, "  16777215  "), &SiteSettings::ScreenBackgroundColour, 16777215},
        {Line(kColour, "-2147483643"), &SiteSettings::ScreenBackgroundColour, -2147483643},
        {Line(kRevisit, "0"), &SiteSettings::PatientRevisitDays, 0},
        {Line(kRevisit, "45"), &SiteSettings::PatientRevisitDays, 45},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line.constData());
        // The revisit line comes first, so in the revisit cases the later line's value is the one
        // that must win.
        Write({kRevisitLine, c.line});
        ASSERT_EQ(Load(), std::nullopt);
        EXPECT_EQ(settings_.*c.setting, c.expected);
        EXPECT_TRUE(values_.Has(QLatin1StringView(kRevisit)));
    }
    EXPECT_TRUE(prompts_.texts().isEmpty());
}

TEST_F(SettingsFileTest, WithoutTheRevisitLineThePeriodIs15AndTheUserIsTold) {
    Write({Line(kCentral, "10.0.0.5")});
    ASSERT_EQ(Load(), std::nullopt);
    // Without the line the period defaults to 15 and two prompts are shown, yet the load still
    // succeeds.
    EXPECT_EQ(settings_.PatientRevisitDays, 15);
    EXPECT_FALSE(values_.Has(QLatin1StringView(kRevisit)));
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
    // The second file lacks the central address and the colour, so these must come back empty and
    // zero rather than keep the first file's values.
    Write({Line(kCentral, "10.0.0.5"), Line(kColour, "5"), kRevisitLine});
    ASSERT_EQ(Load(), std::nullopt);
    Write({Line(kModel, "Bobina"), kRevisitLine});
    ASSERT_EQ(Load(), std::nullopt);
    EXPECT_EQ(settings_.CentralServerAddress, "");
    EXPECT_EQ(settings_.ScreenBackgroundColour, 0);
    EXPECT_EQ(settings_.RequisitionModel, "Bobina");
}

// Going on without the settings would open the wrong database or none, so these end the
// program after one message.
TEST_F(SettingsFileTest, AnUnusableFileEndsTheProgramWithOneMessage) {
    // Builds the expected message from the whole line, label included, as it was written to the
    // file.
    const auto notAnInteger = [](const QByteArray& line) {
        return QString::fromUtf16(
                   u"O parâmetro \"%1\" do arquivo VELKORAN.INI não é um número "
                   u"inteiro. Execute o programa Transilo.exe para corrigi-lo.")
            .arg(QString::fromLatin1(line));
    };
    // 4294967311 is 2^32 + 15, so reading it into 32 bits with wraparound would give 15; the
    // loader must reject it instead. An empty colour also counts as no integer, unlike an empty
    // text setting.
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
        // Removing the file first lets the 'no file' case start without a file even after earlier
        // cases wrote one.
        QFile::remove(folder_.filePath("VELKORAN.INI"));
        if (c.lines) {
            Write(*c.lines);
        }
        // Counting the records before each load proves that every fatal case shows exactly one
        // message, the same one that is thrown.
        const std::size_t shown = prompts_.records().size();
        EXPECT_EQ(Load(), c.message);
        ASSERT_EQ(prompts_.records().size(), shown + 1);
        EXPECT_EQ(prompts_.records().back().text, c.message);
    }
}

TEST_F(SettingsFileTest, AFolderNamedLikeTheFileCountsAsMissing) {
    // A directory with the file's name must give the missing-file message, not the unreadable-file
    // message.
    ASSERT_TRUE(QDir(folder_.path()).mkdir("VELKORAN.INI"));
    EXPECT_EQ(Load(), kMissingFile);
}

TEST_F(SettingsFileTest, AnUnreadableFileEndsTheProgram) {
    Write({Line(kCentral, "10.0.0.5"), kRevisitLine});
    QFile file(folder_.filePath("VELKORAN.INI"));
    // A file with no permissions only stops a thread that lacks the override capabilities. The
    // guard object removes them, and the failed open shows the removal took hold.
    ASSERT_TRUE(file.setPermissions({}));
    const ThreadWithoutFileAccessOverride bound;
    ASSERT_FALSE(file.open(QIODevice::ReadOnly)) << "the permissions do not bind the test";
    const QString message = QString::fromUtf16(
        u"Não foi possível ler o arquivo VELKORAN.INI. Execute o programa Transilo.exe para "
        u"recriá-lo.");
    EXPECT_EQ(Load(), message);
    EXPECT_EQ(prompts_.texts(), QStringList{message});
}

// The file often comes over from a Windows machine, whose file names ignore case.
TEST_F(SettingsFileTest, TheFileNameIgnoresCase) {
    // On a case-sensitive file system the loader must still find the lower-case name.
    Write({Line(kCentral, "10.0.0.5"), kRevisitLine}, "velkoran.ini");
    ASSERT_EQ(Load(), std::nullopt);
    EXPECT_EQ(settings_.CentralServerAddress, "10.0.0.5");
}

// Every label of the list is recognised and fills its own setting, cut to its width; the
// settings this program reads are those of the same positions.
TEST_F(SettingsFileTest, EveryLabelFillsItsSetting) {
    // Each text value starts with its position and is padded to 60 characters with '*'. Position 7
    // gives '7' and 59 stars, so a cut or a misplaced line shows at once. Integer settings get the
    // bare position.
    const auto value = [](int position) {
        return QByteArray::number(position).leftJustified(60, '*');
    };
    QList<QByteArray> lines;
    int position = 0;
    for (const SettingDefinition& setting : SettingDefinitions()) {
        ++position;
        lines.append(Line(QByteArray(setting.label.data(), setting.label.size()),
                          setting.integer ? QByteArray::number(position) : value(position)));
    }
    Write(lines);
    ASSERT_EQ(Load(), std::nullopt);

    position = 0;
    for (const SettingDefinition& setting : SettingDefinitions()) {
        ++position;
        if (!setting.integer) {
            // The repeated label (positions 10 and 75) holds the later line's value.
            const int from = position == 10 ? 75 : position;
            // Each text label's stored value is the padded value cut to the width in its
            // definition.
            EXPECT_EQ(values_.Text(setting.label),
                      QString::fromLatin1(value(from).left(setting.width)))
                << position;
        }
    }
    // Settings compared with textAt hold 30 characters of their line's value.
    const auto textAt = [&](int position) { return QString::fromLatin1(value(position).left(30)); };
    EXPECT_EQ(settings_.SystemArea, QString::fromLatin1(value(6).left(15)));
    EXPECT_EQ(Stored(kPreservative).size(), 60);
    // The colour is at position 8 and the revisit period at position 115, the last definition, so
    // each holds its bare position number.
    EXPECT_EQ(settings_.ScreenBackgroundColour, 8);
    EXPECT_EQ(settings_.PatientRevisitDays, 115);
    const struct {
        QString SiteSettings::*setting;
        int position;
    } texts[] = {
        {&SiteSettings::CentralServerAddress, 1},     {&SiteSettings::BackupServerAddress, 3},
        {&SiteSettings::SharedFolderName, 5},         {&SiteSettings::RequisitionModel, 13},
        {&SiteSettings::LockOrderAfterPrint, 50},     {&SiteSettings::AgreementFieldText, 60},
        {&SiteSettings::DefaultLaboratory, 62},       {&SiteSettings::DefaultAgreementName, 64},
        {&SiteSettings::RequisitionPrinterType, 109},
    };
    for (const auto& t : texts) {
        EXPECT_EQ(settings_.*t.setting, textAt(t.position)) << t.position;
    }
    const struct {
        IntegerText SiteSettings::*setting;
        int position;
    } integers[] = {
        {&SiteSettings::RequisitionWidth, 19},        {&SiteSettings::FeedAfterRequisition, 21},
        {&SiteSettings::RequisitionLeftMargin, 25},   {&SiteSettings::RequisitionCopies, 33},
        {&SiteSettings::DeliveryDaysAfterFriday, 37}, {&SiteSettings::DeliveryDaysMonToThu, 38},
        {&SiteSettings::OrderSearchDays, 108},
    };
    for (const auto& n : integers) {
        // The text is kept even though a value like '19***' is no number. Number stays empty
        // instead of failing the load.
        EXPECT_EQ((settings_.*n.setting).Text, textAt(n.position)) << n.position;
        EXPECT_EQ((settings_.*n.setting).Number, std::nullopt) << n.position;
    }
    // The mask drops the first two characters of the value.
    EXPECT_EQ(settings_.OrderNumberMask, textAt(84).mid(2));
    EXPECT_TRUE(prompts_.texts().isEmpty());
}

// The answers "Sim" and "Nao" are read as they are spelt; any other text, and a missing
// line, is neither.
TEST_F(SettingsFileTest, AnswersAreSimOnlyAsSpelt) {
    const QByteArray attendant = "ATENDENTE OBRIGATORIO..........................:";
    const QByteArray dav = "DAV/ECF ATIVO..................................:";
    const struct {
        const char* value;
        bool sim;
        YesNo answer;
        bool startsWithN;
    } cases[] = {
        {"Sim", true, YesNo::Sim, false},      {"Nao", false, YesNo::Nao, true},
        {"sim", false, YesNo::Neither, false}, {"SIM", false, YesNo::Neither, false},
        {"nao", false, YesNo::Neither, true},  {"", false, YesNo::Neither, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        // The same value goes under three answer labels, so one case checks the bool, both YesNo
        // settings and the first-letter flag together.
        Write({Line(attendant, c.value), Line(dav, c.value), Line(kOrderKind, c.value),
               kRevisitLine});
        ASSERT_EQ(Load(), std::nullopt);
        EXPECT_EQ(settings_.MandatoryAttendant, c.sim);
        EXPECT_EQ(settings_.DavEcfActive, c.answer);
        EXPECT_EQ(settings_.IncludeOrderKindOnRequisition, c.answer);
        // DavEcfAnswerStartsWithN holds for 'nao' as well as 'Nao'. Unlike the answers themselves,
        // it ignores the case of the letter.
        EXPECT_EQ(settings_.DavEcfAnswerStartsWithN, c.startsWithN);
    }
}

// Settings read as numbers fall back to their defaults when empty or no number; the order
// number mask starts at the value's third character; no fiscal printer is driven.
TEST_F(SettingsFileTest, DerivedSettings) {
    const QByteArray logoff = "TEMPO PARA LOGOFF AUTOMATICO...................:";
    const QByteArray capacity = "LIMITE DA QUANTIDADE DIARIA DE FORMULAS........:";
    const QByteArray mask = "MASCARA P/ FORMATACAO DO N.PEDIDO NA REQUISICAO:";
    const QByteArray fiscal = "ECF UTILIZADO..................................:";
    // The value -1 marks inputs with no usable number. Logoff then falls back to 5 minutes and
    // capacity to kNoFormulaLimit, while '-2' is taken as written.
    const std::pair<const char*, int> numbers[] = {{"15", 15}, {"", -1}, {"cinco", -1}, {"-2", -2}};
    for (const auto& [value, expected] : numbers) {
        SCOPED_TRACE(value);
        Write({Line(logoff, value), Line(capacity, value), kRevisitLine});
        ASSERT_EQ(Load(), std::nullopt);
        EXPECT_EQ(settings_.AutoLogoffMinutes, expected == -1 ? 5 : expected);
        EXPECT_EQ(settings_.DailyFormulaCapacity, expected == -1 ? kNoFormulaLimit : expected);
    }
    // The fiscal printer choice stays 'Nao utiliza ECF' whatever the file says. A six-character
    // mask keeps its last four characters.
    Write({Line(mask, "000000"), Line(fiscal, "Utiliza ECF ATS"), kRevisitLine});
    ASSERT_EQ(Load(), std::nullopt);
    EXPECT_TRUE(settings_.UseOrderNumberMask);
    EXPECT_EQ(settings_.OrderNumberMask, "0000");
    EXPECT_EQ(settings_.FiscalPrinterChoice, "Nao utiliza ECF");
    // A mask too short for the cut still turns the mask on, with nothing left of it. Only a
    // missing mask line turns the mask off.
    Write({Line(mask, "9"), kRevisitLine});
    ASSERT_EQ(Load(), std::nullopt);
    EXPECT_TRUE(settings_.UseOrderNumberMask);
    EXPECT_EQ(settings_.OrderNumberMask, "");
    Write({kRevisitLine});
    ASSERT_EQ(Load(), std::nullopt);
    EXPECT_FALSE(settings_.UseOrderNumberMask);
}

}  // namespace
}  // namespace velkoran
