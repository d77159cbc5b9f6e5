/*
 * Tests Documents, the store of open editor texts, by applying each edit both there and to an
 * oracle that holds the text as code points. Client positions count UTF-16 or UTF-8 units and
 * lines break at \n, \r or \r\n; the helpers below model how positions past a line's end or past
 * the last line are clamped. Other tests cover several changes in one notification, the byte view
 * remade after each edit, lookup by path under Windows and POSIX spelling rules, and a generation
 * number that grows with every open or change.
 */
#include "tools/lsp/documents.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace scenario::tools::lsp {
namespace {

constexpr PositionEncoding kUtf16 = PositionEncoding::kUtf16;
constexpr PositionEncoding kUtf8 = PositionEncoding::kUtf8;

// The oracle: the text as code points, cut into lines the way the client
// cuts it, and an edit applied there.
std::u32string decoded(std::string_view utf8) {
  std::u32string out;
  // next_code_point moves `at` past the code point it returns, which is the only thing that
  // advances this loop.
  for (size_t at = 0; at < utf8.size();) out += authoring::next_code_point(utf8, at);
  return out;
}

// Encodes the oracle back into UTF-8, 1 to 4 bytes per code point depending on its range, so it
// can be compared byte for byte with client_text.
std::string encoded(const std::u32string& text) {
  std::string out;
  for (const char32_t cp : text) {
    if (cp < 0x80) {
      out += static_cast<char>(cp);
    } else if (cp < 0x800) {
      out += static_cast<char>(0xC0 | (cp >> 6));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
      out += static_cast<char>(0xE0 | (cp >> 12));
      out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (cp >> 18));
      out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    }
  }
  return out;
}

// Number of code units a code point takes: in UTF-16, 2 from 0x10000 up (a surrogate pair) and 1
// otherwise; in UTF-8, 1 to 4 bytes.
int width(char32_t cp, PositionEncoding encoding) {
  if (encoding == kUtf16) return cp >= 0x10000 ? 2 : 1;
  return cp < 0x80 ? 1 : cp < 0x800 ? 2 : cp < 0x10000 ? 3 : 4;
}

// Index into `text` of client position `p`.
size_t oracle_index(const std::u32string& text, ClientPosition p, PositionEncoding encoding) {
  // A negative line clamps to the start of the text.
  if (p.line < 0) return 0;
  size_t start = 0;
  for (int line = 0; line < p.line; ++line) {
    size_t end = start;
    while (end < text.size() && text[end] != U'\n' && text[end] != U'\r') ++end;
    // A line past the last one gives the end of the text.
    if (end == text.size()) return text.size();
    // \r\n counts as a single break two code points long; a lone \r or \n is a break one code
    // point long.
    start = end + (text[end] == U'\r' && end + 1 < text.size() && text[end + 1] == U'\n' ? 2 : 1);
  }
  int units = 0;
  size_t at = start;
  // Stops at the line's end and before any code point whose units would go past the character; in
  // UTF-16, character 1 next to an emoji stays before it. A negative character leaves the position
  // at the line start.
  while (at < text.size() && text[at] != U'\n' && text[at] != U'\r' &&
         units + width(text[at], encoding) <= p.character) {
    units += width(text[at], encoding);
    ++at;
  }
  return at;
}

int oracle_line_count(const std::u32string& text) {
  // Text with no breaks, even empty text, is one line; a \r at the very end still opens a new,
  // empty line.
  int lines = 1;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == U'\n' || (text[i] == U'\r' && (i + 1 == text.size() || text[i + 1] != U'\n'))) {
      ++lines;
    }
  }
  return lines;
}

TEST(Documents, IncrementalEditsMatchTheSameEditsOnTheWholeText) {
  const std::string start =
      "a,\xC3\xA8\xE2\x82\xAC\xC5\x91\xF0\x9F\x98\x80z\r\nb\rc\n\xF0\x9F\x98\x80\xF0\x9F\x98\x80"
      "d";
  const std::vector<std::string> insertions = {
      "",       "x",       "\xC3\xA8", "\xE2\x82\xAC\r\n", "\r", "\n", "\xF0\x9F\x98\x80",
      "ab\rcd", "\r\n\r\n"};
  for (const PositionEncoding encoding : {kUtf16, kUtf8}) {
    SCOPED_TRACE(encoding == kUtf16 ? "UTF-16" : "UTF-8");
    Documents documents(PathStyle::kPosix);
    documents.open("file:///s/line.txt", "scenario-line", 1, start);
    std::u32string oracle = decoded(start);
    uint32_t seed = 12345;
    // A fixed linear congruential generator, so every run makes the same 600 edits; bits 8 and up
    // are taken modulo bound.
    const auto next = [&seed](uint32_t bound) {
      seed = seed * 1103515245u + 12345u;
      return static_cast<int>((seed >> 8) % bound);
    };
    for (int step = 0; step < 600; ++step) {
      const int lines = oracle_line_count(oracle);
      // Past the last line and past each line's end, in either order, and
      // through the middle of every emoji.
      TextChange change;
      // Lines run from −1 to lines and characters from −1 to 10, chosen independently, so the
      // start may come after the end.
      change.range = TextChange::Range{{next(lines + 2) - 1, next(12) - 1},
                                       {next(lines + 2) - 1, next(12) - 1}};
      change.text = insertions[next(static_cast<uint32_t>(insertions.size()))];
      // A long text would make the walk slow; cut back now and then.
      if (oracle.size() > 200) change.range->end = {lines + 1, 0};

      size_t from = oracle_index(oracle, change.range->start, encoding);
      size_t to = oracle_index(oracle, change.range->end, encoding);
      // The oracle treats a reversed range as the same span, and Documents is expected to do the
      // same.
      if (from > to) std::swap(from, to);
      oracle.replace(from, to - from, decoded(change.text));

      SCOPED_TRACE(step);
      // Versions continue from the 1 given at open.
      ASSERT_TRUE(documents.change("file:///s/line.txt", step + 2, {change}, encoding));
      const Document& d = *documents.find("file:///s/line.txt");
      ASSERT_EQ(d.client_text(), encoded(oracle));
      ASSERT_EQ(d.positions().client_line_count(), oracle_line_count(oracle));
      ASSERT_EQ(d.version(), step + 2);
    }
  }
}

TEST(Documents, ChangesOfOneNotificationApplyInTurnAndAWholeTextReplacesAll) {
  Documents documents(PathStyle::kPosix);
  documents.open("file:///s/line.txt", "scenario-line", 1, "ab\ncd");
  TextChange whole;
  whole.text = "\xF0\x9F\x98\x80x\nyz";
  TextChange insert;  // in the text `whole` left: after the emoji's two units
  insert.range = TextChange::Range{{0, 2}, {0, 2}};
  insert.text = "-";
  TextChange reversed;  // "yz" chosen end first
  reversed.range = TextChange::Range{{1, 2}, {1, 0}};
  reversed.text = "Y";
  ASSERT_TRUE(documents.change("file:///s/line.txt", 2, {whole, insert, reversed}, kUtf16));
  EXPECT_EQ(documents.find("file:///s/line.txt")->client_text(), "\xF0\x9F\x98\x80-x\nY");
}

TEST(Documents, TheViewIsMadeAgainAfterAnEditWithItsUnheldCharacters) {
  Documents documents(PathStyle::kPosix);
  // The view holds each character as one byte: È comes back as C8.
  Document& d = documents.open("file:///s/line.txt", "scenario-line", 1, "GR\xC3\x88SSA\n");
  EXPECT_EQ(d.view().bytes, "GR\xC8SSA\n");
  EXPECT_TRUE(d.view().unheld.empty());
  TextChange change;
  change.range = TextChange::Range{{1, 0}, {1, 0}};
  change.text = "\xC5\x91";
  documents.change("file:///s/line.txt", 2, {change}, kUtf8);
  // ő cannot be held in the view, so it becomes ? there and is recorded in unheld with its code
  // point.
  EXPECT_EQ(d.view().bytes, "GR\xC8SSA\n?");
  ASSERT_EQ(d.view().unheld.size(), 1u);
  EXPECT_EQ(d.view().unheld[0].line, 2);
  EXPECT_EQ(d.view().unheld[0].code_point, U'\x151');
}

TEST(Documents, FoundByPathHoweverTheClientSpellsIt) {
  Documents windows(PathStyle::kWindows);
  Document& line = windows.open("file:///c%3A/Scen/line.txt", "scenario-line", 1, "a");
  // The path is percent-decoded, its drive letter is upper-cased and its slashes become
  // backslashes.
  EXPECT_EQ(line.path().value_or("(none)"), "C:\\Scen\\line.txt");
  EXPECT_EQ(line.role(), TextRole::kLine);
  // Windows lookup ignores case in the drive, the folders and the file name.
  EXPECT_EQ(windows.find("file:///C:/scen/LINE.txt"), &line);
  const uint64_t first = line.generation();
  // Opened again under another spelling: the same document, replaced.
  Document& again = windows.open("file:///C:/SCEN/line.txt", "scenario-line", 4, "b");
  EXPECT_EQ(windows.size(), 1u);
  EXPECT_EQ(windows.find("file:///c%3A/Scen/line.txt"), &again);
  EXPECT_EQ(again.client_text(), "b");
  EXPECT_GT(again.generation(), first);

  Documents posix(PathStyle::kPosix);
  posix.open("file:///s/Line.txt", "plaintext", 1, "a");
  // POSIX paths keep their case, so a URI differing only in case names another document.
  EXPECT_EQ(posix.find("file:///s/line.txt"), nullptr);
  // The language id sets the role: scenario-line gives kLine, plaintext gives kOther.
  EXPECT_EQ(posix.find("file:///s/Line.txt")->role(), TextRole::kOther);
  // A buffer that is no file is known by its URI alone.
  Document& untitled = posix.open("untitled:1", "scenario-train", 1, "");
  EXPECT_FALSE(untitled.path().has_value());
  EXPECT_EQ(posix.find("untitled:1"), &untitled);
  // A change to a URI that is not open fails and opens nothing.
  EXPECT_FALSE(posix.change("untitled:2", 2, {TextChange{std::nullopt, "x"}}, kUtf16));
  // The first close succeeds and the second finds nothing, leaving only Line.txt.
  EXPECT_TRUE(posix.close("untitled:1"));
  EXPECT_FALSE(posix.close("untitled:1"));
  EXPECT_EQ(posix.size(), 1u);
}

TEST(Documents, EveryEditOfAnyDocumentIsANewerGeneration) {
  Documents documents(PathStyle::kPosix);
  const uint64_t line = documents.open("file:///s/line.txt", "scenario-line", 1, "a").generation();
  const uint64_t train =
      documents.open("file:///s/train.txt", "scenario-train", 1, "b").generation();
  documents.change("file:///s/line.txt", 2, {TextChange{std::nullopt, "c"}}, kUtf16);
  const uint64_t edited = documents.find("file:///s/line.txt")->generation();
  // One counter serves every document in a Documents, so a later open or change of any document
  // gets a larger number.
  EXPECT_LT(line, train);
  EXPECT_LT(train, edited);
}

}  // namespace
}  // namespace scenario::tools::lsp
