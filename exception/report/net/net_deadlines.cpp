/*
 * Hands out the one process-wide deadline set, built on first call.
 */
#include "exception/report/net/net_deadlines.h"

namespace zivovaduv {

TZivovaDuvNetDeadlines& NetDeadlines() {
    static TZivovaDuvNetDeadlines deadlines;
    return deadlines;
}

}  // namespace zivovaduv
