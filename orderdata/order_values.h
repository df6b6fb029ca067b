// The values an order is made of, apart from any window: the product mix of
// a file, a file of an order, how many files an order holds, and the time a
// file takes on the line.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace orderdata {

// Copies of slides, transparencies, prints, lasers and options 1 to 3.
struct ProductMix {
  std::array<uint16_t, 7> counts{};
  bool Any() const {
    for (uint16_t count : counts)
      if (count != 0) return true;
    return false;
  }
  bool operator==(const ProductMix&) const = default;
};

// The names of a mix's seven counts, in their order, as the command line
// and the order history write them.
inline constexpr std::array<const char*, 7> kMixNames = {
    "slides", "transparencies", "prints", "lasers", "option1", "option2", "option3"};

// The files an order holds at most (the list shows as many).
inline constexpr size_t kMaxEntries = 150;

// How an order travels: by modem to the service's host, or into a directory
// (a diskette, a local or a network directory). Each way has its channel,
// made in one place (dispatch's MakeChannel); the profile keeps the choice
// as SendViaDiskette.
enum class Way { kModem, kDirectory };

// A file of an order as the Send took it.
struct OrderFile {
  std::string path;
  uint64_t size = 0;
  ProductMix mix;
};

// The slowest line speed there is, in bits per second: a speed not known
// (a special setting without a number) is estimated as it.
inline constexpr uint32_t kSlowestLineSpeed = 300;

// Minutes to send size bytes at speed bits per second, at least 1.
uint32_t EstimateMinutes(uint64_t size, uint32_t speed);

}  // namespace orderdata
