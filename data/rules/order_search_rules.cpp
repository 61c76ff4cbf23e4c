/*
 * Builds the SQL text and bound parameters for the order search screen, and maps its keyboard
 * navigation. Name and patient searches go through StartingWith, which adds an upper-cased prefix
 * LIKE to the base query from Dated. Dated keeps only rows whose IMPORTADO is 'R' or null and
 * whose DATAPEDIDO falls on or after the window start, newest first. An order-number search either
 * lists one station's orders through Dated or fetches a single order with no date or import
 * filter. The edit mappings are plain lookups with no database access.
 */
#include "data/rules/order_search_rules.h"

#include "data/rules/like_pattern.h"
#include "platform/delphi_strings.h"
#include "platform/exceptions.h"

namespace velkoran {

namespace {

// Window used when the days field is empty.
constexpr int kStartUpDays = 365;
// Window used when the days field is not an integer.
constexpr int kDaysOfBadText = 730;
// At most this many characters after the two-character station are read as the number.
constexpr int kNumberWidth = 12;

// The Windows virtual-key codes for Left, Up, Right and Down.
constexpr int kLeft = 37;
constexpr int kUp = 38;
constexpr int kRight = 39;
constexpr int kDown = 40;

// The filter every dated search shares; Dated binds :DESDE.
const QString kOpenOrImported =
    QStringLiteral("((IMPORTADO = 'R') OR (IMPORTADO IS NULL)) and (DATAPEDIDO >= :DESDE)");

// The column list and condition are spliced in as text, and only DESDE is bound here. Callers bind
// any parameters their condition names.
OrderQuery Dated(const QString& columns, const QString& condition, const QDate& since) {
    OrderQuery query;
    query.Sql = QStringLiteral("select ") + columns + QStringLiteral(" from PEDIDOS where ") +
                kOpenOrImported + QStringLiteral(" and ") + condition +
                QStringLiteral(" order by DATAPEDIDO DESC");
    query.Params.SetValue(QStringLiteral("DESDE"), since);
    return query;
}

// The server types a LIKE parameter as its column, so a pattern longer than the column (a
// full-width name and its '%') would fail as a truncation instead of finding that name. Names
// are compared in capitals: the search rewrites what is typed ("Maria da Silva"), while names
// are often stored in capitals ("MARIA DA SILVA").
OrderQuery StartingWith(const QString& columns, const QString& column, const QString& text,
                        const QDate& since) {
    // The column name doubles as the parameter name (:NOME, :PACIENTE), bound below. The cast
    // width is the pattern's own length, so a 31-character pattern becomes varchar(31) whatever
    // the column's width.
    const QString pattern = LikeStartingWith(AnsiUpperCase(text));
    OrderQuery query = Dated(columns,
                             QStringLiteral("(upper(%1) like cast(:%1 as varchar(%2)) ESCAPE "
                                            "'\\')")
                                 .arg(column)
                                 .arg(pattern.size()),
                             since);
    query.Params.SetValue(column, pattern);
    return query;
}

}  // namespace

// Empty gives 365, "30" gives 30, and "abc" gives 730.
int SearchDays(const QString& daysText) {
    if (daysText.isEmpty())
        return kStartUpDays;
    try {
        return StrToInt(daysText);
    } catch (const EConvertError&) {
        return kDaysOfBadText;
    }
}

OrderQuery ClientNameQuery(const QString& columns, const QString& name, const QDate& since) {
    return StartingWith(columns, QStringLiteral("NOME"), name, since);
}

OrderQuery PatientQuery(const QString& columns, const QString& patient, const QDate& since) {
    return StartingWith(columns, QStringLiteral("PACIENTE"), patient, since);
}

// "A" gives nothing. "AB" lists station AB within the window. "AB12" looks up order 12 of AB;
// characters after the first twelve digits are ignored. "ABxy" gives nothing because the number
// does not parse.
std::optional<OrderQuery> OrderNumberQuery(const QString& columns, const QString& text,
                                           const QDate& since) {
    if (text.size() < 2)
        return std::nullopt;
    const QString station = text.left(2);
    if (text.size() == 2) {
        OrderQuery query = Dated(columns, QStringLiteral(" (ESTACAO = :ESTACAO)"), since);
        query.Params.SetValue(QStringLiteral("ESTACAO"), station);
        return query;
    }
    int number = 0;
    try {
        number = StrToInt(text.mid(2, kNumberWidth));
    } catch (const EConvertError&) {
        return std::nullopt;
    }
    OrderQuery query;
    query.Sql = QStringLiteral("select ") + columns +
                QStringLiteral(" from PEDIDOS where ESTACAO = :ESTACAO and NPEDIDO = :NPEDIDO");
    query.Params.SetValue(QStringLiteral("ESTACAO"), station);
    query.Params.SetValue(QStringLiteral("NPEDIDO"), number);
    return query;
}

// Exact equality on both fields, with no date window or import filter.
OrderQuery SameClientQuery(const QString& columns, const QString& name, const QString& phone) {
    OrderQuery query;
    query.Sql = QStringLiteral("select ") + columns +
                QStringLiteral(" from PEDIDOS where NOME = :NOME and FONE = :FONE");
    query.Params.SetValue(QStringLiteral("NOME"), name);
    query.Params.SetValue(QStringLiteral("FONE"), phone);
    return query;
}

// From the days field, and on Left, there is no move. Down cycles ClientName, PatientName,
// OrderNumber and back to ClientName; Up runs that cycle in reverse.
std::optional<SearchEdit> ArrowTarget(SearchEdit from, int keyCode) {
    if (from == SearchEdit::Days || keyCode == kLeft)
        return std::nullopt;
    if (keyCode == kRight)
        return SearchEdit::Days;
    if (keyCode != kUp && keyCode != kDown)
        return std::nullopt;
    const bool up = keyCode == kUp;
    switch (from) {
        case SearchEdit::ClientName:
            return up ? SearchEdit::OrderNumber : SearchEdit::PatientName;
        case SearchEdit::PatientName:
            return up ? SearchEdit::ClientName : SearchEdit::OrderNumber;
        case SearchEdit::OrderNumber:
            return up ? SearchEdit::PatientName : SearchEdit::ClientName;
        // Days was already handled above, so this branch and the final return are never reached
        // from it.
        case SearchEdit::Days:
            break;
    }
    return std::nullopt;
}

// Days has no word and gets an empty string.
QString LastSearchWord(SearchEdit edit) {
    switch (edit) {
        case SearchEdit::ClientName:
            return QStringLiteral("NOMECLIENTE");
        case SearchEdit::OrderNumber:
            return QStringLiteral("NUMEROPEDIDO");
        case SearchEdit::PatientName:
            return QStringLiteral("NOMEPACIENTE");
        case SearchEdit::Days:
            break;
    }
    return {};
}

// Any unknown word, including the empty one Days gets, falls back to ClientName.
SearchEdit EditOfLastSearchWord(const QString& word) {
    if (word == QLatin1String("NUMEROPEDIDO"))
        return SearchEdit::OrderNumber;
    if (word == QLatin1String("NOMEPACIENTE"))
        return SearchEdit::PatientName;
    return SearchEdit::ClientName;
}

}  // namespace velkoran
