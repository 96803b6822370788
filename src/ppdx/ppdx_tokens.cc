// PPDX token readers: tokens, quoted values, PostScript invocation values.
#include <algorithm>
#include <array>
#include <cstring>
#include <string>

#include "ppdx/ppd_file_stream.h"
#include "ppdx/ppdx.h"

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// The delimiter set as tables, since the tokenizer looks at every byte of
// every line: `delimiter` holds the set, `stop` also LF, CR and NUL (the
// bytes that need more than being passed over).
struct TokenTables {
  std::array<bool, 256> delimiter{};
  StopBytes stop;
};

constexpr TokenTables MakeTables(const char* set) {
  TokenTables tables;
  std::array<char, 260> bytes{};
  std::size_t n = 0;
  for (const char* d = set; *d != '\0' && n < 256; ++d) {
    tables.delimiter[static_cast<unsigned char>(*d)] = true;
    bytes[n++] = *d;
  }
  bytes[n++] = '\n';
  bytes[n++] = '\r';
  bytes[n++] = '\0';
  tables.stop = MakeStopBytes(std::string_view(bytes.data(), n));
  return tables;
}

// The shared sets, which the readers pass alternately within one line, are
// known by address (each constant has one) and built once.
struct KnownSet {
  const char* set;
  TokenTables tables;
};
constexpr std::array<KnownSet, 8> kKnownSets = {{
    {kMainKeywordDelimiters, MakeTables(kMainKeywordDelimiters)},
    {kOptionKeywordDelimiters, MakeTables(kOptionKeywordDelimiters)},
    {kTranslationStringDelimiters, MakeTables(kTranslationStringDelimiters)},
    {kFlagKeywordDelimiters, MakeTables(kFlagKeywordDelimiters)},
    {kEndofLineDelimiters, MakeTables(kEndofLineDelimiters)},
    {kRangeStringDelimiters, MakeTables(kRangeStringDelimiters)},
    {kFloatRangeStringDelimiters, MakeTables(kFloatRangeStringDelimiters)},
    {kConstraintDelimiters, MakeTables(kConstraintDelimiters)},
}};

// Any other set: the tables of the last one are kept (by content: such a
// set may live anywhere).
std::string g_other_set;
TokenTables g_other_tables;
bool g_other_ready = false;

// Tables for a set other than the shared ones. (Kept out of the token
// reader: building a set's tables takes a large frame, which the reader
// would otherwise set up on every call.)
[[gnu::noinline]] const TokenTables& OtherTables(const char* delimiters) {
  const char* set = delimiters != nullptr ? delimiters : "";
  if (!g_other_ready || g_other_set != set) {
    g_other_set = set;
    g_other_tables = MakeTables(set);
    g_other_ready = true;
  }
  return g_other_tables;
}

// Small enough to be inlined into the token reader, which is called for
// every token.
inline const TokenTables& TablesFor(const char* delimiters) {
  for (const KnownSet& known : kKnownSets)
    if (known.set == delimiters) return known.tables;
  return OtherTables(delimiters);
}

// Where a quoted value's run of plain bytes stops.
constexpr StopBytes kQuoteOrFF = MakeStopBytes(std::string_view("\"\xFF", 2));

// Moves the stream past the first '"'; false when none comes.
bool SkipToQuote(PPDStream& stream) {
  char c;
  while (stream.GetChar(c)) {
    if (c == '"') return true;
  }
  return false;
}

// The rest of a token whose first run stopped at `c`, a stop byte that is
// no delimiter (LF, CR or NUL, which nearly no line holds): the reader goes
// on run by run. Returns the token's length; `nul` gets where the first NUL
// byte is kept, if any.
[[gnu::noinline]] std::size_t ContinueToken(PPDStream& stream, const char* start, std::size_t n, char c,
                                            const TokenTables& tables, std::size_t* nul) {
  for (;;) {
    if (c == '\n') {
      if (n > 0 && start[n - 1] == '\r') --n;  // CR LF ends like LF
      return n;
    }
    if (c == '\r' && stream.PeekChar() != '\n') return n;
    if (c == '\0' && *nul == kMaxTokenBytes) *nul = n;
    ++n;  // c is start[n]; a CR before LF stays
    if (n == kMaxTokenBytes) return n;
    n += stream.SkipRun(kMaxTokenBytes - n, tables.stop);
    if (n == kMaxTokenBytes || !stream.GetChar(c) || tables.delimiter[static_cast<unsigned char>(c)]) return n;
  }
}

}  // namespace

bool PPDX::NextTokenView(PPDStream& stream, std::string_view* token, const char* delimiters,
                         bool strip) {
  if (token == nullptr) return false;
  const TokenTables& tables = TablesFor(delimiters);
  // Every byte the token keeps is one the stream passes over, in order, so
  // the token is a view of the stream's bytes from where it starts.
  const char* start = stream.Cursor();
  std::size_t nul = kMaxTokenBytes;  // where the first NUL byte is kept, if any
  // Nearly every token is one run of plain bytes, ended by a delimiter (which
  // is consumed) or by the end of the bytes.
  std::size_t n = stream.SkipRun(kMaxTokenBytes, tables.stop);
  char c;
  if (n < kMaxTokenBytes && stream.GetChar(c) && !tables.delimiter[static_cast<unsigned char>(c)])
    n = ContinueToken(stream, start, n, c, tables, &nul);
  if (n == 0) {
    *token = {};
    return false;
  }
  // Readers of the token see it as a C string: it ends at a NUL byte.
  const char* first = start;
  const char* last = start + std::min(n, nul);
  if (strip) {
    // A token's ends are seldom blanks; a byte above the space is settled
    // by one compare.
    auto blank = [](char c) { return static_cast<unsigned char>(c) <= ' ' && IsBlank(c); };
    while (first < last && blank(*first)) ++first;
    while (last > first && blank(last[-1])) --last;
  }
  *token = std::string_view(first, static_cast<std::size_t>(last - first));
  return true;
}

bool PPDX::NextToken(PPDStream& stream, char* buffer, const char* delimiters, bool strip) {
  if (buffer == nullptr) return false;
  std::string_view token;
  bool found = NextTokenView(stream, &token, delimiters, strip);
  if (!token.empty()) std::memcpy(buffer, token.data(), token.size());  // an empty view may be null
  buffer[token.size()] = '\0';
  return found;
}

// Counts returned: a value closed on its own line gives its length plus one;
// a value closed on a continuation line gives its length; a value cut at the
// limit gives limit - 1; a value ended by a following "*" line gives its
// length plus one; running out of lines gives 0.
long PPDX::GetQuotedString(PPDStream& stream, char* buffer, long limit) {
  if (buffer == nullptr || limit < 1) return 0;
  long n = 0;
  buffer[0] = '\0';
  if (SkipToQuote(stream)) {
    for (;;) {
      if (n == limit - 1) {
        buffer[n] = '\0';
        return n;
      }
      if (stream.PeekChar() == -1) break;  // end of the line, or a 0xFF byte
      char c;
      stream.GetChar(c);
      if (c == '"') {
        buffer[n] = '\0';
        return n == 0 ? 0 : n + 1;
      }
      buffer[n++] = c;
    }
  }
  buffer[n] = '\0';

  // The value goes on in the following lines of the document.
  PPDFileStream* file = FileStream();
  if (file == nullptr) return 0;
  char line[kLineSizeLimit];
  for (;;) {
    // The end of the document (GetLine's false result) leaves no value.
    if (file->EndReported() || !file->GetLine(line)) return 0;
    if (line[0] == '\0') continue;
    if (line[0] == '*') return n + 1;  // that line is the next keyword's, and is lost
    if (n == limit - 1) return n;
    buffer[n++] = '\n';
    for (const char* p = line; *p != '\0'; ++p) {
      if (n == limit - 1 || *p == '"') {
        buffer[n] = '\0';
        return n;
      }
      buffer[n++] = *p;
    }
    buffer[n] = '\0';
  }
}

long PPDX::GetPostscriptString(PPDStream& stream, char* buffer, long limit) {
  if (buffer == nullptr || limit < 2) return 0;
  if (!SkipToQuote(stream)) return 0;
  // The value's bytes on this line go in one run, up to the closing quote,
  // a 0xFF byte (which reads as the end of the line) or the limit.
  const char* run = stream.Cursor();
  long n = static_cast<long>(stream.SkipRun(static_cast<std::size_t>(limit - 1), kQuoteOrFF));
  if (n > 0) std::memcpy(buffer, run, static_cast<std::size_t>(n));  // an empty stream's cursor is null
  if (n == limit - 1) {
    buffer[n] = '\n';
    return limit;
  }
  // Short of the limit the run stops at the end, a 0xFF byte (both read as
  // -1) or the closing quote, which is consumed.
  bool closed = stream.PeekChar() != -1;
  if (closed) {
    char quote;
    stream.GetChar(quote);
  }
  if (closed && n == 0) return 0;

  if (!closed) {
    PPDFileStream* file = FileStream();
    char line[kLineSizeLimit];
    for (;;) {
      // A value the end of the document cuts off (GetLine's false result)
      // is no value: the rest of it is unread.
      if (file == nullptr) break;
      if (file->EndReported() || !file->GetLine(line)) return 0;
      if (line[0] == '\0') continue;
      const char* p = line;
      if (p[0] == '*') {
        if (p[1] != '%') break;  // the next keyword: the value ends (the line is lost)
        p += 2;                  // a comment line carries the rest of its text
      }
      if (n == limit - 1) {
        buffer[n] = '\n';
        return limit;
      }
      buffer[n++] = '\n';
      // The line's bytes up to its closing quote (or its end) go in one
      // copy; the value is cut where it reaches the limit with bytes left.
      const char* end = line + file->LineSize();
      const char* quote = static_cast<const char*>(std::memchr(p, '"', static_cast<std::size_t>(end - p)));
      const std::size_t take = static_cast<std::size_t>((quote ? quote : end) - p);
      const std::size_t room = static_cast<std::size_t>(limit - 1 - n);
      if (take > room) {
        std::memcpy(buffer + n, p, room);
        n = limit - 1;
        buffer[n] = '\n';
        return limit;
      }
      std::memcpy(buffer + n, p, take);
      n += static_cast<long>(take);
      if (quote) {
        if (n == limit - 1) {
          buffer[n] = '\n';
          return limit;
        }
        closed = true;
        break;
      }
    }
  }
  buffer[n++] = '\n';
  if (n < limit) buffer[n] = '\0';
  return n;
}

void PPDX::ParseMainKeyword(const char* text, char* option) {
  if (option == nullptr) return;
  option[0] = '\0';
  if (text == nullptr) return;
  const char* slash = std::strchr(text, '/');
  if (slash == nullptr) return;
  std::size_t n = strnlen(slash + 1, kMaxTokenBytes);
  std::memcpy(option, slash + 1, n);
  option[n] = '\0';
}

void PPDX::StripLeadingWhiteSpace(char* text) {
  if (text == nullptr) return;
  std::size_t skip = 0;
  while (IsBlank(text[skip])) ++skip;
  if (skip > 0) std::memmove(text, text + skip, std::strlen(text + skip) + 1);
}

void PPDX::StripTrailingWhiteSpace(char* text) {
  if (text == nullptr) return;
  std::size_t n = std::strlen(text);
  while (n > 1 && IsBlank(text[n - 1])) text[--n] = '\0';
}
