/*
 * Checks how ApplyCommSettings turns the slash-separated setting texts and a string table into one
 * CommSettings. The last field of the standard text picks the mode: STANDARD takes speed, dialling
 * and port from that text and the rest from built-in values, while SPECIAL takes the line and
 * modem values from the special text. Both tests are tables of cases, each applied to a fresh
 * shell::Settings.
 */
#include "comms/comm_settings.h"

#include <gtest/gtest.h>

#include "resources/string_table.h"

namespace comms {
namespace {

struct Expected {
  const char* standard;
  const char* special;
  uint16_t speed;
  const char* port;
  bool international;
  // Delays as they should come out, not as typed: the USA rows expect offset 0 though their texts
  // say 10 or 30, and the Intl and Canada rows keep theirs.
  uint16_t base, offset;
  const char* init;
  const char* dial;
  const char* hangup;
  bool handshake;
  // True where the responses must be the ones typed into the settings, false where they must come
  // from the string table.
  bool special_responses;
};

// Fields in order: country, base delay, offset delay, speed, port, init string, dial prefix,
// hangup string, handshake flag.
const char kDefaultSpecial[] =
    "USA/1/10/1200/COM1:/^MATZ^M%%%ATV1Q0S10=140^M/ATDT/%%%+++%%%%^M%ATH0^M/0";

TEST(ApplyCommSettingsTest, StandardAndSpecialSettings) {
  platform::StringTable strings(resources::StringTableEntries());
  for (const Expected& e : {
           // Standard speed is capped, so 9600 gives 2400, while special speeds of 9600 and 19200
           // pass. In special text a backslash keeps the next character literal, so \/dev\/ttyUSB0
           // is one field, /dev/ttyUSB0. A speed of x reads as 0, and empty trailing fields give
           // empty strings and no handshake.
           Expected{"1200/T/COM1:/STANDARD", kDefaultSpecial, 1200, "COM1:", false, 1, 0,
                    "^MATZ^M%%%ATV1Q0S10=140^M", "ATDT", "%%%+++%%%%^M%ATH0^M", false, false},
           // rotary dialling changes the built-in prefix
           Expected{"2400/P/COM2:/STANDARD", kDefaultSpecial, 2400, "COM2:", false, 1, 0,
                    "^MATZ^M%%%ATV1Q0S10=140^M", "ATDP", "%%%+++%%%%^M%ATH0^M", false, false},
           // the standard mode ignores what the special text says
           Expected{"9600/t/COM1:/standard", "Intl/9/20/300/COM4:/ATZ/X/Y/1", 2400, "COM1:", false,
                    1, 0, "^MATZ^M%%%ATV1Q0S10=140^M", "ATDT", "%%%+++%%%%^M%ATH0^M", false, false},
           // special mode: the prefix stays whatever the standard text says
           Expected{"1200/P/COM1:/SPECIAL", kDefaultSpecial, 1200, "COM1:", false, 1, 0,
                    "^MATZ^M%%%ATV1Q0S10=140^M", "ATDT", "%%%+++%%%%^M%ATH0^M", false, true},
           Expected{"1200/T/COM1:/SPECIAL", "usa/5/30/9600/COM2:/ATZ^M/ATDP/ATH0^M/1", 9600,
                    "COM2:", false, 5, 0, "ATZ^M", "ATDP", "ATH0^M", true, true},
           Expected{"1200/T/COM1:/SPECIAL", "Intl/5/30/19200/\\/dev\\/ttyUSB0/AT\\\\N3^M/ATD/+++/0",
                    19200, "/dev/ttyUSB0", true, 5, 30, "AT\\N3^M", "ATD", "+++", false, true},
           Expected{"1200/T/COM1:/SPECIAL", "Canada/120/10/x/COM1:////", 0, "COM1:", true, 120, 10,
                    "", "", "", false, true},
       }) {
    shell::Settings settings;
    settings.standard_text = e.standard;
    settings.special_text = e.special;
    settings.connect_responses = "CONNECT 9600";
    settings.failure_responses = "BUSY";
    CommSettings comm = ApplyCommSettings(settings, strings);
    SCOPED_TRACE(std::string(e.standard) + " | " + e.special);
    EXPECT_EQ(comm.LineSpeed, e.speed);
    EXPECT_EQ(comm.PortName, e.port);
    EXPECT_EQ(comm.International, e.international);
    EXPECT_EQ(comm.BaseDelay, e.base);
    EXPECT_EQ(comm.OffsetDelay, e.offset);
    EXPECT_EQ(comm.InitString, e.init);
    EXPECT_EQ(comm.DialPrefix, e.dial);
    EXPECT_EQ(comm.HangupString, e.hangup);
    EXPECT_EQ(comm.HardwareHandshake, e.handshake);
    EXPECT_EQ(comm.ConnectResponses, e.special_responses ? "CONNECT 9600" : *strings.Load(1680));
    EXPECT_EQ(comm.FailureResponses, e.special_responses ? "BUSY" : *strings.Load(1690));
  }
}

// By default only the framing's control characters are prefixed where the
// line's hardware flow control makes it safe, and the few a line without it
// can lose or act on otherwise, unless Prefixing says otherwise.
TEST(ApplyCommSettingsTest, PrefixingFollowsTheHandshakeOrTheSetting) {
  platform::StringTable strings(resources::StringTableEntries());
  using kermit::Prefixing;
  struct Case {
    // Empty gives the same results as "auto", which follows the handshake; "safe" and "minimal"
    // override it.
    const char* prefixing;
    bool handshake;
    Prefixing expected;
  };
  for (const Case& c :
       {Case{"", false, Prefixing::kCautious}, Case{"", true, Prefixing::kFraming},
        Case{"safe", true, Prefixing::kEvery}, Case{"safe", false, Prefixing::kEvery},
        Case{"minimal", false, Prefixing::kFraming}, Case{"auto", true, Prefixing::kFraming},
        Case{"auto", false, Prefixing::kCautious}}) {
    shell::Settings settings;
    // Special mode is needed here, as the handshake flag is read from the last field of the
    // special text.
    settings.standard_text = "1200/T/COM1:/SPECIAL";
    settings.special_text =
        std::string("USA/1/10/19200/COM1:/ATZ^M/ATDT/ATH0^M/") + (c.handshake ? "1" : "0");
    settings.prefixing = c.prefixing;
    EXPECT_EQ(ApplyCommSettings(settings, strings).Prefixing, c.expected)
        << c.prefixing << c.handshake;
  }
}

}  // namespace
}  // namespace comms
