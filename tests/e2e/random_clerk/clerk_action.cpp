/*
 * Draws seeded, reproducible runs of clerk actions and tells each one as the clerk would.
 * DrawClerkActions mixes single actions picked by weight with whole habits, and DrawStationActions
 * draws the program's copies being started, killed, ended or used. Draw settles every field of an
 * action: what it acts on, a header text, whether it is left half-typed, and the answers to the
 * program's questions. Choices gives the range for "what" for each kind, and Describe indexes the
 * same vocabulary tables with it.
 */
#include "tests/e2e/random_clerk/clerk_action.h"

#include "tests/e2e/random_clerk/clerk_vocabulary.h"

namespace velkoran::testing {

namespace {

using Kind = ClerkAction::Kind;

// How often the clerk does each thing: mostly items and quantities, now and then the rest.
const std::pair<Kind, int> kWeights[] = {
    {Kind::OpenOrder, 8},   {Kind::Scan, 14},     {Kind::SearchWord, 4}, {Kind::Quantity, 16},
    {Kind::Key, 16},        {Kind::Close, 8},     {Kind::LockCode, 5},   {Kind::SearchOrders, 6},
    {Kind::HeaderField, 8}, {Kind::OrderType, 4}, {Kind::Navigate, 4},   {Kind::FaoImport, 2},
    {Kind::FaoOk, 2},
};

// Gives how many values "what" can take for a kind, and Draw takes it modulo this. Kinds without a
// table return 1, so their "what" is always 0. For CopyOrder the range stops one short of the
// product table, so the last product is never drawn for it.
int Choices(Kind kind) {
    switch (kind) {
        case Kind::Scan:
            return int(kClerkProducts.size());
        case Kind::CopyOrder:
            return int(kClerkProducts.size()) - 1;
        case Kind::SearchWord:
            return int(kClerkWords.size());
        case Kind::Quantity:
            return int(kClerkQuantities.size());
        case Kind::Key:
            return int(ClerkKeys().size());
        case Kind::LockCode:
            return 2;
        case Kind::SearchOrders:
            return 4;
        case Kind::HeaderField:
            return int(ClerkFields().size());
        case Kind::OrderType:
            return int(kClerkTypes.size());
        case Kind::Navigate:
            return int(ClerkNavigatorButtons().size());
        default:
            return 1;
    }
}

// The clerk's habits: runs of actions done together more often than chance would put them
// together, each still an action of its own that a shrunk run may leave out. A habit may fix
// what an action does (the key Insert); otherwise that is drawn too.
struct HabitStep {
    // The action's kind within the habit.
    Kind kind;
    // A fixed "what" for the step; -1 lets Draw pick one.
    int what = -1;
};
// A habit's fixed values match Describe's cases: {Kind::SearchOrders, 2} searches for the last
// order closed.
const std::vector<std::vector<HabitStep>> kHabits = {
    {{Kind::OpenOrder}, {Kind::Scan}, {Kind::Quantity}, {Kind::Close}},
    {{Kind::OpenOrder}, {Kind::Scan}, {Kind::Scan}, {Kind::Quantity}, {Kind::Key}, {Kind::Close}},
    {{Kind::OpenOrder}, {Kind::Scan}, {Kind::HeaderField}, {Kind::Close}},
    {{Kind::OpenOrder},
     {Kind::Scan},
     {Kind::Quantity},
     {Kind::Close},
     {Kind::Quantity},
     {Kind::Close}},
    {{Kind::SearchOrders}, {Kind::Quantity}, {Kind::LockCode}, {Kind::Quantity}, {Kind::Close}},
    {{Kind::SearchOrders}, {Kind::Key, 3}, {Kind::LockCode}, {Kind::Scan}, {Kind::Close}},
    {{Kind::SearchOrders}, {Kind::OrderType}, {Kind::Close}},
    {{Kind::OpenOrder},
     {Kind::Scan},
     {Kind::Quantity},
     {Kind::Close},
     {Kind::SearchOrders, 2},
     {Kind::OrderType, 2},
     {Kind::Close}},
    {{Kind::OpenOrder},
     {Kind::Key, 1},
     {Kind::FaoImport},
     {Kind::SearchOrders},
     {Kind::FaoOk},
     {Kind::Close}},
};

// Every field is drawn whatever "what" the caller fixes, so each action takes four values from the
// generator. The draw for "what" happens even when it is then overwritten.
ClerkAction Draw(std::mt19937_64& random, Kind kind, int what = -1) {
    ClerkAction action;
    action.kind = kind;
    action.what = int(random() % std::uint64_t(Choices(kind)));
    if (what >= 0)
        action.what = what;
    action.text = int(random() % kClerkTexts.size());
    action.halfTyped = random() % 4 == 0;
    action.answers = std::uint32_t(random());
    return action;
}

}  // namespace

// The weights add up to 97. A pick of 25 passes OpenOrder (8, leaving 17) and Scan (14, leaving
// 3), then lands on SearchWord because 3 < 4. StartCopy, KillCopy, EndCopy and CopyOrder have no
// weight, so they never come from here.
std::vector<ClerkAction> DrawClerkActions(std::uint64_t seed, int count) {
    std::mt19937_64 random(seed);
    int total = 0;
    for (const auto& [kind, weight] : kWeights)
        total += weight;
    std::vector<ClerkAction> actions;
    while (int(actions.size()) < count) {
        // One loop in three adds a whole habit instead of a single action.
        if (random() % 3 == 0) {
            for (const HabitStep& step : kHabits[random() % kHabits.size()])
                actions.push_back(Draw(random, step.kind, step.what));
            continue;
        }
        int pick = int(random() % std::uint64_t(total));
        for (const auto& [kind, weight] : kWeights) {
            if (pick < weight) {
                actions.push_back(Draw(random, kind));
                break;
            }
            pick -= weight;
        }
    }
    // A habit can push the run past count, and this cuts it back to exactly count actions.
    actions.resize(std::size_t(count));
    return actions;
}

// Each action after the first is drawn uniformly from the four station kinds. The vector starts
// with a StartCopy, so even a count of 0 returns one action.
std::vector<ClerkAction> DrawStationActions(std::uint64_t seed, int count) {
    const Kind kinds[] = {Kind::StartCopy, Kind::KillCopy, Kind::EndCopy, Kind::CopyOrder};
    std::mt19937_64 random(seed);
    std::vector<ClerkAction> actions{Draw(random, Kind::StartCopy)};
    while (int(actions.size()) < count)
        actions.push_back(Draw(random, kinds[random() % std::size(kinds)]));
    return actions;
}

// Only Quantity and HeaderField show halfTyped: they end in " Enter" or the half-typed note. Every
// description ends with the answers as eight zero-padded hex digits.
QString ClerkAction::Describe() const {
    const QString ending = halfTyped ? QStringLiteral(" (left half-typed)") : QString();
    QString told;
    switch (kind) {
        case Kind::OpenOrder:
            told = QStringLiteral("open an order");
            break;
        case Kind::Scan:
            told = QStringLiteral("scan %1").arg(kClerkProducts[what]);
            break;
        case Kind::SearchWord:
            told = QStringLiteral("type \"%1\" and Enter").arg(kClerkWords[what]);
            break;
        case Kind::Quantity:
            told = QStringLiteral("quantity \"%1\"%2")
                       .arg(kClerkQuantities[what], halfTyped ? ending : QStringLiteral(" Enter"));
            break;
        case Kind::Key:
            told = QStringLiteral("key %1").arg(ClerkKeys()[what].name);
            break;
        case Kind::Close:
            told = QStringLiteral("click \"&Fechar Pedido\"");
            break;
        case Kind::LockCode:
            // A "what" of 0 is the right code, and anything else is the wrong one, as in
            // ClerkHands::LockCode.
            told = what == 0 ? QStringLiteral("supervisor's code, right")
                             : QStringLiteral("supervisor's code, wrong");
            break;
        case Kind::SearchOrders:
            // The four texts follow ClerkHands::SearchOrders: 0 escapes, 1 searches "017", 2 the
            // last order closed, 3 "9".
            told = what == 0   ? QStringLiteral("\"Pes&quisar Pedidos\", then Esc")
                   : what == 1 ? QStringLiteral("\"Pes&quisar Pedidos\" \"017\", Enter, Enter")
                   : what == 2 ? QStringLiteral(
                                     "\"Pes&quisar Pedidos\" the last order closed, "
                                     "Enter, Enter")
                               : QStringLiteral("\"Pes&quisar Pedidos\" \"9\", Enter, Enter");
            break;
        case Kind::HeaderField:
            told = QStringLiteral("%1 \"%2\"%3")
                       .arg(ClerkFields()[what].name, kClerkTexts[text],
                            halfTyped ? ending : QStringLiteral(" Enter"));
            break;
        case Kind::OrderType:
            told = QStringLiteral("order type %1").arg(kClerkTypes[what]);
            break;
        case Kind::Navigate:
            told = QStringLiteral("navigator %1").arg(ClerkNavigatorButtons()[what]);
            break;
        case Kind::FaoImport:
            told = QStringLiteral("click \"&Importar FAO \"");
            break;
        case Kind::FaoOk:
            told = QStringLiteral("\"OK\" of the FAO panel");
            break;
        case Kind::StartCopy:
            told = QStringLiteral("start a copy of the program and log in");
            break;
        case Kind::KillCopy:
            told = QStringLiteral("kill the newest copy (SIGKILL)");
            break;
        case Kind::EndCopy:
            told = QStringLiteral("end the newest copy (SIGTERM)");
            break;
        case Kind::CopyOrder:
            told = QStringLiteral("in the newest copy: \"&Abrir Pedido\", scan %1")
                       .arg(kClerkProducts[std::size_t(what)]);
            break;
    }
    return told + QStringLiteral("  [answers %1]").arg(answers, 8, 16, QLatin1Char('0'));
}

}  // namespace velkoran::testing
