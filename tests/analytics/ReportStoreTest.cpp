// The counts and the machines' last reports as the database gives them back, also when
// the reports of one machine or one key are written in different batches.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "ReportStore.h"
#include "TestSupport.h"

namespace orvanel::report {
namespace {

UsageReport Usage(const std::string& machine, Action action, int64_t unixSeconds,
                  const std::string& data = "5", const std::string& software = "0.2") {
  UsageReport report;
  report.machine = machine;
  report.action = action;
  report.unixSeconds = unixSeconds;
  report.data = data;
  report.software = software;
  return report;
}

std::string MachineName(int i) {
  char name[33];
  std::snprintf(name, sizeof name, "%032x", i);
  return name;
}

ReportStore OpenStore(size_t batchEntries = ReportStore::kBatchEntries) {
  std::string error;
  std::optional<ReportStore> store = ReportStore::Open("", error, batchEntries);
  EXPECT_TRUE(store.has_value()) << error;
  return std::move(*store);
}

TEST(ReportStoreTest, TheLastReportOfAMachineDecidesWhetherItIsListed) {
  // In one batch, and with every report written on its own (the database decides).
  for (const size_t batchEntries : {ReportStore::kBatchEntries, size_t{1}}) {
    ReportStore store = OpenStore(batchEntries);
    int64_t sequence = 0;
    const int64_t t = 1797118200;
    // a: installed, then removed. b: removed, then installed again.
    // c: removed and installed in the same second: the later line wins.
    // d: the install's line comes later but its time is earlier (logs read out of order).
    ASSERT_TRUE(store.Add(Usage(MachineName(0xa), Action::Install, t), ++sequence));
    ASSERT_TRUE(store.Add(Usage(MachineName(0xa), Action::Uninstall, t + 60), ++sequence));
    ASSERT_TRUE(store.Add(Usage(MachineName(0xb), Action::Uninstall, t), ++sequence));
    ASSERT_TRUE(store.Add(Usage(MachineName(0xb), Action::Install, t + 1, "6"), ++sequence));
    ASSERT_TRUE(store.Add(Usage(MachineName(0xc), Action::Uninstall, t + 5), ++sequence));
    ASSERT_TRUE(store.Add(Usage(MachineName(0xc), Action::Install, t + 5), ++sequence));
    ASSERT_TRUE(store.Add(Usage(MachineName(0xd), Action::Uninstall, t + 10), ++sequence));
    ASSERT_TRUE(store.Add(Usage(MachineName(0xd), Action::Install, t + 9), ++sequence));
    ASSERT_TRUE(store.Flush());
    const std::vector<InstalledMachine> machines = store.InstalledMachines(10);
    ASSERT_EQ(machines.size(), 2u) << batchEntries;
    EXPECT_EQ(machines[0].machine, MachineName(0xc)) << batchEntries;
    EXPECT_EQ(machines[1].machine, MachineName(0xb));
    EXPECT_EQ(machines[1].unixSeconds, t + 1);
    EXPECT_EQ(machines[1].data, "6");
    EXPECT_EQ(store.InstalledMachineCount(), 2);
    EXPECT_EQ(store.InstalledMachines(1).size(), 1u);
    EXPECT_EQ(store.LastError(), "");
  }
}

TEST(ReportStoreTest, CountsAddUpAcrossManyBatches) {
  // Batches of a thousand entries: a machine's reports and a key's counts meet in the
  // database, written by different batches.
  ReportStore store = OpenStore(1000);
  constexpr int kMachines = 20000;
  int64_t sequence = 0;
  const int64_t day = 86400;
  for (int i = 0; i < kMachines; ++i)
    ASSERT_TRUE(store.Add(Usage(MachineName(i), Action::Install, 20000 * day + i, "v" + std::to_string(i % 3)), ++sequence));
  // Every third machine removes it again the next day, in a later batch.
  for (int i = 0; i < kMachines; i += 3)
    ASSERT_TRUE(store.Add(Usage(MachineName(i), Action::Uninstall, 20001 * day + i, "v0", "0.3"), ++sequence));
  ASSERT_TRUE(store.Flush());
  const int uninstalls = (kMachines + 2) / 3;
  EXPECT_EQ(store.Totals().installs, kMachines);
  EXPECT_EQ(store.Totals().uninstalls, uninstalls);
  EXPECT_EQ(store.InstalledMachineCount(), kMachines - uninstalls);

  const std::vector<CountRow> days = store.PerDay();
  ASSERT_EQ(days.size(), 2u);
  EXPECT_EQ(days[0].key, "2024-10-04");
  EXPECT_EQ(days[0].counts.installs, kMachines);
  EXPECT_EQ(days[1].counts.uninstalls, uninstalls);

  const std::vector<CountRow> software = store.PerSoftware();
  ASSERT_EQ(software.size(), 2u);
  EXPECT_EQ(software[0].key, "0.2");
  EXPECT_EQ(software[0].counts.installs, kMachines);
  EXPECT_EQ(software[1].key, "0.3");
  EXPECT_EQ(software[1].counts.uninstalls, uninstalls);

  const std::vector<CountRow> data = store.PerData();
  ASSERT_EQ(data.size(), 3u);
  EXPECT_EQ(data[0].key, "v0");  // most reports first
  EXPECT_EQ(data[0].counts.installs, (kMachines + 2) / 3);
  EXPECT_EQ(data[0].counts.uninstalls, uninstalls);
}

TEST(ReportStoreTest, ANamedDatabaseIsMadeNewOrNotAtAll) {
  test::TempDir dir;
  std::string error;
  {
    std::optional<ReportStore> store = ReportStore::Open(dir / "report.db", error);
    ASSERT_TRUE(store) << error;
    ASSERT_TRUE(store->Add(Usage(MachineName(1), Action::Install, 0), 1));
    ASSERT_TRUE(store->Flush());
  }
  const std::string before = test::ReadFile(dir / "report.db");
  EXPECT_FALSE(before.empty());
  EXPECT_FALSE(ReportStore::Open(dir / "report.db", error));
  EXPECT_NE(error.find("exists"), std::string::npos) << error;
  EXPECT_EQ(test::ReadFile(dir / "report.db"), before);
  EXPECT_FALSE(ReportStore::Open(dir / "no-such-folder/report.db", error));
}

}  // namespace
}  // namespace orvanel::report
