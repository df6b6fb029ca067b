// Which control characters of the data a packet prefixes.
#pragma once

namespace kermit {

enum class Prefixing {
  // Every control character: a line that may lose or act on any of them.
  kEvery,
  // Those a serial line without flow control can lose or act on: NUL, XON
  // and XOFF, the packet's own mark and end of line (CR), and their 8-bit
  // forms. Every Kermit decodes an unprefixed byte as itself.
  kCautious,
  // Only what the framing needs (NUL, the mark, the end of line, and their
  // 8-bit forms): a transparent link, a network connection.
  kFraming,
};

}  // namespace kermit
