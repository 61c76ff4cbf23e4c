/*
 * Checks the Qt bindings between a TClientDataSet and widgets, all reached through one
 * TDataSource: the table model, a QLineEdit binder, a QComboBox binder and a navigator binder. The
 * fixture appends two rows (ANA 1.5 and BIA 2) on 05/03/2024, with display formats and an edit
 * mask, and then returns to the first row. The expected texts such as 1,50 use the comma decimal
 * separator of the format settings in effect.
 */
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

#include "framework/dataset_table_model.h"
#include "framework/db_controls.h"
#include "framework/db_navigator.h"
#include "tests/support/qt_printers.h"
#include "tests/support/widget_application.h"

namespace velkoran {
namespace {

class Controls : public ::testing::Test {
  protected:
    Controls() {
        // The widget application has to exist before any widget is made.
        velkoran::testing::WidgetApplication();
        cds.AddField({"NOME", TFieldType::ftString, 20});
        cds.AddField({"DATA", TFieldType::ftDate});
        cds.AddField({"VALOR", TFieldType::ftFloat});
        cds.FieldByName("DATA").DisplayFormat = "dd/mm/yy";
        // This is a framework mask; the edit test checks its Qt form.
        cds.FieldByName("DATA").EditMask = "!99/99/00;1;_";
        cds.FieldByName("VALOR").DisplayFormat = "0.00";
        cds.FieldByName("VALOR").DisplayLabel = "Valor";
        cds.CreateDataSet();
        for (const auto& [nome, valor] :
             std::vector<std::pair<QString, double>>{{"ANA", 1.5}, {"BIA", 2}}) {
            cds.Append();
            cds.FieldByName("NOME").SetAsString(nome);
            cds.FieldByName("DATA").SetAsDateTime(QDateTime(QDate(2024, 3, 5), QTime(0, 0)));
            cds.FieldByName("VALOR").SetAsFloat(valor);
            cds.Post();
        }
        cds.First();
    }

    TClientDataSet cds{"PEDIDOS"};
    TDataSource source{&cds};
};

TEST_F(Controls, TheGridModelShowsDisplayTextAndFollowsTheDataset) {
    TDataSetTableModel model(source);
    ASSERT_EQ(model.rowCount(), 2);
    ASSERT_EQ(model.columnCount(), 3);
    EXPECT_EQ(model.headerData(2, Qt::Horizontal, Qt::DisplayRole), QVariant("Valor"));
    // The display role gives the field's formatted text, so dd/mm/yy shows 05/03/24.
    EXPECT_EQ(model.data(model.index(1, 1), Qt::DisplayRole), QVariant("05/03/24"));
    // The 0.00 format shows 1.5 as 1,50.
    EXPECT_EQ(model.data(model.index(0, 2), Qt::DisplayRole), QVariant("1,50"));
    // setData moves the dataset to the model's row, here RecNo 2 (counted from 1), and puts it
    // into edit before writing.
    EXPECT_TRUE(model.setData(model.index(1, 0), "BEATRIZ", Qt::EditRole));
    EXPECT_EQ(cds.RecNo(), 2);
    EXPECT_EQ(cds.State(), TDataSetState::dsEdit);
    EXPECT_EQ(model.data(model.index(1, 0), Qt::DisplayRole), QVariant("BEATRIZ"));
    cds.Post();
    cds.Append();
    cds.First();
    EXPECT_EQ(model.rowCount(), 2);  // an untouched insert is cancelled by the move
    cds.Append();
    cds.FieldByName("NOME").SetAsString("CAIO");
    cds.Post();
    EXPECT_EQ(model.rowCount(), 3);
    // Closing the dataset leaves the model with no rows.
    cds.Close();
    EXPECT_EQ(model.rowCount(), 0);
}

TEST_F(Controls, AnEditShowsTheFieldAndWritesWhatTheUserTypes) {
    QLineEdit edit;
    TDBEditBinder binder(edit, source, "DATA");
    // The framework mask !99/99/00;1;_ becomes 00/00/99;_ in Qt form.
    EXPECT_EQ(edit.inputMask(), "00/00/99;_");
    EXPECT_EQ(edit.text(), "05/03/24");
    edit.setText("07/04/25");
    // setText doesn't emit textEdited, so the test emits it by hand. The binder reacts by putting
    // the dataset into edit.
    emit edit.textEdited(edit.text());
    EXPECT_EQ(cds.State(), TDataSetState::dsEdit);
    binder.UpdateRecord();
    // UpdateRecord writes the edit's text to the field, and 07/04/25 is read back as 7 April 2025.
    EXPECT_EQ(cds.FieldByName("DATA").AsDateTime().date(), QDate(2025, 4, 7));
    // A mask with only its placeholders writes null.
    edit.setText("  /  /  ");
    emit edit.textEdited(edit.text());
    binder.UpdateRecord();
    EXPECT_TRUE(cds.FieldByName("DATA").IsNull());
    cds.Cancel();
    // Cancel restores the record, and the edit shows the old value again.
    EXPECT_EQ(edit.text(), "05/03/24");
    // With AutoEdit off, typing starts no edit and the binder puts the field's text back.
    source.AutoEdit = false;
    edit.setText("01/01/20");
    emit edit.textEdited(edit.text());
    EXPECT_EQ(cds.State(), TDataSetState::dsBrowse);
    EXPECT_EQ(edit.text(), "05/03/24");
}

TEST_F(Controls, AComboFollowsTheFieldAndAssignsTheChoice) {
    QComboBox combo;
    combo.addItems({"ANA", "BIA", "CAIO"});
    TDBComboBinder binder(combo, source, "NOME");
    EXPECT_EQ(combo.currentText(), "ANA");
    cds.Next();
    EXPECT_EQ(combo.currentText(), "BIA");
    // Choosing an item starts an edit and assigns the chosen text to the field.
    emit combo.textActivated("CAIO");
    EXPECT_EQ(cds.State(), TDataSetState::dsEdit);
    EXPECT_EQ(cds.FieldByName("NOME").AsString(), "CAIO");
}

TEST_F(Controls, TheNavigatorEnablesWhatMakesSense) {
    TDBNavigatorBinder navigator(source);
    QPushButton first, next, post;
    navigator.Bind(TNavigateBtn::nbFirst, &first);
    navigator.Bind(TNavigateBtn::nbNext, &next);
    navigator.Bind(TNavigateBtn::nbPost, &post);
    // On the first row, First is off and Next is on; Post is on only while editing.
    EXPECT_FALSE(first.isEnabled());
    EXPECT_TRUE(next.isEnabled());
    EXPECT_FALSE(post.isEnabled());
    next.click();
    next.click();
    // Two Next clicks from row 1 of 2 reach Eof, which turns Next off and First on.
    EXPECT_TRUE(cds.Eof());
    EXPECT_FALSE(next.isEnabled());
    EXPECT_TRUE(first.isEnabled());
    navigator.Click(TNavigateBtn::nbEdit);
    EXPECT_TRUE(post.isEnabled());
    post.click();
    EXPECT_EQ(cds.State(), TDataSetState::dsBrowse);
}

}  // namespace
}  // namespace velkoran
