// The string table of ToZUK, sorted by number.
#pragma once

#include <span>

#include "platform/string_table.h"

namespace resources {

// Returns a view of the entries, not a copy, so the caller has nothing to free.
std::span<const platform::StringEntry> StringTableEntries();

// Numbers of the texts that code refers to by name.
enum TextId : unsigned {
  // The values are written out because each has to equal the number of its entry in the table;
  // changing one here without the other would fetch a different text or none. The enum is
  // unscoped, so its names convert to the plain unsigned that functions such as
  // ModemChannel::Field take.
  kTextMainTitle = 1600,
  kTextSection = 1610,
  kTextMenuLetters = 1670,
  kTextStandardConnect = 1680,
  kTextStandardFailure = 1690,
  kTextProfileName = 1700,
  kTextDisketteHeaderName = 1702,
  kTextHostUserName = 1704,
  kTextFileRowMinutes = 1720,
  kTextFileRowMinute = 1730,
  kTextAboutClass = 1750,
  kTextModuleName = 1760,
  kTextHeaderSource = 1770,
  kTextHeaderTag = 1780,
  // From here to kTextInTheArchive the numbers run on without a gap.
  kTextHostFileReadable = 1805,
  kTextSettingsNotSaved = 1806,
  kTextProfileNotAFile = 1807,
  kTextSpecialTooLong = 1808,
  kTextNoHostPassword = 1809,
  kTextOrderNotCompleted = 1810,
  kTextReplaceEarlierOrder = 1811,
  kTextEarlierOrderKept = 1812,
  kTextEarlierFileStays = 1813,
  kTextCannotStage = 1814,
  kTextPortFailure = 1815,
  kTextCallFailedWith = 1816,
  kTextCompressionLog = 1817,
  kTextInTheArchive = 1818,
  kTextDefaultStandard = 1930,
  kTextDefaultSpecial = 1940,
  kTextDefaultDestination = 1960,
  kTextDefaultConnect = 1970,
  kTextDefaultNoCarrier = 1980,
  kTextDefaultCompression = 2000,
  kTextDefaultExtension = 2010,
  kTextDefaultIdChars = 2020,
  kTextDefaultSeqChars = 2030,
  kTextCannotCreateFile = 3215,
  kTextZipCode = 6450,
  kTextPostalCode = 6460,
};

}  // namespace resources
