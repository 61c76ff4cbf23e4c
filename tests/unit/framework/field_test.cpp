/*
 * Checks TField conversions on an in-memory dataset that the fixture leaves in insert mode. It
 * covers assignments from other types, text that is refused, how null reads, writes outside edit
 * or insert, and how framework edit masks turn into Qt input masks. Expected texts use comma
 * decimals and dd/mm/yyyy dates.
 */
#include <gtest/gtest.h>

#include "framework/client_dataset.h"
#include "framework/edit_mask.h"
#include "platform/exceptions.h"
#include "platform/format_settings.h"
#include "tests/support/qt_printers.h"

namespace velkoran {
namespace {

// An in-memory dataset with one field of each kind the modules use.
class Fields : public ::testing::Test {
  protected:
    Fields() {
        cds.AddField({"NOME", TFieldType::ftString, 5});
        cds.AddField({"QTD", TFieldType::ftInteger});
        cds.AddField({"VALOR", TFieldType::ftFloat});
        cds.AddField({"DATA", TFieldType::ftDate});
        cds.AddField({"HORA", TFieldType::ftTime});
        cds.FieldByName("VALOR").DisplayFormat = "0.00";
        cds.FieldByName("DATA").DisplayFormat = "dd/mm/yy";
        cds.FieldByName("HORA").DisplayFormat = "hh:nn";
        cds.CreateDataSet();
        cds.Append();
    }

    TClientDataSet cds{"PEDIDOS"};
};

TEST_F(Fields, AssignmentsConvertToTheFieldType) {
    struct Case {
        const char* field;
        QVariant assigned;
        QString asString;
        QString displayText;
    };
    // Text is cut to the field size (5), 2.5 assigned to an integer becomes 2, number text may
    // have leading spaces and a comma decimal, and empty text clears the field. AsString shows the
    // stored value, while DisplayText applies DisplayFormat, so 0,125 becomes 0,13 under 0.00.
    const Case cases[] = {
        {"NOME", "ABCDEFGH", "ABCDE", "ABCDE"},
        {"NOME", 12345678, "12345", "12345"},
        {"QTD", "  -12", "-12", "-12"},
        {"QTD", 2.5, "2", "2"},
        {"VALOR", "1234,5", "1234,5", "1234,50"},
        {"VALOR", 0.125, "0,125", "0,13"},
        {"DATA", "05/03/2024", "05/03/2024", "05/03/24"},
        {"HORA", "7:05", "07:05:00", "07:05"},
        {"QTD", "", "", ""},
    };
    for (const Case& item : cases) {
        SCOPED_TRACE(std::string(item.field) + " <- " + item.assigned.toString().toStdString());
        TField& field = cds.FieldByName(item.field);
        field.SetValue(item.assigned);
        EXPECT_EQ(field.AsString(), item.asString);
        EXPECT_EQ(field.DisplayText(), item.displayText);
    }
}

TEST_F(Fields, TextThatIsNotANumberOrDateRaisesEConvertError) {
    EXPECT_THROW(cds.FieldByName("QTD").SetAsString("12a"), EConvertError);
    EXPECT_THROW(cds.FieldByName("VALOR").SetAsString("1.2.3"), EConvertError);
    EXPECT_THROW(cds.FieldByName("DATA").SetAsString("31/02/2024"), EConvertError);
    // A failed conversion leaves the field as it was, so QTD is still null.
    EXPECT_TRUE(cds.FieldByName("QTD").IsNull());
}

TEST_F(Fields, ClearAndNullReadAsZeroAndEmpty) {
    TField& qtd = cds.FieldByName("QTD");
    qtd.SetAsInteger(3);
    // Clear makes the field null, and null reads as 0, empty text or an invalid date.
    qtd.Clear();
    EXPECT_TRUE(qtd.IsNull());
    EXPECT_EQ(qtd.AsInteger(), 0);
    EXPECT_EQ(qtd.AsString(), "");
    EXPECT_EQ(cds.FieldByName("VALOR").AsFloat(), 0.0);
    EXPECT_FALSE(cds.FieldByName("DATA").AsDateTime().isValid());
}

TEST_F(Fields, WritingOutsideEditOrInsertIsRefused) {
    // Cancel drops the appended row and returns to browse, so a write raises EDatabaseError. An
    // unknown field name raises the same error.
    cds.Cancel();
    EXPECT_THROW(cds.FieldByName("QTD").SetAsInteger(1), EDatabaseError);
    EXPECT_THROW(cds.FieldByName("NADA"), EDatabaseError);
}

TEST(EditMask, FrameworkMasksBecomeQtInputMasks) {
    struct Case {
        QString framework;
        QString qt;
    };
    // Framework 0 (required digit) becomes Qt 9, and framework 9 (optional digit) becomes Qt 0. L
    // becomes A, and a literal N is escaped because N is a Qt mask character. The leading ! and
    // the middle save-literals part are dropped, and the blank character is kept.
    const Case cases[] = {
        {"!99/99/00;1;_", "00/00/99;_"},  {"!90:00;1;_", "09:99;_"},
        {"00000-000;0;*", "99999-999;*"}, {">LL;1;_", ">AA;_"},
        {"Nº 0000;1;_", "\\Nº 9999;_"},   {"", ""},
    };
    for (const Case& item : cases) {
        SCOPED_TRACE(item.framework.toStdString());
        EXPECT_EQ(QtInputMask(item.framework), item.qt);
    }
}

}  // namespace
}  // namespace velkoran
