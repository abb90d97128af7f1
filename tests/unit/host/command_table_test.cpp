// The one command table built from every subsystem's rows.
#include <gtest/gtest.h>

#include <stdexcept>

#include "core/commands.h"
#include "host/roof.h"

namespace vrt {
namespace {

void Nothing(Engine&) {}

TEST(CommandTable, EverySubsystemsRowsBuildOneTableWithoutDuplicates) {
  CommandTable table;
  ASSERT_NO_THROW(table = BuildCommandTable());
  // A row from each subsystem is found with its availability.
  EXPECT_NE(table.Find("chkdbg", true), nullptr);
  EXPECT_EQ(table.Find("chkdbg", false), nullptr);
  EXPECT_NE(table.Find("goto", false), nullptr);
  EXPECT_NE(table.Find("csvopen", true), nullptr);
  EXPECT_EQ(table.Find("reset", true), nullptr);
  EXPECT_NE(table.Find("reset", false), nullptr);
  EXPECT_EQ(table.Find("nosuchcommand", false), nullptr);
}

TEST(CommandTable, ASecondRowOfTheSameNameIsRefused) {
  static constexpr CommandRow kFirst[] = {{"alpha", Avail::Both, Nothing}};
  static constexpr CommandRow kSecond[] = {{"beta", Avail::Both, Nothing},
                                           {"alpha", Avail::RunOnly, Nothing}};
  CommandTable table;
  table.Add(kFirst);
  try {
    table.Add(kSecond);
    FAIL() << "the duplicate was accepted";
  } catch (const std::logic_error& error) {
    EXPECT_NE(std::string(error.what()).find("'alpha'"), std::string::npos) << error.what();
  }
  // The first row stays as it was.
  EXPECT_NE(table.Find("alpha", true), nullptr);
}

}  // namespace
}  // namespace vrt
