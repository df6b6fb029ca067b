/*
 * Builds the order header as fixed-length records, writes them to a secret temporary file and
 * makes the names an order's files arrive under. Record lays out a frame and the Put helpers fill
 * its fields; OrderRecordList sets the sequence, which OrderRecords joins and HeaderWriter writes
 * one by one. The writer expects WriteOrderRecords first, then WriteFileRecord for each file, then
 * CloseHeaderFile; a short write in between sets failed_, which the close reports. The closed file
 * stays on disk for the channel to read until DiscardHeaderFile or the destructor removes it.
 */
#include "dispatch/header_writer.h"

#include "base/order_names.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "base/text_helpers.h"
#include "platform/path_parts.h"
#include "resources/string_table.h"

namespace dispatch {
namespace {

using order::BillingInfo;
using order::OrderInstructions;

// 9 bytes of tag and zero byte, 51 of field and 2 of CR LF: a wider field would overwrite the line
// end.
constexpr size_t kLineRecord = 62;
constexpr size_t kLineWidth = 51;
// The last byte of a field is its zero byte; a piece of 51 would lose its last character in
// PutAnsi.
constexpr size_t kRemarkPiece = kLineWidth - 1;

// A record of length bytes: zeroed, its tag and zero byte in front, CR LF at
// its end.
std::string Record(int number, size_t length) {
  std::string record(length, '\0');
  char tag[16];
  // Number 7 gives "HD07" and four blanks, the eight bytes copied below. The byte after them stays
  // zero, so fields start at 9.
  std::snprintf(tag, sizeof tag, "HD%02d    ", number);
  record.replace(0, 8, tag, 8);
  record[length - 2] = '\r';
  record[length - 1] = '\n';
  return record;
}

// A field of Windows-1252 bytes (one a character): at most width - 1 of
// them, blank-filled to width - 1, then a zero byte.
void PutAnsi(std::string& record, size_t offset, size_t width, std::string_view ansi) {
  // The width counts the zero byte and must be at least 1, or width - 1 wraps. With width 6,
  // "ABCDEFG" goes in as "ABCDE", and "AB" as "AB" with three blanks.
  std::string_view cut = ansi.substr(0, std::min(ansi.size(), width - 1));
  record.replace(offset, width - 1, std::string(width - 1, ' '));
  // Both lengths are the same, so the record neither grows nor shifts the fields behind.
  record.replace(offset, cut.size(), cut);
  record[offset + width - 1] = '\0';
}

// A text field: the text as the bureau reads it, in Windows-1252.
void Put(std::string& record, size_t offset, size_t width, std::string_view text) {
  PutAnsi(record, offset, width, shell::ToWindows1252(text));
}

// Low byte first, whatever the machine's own order: 42 is stored as 0x2a, 0x00.
void PutWord(std::string& record, size_t offset, uint16_t value) {
  record[offset] = static_cast<char>(value & 0xff);
  record[offset + 1] = static_cast<char>(value >> 8);
}

std::string LineRecord(int number, std::string_view text) {
  std::string record = Record(number, kLineRecord);
  Put(record, 9, kLineWidth, text);
  return record;
}

std::string RemarkRecord(std::string_view ansi) {
  std::string record = Record(7, kLineRecord);
  PutAnsi(record, 9, kLineWidth, ansi);
  return record;
}

std::string OrderRecord(const BillingInfo& billing, const HeaderConstants& constants) {
  std::string record = Record(1, 72);
  Put(record, 9, 21, "POSTSCRIPT");
  Put(record, 30, 6, constants.source);
  Put(record, 36, 26, constants.tag);
  // These two bytes lie inside the tag's field (36 to 61), so they must be set after its Put,
  // which would overwrite them.
  record[48] = '0';
  record[49] = constants.use_compression ? '1' : '0';
  // The field holds 7 characters, which "CREDITC" fills exactly; a longer account number is cut.
  Put(record, 62, 8,
      billing.Kind == order::kDirectAccount ? std::string_view(billing.AccountNumber) : "CREDITC");
  return record;
}

std::string HandlingRecord(const BillingInfo& billing, const OrderInstructions& order) {
  // Bytes 13 and 98 are left zero by Record and end the one-character fields at 12 and 97.
  std::string record = Record(6, 101);
  // Courier name and account go out only with return code 'C'; otherwise both fields are blank,
  // even if the customer data still holds values.
  bool courier = order.ReturnVia == 'C';
  Put(record, 9, 3, order.Priority);
  record[12] = order.ReturnVia;
  Put(record, 14, 41, billing.PONumber);
  Put(record, 55, 21, courier ? std::string_view(order.CourierName) : "");
  Put(record, 76, 21, courier ? std::string_view(order.CourierAccount) : "");
  record[97] = order.MountCode;
  return record;
}

std::string CardRecord(const BillingInfo& billing) {
  std::string record = Record(8, 44);
  record[9] = billing.Kind == order::kMasterCard ? 'M' : billing.Kind == order::kVisa ? 'V' : 'A';
  Put(record, 11, 21, billing.AccountNumber);
  Put(record, 32, 5, billing.Expiration);
  return record;
}

std::string PhoneRecord(const BillingInfo& billing) {
  std::string record = Record(10, 36);
  Put(record, 9, 25, billing.Phone);
  return record;
}

}  // namespace

// The one place that fixes which records are written and in what order; the tests' bytes and the
// file both come from it.
static std::vector<std::string> OrderRecordList(const order::CustomerData& data,
                                                const HeaderConstants& constants) {
  const BillingInfo& billing = data.billing;
  const OrderInstructions& order = data.order;
  std::vector<std::string> records = {OrderRecord(billing, constants),
                                      LineRecord(2, billing.Contact),
                                      LineRecord(3, billing.Company)};
  // HD04 repeats, one record for each address line. An empty mail stop or second street gives no
  // record, so an address takes three to five.
  if (!billing.MailStop.empty()) records.push_back(LineRecord(4, billing.MailStop));
  records.push_back(LineRecord(4, billing.Street1));
  if (!billing.Street2.empty()) records.push_back(LineRecord(4, billing.Street2));
  records.push_back(LineRecord(4, billing.City));
  records.push_back(LineRecord(4, billing.State + ", " + billing.Zip));
  records.push_back(HandlingRecord(billing, order));
  if (!order.RushCode.empty()) records.push_back(LineRecord(7, order.RushCode));
  // Cut into records by characters: in Windows-1252 each is one byte.
  std::string remarks = order.CustomServices;
  // Done before the cut, so that a line break cannot be split between two records.
  shell::CrLfToStar(remarks);
  remarks = shell::ToWindows1252(remarks);
  // 120 characters give pieces of 50, 50 and 20; empty remarks give no record.
  for (size_t start = 0; start < remarks.size(); start += kRemarkPiece)
    records.push_back(RemarkRecord(std::string_view(remarks).substr(start, kRemarkPiece)));
  if (order::IsCardBilling(billing)) records.push_back(CardRecord(billing));
  records.push_back(PhoneRecord(billing));
  return records;
}

std::string OrderRecords(const order::CustomerData& data, const HeaderConstants& constants) {
  std::string bytes;
  for (const std::string& record : OrderRecordList(data, constants)) bytes += record;
  return bytes;
}

std::string FileRecord(std::string_view path, const orderdata::ProductMix& mix) {
  static constexpr uint16_t kConstants[] = {4, 1, 5, 1, 1, 5, 0, 0, 0, 1, 0, 5, 0, 0};
  std::string record = Record(19, 68);
  // A name from outside may hold any byte: a control character goes as "?",
  // as a character the header's set has not (the history keeps the name).
  std::string name = shell::ToWindows1252(platform::FileNamePart(path));
  // Without the cast, bytes from 0x80 up would be negative where char is signed, and accented
  // letters would turn into "?".
  for (char& c : name)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = '?';
  // The name is already in Windows-1252, so Put, which converts, must not be used. It is cut after
  // 12 characters, the length of a full 8.3 name.
  PutAnsi(record, 9, 13, name);
  PutWord(record, 22, 42);
  // Option 1 comes before lasers here, unlike the order of the mix.
  const size_t kFromMix[] = {0, 1, 2, 4, 3, 5, 6};
  // Counts fill bytes 24 to 37 and the constants 38 to 65, just before CR LF. For i = 3, counts[4]
  // goes to byte 30.
  for (size_t i = 0; i < 7; ++i) PutWord(record, 24 + 2 * i, mix.counts[kFromMix[i]]);
  for (size_t i = 0; i < 14; ++i) PutWord(record, 38 + 2 * i, kConstants[i]);
  return record;
}

std::string EndRecord() { return Record(99, 11); }

bool HeaderWriter::Append(std::string_view record) {
  return file_ != nullptr && file_->Write(record) == record.size();
}

bool HeaderWriter::WriteOrderRecords(const order::CustomerData& data,
                                     const HeaderConstants& constants) {
  failed_ = false;
  secret_ = platform::CreateSecretFile();
  if (secret_) {
    temp_path_ = secret_->path();
    file_ = open_(temp_path_);
  }
  if (file_ != nullptr) {
    created_ = true;
    // One write per record, so that a short one ends the sequence where it stands.
    bool written = true;
    for (const std::string& record : OrderRecordList(data, constants))
      if (written) written = Append(record);
    if (written) return true;
    // The file is closed before secret_ lets go of it, here and in the methods below.
    file_->Close();
    file_.reset();
  }
  secret_.reset();
  teller_.Tell(frontend::Warning(resources::kTextCannotCreateHeader, {}, false));
  return false;
}

void HeaderWriter::WriteFileRecord(std::string_view path, uint64_t /*size*/,
                                   const orderdata::ProductMix& mix) {
  // After the first failure nothing more is appended, so no record can follow a broken one.
  if (!failed_ && !Append(FileRecord(path, mix))) failed_ = true;
}

bool HeaderWriter::CloseHeaderFile(uint64_t& size) {
  size = 0;
  if (file_ == nullptr) return false;
  if (!failed_ && !Append(EndRecord())) failed_ = true;
  // Taken after HD99 and before the close, so that it covers the whole header.
  size = file_->Size();
  // A failed close counts like a short write, since data may not have reached the disk.
  if (!file_->Close()) failed_ = true;
  file_.reset();
  // secret_ is kept here: the caller still has to read the file through HeaderTempPath.
  if (!failed_) return true;
  size = 0;
  secret_.reset();
  return false;
}

// May be called repeatedly or with nothing open. It also clears the path, so read HeaderTempPath
// before it.
void HeaderWriter::DiscardHeaderFile() {
  if (file_ != nullptr) file_->Close();
  file_.reset();
  secret_.reset();
  created_ = false;
  temp_path_.clear();
}

// The fields of the chosen way must be filled before the call; the others are not looked at.
std::string OrderFileNames::Header() const {
  switch (way) {
    case DeliveryWay::kModem:
      return shell::OrderHeaderName(order_number);
    case DeliveryWay::kDiskette:
      return diskette_header;
    case DeliveryWay::kNetwork:
      return shell::OrderHeaderName(id_chars + seq_chars);
  }
  return {};
}

std::string OrderFileNames::Slide(unsigned n) const {
  switch (way) {
    case DeliveryWay::kModem:
      return shell::OrderSlideName(order_number, n);
    case DeliveryWay::kDiskette:
      return shell::OrderSlideName("TOZUK", n);
    case DeliveryWay::kNetwork:
      return shell::OrderSlideName(id_chars + seq_chars, n);
  }
  return {};
}

std::string OrderFileNames::Closing() const {
  switch (way) {
    case DeliveryWay::kModem:
      return shell::OrderTrailerName(order_number);
    case DeliveryWay::kDiskette:
      return {};
    case DeliveryWay::kNetwork:
      return id_chars + seq_chars + ".PCI";
  }
  return {};
}

}  // namespace dispatch
