#include "data/rules/station_use.h"
#include "tests/integration/data_rules/rules_fixture.h"

using namespace velkoran;
using velkoran::testing::RulesTest;

// A run's hold on a station is seen by every other attachment until the run gives it up, and
// names only that station.
TEST_F(RulesTest, AStationHoldIsSeenUntilItIsGivenUp) {
    CreateModules();
    EXPECT_FALSE(StationHeldByAnotherRun(*dm_, "01"));
    HoldStation(*dm_, "01");
    EXPECT_TRUE(StationHeldByAnotherRun(*dm_, "01"));
    EXPECT_FALSE(StationHeldByAnotherRun(*dm_, "02"));
    // The hold survives its attachment being made anew.
    dm_->StationHold.Close();
    dm_->StationHold.Open();
    EXPECT_TRUE(StationHeldByAnotherRun(*dm_, "01"));
    ReleaseStationHold(*dm_);
    EXPECT_FALSE(StationHeldByAnotherRun(*dm_, "01"));
}
