// The order header: fixed-width records that tell the bureau who orders, how
// it is paid and returned, and which files with which mix belong to it.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "frontend/notice.h"
#include "order/customer_record.h"
#include "orderdata/order_values.h"
#include "platform/file_system.h"

namespace dispatch {

// What goes into the header besides the customer data.
struct HeaderConstants {
  std::string source;  // text 1770
  std::string tag;     // text 1780
  bool use_compression = false;
};

// The records, byte for byte (exposed for their tests).
std::string OrderRecords(const order::CustomerData& data, const HeaderConstants& constants);
std::string FileRecord(std::string_view path, const orderdata::ProductMix& mix);
std::string EndRecord();

class HeaderWriter {
 public:
  using Opener = std::function<std::unique_ptr<platform::OutputFile>(const std::string&)>;

  explicit HeaderWriter(frontend::Teller& teller, Opener opener = platform::OpenOutputFile)
      : teller_(teller), open_(std::move(opener)) {}
  ~HeaderWriter() { DiscardHeaderFile(); }

  // Creates the temporary file (a secret file: it can hold a card number) and
  // writes HD01 to HD10; false after reporting kTextCannotCreateHeader and removing the file.
  bool WriteOrderRecords(const order::CustomerData& data, const HeaderConstants& constants);
  // One HD19 record; a short write marks the header failed (CloseHeaderFile
  // then tells it).
  void WriteFileRecord(std::string_view path, uint64_t size, const orderdata::ProductMix& mix);
  // Appends HD99 and closes the file; false (size 0) when no file is open, or
  // when a record could not be written (the file is then removed).
  bool CloseHeaderFile(uint64_t& size);
  // Closes and removes the file, whatever state it is in.
  void DiscardHeaderFile();

  const std::string& HeaderTempPath() const { return temp_path_; }
  bool HeaderFailed() const { return failed_; }

 private:
  bool Append(std::string_view record);

  frontend::Teller& teller_;
  Opener open_;
  std::unique_ptr<platform::OutputFile> file_;
  std::unique_ptr<platform::SecretFile> secret_;  // where the header is written
  bool created_ = false;
  bool failed_ = false;
  std::string temp_path_;
};

// The names under which an order's files arrive.
enum class DeliveryWay { kModem, kDiskette, kNetwork };

struct OrderFileNames {
  DeliveryWay way;
  std::string order_number;  // modem: the host's order number
  std::string id_chars;      // network: IDChars and SEQChars
  std::string seq_chars;
  std::string diskette_header;  // text 1702

  std::string Header() const;
  std::string Slide(unsigned n) const;  // n from 1
  // The empty closing file (".END" or the ".PCI" marker); none on a diskette.
  std::string Closing() const;
};

// The order number before the host assigns one.
inline constexpr const char* kInitialOrderNumber = "X9999";

}  // namespace dispatch
