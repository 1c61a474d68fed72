// SPDX-License-Identifier: MIT
// An input that misbehaves while it is read: reads that come back short (a
// network or FUSE file system), a read that fails part way (a bad block), a
// file another program cuts or is still writing. Whatever happens, a final
// name holds the whole file or nothing: a section that could not be read to
// its end is kept as NAME.partial, said, and makes the run fail.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "codecs/format_table.h"
#include "decode/operation_fixture.h"
#include "platform/binary_input.h"
#include "platform/byte_source.h"
#include "platform/output.h"
#include "robustness/robust_fixture.h"

namespace korv::test {
namespace {

namespace fs = std::filesystem;

// What the source between the decode operation and the file does.
struct Misbehaviour {
  std::size_t longestRead = 0;       // 0: reads as long as asked
  uint64_t failAt = UINT64_MAX;      // reads at or past this byte fail (EIO)
  uint64_t truncateTo = UINT64_MAX;  // the file is cut to this size before a byte past it is read
  std::string appended;              // written to the file's end after it was opened
};

Misbehaviour Reads(std::size_t longest, uint64_t failAt = UINT64_MAX) {
  Misbehaviour m;
  m.longestRead = longest;
  m.failAt = failAt;
  return m;
}
Misbehaviour FailsAt(uint64_t at) { return Reads(0, at); }
Misbehaviour CutTo(uint64_t size) {
  Misbehaviour m;
  m.truncateTo = size;
  return m;
}
Misbehaviour Appends(std::string text) {
  Misbehaviour m;
  m.appended = std::move(text);
  return m;
}

// A listed input read through the file itself (FileSource), misbehaving as
// told. The file is cut or grown for real, by path, as another program would.
class MisbehavingSource : public ByteSource {
 public:
  MisbehavingSource(std::unique_ptr<ByteSource> file, std::string path, Misbehaviour how)
      : file_(std::move(file)), path_(std::move(path)), how_(std::move(how)) {}

  long ReadAt(uint64_t offset, char* dst, std::size_t n) override {
    if (!how_.appended.empty()) {
      std::ofstream(path_, std::ios::binary | std::ios::app) << how_.appended;
      how_.appended.clear();
    }
    if (how_.truncateTo != UINT64_MAX && offset + n > how_.truncateTo) {
      EXPECT_EQ(::truncate(path_.c_str(), static_cast<off_t>(how_.truncateTo)), 0);
      how_.truncateTo = UINT64_MAX;
    }
    if (offset >= how_.failAt) {
      failed_ = true;
      return -1;
    }
    n = static_cast<std::size_t>(std::min<uint64_t>(n, how_.failAt - offset));
    if (how_.longestRead) n = std::min(n, how_.longestRead);
    return file_->ReadAt(offset, dst, n);
  }
  uint64_t Size() const override { return file_->Size(); }
  FileCause Cause() const override { return failed_ ? FileCause::HardIO : file_->Cause(); }
  bool Grew() const override { return file_->Grew(); }

 private:
  std::unique_ptr<ByteSource> file_;
  std::string path_;
  Misbehaviour how_;
  bool failed_ = false;
};

// An input file: its text, and where the section's data lies in it.
struct Input {
  std::string text;
  uint64_t sectionStart = 0;
  uint64_t sectionEnd = 0;
};

const std::string kName = "data.bin";

Input Around(const std::string& head, const std::string& section, const std::string& tail) {
  return {head + section + tail, head.size(), head.size() + section.size()};
}

std::string Encoded(CodeFormat format, const std::string& data) {
  BinaryInput in;
  in.Attach(std::make_unique<MemorySource>(data));
  MemoryOutput out;
  ScriptedHost host;
  RunState state;
  CodecHost codecHost(host, state);
  FormatOf(format).encode({in, out, kName, codecHost});
  return out.bytes;
}

std::string QuotedPrintable(const std::string& data) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string s;
  std::size_t lineLen = 0;
  for (unsigned char c : data) {
    const bool plain = c >= 33 && c <= 126 && c != '=';
    if (lineLen + (plain ? 1 : 3) > 75) {
      s += "=\r\n";
      lineLen = 0;
    }
    if (plain) {
      s += static_cast<char>(c);
      ++lineLen;
    } else {
      s += {'=', kHex[c >> 4], kHex[c & 15]};
      lineLen += 3;
    }
  }
  return s + "\r\n";
}

Input Multipart(const std::string& transfer, const std::string& body) {
  return Around(
      "From: t\r\nMIME-Version: 1.0\r\nContent-Type: multipart/mixed; boundary=\"b1\"\r\n\r\n"
      "--b1\r\nContent-Type: text/plain\r\n\r\nSee the file.\r\n\r\n--b1\r\n"
      "Content-Type: application/octet-stream; name=\"" +
          kName + "\"\r\nContent-Transfer-Encoding: " + transfer + "\r\n\r\n",
      body, "--b1--\r\n");
}

struct FormatCase {
  const char* label;
  Input (*make)(const std::string& data);
};

const FormatCase kFormats[] = {
    {"MIME message",
     [](const std::string& d) {
       return Around("Some words first.\r\n\r\n", MimeMessage(kName, d), "Trailing words.\r\n");
     }},
    {"MIME multipart",
     [](const std::string& d) { return Multipart("base64", Join(Base64Lines(d))); }},
    {"quoted-printable part",
     [](const std::string& d) { return Multipart("quoted-printable", QuotedPrintable(d)); }},
    {"begin-base64",
     [](const std::string& d) {
       std::string s = "begin-base64 644 " + kName + "\n";
       for (const std::string& line : Base64Lines(d)) s += line.substr(0, line.size() - 2) + "\n";
       return Around("Words.\n\n", s + "====\n", "Trailing words.\n");
     }},
    {"mbox",
     [](const std::string& d) {
       return Around("From a@example.org Sat Jan  1 00:00:00 2000\n", MimeMessage(kName, d),
                     "\nFrom b@example.org Sat Jan  1 00:00:01 2000\nSubject: y\n\nText.\n");
     }},
    {"UU",
     [](const std::string& d) {
       return Around("Some words first.\n\n", UuSection(kName, d), "\nTrailing words.\n");
     }},
    {"XX",
     [](const std::string& d) {
       return Around("Words.\n\n", Encoded(CodeFormat::XX, d), "\nTrailing words.\n");
     }},
    {"btoa",
     [](const std::string& d) {
       return Around("Words.\n\n", Encoded(CodeFormat::BtoA, d), "\nTrailing words.\n");
     }},
    {"BinHex",
     [](const std::string& d) {
       return Around("Words.\n\n", Encoded(CodeFormat::BinHex, d), "\nTrailing words.\n");
     }},
    {"yEnc",
     [](const std::string& d) {
       return Around("Words.\n\n", Encoded(CodeFormat::Yenc, d), "\nTrailing words.\n");
     }},
};

// What a row may end with.
enum class Outcome {
  Whole,           // the whole file under its name, listed, nothing said
  Partial,         // NAME.partial, said, the run failed, nothing under NAME
  WholeOrPartial,  // either: a read error just after the data may cut the section or not
};

struct FaultCase {
  const char* label;
  // The file as it is when the run starts, and what the source does.
  std::string (*initial)(const Input& in);
  Misbehaviour (*how)(const Input& in);
  Outcome outcome;
};

uint64_t Middle(const Input& in) { return (in.sectionStart + in.sectionEnd) / 2; }
std::string Whole(const Input& in) { return in.text; }

const FaultCase kFaults[] = {
    {"reads of one byte", Whole, [](const Input&) { return Reads(1); }, Outcome::Whole},
    {"reads of 7 bytes", Whole, [](const Input&) { return Reads(7); }, Outcome::Whole},
    {"reads of 1000 bytes", Whole, [](const Input&) { return Reads(1000); }, Outcome::Whole},
    {"fails inside the data", Whole, [](const Input& in) { return FailsAt(Middle(in)); },
     Outcome::Partial},
    {"short reads before a bad block", Whole,
     [](const Input& in) { return Reads(100, Middle(in)); }, Outcome::Partial},
    {"fails after the section", Whole, [](const Input& in) { return FailsAt(in.sectionEnd + 2); },
     Outcome::WholeOrPartial},
    {"cut inside the data after the scan", Whole, [](const Input& in) { return CutTo(Middle(in)); },
     Outcome::Partial},
    {"cut after the section", Whole, [](const Input& in) { return CutTo(in.sectionEnd + 2); },
     Outcome::WholeOrPartial},
    {"still being written inside the data",
     [](const Input& in) { return in.text.substr(0, Middle(in)); },
     [](const Input& in) { return Appends(in.text.substr(Middle(in))); }, Outcome::Partial},
    {"still being written in the section's last bytes",
     [](const Input& in) { return in.text.substr(0, in.sectionEnd - 3); },
     [](const Input& in) { return Appends(in.text.substr(in.sectionEnd - 3)); },
     Outcome::WholeOrPartial},
    {"written to after the section", Whole,
     [](const Input&) { return Appends(UuSection("later.bin", "later")); }, Outcome::Whole},
};

std::string Says(const std::vector<std::string>& texts) {
  std::string s;
  for (const std::string& t : texts) s += "[" + t + "] ";
  return s;
}

TEST(ChangingInput, InputMisbehavesWhileRead) {
  HangGuard guard("input misbehaves while read");
  const std::string data = Bytes(20000);
  for (const FormatCase& format : kFormats) {
    const Input in = format.make(data);
    for (const FaultCase& fault : kFaults) {
      for (bool fast : {false, true}) {
        SCOPED_TRACE(std::string(format.label) + ", " + fault.label + (fast ? ", fast" : ""));
        OperationRig rig;
        rig.options.FastDecoding = fast;
        const std::string path = rig.AddInput("in.txt", fault.initial(in));
        const Misbehaviour how = fault.how(in);
        rig.openInput = [&](const std::string& p, FileCause& cause) -> std::unique_ptr<ByteSource> {
          std::unique_ptr<ByteSource> file = FileSource::Open(p, cause);
          if (!file) return nullptr;
          return std::make_unique<MisbehavingSource>(std::move(file), p, how);
        };
        const bool failed = rig.Run();
        const std::string out = rig.dir / kName;
        const std::string partial = out + ".partial";
        const std::vector<std::string> said = rig.host.MessageTexts();
        const bool whole = HasBytes(out, data);
        const bool keptPartial = !fs::exists(out) && fs::exists(partial) && failed &&
                                 rig.outputs.empty() && !said.empty();
        switch (fault.outcome) {
          case Outcome::Whole:
            EXPECT_TRUE(whole) << Says(said);
            EXPECT_FALSE(failed) << Says(said);
            EXPECT_EQ(rig.outputs, std::vector<std::string>{out});
            break;
          case Outcome::Partial:
            EXPECT_TRUE(keptPartial) << Says(said);
            break;
          case Outcome::WholeOrPartial:
            EXPECT_TRUE(whole || keptPartial) << Says(said);
            break;
        }
        // Never a cut file under the final name, whatever the row.
        EXPECT_TRUE(whole || !fs::exists(out));
        // The decoded part is what the data begins with.
        if (auto kept = TryReadFile(partial)) {
          const std::size_t sure = kept->size() > 64 ? kept->size() - 64 : 0;
          EXPECT_EQ(kept->substr(0, sure), data.substr(0, sure));
        }
      }
    }
  }
}

}  // namespace
}  // namespace korv::test
