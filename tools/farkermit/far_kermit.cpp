// far_kermit: a Kermit receiver of its own for tests, written apart from the
// program's engine (its own framing, checks and decoding), to stand at the
// far end where the system's Kermit server would. It serves on a device as
// a server does: it takes files into the current directory, grants a window
// or streams, and can stop a file by X or Z in the acknowledgement of the
// file's first data packet, as a receiver that refuses it does.
//
//   far_kermit -l DEVICE [--window N] [--stream] [--stop N:X|N:Z]
//
// Files are counted from 1 in the order their headers come; the finish
// command ends it.
#include <fcntl.h>
#include <getopt.h>
#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>

namespace {

constexpr char kMark = 0x01;

// Carries 0 to 94 as the printable characters from space to tilde: 5 becomes '%'. UnChar undoes
// it, going through unsigned char so that a byte with the high bit set does not turn negative; a
// control character still does.
char ToChar(int x) { return static_cast<char>(x + 32); }
int UnChar(char c) { return static_cast<unsigned char>(c) - 32; }

constexpr const char* kUsage =
    "usage: far_kermit -l DEVICE [--window N] [--stream] [--stop N:X|N:Z]\n";

struct Options {
  bool help = false;
  std::string device;
  int window = 1;
  bool stream = false;
  int stop_file = 0;  // 0: none
  char stop_letter = 'X';
};

// data is as it came over the line, prefixes included; Decode expands it where it is used.
struct Packet {
  char type;
  int sequence;
  std::string data;
};

// Gives the check as characters for the line, one for each number of the type. Type 3 is a 16-bit
// CRC taken four bits at a time, low half first, and split into 4, 6 and 6 bits. Type 2 is the low
// 12 bits of the sum.
std::string Check(int type, const std::string& bytes) {
  if (type == 3) {
    unsigned crc = 0;
    for (unsigned char c : bytes) {
      unsigned q = (crc ^ c) & 0x0f;
      crc = (crc >> 4) ^ (q * 0x1081);
      q = (crc ^ (c >> 4)) & 0x0f;
      crc = (crc >> 4) ^ (q * 0x1081);
    }
    return {ToChar((crc >> 12) & 0x0f), ToChar((crc >> 6) & 0x3f), ToChar(crc & 0x3f)};
  }
  unsigned sum = 0;
  for (unsigned char c : bytes) sum += c;
  if (type == 2) return {ToChar((sum >> 6) & 0x3f), ToChar(sum & 0x3f)};
  // Type 1 folds the two top bits of the sum's low byte into the lower six: a sum of 197 gives
  // (197 + 3) & 63 = 8, sent as '('.
  return {ToChar((sum + ((sum & 0xc0) >> 6)) & 0x3f)};
}

// Serve takes one packet at a time from Read and hands it to Take, which answers it and keeps the
// state of the session and the current file. Parse and Send both pick the check's length from
// in_init_ and check_, so those two must change exactly when the sender changes its own.
class Receiver {
 public:
  Receiver(int fd, const Options& options) : fd_(fd), options_(options) {}

  int Serve() {
    for (;;) {
      std::optional<Packet> packet = Read();
      if (!packet) return 1;  // the line went away
      if (!Take(*packet)) return 0;
    }
  }

 private:
  // One framed packet with a good check; damaged ones are answered with a
  // refusal of the packet expected.
  std::optional<Packet> Read() {
    for (;;) {
      std::string line;
      for (char c = 0; c != '\r';) {
        if (::read(fd_, &c, 1) != 1) return std::nullopt;
        // A mark starts the line over, so noise before a packet or the remains of a cut one are
        // dropped. A line that Parse turns down is passed over and reading goes on.
        if (c == kMark) line.clear();
        line += c;
      }
      if (std::optional<Packet> packet = Parse(line)) return packet;
    }
  }
  std::optional<Packet> Parse(const std::string& line) const {
    if (line.size() < 5 || line[0] != kMark) return std::nullopt;
    const int check = in_init_ ? 1 : check_;
    // The short length counts sequence, type, data and check; taking off 2 leaves data and check,
    // as the long form counts them.
    int length = UnChar(line[1]);
    size_t start = 4;
    if (length == 0) {
      // A zero length marks a long packet: two base-95 digits follow the type, then a check of the
      // header alone, tested before the digits are used. 4000 comes as 42 and 10, since 42 * 95 +
      // 10 = 4000.
      if (line.size() < 8 || Check(1, line.substr(1, 5))[0] != line[6]) return std::nullopt;
      length = 95 * UnChar(line[4]) + UnChar(line[5]);
      start = 7;
    } else {
      length -= 2;
    }
    // With length below check this wraps to a huge value, but the next test refuses the packet
    // before using it. The 1 there stands for the closing carriage return.
    size_t data_length = static_cast<size_t>(length - check);
    if (length < check || start + data_length + static_cast<size_t>(check) + 1 > line.size())
      return std::nullopt;
    // The check covers everything from the length character to the last data byte, without the
    // mark.
    if (line.substr(start + data_length, static_cast<size_t>(check)) !=
        Check(check, line.substr(1, start + data_length - 1)))
      return std::nullopt;
    return Packet{line[3], UnChar(line[2]), line.substr(start, data_length)};
  }
  void Send(char type, int sequence, const std::string& data) {
    const int check = in_init_ ? 1 : check_;
    std::string body;
    int count = static_cast<int>(data.size()) + check;
    // A short packet's length has to fit one character, at most 94. With a one-character check, 91
    // bytes of data still fit (91 + 1 + 2 = 94) and 92 go out as a long packet.
    if (count + 2 > 94) {
      body = {ToChar(0), ToChar(sequence), type, ToChar(count / 95), ToChar(count % 95)};
      // Added before the data, as it covers only the five header characters; the packet's own
      // check then covers this one too.
      body += Check(1, body);
    } else {
      body = {ToChar(count + 2), ToChar(sequence), type};
    }
    body += data;
    body += Check(check, body);
    std::string packet = kMark + body + '\r';
    if (::write(fd_, packet.data(), packet.size()) < 0) std::exit(1);
  }
  // Expands a repeat count first, then a control prefix, so that the count applies to the decoded
  // character: with repeats agreed and '#' as prefix, "~%#M" is five carriage returns.
  std::string Decode(const std::string& data) const {
    std::string out;
    for (size_t i = 0; i < data.size(); ++i) {
      int count = 1;
      if (repeat_ && data[i] == '~' && i + 1 < data.size()) {
        count = UnChar(data[++i]);
        ++i;
      }
      // A repeat prefix and count with no character after them end the data.
      if (i >= data.size()) break;
      char c = data[i];
      if (c == control_prefix_ && i + 1 < data.size()) {
        c = data[++i];
        int low = c & 0x7f;
        // Only '?' and the characters from '@' to '_' stand for control characters, with the high
        // bit ignored in the test and kept in the result. Anything else after the prefix is
        // itself, so "##" is one '#'.
        if ((low >= 64 && low <= 95) || low == 63) c = static_cast<char>(c ^ 0x40);
      }
      out.append(static_cast<size_t>(count), c);
    }
    return out;
  }
  // Our parameters in reply to the sender's: long packets of 4000, the
  // window granted, streaming where asked for, no 8th-bit prefixing.
  std::string Parameters(const std::string& theirs) {
    // A sender may leave off trailing parameters; the missing ones take their defaults.
    auto field = [&theirs](size_t i, char fallback) {
      return i < theirs.size() ? theirs[i] : fallback;
    };
    control_prefix_ = field(5, '#');
    check_ = field(7, '1') - '0';
    // A check type this receiver does not have falls back to 1, and the reply names the type
    // chosen, so both ends use the same one.
    if (check_ < 1 || check_ > 3) check_ = 1;
    repeat_ = field(8, ' ') == '~';
    const int capabilities = 2 | (options_.window > 1 ? 4 : 0);
    return {ToChar(94),
            ToChar(5),
            ToChar(0),
            '@',
            ToChar(13),
            '#',
            'N',
            static_cast<char>('0' + check_),
            repeat_ ? '~' : ' ',
            ToChar(capabilities),
            ToChar(options_.window > 1 ? options_.window : 0),
            ToChar(4000 / 95),
            ToChar(4000 % 95),
            '0',
            '_',
            '_',
            '_',
            ToChar(32 | (options_.stream ? 8 : 0))};
  }
  // False when the session ends.
  bool Take(const Packet& packet) {
    switch (packet.type) {
      case 'I':
      case 'S': {
        // The reply itself still goes out with the type 1 check, whatever was agreed before. After
        // 'S' the agreed check applies; after 'I' type 1 stays, as an 'S' is still to come.
        in_init_ = true;
        std::string ours = Parameters(packet.data);
        Send('Y', packet.sequence, ours);
        in_init_ = packet.type == 'I';
        return true;
      }
      case 'F':
        ++files_;
        name_ = Decode(packet.data);
        // Data collects under a .part name, so an unfinished file does not appear under its own.
        output_.open(name_ + ".part", std::ios::binary | std::ios::trunc);
        stopped_ = false;
        first_data_ = true;
        // Forgets the last file's sequence number, so this file's first packet is not taken for a
        // repeat.
        last_data_ = -1;
        Send('Y', packet.sequence, "");
        return true;
      case 'D': {
        // Read before first_data_ is cleared. Files count from 1, so a stop_file of 0 matches
        // none.
        const bool stopping = first_data_ && files_ == options_.stop_file;
        first_data_ = false;
        if (stopping) stopped_ = true;
        // A packet with the same number as the one just before it is a resend, say after a lost
        // answer: it is answered again but not written twice.
        if (!stopped_ && packet.sequence != last_data_) output_ << Decode(packet.data);
        last_data_ = packet.sequence;
        if (stopping) {
          Send('Y', packet.sequence, std::string(1, options_.stop_letter));
        } else if (!options_.stream) {
          Send('Y', packet.sequence, stopped_ ? std::string(1, options_.stop_letter) : "");
        }
        return true;
      }
      case 'Z': {
        // Closed first, so that buffered bytes reach the file before it is renamed.
        output_.close();
        // A "D" in the end-of-file packet is the sender's own request to discard the file.
        const bool keep = !stopped_ && packet.data != "D";
        std::string part = name_ + ".part";
        if (keep ? std::rename(part.c_str(), name_.c_str()) != 0 : std::remove(part.c_str()) != 0)
          std::perror(part.c_str());
        std::printf("far_kermit: %s %s\n", name_.c_str(), keep ? "kept" : "discarded");
        std::fflush(stdout);
        Send('Y', packet.sequence, "");
        return true;
      }
      case 'B':
        Send('Y', packet.sequence, "");
        in_init_ = true;  // the next transaction starts with its parameters
        return true;
      case 'G':
        Send('Y', packet.sequence, "");
        // Every command is answered, but only "F" ends the session; the answer goes out before
        // Serve returns.
        return Decode(packet.data) != "F";
      case 'E':
        output_.close();
        // name_ is empty when no file header has come yet. An error packet gets no answer, and the
        // next session starts with the type 1 check again.
        if (!name_.empty()) std::remove((name_ + ".part").c_str());
        in_init_ = true;
        return true;
      default:
        Send('E', packet.sequence, "Unknown packet");
        return true;
    }
  }

  int fd_;
  Options options_;
  bool in_init_ = true;  // the parameters' check (type 1) until agreed
  int check_ = 1;
  char control_prefix_ = '#';
  bool repeat_ = false;
  int files_ = 0;
  std::string name_;
  std::ofstream output_;
  bool stopped_ = false;
  bool first_data_ = false;
  int last_data_ = -1;
};

// False means the usage goes to stderr. Help returns true at once, so it needs no device.
bool ParseOptions(int argc, char** argv, Options& options) {
  const option long_options[] = {{"window", required_argument, nullptr, 'w'},
                                 {"stream", no_argument, nullptr, 's'},
                                 {"stop", required_argument, nullptr, 'x'},
                                 {"help", no_argument, nullptr, 'h'},
                                 {nullptr, 0, nullptr, 0}};
  for (int c; (c = getopt_long(argc, argv, "l:h", long_options, nullptr)) != -1;) {
    std::string value = optarg != nullptr ? optarg : "";
    switch (c) {
      case 'l':
        options.device = value;
        break;
      case 'w':
        options.window = std::atoi(value.c_str());
        // atoi gives 0 for text that is no number, so this range refuses it too.
        if (options.window < 1 || options.window > 31) return false;
        break;
      case 's':
        options.stream = true;
        break;
      case 'h':
        options.help = true;
        return true;
      case 'x': {
        size_t colon = value.find(':');
        // Exactly one letter may follow the colon: "3:X" has its colon at 1 and a size of 3.
        if (colon == std::string::npos || colon + 2 != value.size()) return false;
        options.stop_file = std::atoi(value.substr(0, colon).c_str());
        options.stop_letter = value.back();
        if (options.stop_file < 1 || (options.stop_letter != 'X' && options.stop_letter != 'Z'))
          return false;
        break;
      }
      default:
        return false;
    }
  }
  return optind == argc && !options.device.empty();
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  if (!ParseOptions(argc, argv, options)) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  if (options.help) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  // O_NOCTTY keeps the device from becoming the controlling terminal, whose hangup would signal
  // this process.
  int fd = ::open(options.device.c_str(), O_RDWR | O_NOCTTY);
  if (fd < 0) {
    std::perror(options.device.c_str());
    return 1;
  }
  termios raw{};
  // Raw mode keeps the terminal from echoing packets back, acting on control characters or turning
  // the carriage return that ends a packet into a newline. A device that is no terminal is used as
  // it is.
  if (::tcgetattr(fd, &raw) == 0) {
    ::cfmakeraw(&raw);
    ::tcsetattr(fd, TCSANOW, &raw);
  }
  return Receiver(fd, options).Serve();
}
