// Sections in bidi data file text: encoding, reading back, corrupt chunks.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cups/cups.h>

#include "section_test_support.h"
#include "serverdata/diagnostics.h"
#include "serverdata/section_chunks.h"
#include "serverdata/section_data.h"

namespace {

using orlix::ScopedDiagnosticCapture;
using orlix_test::NoiseBytes;
using orlix_test::ProseBytes;

// fileWriteData returns the lines through its last argument and also prints them to standard
// error. The capture checks that the two agree before the lines are returned.
std::string EncodeLines(const char* key, const std::string& bytes) {
  ScopedDiagnosticCapture quiet;
  std::string lines;
  EXPECT_TRUE(fileWriteData(key, bytes.data(), bytes.size(), &lines));
  EXPECT_EQ(quiet.text(), lines);  // the lines also go to standard error
  return lines;
}

// Each piece lacks its '\n', and the newline ending the text adds no empty last piece.
std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

std::string Compress9(const std::string& bytes) {
  // compressBound makes the buffer large enough for compress2 in one call; the result is zlib's
  // reference level-9 stream.
  uLongf size = compressBound(bytes.size());
  std::string out(size, '\0');
  compress2(reinterpret_cast<Bytef*>(out.data()), &size,
            reinterpret_cast<const Bytef*>(bytes.data()), bytes.size(), 9);
  out.resize(size);
  return out;
}

// A stream cut into 158-byte windows, Base64-encoded as chunk values.
std::vector<std::string> ChunksOf(const std::string& stream) {
  std::vector<std::string> chunks;
  for (std::size_t at = 0; at < stream.size(); at += 158) {
    std::string piece = stream.substr(at, 158);
    char encoded[256];
    // 158 bytes encode to 212 Base64 characters plus a terminator, which fits the 256-byte buffer.
    // The last window may be shorter.
    httpEncode64_2(encoded, sizeof encoded, piece.data(), static_cast<int>(piece.size()));
    chunks.push_back(encoded);
  }
  return chunks;
}

TEST(SectionText, KnownAnswer) {
  // Text lines read "name: value", and the end chunk keeps the space before its empty value. The
  // value is the same as in the PPD form for the same input.
  EXPECT_EQ(EncodeLines("TonerInfo", "hello"),
            "TonerInfo0000: eNrLSM3JyQcABiwCFQ==\nTonerInfo0001: \n");
  EXPECT_EQ(EncodeLines("TonerInfo", ""), "TonerInfo0000: \n");
}

// Marks a case whose chunk count is not fixed; the count is then taken from the lines written.
constexpr std::size_t kAnyCount = static_cast<std::size_t>(-1);

struct RoundTripCase {
  const char* name;
  std::string bytes;
  std::size_t data_chunks;
};

// Lets gtest print only the case name rather than the bytes, some of which run to megabytes.
void PrintTo(const RoundTripCase& c, std::ostream* os) { *os << c.name; }

class SectionRoundTrip : public ::testing::TestWithParam<RoundTripCase> {};

TEST_P(SectionRoundTrip, ReadsBackWhatWasWritten) {
  const RoundTripCase& c = GetParam();
  std::string text = EncodeLines("TrayInfo", c.bytes);
  std::vector<std::string> lines = SplitLines(text);
  // For kAnyCount, every line except the end chunk counts as data.
  std::size_t data_chunks = c.data_chunks == kAnyCount ? lines.size() - 1 : c.data_chunks;
  ASSERT_EQ(lines.size(), data_chunks + 1);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    EXPECT_EQ(lines[i].rfind(orlix::ChunkName("TrayInfo", static_cast<std::uint32_t>(i)) + ": ", 0), 0u);
    // 12 is "TrayInfo" plus four hex digits, 2 is ": ", and 212 is the Base64 of a full 158-byte
    // window.
    EXPECT_LE(lines[i].size(), 12 + 2 + 212u);
  }
  // The end chunk is named by the data chunk count: after 2 data chunks it is TrayInfo0002.
  EXPECT_EQ(lines.back(), orlix::ChunkName("TrayInfo", static_cast<std::uint32_t>(data_chunks)) + ": ");

  std::size_t count = 99;
  std::optional<std::string> back = stringReadData(text, "TrayInfo", &count);
  ASSERT_TRUE(back.has_value());
  EXPECT_EQ(count, c.bytes.size());
  EXPECT_TRUE(*back == c.bytes);
  // c_str()[count] is the terminator only when count equals the returned length.
  EXPECT_EQ(back->c_str()[count], '\0');
}

// 148 noise bytes, one more than fits a window, need 2 data chunks, and so do 158. 100000 bytes
// take 634, so their stream lies between 633 × 158 + 1 = 100015 and 634 × 158 = 100172 bytes.
INSTANTIATE_TEST_SUITE_P(
    Sizes, SectionRoundTrip,
    ::testing::Values(RoundTripCase{"Empty", "", 0}, RoundTripCase{"Small", "3\nA\nB\nC\n", 1},
                      // 147 random bytes compress to a stream of exactly 158.
                      RoundTripCase{"ExactlyOneWindow", NoiseBytes(147), 1},
                      RoundTripCase{"OneByteOverAWindow", NoiseBytes(148), 2},
                      RoundTripCase{"RawBytes158", NoiseBytes(158), 2},
                      RoundTripCase{"Incompressible", NoiseBytes(100000), 634},
                      RoundTripCase{"LargeCompressible", ProseBytes(3 << 20), kAnyCount}),
    [](const auto& info) { return std::string(info.param.name); });

std::string Uncompress(const std::string& stream, std::size_t size) {
  // One byte beyond the expected size, so output longer than expected shows up as a wrong size or
  // return code rather than fitting exactly.
  std::string out(size + 1, '\0');
  uLongf out_size = out.size();
  int rc = uncompress(reinterpret_cast<Bytef*>(out.data()), &out_size,
                      reinterpret_cast<const Bytef*>(stream.data()), stream.size());
  EXPECT_EQ(rc, Z_OK);
  out.resize(out_size);
  return out;
}

// The chunks joined are one zlib stream that zlib's uncompress reads back;
// below 4 KiB it is zlib's own level-9 stream, byte for byte.
TEST(SectionText, ChunksAreOneZlibStreamIn158ByteWindows) {
  // Sizes on both sides of 4096, where byte identity with compress2 stops being required, plus
  // larger prose and noise inputs.
  for (const std::string& bytes : {ProseBytes(200000), NoiseBytes(5000), ProseBytes(4096), ProseBytes(4095),
                                   NoiseBytes(3000), std::string("hello")}) {
    std::vector<std::string> chunks = orlix::EncodeSectionChunks(bytes);
    std::string stream;
    for (std::size_t i = 0; i < chunks.size(); ++i) {
      std::string piece;
      ASSERT_TRUE(orlix::DecodeChunkValue(chunks[i], piece));
      if (i + 1 < chunks.size()) {
        // Every window except the last is exactly 158 bytes; the last may be shorter.
        EXPECT_EQ(piece.size(), 158u);
      }
      stream += piece;
    }
    EXPECT_TRUE(Uncompress(stream, bytes.size()) == bytes) << bytes.size() << " bytes";
    if (bytes.size() < 4096) {
      EXPECT_TRUE(stream == Compress9(bytes)) << bytes.size() << " bytes";
    }
  }
}

// What other zlib writers make: every level, strategy and window size, and
// stored, fixed and dynamic blocks, reads back whole.
TEST(SectionText, ReadsStreamsOfEveryZlibSetting) {
  const std::string wide = [] {
    std::string text = ProseBytes(60000), out;
    // Each character is followed by three zero bytes, the layout of four-byte wide text.
    for (char c : text) out += std::string(1, c) + std::string(3, '\0');
    return out;
  }();
  for (const std::string& bytes : {ProseBytes(100), ProseBytes(70000), NoiseBytes(20000), wide}) {
    // 4 inputs × 10 levels × 5 strategies × 3 window sizes make 600 streams. Level 0 yields stored
    // blocks and Z_FIXED yields fixed Huffman blocks.
    for (int level = 0; level <= 9; ++level) {
      for (int strategy : {Z_DEFAULT_STRATEGY, Z_FILTERED, Z_HUFFMAN_ONLY, Z_RLE, Z_FIXED}) {
        for (int window_bits : {9, 12, 15}) {
          z_stream z{};
          ASSERT_EQ(deflateInit2(&z, level, Z_DEFLATED, window_bits, 8, strategy), Z_OK);
          // deflateBound makes the buffer large enough for a single deflate call with Z_FINISH to
          // end the stream.
          std::string stream(deflateBound(&z, bytes.size()), '\0');
          z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
          z.avail_in = static_cast<uInt>(bytes.size());
          z.next_out = reinterpret_cast<Bytef*>(stream.data());
          z.avail_out = static_cast<uInt>(stream.size());
          ASSERT_EQ(deflate(&z, Z_FINISH), Z_STREAM_END);
          stream.resize(z.total_out);
          deflateEnd(&z);
          // Chunked with libcups' Base64 rather than the writer under test, so only the reader is
          // checked.
          std::string text = orlix::FormatBidiDataLines("TrayInfo", ChunksOf(stream));
          orlix::SectionReadResult read = orlix::ReadSectionFromText(text, "TrayInfo");
          EXPECT_EQ(read.outcome, orlix::SectionReadResult::Outcome::kComplete)
              << "level " << level << " strategy " << strategy << " window " << window_bits;
          EXPECT_TRUE(read.bytes == bytes)
              << "level " << level << " strategy " << strategy << " window " << window_bits;
        }
      }
    }
  }
}

// Streams the fast reader refuses go to zlib, which says why it stops there
// and keeps what inflated before: one that needs a preset dictionary, one
// with a wrong check value, one cut short, one with data after its end.
TEST(SectionText, StreamsTheFastReaderRefusesReadAsZlibReadsThem) {
  const std::string bytes = ProseBytes(50000);
  std::string dictionary_stream;
  {
    z_stream z{};
    ASSERT_EQ(deflateInit(&z, 9), Z_OK);
    // The stream needs this preset dictionary to inflate, and the reader has none to give.
    const std::string dictionary = "Tray @Letter@Plain@";
    deflateSetDictionary(&z, reinterpret_cast<const Bytef*>(dictionary.data()), dictionary.size());
    dictionary_stream.resize(deflateBound(&z, bytes.size()));
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
    z.avail_in = static_cast<uInt>(bytes.size());
    z.next_out = reinterpret_cast<Bytef*>(dictionary_stream.data());
    z.avail_out = static_cast<uInt>(dictionary_stream.size());
    ASSERT_EQ(deflate(&z, Z_FINISH), Z_STREAM_END);
    dictionary_stream.resize(z.total_out);
    deflateEnd(&z);
  }
  std::string good = Compress9(bytes);
  std::string bad_check = good;
  // The last byte belongs to the Adler-32 trailer, so every byte still inflates and only the check
  // fails: kCorrupt with the whole text.
  bad_check.back() ^= 1;
  using Outcome = orlix::SectionReadResult::Outcome;
  struct Case {
    const char* name;
    std::string stream;
    Outcome outcome;
    std::string error_line;
    bool whole;
  };
  // The dictionary and check-value cases are corrupt and print inflate's error line. A cut stream
  // is incomplete and prints nothing. Bytes after the stream's end are ignored.
  for (const Case& c : {Case{"dictionary", dictionary_stream, Outcome::kCorrupt,
                             "ERROR: inflate returned 2 (need dictionary)\n", false},
                        Case{"check value", bad_check, Outcome::kCorrupt,
                             "ERROR: inflate returned -3 (incorrect data check)\n", true},
                        Case{"cut short", good.substr(0, good.size() / 2), Outcome::kIncomplete, "", false},
                        Case{"data after the end", good + "trailing bytes", Outcome::kComplete, "", true}}) {
    ScopedDiagnosticCapture capture;
    orlix::SectionReadResult read =
        orlix::ReadSectionFromText(orlix::FormatBidiDataLines("K", ChunksOf(c.stream)), "K");
    EXPECT_EQ(read.outcome, c.outcome) << c.name;
    EXPECT_EQ(capture.text(), c.error_line) << c.name;
    if (c.whole) {
      EXPECT_TRUE(read.bytes == bytes) << c.name;
    } else {
      // Whatever was read before stopping must be a prefix of the original.
      EXPECT_LT(read.bytes.size(), bytes.size()) << c.name;
      EXPECT_TRUE(read.bytes == std::string_view(bytes).substr(0, read.bytes.size())) << c.name;
    }
  }
}

// The one-pass writer (own Base64, own chunk names) against the chunk list
// formatted line by line (Base64 by libcups).
TEST(SectionText, OnePassLinesEqualFormattedChunks) {
  // Sizes around the 158-byte window plus large inputs of both kinds, so the one-pass writer's
  // chunk boundaries and names must match the two-step path.
  for (const std::string& bytes : {std::string(), std::string("hello"), NoiseBytes(147), NoiseBytes(148),
                                   NoiseBytes(158), NoiseBytes(159), NoiseBytes(160), NoiseBytes(100000),
                                   ProseBytes(300000)}) {
    EXPECT_EQ(orlix::EncodeBidiDataLines("TrayInfo", bytes),
              orlix::FormatBidiDataLines("TrayInfo", orlix::EncodeSectionChunks(bytes)))
        << bytes.size() << " bytes";
  }
  // Past chunk ffff the names get a fifth digit.
  EXPECT_EQ(orlix::ChunkName("K", 0xffff), "Kffff");
  EXPECT_EQ(orlix::ChunkName("K", 0x10000), "K10000");
  // Chunk names use lowercase hex, padded to four digits.
  EXPECT_EQ(orlix::ChunkName("K", 0x2a), "K002a");
}

TEST(SectionText, FirstOccurrenceOfEachChunkWins) {
  std::string first = EncodeLines("PresetsList", "first copy");
  std::string second = EncodeLines("PresetsList", "second copy");
  // Reading keeps the first value for each chunk name, so two sections under one key read as
  // whichever came first.
  EXPECT_EQ(stringReadData(first + second, "PresetsList", nullptr), "first copy");
  EXPECT_EQ(stringReadData(second + first, "PresetsList", nullptr), "second copy");
  // Other sections around it do not disturb it, nor does a key that ends
  // with ours.
  std::string mixed = EncodeLines("XPresetsList", "not this") + EncodeLines("ServerInfo", "x") + first;
  // The expected text is XPresetsList's. Its lines come first and contain "PresetsList0000:"
  // inside "XPresetsList0000:", and a chunk name may stand anywhere in a line.
  EXPECT_EQ(stringReadData(mixed, "PresetsList", nullptr), "not this");
  // ServerInfo, lying between the two, still reads on its own.
  EXPECT_EQ(stringReadData(mixed, "ServerInfo", nullptr), "x");
}

TEST(SectionText, AcceptsCrLfAndLoneCr) {
  std::string lf = EncodeLines("ServerInfo", ProseBytes(2000));
  for (const char* eol : {"\r\n", "\r"}) {
    std::string converted;
    // Every '\n' becomes CRLF or a lone CR. 2000 prose bytes give several chunks, so the changed
    // line ends fall between chunks.
    for (char c : lf) converted += c == '\n' ? std::string(eol) : std::string(1, c);
    EXPECT_EQ(stringReadData(converted, "ServerInfo", nullptr), ProseBytes(2000)) << "eol " << (eol[1] ? "CRLF" : "CR");
  }
}

TEST(SectionText, ChunkNamesAnywhereInALineAndSizesAroundEveryBlockStep) {
  // The name may follow other text on its line; the value ends at the line.
  std::string chunk0 = EncodeLines("K", "abc");
  // substr(1, find('\n')) drops chunk 0's leading "K" and keeps its newline. The end chunk then
  // follows other text and ends with a lone CR.
  std::string shifted = "note: K" + chunk0.substr(1, chunk0.find('\n')) + "junk K0001: \r";
  EXPECT_EQ(stringReadData(shifted, "K", nullptr), "abc");
  // The output block grows while inflating: sizes on both sides of its steps.
  // (A key as short as "K" would meet its own chunk names inside the Base64
  // of a large section; real keys are long.)
  for (std::size_t size : {255u, 256u, 257u, 2047u, 2048u, 2049u, 4097u, (1u << 20) + 1}) {
    // Each size seeds its own noise, so the inputs differ in content as well as length.
    std::string bytes = NoiseBytes(size, static_cast<unsigned>(size));
    EXPECT_TRUE(stringReadData(EncodeLines("TrayInfo", bytes), "TrayInfo", nullptr) == bytes) << size;
  }
}

// Our decoding of chunk values agrees with libcups' Base64 decoder on every
// length a chunk can have, padded and unpadded.
TEST(SectionText, ChunkValuesDecodeAsLibcupsDecodesThem) {
  // Covers each length from 0 to the most one chunk can decode to, in padded and unpadded form.
  // Two blanks are appended because trailing blanks after a value are ignored.
  for (std::size_t length = 0; length <= orlix::kMaxDecodedChunkBytes; ++length) {
    std::string bytes = NoiseBytes(length, static_cast<unsigned>(length) + 100);
    char encoded[256];
    httpEncode64_2(encoded, sizeof encoded, bytes.data(), static_cast<int>(length));
    std::string padded = encoded;
    // Without padding, find gives npos and the whole string is kept.
    std::string unpadded = padded.substr(0, padded.find('='));
    for (const std::string& value : {padded, unpadded}) {
      char decoded[orlix::kMaxDecodedChunkBytes + 1];
      // Passes the buffer size in; httpDecode64_2 writes back the decoded length.
      int decoded_length = sizeof decoded;
      httpDecode64_2(decoded, &decoded_length, value.c_str());
      std::string ours;
      ASSERT_TRUE(orlix::DecodeChunkValue(value + "  ", ours)) << value;
      EXPECT_TRUE(ours == std::string(decoded, static_cast<std::size_t>(decoded_length))) << value;
      EXPECT_TRUE(ours == bytes) << value;
    }
  }
}

// A byte outside the Base64 alphabet is refused wherever it stands: in
// each place of a full group of four and of an incomplete last group.
TEST(SectionText, ChunkValuesWithAByteOutsideTheAlphabetAreRefused) {
  const std::string good = "QUJDREVG";  // "ABCDEF"
  for (char bad : {'!', '-', '_', '.', '=', '\0', '\x80', '\xff'}) {
    for (const std::string& base : {good, good + "QQ", good + "QUI"}) {  // full, 2 and 3 in the last group
      for (std::size_t at = 0; at < base.size(); ++at) {
        // A '=' in the last place of a group may be valid padding, so it is not tried there.
        if (bad == '=' && at + 1 == base.size()) continue;  // padding there, which may be right
        std::string value = base;
        value[at] = bad;
        std::string out;
        EXPECT_FALSE(orlix::DecodeChunkValue(value, out))
            << "byte " << static_cast<int>(static_cast<unsigned char>(bad)) << " at " << at << " of " << base;
      }
    }
  }
  std::string out;
  ASSERT_TRUE(orlix::DecodeChunkValue(good + "QUI", out));
  // The 8 characters decode to 6 bytes and the 3-character last group to 2 more, for 8 bytes in
  // all.
  EXPECT_EQ(out, "ABCDEFAB");
}

TEST(SectionText, QuotedValuesAndTrailingBlanksReadTheSame) {
  // Quotes around a value, and trailing space, tab or CR, are dropped before decoding.
  EXPECT_EQ(stringReadData("K0000: \"eNrLSM3JyQcABiwCFQ==\"\nK0001: \"\"\n", "K", nullptr), "hello");
  EXPECT_EQ(stringReadData("K0000: eNrLSM3JyQcABiwCFQ== \t\r\nK0001: \r\n", "K", nullptr), "hello");
}

TEST(SectionText, MissingEmptyAndNullInputs) {
  std::size_t count = 5;
  // Text without a matching chunk reads as "" with count 0, and so does a chunk 0 with no value. A
  // null key, null text or empty text gives no value.
  EXPECT_EQ(stringReadData("Other0000: eNrLSM3JyQcABiwCFQ==\n", "TonerInfo", &count), "");
  EXPECT_EQ(count, 0u);
  EXPECT_EQ(stringReadData("TonerInfo0000:", "TonerInfo", &count), "");
  EXPECT_EQ(stringReadData("TonerInfo0000:\n", "TonerInfo", &count), "");
  EXPECT_FALSE(stringReadData("TonerInfo0000: \n", nullptr, &count).has_value());
  EXPECT_FALSE(stringReadData(static_cast<const char*>(nullptr), "TonerInfo", &count).has_value());
  EXPECT_FALSE(stringReadData("", "TonerInfo", &count).has_value());
}

struct CorruptCase {
  const char* name;
  std::string text;
  std::string expected_bytes;
  std::string error_line;
};

void PrintTo(const CorruptCase& c, std::ostream* os) { *os << c.name; }

class CorruptChunk : public ::testing::TestWithParam<CorruptCase> {};

TEST_P(CorruptChunk, EndsWithWhatWasReadAndTheErrorLine) {
  const CorruptCase& c = GetParam();
  ScopedDiagnosticCapture capture;
  std::size_t count = 0;
  std::optional<std::string> bytes = stringReadData(c.text, "K", &count);
  // Corrupt data still yields a value: the bytes inflated before the fault, a count that matches
  // them, and one error line.
  ASSERT_TRUE(bytes.has_value());
  EXPECT_TRUE(*bytes == c.expected_bytes) << bytes->size() << " bytes";
  EXPECT_EQ(count, c.expected_bytes.size());
  EXPECT_EQ(capture.text(), c.error_line);
}

// A stored (uncompressed), not final deflate block lets chunk 0 carry
// readable output while the stream goes on.
std::string StoredStreamChunk0() {
  const unsigned char stream[] = {0x78, 0x01, 0x00, 0x05, 0x00, 0xfa, 0xff, 'h', 'e', 'l', 'l', 'o'};
  char out[64];
  // As a single chunk it leaves the stream open, so the chunk after it decides the outcome.
  httpEncode64_2(out, sizeof out, reinterpret_cast<const char*>(stream), sizeof stream);
  return std::string("K0000: ") + out + "\n";
}

// 240 characters are longer than any chunk value, so chunk 0 itself is refused. Valid Base64 that
// is not a zlib stream fails at the header. Only the first fault is reported, and chunks after it
// are not judged.
INSTANTIATE_TEST_SUITE_P(
    Cases, CorruptChunk,
    ::testing::Values(
        CorruptCase{"BadBase64Symbol", StoredStreamChunk0() + "K0001: AB!D\nK0002: \n", "hello",
                    "ERROR: inflate returned -3 (bad Base64 in chunk K0001)\n"},
        CorruptCase{"BadPadding", StoredStreamChunk0() + "K0001: A=BC\n", "hello",
                    "ERROR: inflate returned -3 (bad Base64 in chunk K0001)\n"},
        CorruptCase{"OverlongChunk", "K0000: " + std::string(240, 'A') + "\n", "",
                    "ERROR: inflate returned -3 (bad Base64 in chunk K0000)\n"},
        CorruptCase{"NotDeflateData", "K0000: aGVsbG8gd29ybGQ=\nK0001: \n", "",
                    "ERROR: inflate returned -3 (incorrect header check)\n"},
        CorruptCase{"BadDataAfterGoodChunk", StoredStreamChunk0() + "K0001: /////w==\nK0002: \n", "hello",
                    "ERROR: inflate returned -3 (invalid block type)\n"},
        // Chunks after the one that ends or breaks the stream are not judged.
        CorruptCase{"BadBase64AfterStreamEnd", "K0000: eNrLSM3JyQcABiwCFQ==\nK0001: AB!D\n", "hello", ""},
        CorruptCase{"BadBase64AfterBadData", StoredStreamChunk0() + "K0001: /////w==\nK0002: AB!D\n", "hello",
                    "ERROR: inflate returned -3 (invalid block type)\n"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SectionText, ChunksEndingEarlyGiveWhatWasInflated) {
  // 1000 noise bytes need several chunks, so keeping only the first line leaves neither a later
  // chunk nor an end chunk.
  std::string text = EncodeLines("K", NoiseBytes(1000));
  std::string first_line = text.substr(0, text.find('\n') + 1);
  std::optional<std::string> bytes = stringReadData(first_line, "K", nullptr);
  ASSERT_TRUE(bytes.has_value());
  EXPECT_LT(bytes->size(), 1000u);
  EXPECT_TRUE(*bytes == NoiseBytes(1000).substr(0, bytes->size()));
  // The cut reads as kIncomplete rather than corrupt.
  EXPECT_EQ(orlix::ReadSectionFromText(first_line, "K").outcome,
            orlix::SectionReadResult::Outcome::kIncomplete);
}

TEST(SectionText, SixteenMebibyteLimit) {
  const std::size_t limit = orlix::kMaxSectionBytes;
  std::string exact(limit, 'z');
  std::string text = EncodeLines("Big", exact);
  orlix::SectionReadResult read = orlix::ReadSectionFromText(text, "Big");
  EXPECT_EQ(read.outcome, orlix::SectionReadResult::Outcome::kComplete);
  // Input of exactly the limit writes and reads back whole.
  EXPECT_EQ(read.bytes.size(), limit);
  // The output block doubled many times on the way (the stream is over a
  // thousand times smaller); every step kept what inflate had written.
  EXPECT_TRUE(read.bytes == exact);

  ScopedDiagnosticCapture capture;
  std::string over(limit + 1, 'z');
  std::string untouched = "keep";
  // At one byte over the limit, both writers refuse, leave the output string as it was, and print
  // nothing.
  EXPECT_FALSE(fileWriteData("Big", over.data(), over.size(), &untouched));
  EXPECT_FALSE(ppdxWriteData("Big", over.data(), over.size()));
  EXPECT_EQ(untouched, "keep");
  EXPECT_EQ(capture.text(), "");

  // A stream from elsewhere that inflates past the limit stops at it.
  std::string crafted = orlix::FormatBidiDataLines("Big", orlix::EncodeSectionChunks(over));
  // The chunk encoder itself accepts the over-limit input, so the stream inflates to limit + 1.
  // The reader stops at the limit and reports kTruncated.
  read = orlix::ReadSectionFromText(crafted, "Big");
  EXPECT_EQ(read.outcome, orlix::SectionReadResult::Outcome::kTruncated);
  EXPECT_EQ(read.bytes.size(), limit);
  EXPECT_TRUE(read.bytes == exact);
}

TEST(SectionText, WritersRefuseUnusableInput) {
  ScopedDiagnosticCapture capture;
  std::string out;
  for (const char* key : {"", "Two Words", "a:b", "a=b", "q\"", "new\nline", "a/b",
                          "K23456789012345678901234567890123456X"}) {
    // Refused keys: an empty key, keys containing a blank, ':', '=', '"', a newline or '/', and a
    // 37-character key.
    EXPECT_FALSE(fileWriteData(key, "x", 1, &out)) << key;
    EXPECT_FALSE(ppdxWriteData(key, "x", 1)) << key;
  }
  EXPECT_FALSE(fileWriteData(nullptr, "x", 1, &out));
  EXPECT_FALSE(fileWriteData("K", nullptr, 3, &out));
  EXPECT_EQ(out, "");
  EXPECT_EQ(capture.text(), "");
  // A 36-character key is accepted. Null data of size 0 writes an empty section, which is just the
  // end chunk.
  EXPECT_TRUE(fileWriteData("K23456789012345678901234567890123456", nullptr, 0, &out));
  EXPECT_EQ(out, "K234567890123456789012345678901234560000: \n");
}

}  // namespace
