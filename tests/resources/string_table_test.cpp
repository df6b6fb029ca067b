/*
 * Checks the program's string table: the order of its ids, the ids that must be missing, how Load
 * cuts a text to a buffer, and that control characters and quotes come through unchanged. The
 * tests share no state.
 */
#include "resources/string_table.h"

#include <gtest/gtest.h>

namespace resources {
namespace {

TEST(StringTableTest, EntriesAreSortedAndUnique) {
  auto entries = StringTableEntries();
  // Strictly rising ids rule out duplicates as well as disorder.
  for (size_t i = 1; i < entries.size(); ++i) EXPECT_LT(entries[i - 1].id, entries[i].id);
}

TEST(StringTableTest, TextsWhoseAbsenceTheProgramReliesOn) {
  platform::StringTable strings(StringTableEntries());
  EXPECT_FALSE(strings.Has(1990));   // DiskPath has no default
  EXPECT_FALSE(strings.Has(16000));  // no preset destinations
  EXPECT_FALSE(strings.Has(1706));   // the password is the installation's
}

TEST(StringTableTest, LoadCutsToTheBuffer) {
  platform::StringTable strings(StringTableEntries());
  EXPECT_EQ(strings.Load(1700), "TOZUK.INI");
  // The size includes a terminator: 6 holds the five letters of "TOZUK", 1 holds an empty text,
  // and 0 gives no result, as a missing id does.
  EXPECT_EQ(strings.Load(1700, 6), "TOZUK");
  EXPECT_EQ(strings.Load(1700, 1), "");
  EXPECT_EQ(strings.Load(1700, 0), std::nullopt);
  EXPECT_EQ(strings.Load(1, 512), std::nullopt);
}

TEST(StringTableTest, TextsWithControlCharactersAndQuotes) {
  platform::StringTable strings(StringTableEntries());
  EXPECT_EQ(strings.Load(1720), "%s\t%c\t %s\t\t  %3u minutes");
  EXPECT_EQ(strings.Load(2000), "1/\\/tmp\\/");
  EXPECT_EQ(strings.Load(4370), "%1\t\"%2\" sent successfully");
  EXPECT_EQ(strings.Load(4525), "\r\n\r\n** DIAGNOSTIC INFORMATION **\r\n\r\n");
  for (unsigned id : {4380u, 4390u, 4400u, 4410u})
    EXPECT_EQ(strings.Load(id), "%1\t\"%2\" not sent");
  auto zip = strings.Load(6450);
  ASSERT_TRUE(zip);
  EXPECT_EQ(zip->substr(zip->size() - 5), ".\r\n\r\n");
}

}  // namespace
}  // namespace resources
