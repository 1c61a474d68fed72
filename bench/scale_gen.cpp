// SPDX-License-Identifier: MIT
// Makes the inputs of the scale runs and checks their results, fast enough
// for gigabytes and without holding more than a block in memory:
//
//   scale_gen mime BYTES FILE       one MIME message carrying BYTES pseudo-random
//                                   bytes as a Base64 attachment "big.bin"
//   scale_gen many N BYTES DIR      N files DIR/inNNNNN.txt, each one UU section
//                                   "fNNNNN.bin" of BYTES bytes (a multiple of 8,
//                                   so that the check value of all of them is
//                                   that of the files put together in order)
//   scale_gen partials N DIR        N files, each part 2 of 2 of a message/partial
//                                   message whose part 1 is nowhere
//   scale_gen attachments N same|different FILE
//                                   one MIME message with N attachments of 48
//                                   bytes, all named "image001.png" or each
//                                   "imageNNNNNNN.png"
//   scale_gen yparts N FILE [shuffled]
//                                   one file of N one-byte yEnc parts of "big.bin"
//   scale_gen mboxparts N FILE [shuffled]
//                                   one mailbox of the N message/partial parts
//                                   (48 bytes each) of "big.bin", in order or not
//   scale_gen hash FILE             the length and check value of a file
//
// The generators print the length and check value of what they encoded, in
// the form "hash" prints, so that a script compares the two lines.
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// xorshift64*: deterministic bytes, quickly.
class Bytes {
 public:
  explicit Bytes(uint64_t seed) : s_(seed * 0x9E3779B97F4A7C15ull + 1) {}
  void Fill(uint8_t* p, std::size_t n) {
    for (std::size_t i = 0; i < n; i += 8) {
      s_ ^= s_ >> 12;
      s_ ^= s_ << 25;
      s_ ^= s_ >> 27;
      uint64_t v = s_ * 0x2545F4914F6CDD1Dull;
      std::memcpy(p + i, &v, n - i < 8 ? n - i : 8);
    }
  }

 private:
  uint64_t s_;
};

// A 64-bit check value over a byte stream (FNV-1a on 8-byte words, the tail
// byte by byte); blocks may be cut anywhere as long as they are multiples of 8.
class Check {
 public:
  void Add(const uint8_t* p, std::size_t n) {
    std::size_t i = 0;
    for (; i + 8 <= n; i += 8) {
      uint64_t w;
      std::memcpy(&w, p + i, 8);
      h_ = (h_ ^ w) * 0x100000001B3ull;
    }
    for (; i < n; ++i) h_ = (h_ ^ p[i]) * 0x100000001B3ull;
    length_ += n;
  }
  void Print() const { std::printf("%" PRIu64 " %016" PRIx64 "\n", length_, h_); }

 private:
  uint64_t h_ = 0xCBF29CE484222325ull;
  uint64_t length_ = 0;
};

int Usage() {
  std::fputs(
      "usage: scale_gen mime BYTES FILE | many N BYTES DIR | partials N DIR |\n"
      "       attachments N same|different FILE | yparts N FILE [shuffled] |\n"
      "       mboxparts N FILE [shuffled] | hash FILE\n",
      stderr);
  return 2;
}

constexpr char kBase64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

FILE* Create(const std::string& path) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) {
    std::perror(path.c_str());
    std::exit(1);
  }
  return f;
}

void Close(FILE* f, const std::string& path) {
  if (std::fclose(f) != 0) {
    std::perror(path.c_str());
    std::exit(1);
  }
}

// Base64 lines of 76 characters with CR LF for `n` bytes (a multiple of 3
// except at the end).
void Base64Lines(const uint8_t* p, std::size_t n, std::string& out) {
  std::size_t col = 0;
  for (std::size_t i = 0; i < n; i += 3) {
    std::size_t k = n - i < 3 ? n - i : 3;
    uint32_t v = p[i] << 16 | (k > 1 ? p[i + 1] << 8 : 0) | (k > 2 ? p[i + 2] : 0);
    out += kBase64[v >> 18 & 63];
    out += kBase64[v >> 12 & 63];
    out += k > 1 ? kBase64[v >> 6 & 63] : '=';
    out += k > 2 ? kBase64[v & 63] : '=';
    if ((col += 4) == 76) {
      out += "\r\n";
      col = 0;
    }
  }
  if (col) out += "\r\n";
}

int Mime(uint64_t total, const std::string& path) {
  FILE* f = Create(path);
  std::fputs(
      "From: scale@example.org\r\nSubject: big\r\nMIME-Version: 1.0\r\n"
      "Content-Type: application/octet-stream; name=\"big.bin\"\r\n"
      "Content-Transfer-Encoding: base64\r\n\r\n",
      f);
  constexpr std::size_t kBlock = 57 * 8192;  // whole lines, a multiple of 8
  std::vector<uint8_t> block(kBlock);
  std::string text;
  Bytes gen(1);
  Check check;
  for (uint64_t done = 0; done < total;) {
    std::size_t n = total - done < kBlock ? static_cast<std::size_t>(total - done) : kBlock;
    gen.Fill(block.data(), n);
    check.Add(block.data(), n);
    text.clear();
    Base64Lines(block.data(), n, text);
    std::fwrite(text.data(), 1, text.size(), f);
    done += n;
  }
  std::fputs("\r\n", f);
  Close(f, path);
  check.Print();
  return 0;
}

std::string UuSection(const std::string& name, const uint8_t* p, std::size_t n) {
  auto enc = [](uint32_t v) { return static_cast<char>(v ? v + 32 : '`'); };
  std::string s = "begin 644 " + name + "\r\n";
  for (std::size_t i = 0; i < n; i += 45) {
    std::size_t k = n - i < 45 ? n - i : 45;
    s += enc(static_cast<uint32_t>(k));
    for (std::size_t j = 0; j < k; j += 3) {
      uint32_t v = 0;
      for (std::size_t b = 0; b < 3; ++b) v = v << 8 | (j + b < k ? p[i + j + b] : 0);
      for (int sh = 18; sh >= 0; sh -= 6) s += enc(v >> sh & 63);
    }
    s += "\r\n";
  }
  return s + "`\r\nend\r\n";
}

int Many(long count, std::size_t bytes, const std::string& dir) {
  if (bytes % 8 != 0) return Usage();
  std::vector<uint8_t> data(bytes);
  Check all;
  for (long i = 0; i < count; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "f%05ld.bin", i);
    char file[32];
    std::snprintf(file, sizeof file, "in%05ld.txt", i);
    Bytes gen(static_cast<uint64_t>(i) + 7);
    gen.Fill(data.data(), bytes);
    all.Add(data.data(), bytes);
    std::string text =
        "Subject: file " + std::to_string(i) + "\r\n\r\n" + UuSection(name, data.data(), bytes);
    std::string path = dir + "/" + file;
    FILE* f = Create(path);
    std::fwrite(text.data(), 1, text.size(), f);
    Close(f, path);
  }
  all.Print();
  return 0;
}

int Partials(long count, const std::string& dir) {
  for (long i = 0; i < count; ++i) {
    char file[32];
    std::snprintf(file, sizeof file, "in%05ld.txt", i);
    std::string text =
        "Subject: part 2\r\nMIME-Version: 1.0\r\n"
        "Content-Type: message/partial; number=2; total=2;\r\n\tid=\"lost." +
        std::to_string(i) + "@example.org\"\r\n\r\nQUJDREVG\r\n\r\n";
    std::string path = dir + "/" + file;
    FILE* f = Create(path);
    std::fwrite(text.data(), 1, text.size(), f);
    Close(f, path);
  }
  return 0;
}

// Attachments of 48 bytes each (a multiple of 8 and of 3): the check value
// of all of them is that of their files put together in the order made.
constexpr std::size_t kSmallPart = 48;

int Attachments(long count, const std::string& how, const std::string& path) {
  if (how != "same" && how != "different") return Usage();
  FILE* f = Create(path);
  std::fputs(
      "From: scale@example.org\r\nSubject: many\r\nMIME-Version: 1.0\r\n"
      "Content-Type: multipart/mixed; boundary=\"b\"\r\n\r\n",
      f);
  uint8_t data[kSmallPart];
  Check all;
  std::string text;
  for (long i = 0; i < count; ++i) {
    char name[32];
    if (how == "same") {
      std::snprintf(name, sizeof name, "image001.png");
    } else {
      std::snprintf(name, sizeof name, "image%07ld.png", i);
    }
    Bytes gen(static_cast<uint64_t>(i) + 11);
    gen.Fill(data, sizeof data);
    all.Add(data, sizeof data);
    text =
        "--b\r\nContent-Type: image/png\r\nContent-Transfer-Encoding: base64\r\n"
        "Content-Disposition: attachment; filename=\"" +
        std::string(name) + "\"\r\n\r\n";
    Base64Lines(data, sizeof data, text);
    std::fwrite(text.data(), 1, text.size(), f);
  }
  std::fputs("--b--\r\n", f);
  Close(f, path);
  all.Print();
  return 0;
}

// One byte in yEnc: the bytes that would end or break the line are escaped.
std::string YencByte(uint8_t b) {
  const auto c = static_cast<uint8_t>(b + 42);
  if (c == 0 || c == '\n' || c == '\r' || c == '=' || c == '\t' || c == ' ' || c == '.')
    return std::string("=") + static_cast<char>(static_cast<uint8_t>(c + 64));
  return std::string(1, static_cast<char>(c));
}

// 0 .. count-1, in order or shuffled (the same way every time).
std::vector<long> Order(long count, bool shuffled) {
  std::vector<long> order(static_cast<std::size_t>(count));
  for (long i = 0; i < count; ++i) order[static_cast<std::size_t>(i)] = i;
  if (!shuffled) return order;
  Bytes gen(9);
  for (std::size_t i = order.size(); i > 1; --i) {
    uint64_t r;
    gen.Fill(reinterpret_cast<uint8_t*>(&r), sizeof r);
    std::swap(order[i - 1], order[r % i]);
  }
  return order;
}

int YencParts(long count, const std::string& path, bool shuffled) {
  FILE* f = Create(path);
  std::vector<uint8_t> data(static_cast<std::size_t>(count));
  Bytes(3).Fill(data.data(), data.size());
  const std::string n = std::to_string(count);
  std::string text;
  for (long i : Order(count, shuffled)) {
    const std::string k = std::to_string(i + 1);
    text = "=ybegin part=" + k + " total=" + n + " line=128 size=" + n + " name=big.bin\r\n" +
           "=ypart begin=" + k + " end=" + k + "\r\n" +
           YencByte(data[static_cast<std::size_t>(i)]) + "\r\n=yend size=1 part=" + k + "\r\n";
    std::fwrite(text.data(), 1, text.size(), f);
  }
  Close(f, path);
  Check check;
  check.Add(data.data(), data.size());
  check.Print();
  return 0;
}

int MboxParts(long count, const std::string& path, bool shuffled) {
  FILE* f = Create(path);
  std::vector<uint8_t> bytes(static_cast<std::size_t>(count) * kSmallPart);
  Bytes(5).Fill(bytes.data(), bytes.size());
  Check all;
  all.Add(bytes.data(), bytes.size());
  const std::string n = std::to_string(count);
  std::string text;
  for (long i : Order(count, shuffled)) {
    const uint8_t* data = bytes.data() + static_cast<std::size_t>(i) * kSmallPart;
    text =
        "From scale@example.org Sat Jan  1 00:00:00 2000\n"
        "From: scale@example.org\nSubject: big.bin (" +
        std::to_string(i + 1) + "/" + n +
        ")\nMIME-Version: 1.0\n"
        "Content-Type: message/partial; number=" +
        std::to_string(i + 1) + "; total=" + n + ";\n\tid=\"big@example.org\"\n\n";
    if (i == 0)
      text +=
          "MIME-Version: 1.0\nContent-Type: application/octet-stream; name=\"big.bin\"\n"
          "Content-Transfer-Encoding: base64\n\n";
    std::string lines;
    Base64Lines(data, kSmallPart, lines);
    lines.erase(lines.size() - 2, 1);  // the mailbox's own line ends
    text += lines + "\n";
    std::fwrite(text.data(), 1, text.size(), f);
  }
  Close(f, path);
  all.Print();
  return 0;
}

int Hash(const std::string& path) {
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) {
    std::perror(path.c_str());
    return 1;
  }
  std::vector<uint8_t> block(1 << 20);
  Check check;
  for (std::size_t n; (n = std::fread(block.data(), 1, block.size(), f)) > 0;)
    check.Add(block.data(), n);
  std::fclose(f);
  check.Print();
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return Usage();
  std::string mode = argv[1];
  if (mode == "mime" && argc == 4) return Mime(std::strtoull(argv[2], nullptr, 10), argv[3]);
  if (mode == "many" && argc == 5)
    return Many(std::strtol(argv[2], nullptr, 10), std::strtoul(argv[3], nullptr, 10), argv[4]);
  if (mode == "partials" && argc == 4) return Partials(std::strtol(argv[2], nullptr, 10), argv[3]);
  if (mode == "attachments" && argc == 5)
    return Attachments(std::strtol(argv[2], nullptr, 10), argv[3], argv[4]);
  const bool shuffled = argc == 5 && std::string(argv[4]) == "shuffled";
  if (mode == "yparts" && (argc == 4 || shuffled))
    return YencParts(std::strtol(argv[2], nullptr, 10), argv[3], shuffled);
  if (mode == "mboxparts" && (argc == 4 || shuffled))
    return MboxParts(std::strtol(argv[2], nullptr, 10), argv[3], shuffled);
  if (mode == "hash" && argc == 3) return Hash(argv[2]);
  return Usage();
}
