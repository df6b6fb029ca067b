#include "kermit/packet.h"

#include <gtest/gtest.h>

#include "tests/support/line_fixture.h"
#include "tests/support/temp_directory.h"

namespace kermit {
namespace {

using testing_support::PeerPacket;

TEST(BlockCheckTest, TheThreeTypes) {
  EXPECT_EQ(BlockCheck(1, "&!Dabc"), "S");  // 433 + 2, low six bits 51
  EXPECT_EQ(BlockCheck(2, "123456789"), "'=");
  EXPECT_EQ(KermitCrc("123456789"), 0x2189);
  EXPECT_EQ(BlockCheck(3, "123456789"), "\"&)");
  EXPECT_EQ(BlockCheck(3, ""), "   ");
}

class PacketTest : public testing_support::LineFixture {
 protected:
  kermit::FileAccess files_{[this] { ++progress_.CurrentFileBytes; }};
  PacketLayer packets_{line_, files_, abort_, progress_};

  std::string Encode(std::string_view text, bool repeat = false) {
    packets_.link().repeat = repeat;
    packets_.EncodeString(text, 2000);
    return packets_.data_field();
  }
  std::string Decode(std::string_view data) {
    std::string out;
    packets_.DecodeData(data, [&out](uint8_t byte) {
      out += static_cast<char>(byte);
      return 0;
    });
    return out;
  }
};

TEST_F(PacketTest, NormalAndExtendedForms) {
  EXPECT_EQ(packets_.BuildPacket('D', 1, "abc"), "\x01&!DabcS\r");
  std::string normal = packets_.BuildPacket('D', 2, std::string(91, 'x'));
  EXPECT_EQ(normal[1], '~');
  EXPECT_EQ(normal.size(), 1 + 3 + 91 + 1 + 1u);
  std::string extended = packets_.BuildPacket('D', 2, std::string(92, 'x'));
  EXPECT_EQ(extended.substr(1, 3), " \"D");
  EXPECT_EQ(extended[4], tochar(93 / 95));
  EXPECT_EQ(extended[5], tochar(93 % 95));
  EXPECT_EQ(extended[6], BlockCheck(1, extended.substr(1, 5))[0]);
  EXPECT_EQ(extended.size(), 1 + 6 + 92 + 1 + 1u);
  // What is built is read back by the parser.
  EXPECT_EQ(packets_.ParsePacket(extended), 'D');
  EXPECT_EQ(packets_.received_data(), std::string(92, 'x'));
  EXPECT_EQ(packets_.received_sequence(), 2);
}

TEST_F(PacketTest, ControlAndPrefixBytes) {
  struct Case {
    std::string text;
    bool repeat;
    std::string encoded;
  };
  for (const Case& c :
       {Case{"\r", false, "#M"}, Case{"#", false, "##"}, Case{"\x7f", false, "#?"},
        Case{"\r\n", false, "#M#J"}, Case{"~", true, "#~"}, Case{"~", false, "~"},
        Case{"\x8d", false, "#\xcd"}, Case{"AAAAA", true, "~%A"}, Case{"AA", true, "AA"},
        Case{"AAA", true, "~#A"}, Case{std::string(100, 'A'), true, "~~A~&A"},
        Case{"\r\r\r", true, "~##M"}}) {
    EXPECT_EQ(Encode(c.text, c.repeat), c.encoded) << c.text;
    EXPECT_EQ(Decode(c.encoded), c.text) << c.encoded;
  }
}

TEST_F(PacketTest, EighthBitPrefixing) {
  packets_.link().eighth_bit = true;
  packets_.link().eighth_bit_prefix = '&';
  EXPECT_EQ(Encode("\xc1\x8d&"), "&A&#M#&");
  EXPECT_EQ(Decode("&A&#M#&"), "\xc1\x8d&");
}

TEST_F(PacketTest, AllByteValuesRoundTripInFields) {
  std::string all;
  for (int i = 0; i < 256; ++i) all += static_cast<char>(i);
  for (bool repeat : {false, true}) {
    std::string encoded = Encode(all + all, repeat);
    EXPECT_EQ(Decode(encoded), all + all);
  }
}

// On a transparent link only NUL, the mark, the end of line and their
// 8-bit twins are prefixed (with the prefix itself); everything decodes back.
TEST_F(PacketTest, ATransparentLinkPrefixesOnlyWhatTheFramingNeeds) {
  packets_.link().framing_prefix_only = true;
  std::string all;
  for (int i = 0; i < 256; ++i) all += static_cast<char>(i);
  std::string encoded = Encode(all);
  std::string prefixed;
  for (size_t i = 0; i < encoded.size(); ++i)
    if (encoded[i] == '#') prefixed += encoded[++i];
  EXPECT_EQ(prefixed, std::string("@A", 2) + "M#" + "\xc0\xc1\xcd\xa3");
  EXPECT_EQ(Decode(encoded), all);
  packets_.link().framing_prefix_only = false;
  EXPECT_EQ(Encode(all).size(), encoded.size() + 60);  // the other 60 controls prefixed
}

TEST_F(PacketTest, SendInitBothWays) {
  EXPECT_EQ(packets_.OurParameters(), "z* @-#Y3~\"  z");
  struct Case {
    std::string peer;
    int max_length;
    int timeout;
  };
  const std::string long_packets =
      std::string("~/ @-#Y3~") + tochar(2) + tochar(0) + tochar(2048 / 95) + tochar(2048 % 95);
  const std::string too_long =
      std::string("~/ @-#Y3~") + tochar(2) + tochar(0) + tochar(4000 / 95) + tochar(4000 % 95);
  for (const Case& c :
       {Case{"z", 90, 5}, Case{"$", 80, 5}, Case{"", 80, 5}, Case{long_packets, 2048, 15},
        Case{too_long, 2048, 15}, Case{"~/ @-#Y3~\x20", 94, 15},
        // Beyond 94 only long packets go: without them the most is 94.
        Case{"\x7f/", 94, 15}, Case{"\xff/", 94, 15}, Case{")/", 80, 15}}) {
    packets_.AcceptPeerParameters(c.peer);
    EXPECT_EQ(packets_.link().max_send_length, c.max_length) << c.peer;
    EXPECT_EQ(packets_.link().read_timeout, c.timeout) << c.peer;
  }
  packets_.AcceptPeerParameters(long_packets);
  EXPECT_TRUE(packets_.link().long_packets);
  EXPECT_TRUE(packets_.link().repeat);
  EXPECT_FALSE(packets_.link().eighth_bit);  // Y: only when asked for
  EXPECT_EQ(packets_.link().check_requested, 3);
  packets_.AcceptPeerParameters("~/ @-!&1|");
  EXPECT_EQ(packets_.link().outbound_prefix, '!');
  EXPECT_TRUE(packets_.link().eighth_bit);
  EXPECT_EQ(packets_.link().eighth_bit_prefix, '&');
  EXPECT_EQ(packets_.link().repeat_prefix, '|');
  // A prefix that would stand for two things switches its feature off.
  struct Collision {
    const char* peer;
    bool eighth_bit, repeat;
  };
  for (const Collision& c :
       {Collision{"~/ @-#&1#", true, false}, Collision{"~/ @-#&1&", false, true},
        Collision{"~/ @-!!1~", false, true}, Collision{"~/ @-#&1~", true, true}}) {
    packets_.AcceptPeerParameters(c.peer);
    EXPECT_EQ(packets_.link().eighth_bit, c.eighth_bit) << c.peer;
    EXPECT_EQ(packets_.link().repeat, c.repeat) << c.peer;
  }
  packets_.AcceptPeerParameters(
      "~/ @\x7f"
      "A");  // an end of line out of range, no prefix
  EXPECT_EQ(packets_.link().send_eol, '\r');
  EXPECT_EQ(packets_.link().outbound_prefix, '#');
}

TEST_F(PacketTest, DamagedPacketsAreRefused) {
  std::string good = PeerPacket('Y', 3, "abc");
  EXPECT_EQ(packets_.ParsePacket(good), 'Y');
  std::string wrong_check = good;
  wrong_check[5] = 'x';
  std::string truncated = good.substr(0, 5);
  std::string short_length = "\x01\"#Y";
  for (const std::string& bad : {wrong_check, truncated, short_length, std::string("\x01")})
    EXPECT_EQ(packets_.ParsePacket(bad), 'Q');
}

TEST_F(PacketTest, NextInputSkipsEchoesAndResendsUntilTwelveTries) {
  packets_.link().sequence = 1;
  packets_.link().previous_sequence = 0;
  packets_.SendPacket('F', 1, "NAME");
  size_t sent = driver_.written.size();
  // The echo of our own packet, then the acknowledgement.
  driver_.Arrive(PeerPacket('F', 1, "NAME") + PeerPacket('Y', 1, ""));
  EXPECT_EQ(packets_.NextInput(), 'Y');
  EXPECT_EQ(driver_.written.size(), sent);  // nothing was resent

  // A damaged packet and an old acknowledgement make it resend.
  std::string damaged = PeerPacket('Y', 1, "");
  damaged[3] = 'Z';
  driver_.Arrive(damaged + PeerPacket('Y', 0, "") + PeerPacket('Y', 1, ""));
  EXPECT_EQ(packets_.NextInput(), 'Y');
  EXPECT_EQ(driver_.written.size(), sent * 3);

  // A negative acknowledgement of the next packet acknowledges this one.
  driver_.Arrive(PeerPacket('N', 2, ""));
  EXPECT_EQ(packets_.NextInput(), 'Y');

  // Silence: twelve tries, then an error made here.
  size_t before = driver_.written.size();
  packets_.link().read_timeout = 1;
  EXPECT_EQ(packets_.NextInput(), 'E');
  EXPECT_EQ(packets_.received_data(), "Timed out.");
  EXPECT_EQ((driver_.written.size() - before) / sent, 11u);
}

TEST_F(PacketTest, TheSilenceBudgetEndsTheRetriesEarlier) {
  packets_.SendPacket('S', 0, packets_.OurParameters());
  packets_.link().read_timeout = 30;
  EXPECT_EQ(packets_.NextInput(), 'a');  // second 30-second time-out: 60 > 50
  EXPECT_TRUE(abort_.ReadAbort);
}

TEST_F(PacketTest, DataFieldsRespectTheLimitAndCarryOver) {
  testing_support::TempDirectory dir;
  std::string content = std::string(30, 'A') + "\r\n#~" + std::string(40, 'z');
  dir.Write("f", content);
  ASSERT_TRUE(files_.OpenInput(dir.File("f")));
  packets_.link().repeat = true;
  packets_.StartFile();
  std::string decoded;
  for (size_t length; (length = packets_.FillDataField(7)) > 0;) {
    EXPECT_LE(length, 7u);
    decoded += Decode(packets_.data_field());
  }
  EXPECT_EQ(decoded, content);
  EXPECT_EQ(progress_.CurrentFileBytes, 2 * content.size());  // read once, decoded once
}

}  // namespace
}  // namespace kermit
