/*
 * Checks ScriptedPrompts, which stands in for ShowMessage, MessageDlg and MessageBox. It records
 * every prompt and answers questions from queued answers, reporting a mismatch through a callback
 * and returning mrNone. ScopedPrompts installs it for one scope, and calling a prompt function
 * with none installed throws std::logic_error.
 */
#include "platform/scripted_prompts.h"

#include "tests/support/qt_printers.h"

#include <gtest/gtest.h>
#include <stdexcept>

namespace velkoran {
namespace {

// The callback collects each problem the script reports, so a test can require that no problem was
// reported.
class ScriptedPromptsTest : public ::testing::Test {
  protected:
    ScriptedPrompts prompts_{[this](const QString& problem) { problems_.append(problem); }};
    ScopedPrompts installed_{prompts_};
    QStringList problems_;
};

TEST_F(ScriptedPromptsTest, RecordsMessagesAndAnswersQuestionsFromTheScript) {
    // Only two answers are queued for four prompts, since ShowMessage and an MB_OK box take none;
    // MB_OK returns IDOK. An answer given with a text checks the question it meets.
    prompts_.answer(mrYes, QString::fromUtf8("Posso fazer o estorno do estoque?"));
    prompts_.answer(IDNO);

    ShowMessage(QString::fromUtf8("Este pedido já foi confirmado.\rLinha 2"));
    EXPECT_EQ(MessageDlg(QString::fromUtf8("Posso fazer o estorno do estoque?"),
                         MsgDlgType::mtConfirmation, mbYes | mbNo),
              mrYes);
    EXPECT_EQ(MessageBox("Substituir?", "Aviso", MB_YESNO | MB_ICONQUESTION), IDNO);
    EXPECT_EQ(MessageBox("Pronto", "Aviso", MB_OK), IDOK);

    EXPECT_EQ(prompts_.texts(),
              QStringList({QString::fromUtf8("Este pedido já foi confirmado.\rLinha 2"),
                           QString::fromUtf8("Posso fazer o estorno do estoque?"), "Substituir?",
                           "Pronto"}));
    // Records come in call order, so index 2 is the first MessageBox. Its buttons keep the icon
    // bits as passed.
    const auto& box = prompts_.records()[2];
    EXPECT_EQ(box.kind, PromptRecord::Kind::MessageBox);
    EXPECT_EQ(box.caption, "Aviso");
    EXPECT_EQ(box.buttons, unsigned(MB_YESNO | MB_ICONQUESTION));
    EXPECT_EQ(prompts_.pendingAnswers(), 0u);
    EXPECT_TRUE(problems_.isEmpty()) << problems_.join('\n').toStdString();
}

TEST_F(ScriptedPromptsTest, ReportsQuestionsTheScriptDidNotExpect) {
    struct Case {
        std::optional<int> answer;
        std::optional<QString> expectedText;
        QString problem;
    };
    // Each case makes MessageDlg return mrNone and report one problem: no queued answer, a queued
    // text that differs, or an answer that is not one of the dialog's buttons.
    const Case cases[] = {
        {std::nullopt, std::nullopt, "unexpected question: \"Sair?\""},
        {mrYes, QString("Outra?"), "question \"Sair?\" where \"Outra?\" was expected"},
        {mrOk, std::nullopt, "answer 1 is not a button of \"Sair?\""},
    };
    for (const auto& c : cases) {
        problems_.clear();
        if (c.answer) {
            prompts_.answer(*c.answer, c.expectedText);
        }
        EXPECT_EQ(MessageDlg("Sair?", MsgDlgType::mtConfirmation, mbYes | mbNo), mrNone);
        EXPECT_EQ(problems_, QStringList{c.problem});
    }
}

TEST(Prompts, OfferTheResultsOfTheirButtons) {
    // The results follow the buttons' order. Icon and default-button bits add none, and a mask
    // with only an icon offers IDOK.
    EXPECT_EQ(dialogResults(mbYes | mbNo | mbCancel), (std::vector<int>{mrYes, mrNo, mrCancel}));
    EXPECT_EQ(dialogResults(mbOK), (std::vector<int>{mrOk}));
    EXPECT_EQ(messageBoxResults(MB_YESNOCANCEL | MB_ICONWARNING | MB_DEFBUTTON2),
              (std::vector<int>{IDYES, IDNO, IDCANCEL}));
    EXPECT_EQ(messageBoxResults(MB_ICONSTOP), (std::vector<int>{IDOK}));
}

TEST(Prompts, CallsWithoutInstalledPromptsAreAProgrammingError) {
    EXPECT_THROW(ShowMessage("x"), std::logic_error);
}

}  // namespace
}  // namespace velkoran
