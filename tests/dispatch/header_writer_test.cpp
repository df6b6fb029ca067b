/*
 * Pins an order's header down to the byte, from the order records through one record per file to
 * the closing record, together with the life of the temporary file that holds it. Small builders
 * spell out the expected bytes without using the writer, and the tests compare them with what
 * OrderRecords returns or with the file read back. A HeaderWriter is driven in one order:
 * WriteOrderRecords, WriteFileRecord for each file, CloseHeaderFile for the size, then
 * DiscardHeaderFile. A file that accepts a limited number of bytes plays the full disk.
 */
#include "dispatch/header_writer.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <fstream>

#include <filesystem>

#include "base/text_helpers.h"
#include "resources/string_table.h"
#include "tests/support/customers.h"
#include "tests/support/recording_teller.h"
#include "tests/support/scoped_environment.h"
#include "tests/support/temp_directory.h"

namespace dispatch {
namespace {

using order::CustomerData;

// The expected bytes, spelt out: a field is its text, blanks up to width - 1
// and a zero byte.
std::string F(std::string text, size_t width) {
  // resize cuts as well as pads, so a text longer than width - 1 is shortened silently. Tests
  // about cutting therefore pass the text already cut.
  text.resize(width - 1, ' ');
  return text + '\0';
}
// The number may have two digits at most: "HD", the digits and four blanks are eight characters,
// which with the terminator just fill the buffer. The copy of eight characters leaves the
// terminator out, so a zero byte is added and a tag takes 9 bytes.
std::string Tag(int number) {
  char tag[9];
  std::snprintf(tag, sizeof tag, "HD%02d    ", number);
  return std::string(tag, 8) + '\0';
}
std::string Z(size_t count) { return std::string(count, '\0'); }
// Two bytes, the low one first: 42 becomes 0x2a 0x00. Bits above the sixteenth are dropped.
std::string W(unsigned value) {
  return std::string{static_cast<char>(value & 0xff), static_cast<char>((value >> 8) & 0xff)};
}
const std::string kEnd = "\r\n";
// A text record takes 62 bytes: 9 of tag, 50 characters with their zero byte, and the line end.
std::string Line(int number, const std::string& text) { return Tag(number) + F(text, 51) + kEnd; }

using testing_support::DirectCustomer;

const HeaderConstants kConstants{"SRC11", "PR0110910731cc0304900305", false};

std::string Hd01(const std::string& tag, const std::string& account) {
  return Tag(1) + F("POSTSCRIPT", 21) + F("SRC11", 6) + F(tag, 26) + F(account, 8) + kEnd;
}
// The return way and the mount are single bytes followed by a zero, not padded fields. Unset they
// are zero bytes, where an unset text is blanks.
std::string Hd06(const std::string& priority, char return_via, const std::string& po,
                 const std::string& courier, const std::string& account, char mount) {
  return Tag(6) + F(priority, 3) + return_via + Z(1) + F(po, 41) + F(courier, 21) + F(account, 21) +
         mount + Z(1) + kEnd;
}
// The counts are given in the order of the record, which is not that of ProductMix: places 3 and
// 4, counted from 0, are exchanged. A mix of {0, 3, 4, 5, 6, 7, 8} is expected here as {0, 3, 4,
// 6, 5, 7, 8}.
std::string Hd19(const std::string& name, std::array<uint16_t, 7> record_counts) {
  std::string record = Tag(19) + F(name, 13) + W(42);
  for (uint16_t count : record_counts) record += W(count);
  for (unsigned value : {4, 1, 5, 1, 1, 5, 0, 0, 0, 1, 0, 5, 0, 0}) record += W(value);
  return record + kEnd;
}

// The order of the members matters: both environment variables take their paths from tmp_, so it
// must be built before them, and it is destroyed after them.
class HeaderWriterTest : public ::testing::Test {
 protected:
  // What lies in the temporary and runtime directories.
  std::vector<std::string> Left() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(tmp_.path()))
      if (!entry.is_directory()) names.push_back(entry.path().filename().string());
    return names;
  }

  testing_support::TempDirectory tmp_;
  testing_support::ScopedEnvironment tmpdir_{"TMPDIR", tmp_.path()};
  testing_support::ScopedEnvironment runtime_{"XDG_RUNTIME_DIR", tmp_.File("run")};
  platform::StringTable strings_{resources::StringTableEntries()};
  testing_support::RecordingTeller teller_;
};

// The 666 bytes add up from 72 for HD01, five text records of 62, 101 for HD06, 36 for HD10, two
// file records of 68 and 11 for HD99.
TEST_F(HeaderWriterTest, TwoFileDirectAccountOrderByteForByte) {
  HeaderWriter writer(teller_);
  ASSERT_TRUE(writer.WriteOrderRecords(DirectCustomer(), kConstants));
  std::string path = writer.HeaderTempPath();
  EXPECT_EQ(std::filesystem::status(path).permissions(),
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  // The file has no name that a kill could leave behind.
  EXPECT_TRUE(Left().empty()) << ::testing::PrintToString(Left());
  orderdata::ProductMix first, second;
  first.counts = {1, 0, 0, 2, 0, 0, 0};  // 1 slide, 2 lasers
  second.counts = {0, 3, 4, 5, 6, 7, 8};
  writer.WriteFileRecord("/home/jane/slides/REVIEW.CPS", 1000, first);
  // The record carries the last part of the path, cut to 12 characters: "budget-2027-final.cps" is
  // expected as "budget-2027-".
  writer.WriteFileRecord("/home/jane/slides/budget-2027-final.cps", 2000, second);
  uint64_t size = 0;
  ASSERT_TRUE(writer.CloseHeaderFile(size));
  EXPECT_EQ(size, 666u);

  std::string expected = Hd01("PR0110910731000304900305", "1234567") + Line(2, "Jane Doe") +
                         Line(3, "Zukora Graphics") + Line(4, "1 Main St.") + Line(4, "Syracuse") +
                         Line(4, "NY, 13088") + Hd06("ST", 'P', "", "", "", 'S') + Tag(10) +
                         F("315 555 0100", 25) + kEnd + Hd19("REVIEW.CPS", {1, 0, 0, 0, 2, 0, 0}) +
                         Hd19("budget-2027-", {0, 3, 4, 6, 5, 7, 8}) + Tag(99) + kEnd;
  EXPECT_EQ(expected.size(), 666u);
  // Closing ends the writing but must leave the contents readable through the path;
  // DiscardHeaderFile is what gives the file up.
  std::ifstream in(path, std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), expected);

  writer.DiscardHeaderFile();
  EXPECT_TRUE(writer.HeaderTempPath().empty());
}

// Where no unnamed file could be made, a header of a killed run is a named
// file nobody holds a lock on: the next start removes it, and only it.
TEST_F(HeaderWriterTest, TheNextStartRemovesTheHeadersOfKilledRuns) {
  std::string dir = tmp_.File("run/tozuk/");
  std::filesystem::create_directories(dir);
  for (const char* name : {"tozuk-secret-dead01", "tozuk-secret-live01", "notes.txt"})
    tmp_.Write("run/tozuk/" + std::string(name), "4111111111111111");
  // A flock belongs to the open file, not to the process, so this descriptor stands for another
  // running program even though the cleanup runs in the same process. It must stay open until the
  // cleanup is done, as closing it drops the lock.
  int live = ::open((dir + "tozuk-secret-live01").c_str(), O_RDONLY);
  ASSERT_GE(live, 0);
  ASSERT_EQ(::flock(live, LOCK_EX), 0);
  platform::RemoveStaleSecretFiles();
  ::close(live);
  EXPECT_FALSE(std::filesystem::exists(dir + "tozuk-secret-dead01"));
  EXPECT_TRUE(std::filesystem::exists(dir + "tozuk-secret-live01"));
  EXPECT_TRUE(std::filesystem::exists(dir + "notes.txt"));
}

// Optional address lines add an HD04 record each and leave no blank record when absent: five here,
// three in the direct account order. HD01 carries "CREDITC" in the account's place, and the card
// number stands in HD08 as typed, hyphens included.
TEST_F(HeaderWriterTest, CardOrderWithAllItsOptionalRecords) {
  CustomerData data = DirectCustomer();
  data.billing.Kind = order::kVisa;
  data.billing.AccountNumber = "4111-1111-1111-1111";
  data.billing.Expiration = "1226";
  data.billing.MailStop = "Dept. 7";
  data.billing.Street2 = "Suite 200";
  data.billing.Contact = std::string(60, 'c');
  data.billing.PONumber = "PO-77";
  data.order.ReturnVia = 'C';
  data.order.CourierName = "FedEx";
  data.order.CourierAccount = "998877";
  data.order.RushCode = "RUSH-1";
  // The first 100 characters fill two HD07 records of 50. The line break becomes a single
  // asterisk, so the third holds 3 + 17 = 20 characters; a break left in would read like the end
  // of a record.
  data.order.CustomServices = std::string(100, 'x') + "A\r\nB" + std::string(17, 'y');
  std::string records =
      OrderRecords(data, HeaderConstants{"SRC11", "PR0110910731cc0304900305", true});
  std::string expected =
      Hd01("PR0110910731010304900305", "CREDITC") + Line(2, std::string(50, 'c')) +
      Line(3, "Zukora Graphics") + Line(4, "Dept. 7") + Line(4, "1 Main St.") +
      Line(4, "Suite 200") + Line(4, "Syracuse") + Line(4, "NY, 13088") +
      Hd06("ST", 'C', "PO-77", "FedEx", "998877", 'S') + Line(7, "RUSH-1") +
      Line(7, std::string(50, 'x')) + Line(7, std::string(50, 'x')) +
      Line(7, "A*B" + std::string(17, 'y')) + Tag(8) + "V" + Z(1) + F("4111-1111-1111-1111", 21) +
      F("1226", 5) + Z(5) + kEnd + Tag(10) + F("315 555 0100", 25) + kEnd;
  EXPECT_EQ(records, expected);
}

TEST_F(HeaderWriterTest, EveryCardKindHasItsCardRecordAndADirectAccountNone) {
  struct Case {
    int16_t kind;
    const char* number;
    std::string card_record;  // empty: none
  };
  const Case cases[] = {
      {order::kMasterCard, "5500 0000 0000 0004",
       Tag(8) + "M" + Z(1) + F("5500 0000 0000 0004", 21) + F("0727", 5) + Z(5) + kEnd},
      {order::kVisa, "4111111111111111",
       Tag(8) + "V" + Z(1) + F("4111111111111111", 21) + F("0727", 5) + Z(5) + kEnd},
      {order::kAmex, "378282246310005",
       Tag(8) + "A" + Z(1) + F("378282246310005", 21) + F("0727", 5) + Z(5) + kEnd},
      {order::kDirectAccount, "1234567", ""},
  };
  for (const Case& c : cases) {
    CustomerData data = DirectCustomer();
    data.billing.Kind = c.kind;
    data.billing.AccountNumber = c.number;
    data.billing.Expiration = c.kind == order::kDirectAccount ? "" : "0727";
    std::string records = OrderRecords(data, kConstants);
    std::string phone = Tag(10) + F("315 555 0100", 25) + kEnd;
    // Checked with ASSERT because the sizes are unsigned: with shorter records the subtraction
    // below would wrap around.
    ASSERT_GE(records.size(), phone.size());
    // The card record stands just before the closing phone record.
    std::string before_phone = records.substr(0, records.size() - phone.size());
    EXPECT_EQ(records.substr(records.size() - phone.size()), phone) << c.kind;
    if (c.card_record.empty())
      EXPECT_EQ(before_phone.find(Tag(8)), std::string::npos) << c.kind;
    else
      EXPECT_EQ(before_phone.substr(before_phone.size() - c.card_record.size()), c.card_record)
          << c.kind;
  }
}

// The courier's name and account are set in both halves, so their blank fields show that ReturnVia
// decides; with 'C' the card order above carries them.
TEST_F(HeaderWriterTest, MailReturnCarriesNoCourierAndUnsetFieldsStayZero) {
  CustomerData data = DirectCustomer();
  // Default instructions also take away the customer's priority and mount, which come out as
  // blanks and as a zero byte.
  data.order = order::OrderInstructions{};
  data.order.CourierName = "FedEx";
  data.order.CourierAccount = "998877";
  data.order.ReturnVia = 'M';
  EXPECT_NE(OrderRecords(data, kConstants).find(Hd06("", 'M', "", "", "", '\0')),
            std::string::npos);
  data.order.ReturnVia = '\0';
  EXPECT_NE(OrderRecords(data, kConstants).find(Hd06("", '\0', "", "", "", '\0')),
            std::string::npos);
}

TEST_F(HeaderWriterTest, TextsAreWindows1252AndCountedInCharacters) {
  CustomerData data = DirectCustomer();
  // é ö € and a character that Windows-1252 lacks (the arrow).
  data.billing.Contact =
      "Ren\xc3\xa9"
      "e M\xc3\xb6ller \xe2\x82\xac \xe2\x86\x92";
  // In UTF-8 this is 51 bytes. A cut at 50 bytes would split the last character in two.
  data.billing.Company = std::string(49, 'a') + "\xc3\xa9";  // 50 characters, the full width
  // An é at the end of each 50-character record.
  data.order.CustomServices =
      std::string(49, 's') + "\xc3\xa9" + std::string(49, 't') + "\xc3\xa9" + "end";
  std::string records = OrderRecords(data, kConstants);
  // The literal is split after \xe9 because the "e" that follows is a hexadecimal digit and would
  // be read as part of the escape.
  EXPECT_NE(records.find(Line(2,
                              "Ren\xe9"
                              "e M\xf6ller \x80 ?")),
            std::string::npos);
  EXPECT_NE(records.find(Line(3, std::string(49, 'a') + "\xe9")), std::string::npos);
  EXPECT_NE(records.find(Line(7, std::string(49, 's') + "\xe9") +
                         Line(7, std::string(49, 't') + "\xe9") + Line(7, "end")),
            std::string::npos);
  // No UTF-8 sequence reaches the bureau.
  EXPECT_EQ(records.find("\xc3"), std::string::npos);
}

// A valid character without a place in Windows-1252 gives one question mark, however many bytes it
// has. In malformed input each bad byte gives its own, and the next good character is kept: \xc3
// before "(" is replaced and "(" stays.
TEST(Windows1252Test, EveryCharacterIsOneByteOrAQuestionMark) {
  struct Case {
    const char* utf8;
    const char* ansi;
  };
  for (const Case& c :
       {Case{"plain", "plain"}, Case{"\xc3\xa9", "\xe9"}, Case{"\xc2\xa0\xc3\xbf", "\xa0\xff"},
        Case{"\xe2\x82\xac", "\x80"}, Case{"\xc5\xb8", "\x9f"}, Case{"\xe2\x84\xa2", "\x99"},
        Case{"\xc2\x81", "?"}, Case{"\xf0\x9f\x98\x80", "?"}, Case{"\xc3", "?"},
        Case{"\xff\xfe", "??"}, Case{"a\xc3(b", "a?(b"}})
    EXPECT_EQ(shell::ToWindows1252(c.utf8), c.ansi) << c.utf8;
}

// Lets through the first budget bytes of all writes, then writes short.
class ShortFile final : public platform::OutputFile {
 public:
  ShortFile(std::unique_ptr<platform::OutputFile> file, size_t budget)
      : file_(std::move(file)), budget_(budget) {}
  // The returned count is the sole sign of the failure, since Close passes on the wrapped file's
  // own result. With a budget of 100, a write of 72 bytes leaves room for 28 of the next.
  size_t Write(std::string_view bytes) override {
    size_t allowed = std::min(bytes.size(), budget_);
    budget_ -= allowed;
    return file_->Write(bytes.substr(0, allowed));
  }
  uint64_t Size() const override { return file_->Size(); }
  bool Close() override { return file_->Close(); }

 private:
  std::unique_ptr<platform::OutputFile> file_;
  size_t budget_;
};

TEST_F(HeaderWriterTest, AShortWriteFailsTheHeaderAndRemovesTheFile) {
  std::string order_records = OrderRecords(DirectCustomer(), kConstants);
  // The order records take 519 bytes, so the budgets are 549 and 592. The first ends 30 bytes into
  // the 68-byte file record, the second 5 bytes into the closing record.
  for (size_t budget : {order_records.size() + 30, order_records.size() + 68 + 5}) {
    HeaderWriter writer(teller_, [budget](const std::string& path) {
      return std::make_unique<ShortFile>(platform::OpenOutputFile(path), budget);
    });
    ASSERT_TRUE(writer.WriteOrderRecords(DirectCustomer(), kConstants));
    orderdata::ProductMix mix;
    mix.counts[0] = 1;
    writer.WriteFileRecord("/s/A.CPS", 1, mix);
    // Starts at a value other than 0, so that the check below proves the failing close sets it.
    uint64_t size = 99;
    EXPECT_FALSE(writer.CloseHeaderFile(size));
    EXPECT_EQ(size, 0u);
    EXPECT_FALSE(std::filesystem::exists(writer.HeaderTempPath())) << budget;
    EXPECT_TRUE(teller_.told.empty());  // the channel reports it
  }

  // 100 bytes end within the order records themselves. Here the writer tells the customer at once,
  // and a later close must still fail.
  HeaderWriter failing(teller_, [](const std::string& path) {
    return std::make_unique<ShortFile>(platform::OpenOutputFile(path), 100);
  });
  EXPECT_FALSE(failing.WriteOrderRecords(DirectCustomer(), kConstants));
  ASSERT_EQ(teller_.told.size(), 1u);
  EXPECT_EQ(teller_.told[0].text_id, 3367u);
  EXPECT_TRUE(std::filesystem::is_empty(tmp_.path()));
  uint64_t size = 0;
  EXPECT_FALSE(failing.CloseHeaderFile(size));
}

// Way alone selects among the stored parts, which is why the copies change nothing else. A slide's
// number is padded to three digits, so slide 12 ends in 012, and a diskette order has no closing
// file, which shows as an empty name.
TEST(OrderFileNamesTest, ForEachWayOfDelivery) {
  OrderFileNames modem{DeliveryWay::kModem, "12345", "ABC", "AA", "CUSTOMER.HDR"};
  EXPECT_EQ(modem.Header(), "12345.HDR");
  EXPECT_EQ(modem.Slide(1), "12345001.SLI");
  EXPECT_EQ(modem.Slide(2), "12345002.SLI");
  EXPECT_EQ(modem.Closing(), "12345.END");
  OrderFileNames diskette = modem;
  diskette.way = DeliveryWay::kDiskette;
  EXPECT_EQ(diskette.Header(), "CUSTOMER.HDR");
  EXPECT_EQ(diskette.Slide(12), "TOZUK012.SLI");
  EXPECT_EQ(diskette.Closing(), "");
  OrderFileNames network = modem;
  network.way = DeliveryWay::kNetwork;
  EXPECT_EQ(network.Header(), "ABCAA.HDR");
  EXPECT_EQ(network.Slide(1), "ABCAA001.SLI");
  EXPECT_EQ(network.Closing(), "ABCAA.PCI");
}

}  // namespace
}  // namespace dispatch
