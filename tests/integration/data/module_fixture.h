#pragma once

#include "data/modules/tdm.h"
#include "data/modules/tdm2.h"
#include "data/modules/tdm3.h"
#include "data/modules/tdm4.h"
#include "data/modules/tdm5.h"
#include "data/seed/insert_statement.h"
#include "platform/scripted_prompts.h"
#include "tests/integration/data/recording_order_screen.h"
#include "tests/support/embedded_data_folder.h"

#include <gtest/gtest.h>

#include <memory>

namespace velkoran::testing {

// The five databases, fresh in a temporary data folder, with the given rows, and the five
// modules created on them in the start-up order; prompts and the order screen are recorded.
class ModuleTest : public ::testing::Test {
  protected:
    void CreateModules(const std::vector<schema::SeedRow>& rows = {});
    // Rows counted by a statement on one database, through a connection of its own.
    int Count(schema::Database database, const QString& sql);
    void Execute(schema::Database database, const QString& sql);
    // The rows a SELECT gives on one database, each as its columns' texts joined by blanks.
    QStringList Rows(schema::Database database, const QString& sql);

    EmbeddedDataFolder folder_;
    ScriptedPrompts prompts_;
    ScopedPrompts scopedPrompts_{prompts_};
    RecordingOrderScreen screen_;
    std::unique_ptr<TDM5> dm5_;
    std::unique_ptr<TDM4> dm4_;
    std::unique_ptr<TDM> dm_;
    std::unique_ptr<TDM2> dm2_;
    std::unique_ptr<TDM3> dm3_;
};

}  // namespace velkoran::testing
