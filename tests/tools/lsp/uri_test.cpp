/*
 * Tests the conversion between file URIs and local paths in POSIX and Windows styles, the
 * normalized form that makes one file compare equal to itself, and the URI of a neighbouring file.
 * uri_to_path gives no path for a URI it refuses, which shown prints as "(none)". The round trip
 * checks that a path turned into a URI and back normalizes the same as the original.
 */
#include "tools/lsp/uri.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace scenario::tools::lsp {
namespace {

// Refusals are printed as "(none)" so each expected column fits in one string.
std::string shown(const std::optional<std::string>& path) { return path ? *path : "(none)"; }

TEST(Uri, FileUrisBecomePathsInEachStyle) {
  struct Case {
    const char* uri;
    const char* posix;
    const char* windows;
  };
  // A host other than localhost gives a UNC path on Windows and no path on POSIX. Query and
  // fragment are dropped, and the scheme matches in any case. In "100%25%2", %25 becomes % and the
  // incomplete %2 stays as written, giving "100%%2".
  const Case cases[] = {
      {"file:///C:/a%20b/x.txt", "/C:/a b/x.txt", "C:\\a b\\x.txt"},
      // VS Code's spelling: the colon escaped, the drive in lower case.
      {"file:///c%3A/s/line.txt", "/c:/s/line.txt", "C:\\s\\line.txt"},
      {"file:///C:", "/C:", "C:\\"},
      {"file://server/share/x.txt", "(none)", "\\\\server\\share\\x.txt"},
      {"file://localhost/home/x", "/home/x", "\\home\\x"},
      {"FILE:///tmp/x.txt?query#fragment", "/tmp/x.txt", "\\tmp\\x.txt"},
      // Escaped UTF-8 and raw UTF-8 alike.
      {"file:///home/%CE%A3%CE%B5%CE%BD%CE%AC%CF%81%CE%B9%CE%BF%20%E4%B8%AD%E6%96%87/line.txt",
       "/home/\xCE\xA3\xCE\xB5\xCE\xBD\xCE\xAC\xCF\x81\xCE\xB9\xCE\xBF "
       "\xE4\xB8\xAD\xE6\x96\x87/line.txt",
       "\\home\\\xCE\xA3\xCE\xB5\xCE\xBD\xCE\xAC\xCF\x81\xCE\xB9\xCE\xBF "
       "\xE4\xB8\xAD\xE6\x96\x87\\line.txt"},
      {"file:///home/"
       "\xCE\xA3\xCE\xB5\xCE\xBD\xCE\xAC\xCF\x81\xCE\xB9\xCE\xBF%20\xE4\xB8\xAD\xE6\x96\x87/"
       "line.txt",
       "/home/\xCE\xA3\xCE\xB5\xCE\xBD\xCE\xAC\xCF\x81\xCE\xB9\xCE\xBF "
       "\xE4\xB8\xAD\xE6\x96\x87/line.txt",
       "\\home\\\xCE\xA3\xCE\xB5\xCE\xBD\xCE\xAC\xCF\x81\xCE\xB9\xCE\xBF "
       "\xE4\xB8\xAD\xE6\x96\x87\\line.txt"},
      {"file:///a/100%25%2", "/a/100%%2", "\\a\\100%%2"},
      // A NUL would cut the path short where it is opened.
      {"file:///a%00b", "(none)", "(none)"},
      {"untitled:1", "(none)", "(none)"},
      {"https://example.org/line.txt", "(none)", "(none)"},
      {"file:line.txt", "(none)", "(none)"},
      {"file://", "(none)", "(none)"},
  };
  // Every URI is checked in both styles.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.uri);
    EXPECT_EQ(shown(uri_to_path(c.uri, PathStyle::kPosix)), c.posix);
    EXPECT_EQ(shown(uri_to_path(c.uri, PathStyle::kWindows)), c.windows);
  }
}

TEST(Uri, PathsBecomeUrisThatLeadBack) {
  struct Case {
    PathStyle style;
    const char* path;
    const char* uri;
  };
  // Drive letters come out in upper case, and #, ? and % are escaped with the other reserved
  // bytes. A UNC path becomes a URI with a host.
  const Case cases[] = {
      {PathStyle::kPosix, "/home/\xCE\xA3 \xE4\xB8\xAD/line.txt",
       "file:///home/%CE%A3%20%E4%B8%AD/line.txt"},
      {PathStyle::kPosix, "/a/#1?x%.txt", "file:///a/%231%3Fx%25.txt"},
      {PathStyle::kWindows, "C:\\a b\\x.txt", "file:///C:/a%20b/x.txt"},
      {PathStyle::kWindows, "d:\\s\\line.txt", "file:///D:/s/line.txt"},
      {PathStyle::kWindows, "\\\\server\\share\\x.txt", "file://server/share/x.txt"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    const std::string uri = path_to_uri(c.path, c.style);
    EXPECT_EQ(uri, c.uri);
    // Paths are compared normalized because the drive letter may come back in another case, as d:
    // does.
    EXPECT_EQ(normalized_path(shown(uri_to_path(uri, c.style)), c.style),
              normalized_path(c.path, c.style));
  }
}

TEST(Uri, OneFileHasOneNormalizedPath) {
  const auto same = [](const char* a, const char* b, PathStyle style) {
    return normalized_path(a, style) == normalized_path(b, style);
  };
  EXPECT_TRUE(same("C:/Scen/LINE.txt", "c:\\scen\\line.txt", PathStyle::kWindows));
  EXPECT_TRUE(same("C:\\scen\\\\line.txt", "C:\\scen\\line.txt", PathStyle::kWindows));
  EXPECT_FALSE(same("\\\\server\\x", "\\server\\x", PathStyle::kWindows));
  // Only ASCII letters: other case pairs are the file system's own business.
  EXPECT_FALSE(same("C:\\\xC3\x88", "C:\\\xC3\xA8", PathStyle::kWindows));
  EXPECT_FALSE(same("/s/Line.txt", "/s/line.txt", PathStyle::kPosix));
  EXPECT_TRUE(same("/s//line.txt", "/s/line.txt", PathStyle::kPosix));
}

TEST(Uri, APartnersUriKeepsTheClientsSpellingOfTheFolder) {
  // The folder part is kept exactly as the client wrote it, escapes and lower-case drive included.
  // Only the last segment is replaced, with the new name percent-encoded, and any query and
  // fragment are dropped.
  EXPECT_EQ(sibling_uri("file:///c%3A/S%20x/line.txt", "train.txt"),
            "file:///c%3A/S%20x/train.txt");
  EXPECT_EQ(sibling_uri("file:///a/b_linea.txt?x=1#f", "b c_\xC3\xA8-.txt"),
            "file:///a/b%20c_%C3%A8-.txt");
  // Letters, digits, -, ., _ and ~ stay as they are; /, : and % are escaped.
  EXPECT_EQ(percent_encoded("A-z0._~/:%"), "A-z0._~%2F%3A%25");
}

}  // namespace
}  // namespace scenario::tools::lsp
