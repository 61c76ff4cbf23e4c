#include <gtest/gtest.h>
#include <unistd.h>

#include <memory>

#include "exception/capture/modules/processes_list.h"
#include "tests/unit/zd_processes/ending_process_reads.h"

namespace zivovaduv {
namespace {

// On a busy machine processes end while a report lists them; the report must not be lost
// for it.
TEST(ProcessesList, ProcessesEndingWhileTheyAreReadAreListedWithoutTheirStatus) {
    otherProcessesEndAsTheirStatIsRead = true;
    std::unique_ptr<TZivovaDuvProcessesList> list;
    EXPECT_NO_THROW(list = CreateProcessesList());
    otherProcessesEndAsTheirStatIsRead = false;
    ASSERT_NE(list, nullptr);
    const TZivovaDuvProcessInfo* own = nullptr;
    for (std::size_t i = 0; i < list->Count(); ++i) {
        if (list->GetItem(i).ProcessID == static_cast<std::uint32_t>(getpid())) {
            own = &list->GetItem(i);
        }
    }
    ASSERT_NE(own, nullptr);
    EXPECT_GE(own->Threads, 1u);
}

}  // namespace
}  // namespace zivovaduv
