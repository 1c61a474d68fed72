// SPDX-License-Identifier: MIT
// One row per code format: its names, its place in the settings and on the
// command line, how its sections start, and its codecs. Adding a format is
// a codec module and a row here.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "codecs/btoa.h"
#include "codecs/code_format.h"
#include "codecs/decode_tables.h"
#include "codecs/yenc.h"
#include "host/codec_host.h"
#include "platform/binary_input.h"
#include "platform/output.h"
#include "platform/text_input.h"

namespace korv {

// What a decoder is handed: the input at the section's first data line.
struct DecodeCall {
  TextInput& input;
  Output& output;
  const DecodeTables& tables;
  CodecHost& host;
  bool btoaVersion5 = false;  // the section's begin line said so
  // yEnc: where its =yend line's values go (the whole file's CRC-32 on the
  // last part of a file in parts); null when nobody asks.
  YencEnd* yencEnd = nullptr;
  // Set when the text ended inside the data, before the end its format
  // marks (BinHex's data fork length, btoa's and yEnc's end lines): the file
  // was cut short. Null when nobody asks.
  bool* endedInsideData = nullptr;
  // Set when the data does not fit the check values its format carries
  // (btoa's end line, BinHex's data CRC, a yEnc file's size and CRC-32); the
  // decoder has said so. Null when nobody asks.
  bool* checkFailed = nullptr;
  // btoa: the state a joined file carries from part to part; null for a
  // file in one piece.
  BtoaState* btoa = nullptr;
  // Base64: set when a line that is no Base64 text ended the data (the
  // input is left at it). Null when nobody asks.
  bool* endedAtText = nullptr;
  // yEnc: the "=ybegin" line the scanner read (the input is past it); null
  // when the decoder is to read it. `yencWholeFile`: the section is written
  // as a file of its own, whatever part its lines name.
  const YencBegin* yencBegin = nullptr;
  bool yencWholeFile = false;
};

// What an encoder is handed: the whole input file and the name it goes by.
struct EncodeCall {
  BinaryInput& input;
  Output& output;
  std::string_view name;
  CodecHost& host;
};

using DecodeFunction = void (*)(const DecodeCall&);
using EncodeFunction = void (*)(const EncodeCall&);

// How a format's data lines look, for detection by contents (which reads a
// section's data and names the one format whose characters it fits).
struct DataLooks {
  // Whether a character can be in the data, white space aside; null where
  // the data may hold any byte and only its keyword lines tell it.
  bool (*dataChar)(unsigned char c);
  // The alphabet holds nearly every other one: the data points to the format
  // only when no other fits, and its first telling character decides.
  bool overlapsAll;
  // A data character only the format's version 5 writes (DecodeCall::btoaVersion5).
  char version5Char;
  // The data ends with the line that ends in this character (0: no such line).
  char closingChar;
  // A line that ends the data, in any case: the whole line, or (endLinePrefix)
  // any line that starts so. Empty: none.
  std::string_view endLine;
  bool endLinePrefix;
  // Where dataChar is null: a data line that starts so (case as sectionStart)
  // is this format's, besides the section start itself. Empty: none.
  std::string_view keyLine;
};

// How the pieces of a post split into several are read.
enum class SplitPieces : uint8_t {
  None,       // the format is not split so
  DataLines,  // whole data lines, each piece's up to the first that does not fit
  OneText,    // one text whose pieces are read in turn by the format's own reader
};

// What the decode run asks of a format's sections, besides its decoder.
struct SectionFacts {
  // The decoder finds where the data ends (a length, a closing character,
  // an end line it checks) and says when the text ended before that.
  bool endsItself;
  // Each data line starts with a character for its length; this one for a
  // full line (45 bytes). 0: the lines carry no length.
  char fullLineLead;
  // The characters of a data line where fullLineLead is set; null otherwise.
  const char* lineAlphabet;
  // The data is Base64 text, in groups of four characters.
  bool base64Text;
  // The parts of a file in several posts say where in it they go, and are
  // joined by that offset.
  bool joinsByOffset;
  // A MIME part in this format may carry a Content-MD5 of the decoded file.
  bool contentMd5;
  // An attachment in TNEF (winmail.dat) may come in this format; --list
  // looks inside it (a Base64 one only when it is not quoted-printable nor
  // sent as it stands).
  bool carriesTnef;
  SplitPieces splitPieces;
};

struct FormatRow {
  CodeFormat format;
  std::string_view optionName;  // --format=NAME
  char switchLetter;            // /CF-LETTER
  std::string_view menuText;    // the item of the CodeFormat menu
  std::string_view helpName;    // how --help and messages name it
  std::string_view extension;   // of an encoded file
  // How a line that starts a section outside a MIME part begins (for Base64,
  // the "begin-base64 " line of uuencode -m), compared in any case unless
  // sectionStartExact. UU and XX
  // share "begin " and are told apart by the first data line. The scanner
  // looks for lines that start so and hands them to the format's header
  // parser (decode/section_headers.h).
  std::string_view sectionStart;
  bool sectionStartExact;
  // In an encoded MIME part: its Content-Type and the header line that says
  // how the body is encoded (a description for BinHex, which has its own).
  std::string_view contentType;
  std::string_view partHeader;
  DecodeFunction decode;
  DecodeFunction decodeFast;  // the same bytes, faster; equal to decode where there is none
  EncodeFunction encode;
  DataLooks data;
  SectionFacts facts;
  // The largest input the encoder takes (its header holds the length in
  // fewer bits); 0: any. A larger one is refused before an output is made.
  uint64_t largestInput = 0;
};

// Every format, in CodeFormat order.
std::span<const FormatRow> FormatTable();

const FormatRow& FormatOf(CodeFormat format);
// By switch letter (either case) or option name; null when none has it.
const FormatRow* FormatBySwitchLetter(char letter);
const FormatRow* FormatByOptionName(std::string_view name);

}  // namespace korv
