#include "kermit/packet.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <tuple>

#include "tests/kermit/peer_line.h"
#include "tests/support/temp_directory.h"

namespace kermit {
namespace {

using kermit_testing::PeerPacket;

TEST(BlockCheckTest, TheThreeTypes) {
  EXPECT_EQ(BlockCheck(1, "&!Dabc"), "S");  // 433 + 2, low six bits 51
  EXPECT_EQ(BlockCheck(2, "123456789"), "'=");
  EXPECT_EQ(KermitCrc("123456789"), 0x2189);
  EXPECT_EQ(BlockCheck(3, "123456789"), "\"&)");
  EXPECT_EQ(BlockCheck(3, ""), "   ");
}

// The CRC worked out four bytes at a time agrees with the bit-by-bit
// definition (reflected polynomial 0x8408) at every length and every byte.
TEST(BlockCheckTest, TheCrcOfEveryLengthAndByte) {
  auto by_bits = [](std::string_view bytes) {
    uint16_t crc = 0;
    for (char c : bytes) {
      crc ^= static_cast<unsigned char>(c);
      for (int bit = 0; bit < 8; ++bit)
        crc = static_cast<uint16_t>(crc & 1 ? (crc >> 1) ^ 0x8408 : crc >> 1);
    }
    return crc;
  };
  std::string bytes;
  for (int k = 0; k < 300; ++k) bytes += static_cast<char>((k * 167 + 13) & 0xff);
  for (size_t length = 0; length <= bytes.size(); ++length) {
    std::string_view part = std::string_view(bytes).substr(0, length);
    ASSERT_EQ(KermitCrc(part), by_bits(part)) << length << " bytes";
  }
}

class PacketTest : public kermit_testing::PeerFixture {
 protected:
  kermit::FileAccess files_{&progress_.CurrentFileBytes};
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

// What each prefixing prefixes, by the control characters' low 7 bits (the
// prefix itself always goes prefixed); everything decodes back.
TEST_F(PacketTest, EachPrefixingPrefixesItsControlCharacters) {
  std::string all;
  for (int i = 0; i < 256; ++i) all += static_cast<char>(i);
  std::vector<int> every;
  for (int low = 0; low < 32; ++low) every.push_back(low);
  every.push_back(127);
  struct Case {
    kermit::Prefixing prefixing;
    std::vector<int> lows;  // NUL, the mark, CR; XON and XOFF; all
  };
  for (const Case& c : {Case{kermit::Prefixing::kFraming, {0, 1, 13}},
                        Case{kermit::Prefixing::kCautious, {0, 1, 13, 17, 19}},
                        Case{kermit::Prefixing::kEvery, every}}) {
    std::string expected;  // what follows each prefix, in the bytes' order
    for (int byte = 0; byte < 256; ++byte) {
      int low = byte & 0x7f;
      if (std::find(c.lows.begin(), c.lows.end(), low) != c.lows.end())
        expected += static_cast<char>(byte ^ 0x40);
      else if (low == '#')
        expected += static_cast<char>(byte);
    }
    packets_.link().prefixing = c.prefixing;
    std::string encoded = Encode(all);
    std::string prefixed;
    for (size_t i = 0; i < encoded.size(); ++i)
      if (encoded[i] == '#') prefixed += encoded[++i];
    EXPECT_EQ(prefixed, expected) << static_cast<int>(c.prefixing);
    EXPECT_EQ(Decode(encoded), all);
  }
}

TEST_F(PacketTest, SendInitBothWays) {
  // Long packets asked for; on a network link a window of 31 and streaming
  // too (WHATAMI past the checkpoint's four).
  EXPECT_EQ(packets_.OurParameters(), "z* @-#Y3~\"  z0___@");
  packets_.link().network = true;
  EXPECT_EQ(packets_.OurParameters(), "z* @-#Y3~&? z0___H");
  packets_.link().network = false;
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
  // A network connection takes what the receiver grants, to the protocol's
  // most; a serial line stays at its own.
  auto granting = [](int length) {
    return std::string("~/ @-#Y3~") + tochar(2) + tochar(0) + tochar(length / 95) +
           tochar(length % 95);
  };
  for (auto [network, granted, expected] :
       {std::tuple{true, 9024, 9024}, std::tuple{true, 12000, 9024}, std::tuple{true, 4000, 4000},
        std::tuple{false, 9024, 2048}}) {
    packets_.link().network = network;
    packets_.AcceptPeerParameters(granting(granted));
    EXPECT_EQ(packets_.link().max_send_length, expected) << network << " " << granted;
  }
  packets_.link().network = false;
  packets_.AcceptPeerParameters(long_packets);
  EXPECT_TRUE(packets_.link().long_packets);
  EXPECT_FALSE(packets_.link().eighth_bit);  // Y: only when asked for

  // The window the receiver grants, when it names the capability; streaming
  // only when it says it streams and the link is a network's.
  struct Window {
    int capabilities;
    int window;
    int what_am_i;
    bool network;
    int granted;
    bool streaming;
  };
  for (const Window& w :
       {Window{kCapabilityLongPackets, 20, 0, false, 1, false},
        Window{kCapabilityWindows, 20, 0, false, 20, false},
        Window{kCapabilityWindows, 40, 0, false, kMaxWindow, false},
        Window{kCapabilityWindows, 0, 0, false, 1, false},
        Window{kCapabilityWindows, 8, kWhatAmIValid | kWhatAmIStreams, false, 8, false},
        Window{kCapabilityWindows, 8, kWhatAmIValid | kWhatAmIStreams, true, 8, true},
        Window{kCapabilityWindows, 8, kWhatAmIStreams, true, 8, false}}) {
    packets_.link().network = w.network;
    std::string peer = std::string("~/ @-#Y3~") + tochar(w.capabilities) + tochar(w.window) +
                       tochar(20) + tochar(0) + "0___" + tochar(w.what_am_i);
    packets_.AcceptPeerParameters(peer);
    EXPECT_EQ(packets_.link().window, w.granted) << w.window;
    EXPECT_EQ(packets_.link().streaming, w.streaming) << w.what_am_i << w.network;
  }
  packets_.link().network = false;

  // What receivers may answer, each field by the protocol's rule of
  // agreement: our control prefix stays ours (the peer's decodes what it
  // sends), the 8th-bit prefix is the one a side names when the other says
  // Y, the repeat prefix goes only when both name the same.
  struct Reply {
    std::string peer;
    char inbound;
    bool eighth_bit;
    bool repeat;
    int check;
    int pad_count;
    char pad_char;
    char eol;
  };
  for (const Reply& c : {
           Reply{"~/ @-#Y3~", '#', false, true, 3, 0, '\0', '\r'},
           Reply{"~/ @-!Y3~", '!', false, true, 3, 0, '\0', '\r'},  // set send control-prefix 33
           Reply{"~/ @-$N1~", '$', false, true, 1, 0, '\0', '\r'},
           Reply{"~/ @-~Y2~", '~', false, true, 2, 0, '\0', '\r'},  // its prefix is our repeat's
           Reply{"~/ @-#&1~", '#', true, true, 1, 0, '\0', '\r'},
           Reply{"~/ @-&&1~", '&', true, true, 1, 0, '\0', '\r'},   // its own prefix twice
           Reply{"~/ @-##1~", '#', false, true, 1, 0, '\0', '\r'},  // ours for two things
           Reply{"~/ @-#~1~", '#', false, true, 1, 0, '\0', '\r'},
           Reply{"~/ @-#&1&", '#', true, false, 1, 0, '\0', '\r'},  // another repeat prefix
           Reply{"~/ @-#Y3|", '#', false, false, 3, 0, '\0', '\r'},
           Reply{"~/ @-#Y3 ", '#', false, false, 3, 0, '\0', '\r'},    // no repeat counts
           Reply{"~/#J*#Y3~", '#', false, true, 3, 3, '\n', '\n'},     // padding, LF at the end
           Reply{"~/ @-\x7fY9~", '#', false, true, 1, 0, '\0', '\r'},  // out of range: defaults
       }) {
    packets_.AcceptPeerParameters(c.peer);
    const LinkParameters& link = packets_.link();
    EXPECT_EQ(link.outbound_prefix, '#') << c.peer;
    EXPECT_EQ(link.inbound_prefix, c.inbound) << c.peer;
    EXPECT_EQ(link.eighth_bit, c.eighth_bit) << c.peer;
    if (link.eighth_bit) {
      EXPECT_EQ(link.eighth_bit_prefix, '&') << c.peer;
    }
    EXPECT_EQ(link.repeat, c.repeat) << c.peer;
    if (link.repeat) {
      EXPECT_EQ(link.repeat_prefix, '~') << c.peer;
    }
    EXPECT_EQ(link.check_requested, c.check) << c.peer;
    EXPECT_EQ(link.pad_count, c.pad_count) << c.peer;
    EXPECT_EQ(link.pad_char, c.pad_char) << c.peer;
    EXPECT_EQ(link.send_eol, c.eol) << c.peer;
  }
  packets_.AcceptPeerParameters(
      "~/ @\x7f"
      "A");  // an end of line out of range, no prefix
  EXPECT_EQ(packets_.link().send_eol, '\r');
  EXPECT_EQ(packets_.link().inbound_prefix, '#');
}

// What this side sends is decoded with its own prefix whatever the peer's,
// and the peer's packets with the peer's.
TEST_F(PacketTest, EachSideDecodesWithTheSendersControlPrefix) {
  packets_.AcceptPeerParameters("~/ @-!Y1~");
  std::string all;
  for (int i = 0; i < 256; ++i) all += static_cast<char>(i);
  std::string encoded = Encode(all);
  EXPECT_NE(encoded.find("#M"), std::string::npos);  // CR under our own prefix
  packets_.link().inbound_prefix = '#';              // as the peer decodes what we send
  EXPECT_EQ(Decode(encoded), all);
  packets_.link().inbound_prefix = '!';
  EXPECT_EQ(Decode("a!Mb#Mc"), "a\rb#Mc");  // its '!' is its prefix, '#' is data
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
  size_t sent = line_.written.size();
  // The echo of our own packet, then the acknowledgement.
  line_.Arrive(PeerPacket('F', 1, "NAME") + PeerPacket('Y', 1, ""));
  EXPECT_EQ(packets_.NextInput(), 'Y');
  EXPECT_EQ(line_.written.size(), sent);  // nothing was resent

  // A damaged packet makes it resend; a second acknowledgement of the
  // packet before is passed over.
  std::string damaged = PeerPacket('Y', 1, "");
  damaged[3] = 'Z';
  line_.Arrive(damaged + PeerPacket('Y', 0, "") + PeerPacket('Y', 1, ""));
  EXPECT_EQ(packets_.NextInput(), 'Y');
  EXPECT_EQ(line_.written.size(), sent * 2);

  // A negative acknowledgement of the next packet acknowledges this one.
  line_.Arrive(PeerPacket('N', 2, ""));
  EXPECT_EQ(packets_.NextInput(), 'Y');

  // Silence: twelve tries, then an error made here.
  size_t before = line_.written.size();
  packets_.link().read_timeout = 1;
  EXPECT_EQ(packets_.NextInput(), 'E');
  EXPECT_EQ(packets_.received_data(), "Timed out.");
  EXPECT_EQ((line_.written.size() - before) / sent, 11u);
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
