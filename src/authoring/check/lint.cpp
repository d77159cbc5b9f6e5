#include "authoring/check/lint.h"

#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <map>
#include <optional>
#include <set>
#include <span>

#include "authoring/text/clock_text.h"
#include "authoring/text/shown_text.h"
#include "authoring/text/spelling.h"
#include "authoring/text/text_encoding.h"
#include "authoring/text/text_rows.h"
#include "compiler/item_scan.h"
#include "compiler/item_stream.h"
#include "model/cell_geometry.h"
#include "model/error_code.h"
#include "model/rounding.h"
#include "model/station_table.h"
#include "sources/scenario_data.h"
#include "sources/scenario_validity.h"
#include "sources/text_lines.h"

namespace scenario::authoring {
namespace {

constexpr std::string_view kGenerale = "[generale]";

/// The longest header's length: an item longer than that is no header.
size_t longest_header() {
  static const size_t longest = [] {
    size_t n = 0;
    for (const std::string_view h : header_lines()) n = std::max(n, h.size());
    return n;
  }();
  return longest;
}

/// clock_seconds' step for a time that is only compared and shown.
constexpr int64_t unchanged(int64_t v) { return v; }

std::string lowered(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = lower_ascii(c);
  return out;
}

Diagnostic make(Severity severity, std::string rule, SourceOrigin::File file, int line, int column,
                int end_column, std::string message) {
  Diagnostic d;
  d.severity = severity;
  d.rule = std::move(rule);
  d.at = {file, line, column, {}};
  d.end_column = end_column;
  d.message = std::move(message);
  return d;
}

/// The length of the UTF-8 sequence starting at `at`, or 0 when there is
/// none.
size_t utf8_sequence(std::string_view s, size_t at) {
  const auto b = static_cast<unsigned char>(s[at]);
  size_t n = 0;
  if (b >= 0xC2 && b <= 0xDF)
    n = 2;
  else if (b >= 0xE0 && b <= 0xEF)
    n = 3;
  else if (b >= 0xF0 && b <= 0xF4)
    n = 4;
  if (n == 0 || at + n > s.size()) return 0;
  for (size_t k = 1; k < n; ++k) {
    if ((static_cast<unsigned char>(s[at + k]) & 0xC0) != 0x80) return 0;
  }
  return n;
}

void lint_encoding(SourceOrigin::File file, const std::vector<std::string_view>& lines,
                   std::vector<Diagnostic>& out) {
  const bool bom = !lines.empty() && lines.front().starts_with("\xEF\xBB\xBF");
  if (bom) {
    out.push_back(make(Severity::kWarning, "byte-order-mark", file, 1, 1, 4,
                       "the text starts with a UTF-8 byte-order mark, which the builder reads as "
                       "three characters of the first item; save the text without it"));
  }
  // One verdict for the whole text: an author saves a file in one encoding.
  bool all_utf8 = true;
  size_t first_high_line = lines.size();
  size_t first_high_at = 0;
  for (size_t k = 0; k < lines.size(); ++k) {
    const std::string_view l = lines[k];
    for (size_t i = 0; i < l.size(); ++i) {
      const auto b = static_cast<unsigned char>(l[i]);
      if (b < 0x80) continue;
      if (k == 0 && i < 3 && bom) continue;
      if (first_high_line == lines.size()) {
        first_high_line = k;
        first_high_at = i;
      }
      const size_t n = utf8_sequence(l, i);
      if (n == 0) {
        all_utf8 = false;
      } else {
        i += n - 1;
      }
    }
  }
  if (first_high_line != lines.size() && all_utf8) {
    const std::string_view l = lines[first_high_line];
    const size_t n = utf8_sequence(l, first_high_at);
    const std::string_view ch = l.substr(first_high_at, n);
    out.push_back(
        make(Severity::kWarning, "utf-8-text", file, static_cast<int>(first_high_line) + 1,
             static_cast<int>(first_high_at) + 1, static_cast<int>(first_high_at + n) + 1,
             fmt::format("the text is UTF-8, but the builder reads code page 1252: \"{}\" becomes "
                         "\"{}\"; save the text as Windows-1252 (code page 1252)",
                         ch, cp1252_to_utf8(ch))));
  }
}

/// The rule the builder applies before it carries a text: what breaks it
/// is an error, whatever the readers would make of it. The same function
/// decides for pack and for the builder reading its payload.
void lint_validity(SourceOrigin::File file, std::string_view text, std::vector<Diagnostic>& out) {
  for (const TextProblem& p : text_problems(text)) {
    const int line = static_cast<int>(p.line);
    const int col = static_cast<int>(p.column);
    int end = col + 1;
    std::string rule;
    std::string fix;
    switch (p.fault) {
      case TextFault::kControlCharacter:
      case TextFault::kLoneCarriageReturn:
        rule = "control-character";
        fix = "remove it";
        break;
      case TextFault::kUndefinedByte:
        rule = "not-cp1252";
        fix = "save the text as Windows-1252 (code page 1252)";
        break;
      case TextFault::kTooManyLines:
        rule = "too-many-lines";
        fix = "shorten the text";
        end = 0;
        break;
      case TextFault::kEndMarkerLine:
        rule = "end-marker-line";
        fix = "change the line";
        end = col + static_cast<int>(kEndMarker.size());
        break;
    }
    out.push_back(
        make(Severity::kError, rule, file, line, col, end,
             fmt::format("{}: pack and the builder refuse the text; {}", p.message, fix)));
  }
}

std::pair<int64_t, int64_t> type_range(ValueType t) {
  switch (t) {
    case ValueType::kLong:
      return {std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()};
    case ValueType::kInteger:
      return {std::numeric_limits<int16_t>::min(), std::numeric_limits<int16_t>::max()};
    case ValueType::kByte:
      return {0, 255};
    case ValueType::kText:
      break;
  }
  return {0, 0};
}

/// A number item the builder cannot read: a decimal point, an exponent,
/// anything else but digits, or a value outside its type.
void lint_number(SourceOrigin::File file, int line, const RowItem& it, const RowValue& expected,
                 std::vector<Diagnostic>& out) {
  const std::string_view t = it.text;
  if (t.empty()) return;  // an empty item is 0
  const int col = it.column;
  const int end = it.end_column;
  const WholeNumber n = whole_number(t);
  if (n.form != NumberForm::kNotWhole) {
    const auto [lo, hi] = type_range(expected.type);
    const bool fits = n.form == NumberForm::kWhole && n.value >= lo && n.value <= hi;
    if (!fits) {
      Diagnostic d = make(Severity::kError, "read-failure", file, line, col, end,
                          fmt::format("{} \"{}\" is outside {} .. {} (code {})", expected.name,
                                      shown_item(t), lo, hi, kReadFailure));
      d.code = kReadFailure;
      out.push_back(std::move(d));
    }
    return;
  }
  // Digits, then a decimal point or an exponent: a number the builder
  // cannot take whole, for which the nearest whole ones are a fix.
  const size_t digits_from = (t[0] == '+' || t[0] == '-') ? 1 : 0;
  const size_t first_other = t.find_first_not_of("0123456789", digits_from);
  const bool decimal = first_other != std::string_view::npos && first_other > digits_from &&
                       (t[first_other] == '.' || t[first_other] == 'e' || t[first_other] == 'E');
  Diagnostic d;
  if (decimal) {
    std::string hint;
    double v = 0;
    const auto [ptr, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
    if (ec == std::errc() && ptr == t.data() + t.size() && std::abs(v) < 1e12) {
      const auto lo = static_cast<int64_t>(std::floor(v));
      const auto hi = static_cast<int64_t>(std::ceil(v));
      hint = lo == hi ? fmt::format("; write {}", lo) : fmt::format("; write {} or {}", lo, hi);
    }
    d = make(Severity::kError, "not-whole-number", file, line, col, end,
             fmt::format("{} \"{}\": whole numbers only (code {}){}", expected.name, shown_item(t),
                         kReadFailure, hint));
  } else {
    d = make(Severity::kError, "read-failure", file, line, col, end,
             fmt::format("{} \"{}\" is not a number: digits only, with an optional sign "
                         "(code {})",
                         expected.name, shown_item(t), kReadFailure));
  }
  d.code = kReadFailure;
  out.push_back(std::move(d));
}

/// "2 values (position_m, speed_kmh)", "1 value (sand)".
std::string values_text(const RowKind& k) {
  std::string names;
  for (const RowValue& v : k.values) {
    if (!names.empty()) names += ", ";
    names += v.name;
  }
  return fmt::format("{} value{} ({})", k.values.size(), k.values.size() == 1 ? "" : "s", names);
}

/// What stands between the items of a row written without commas.
std::string separators_of(std::string_view row) {
  if (row.find(';') != std::string_view::npos) return "semicolons";
  const bool tabs = row.find('\t') != std::string_view::npos;
  const bool blanks = row.find(' ') != std::string_view::npos;
  return tabs && blanks ? "blanks and tabs" : tabs ? "tabs" : "blanks";
}

/// A number item as the builder reads it (an empty item is 0), or nothing
/// when it is no whole number.
std::optional<int64_t> item_value(std::string_view t) {
  const WholeNumber n = whole_number(t);
  if (n.form != NumberForm::kWhole) return std::nullopt;
  return n.value;
}

/// Index of the value named `name` in the row's kind, or -1.
int value_index(RowId kind, std::string_view name) {
  const RowKind& k = row_kind(kind);
  for (size_t i = 0; i < k.values.size(); ++i) {
    if (k.values[i].name == name) return static_cast<int>(i);
  }
  return -1;
}

/// What the builder keeps of a value outside its range, where that is not
/// the value itself: the low bits of a field too narrow for it, or a time
/// carried into the next unit. `row` holds the row's values as read.
std::string kept_as(RowId kind, std::string_view name, int64_t v,
                    const std::vector<std::optional<int64_t>>& row) {
  const auto named_value = [&](std::string_view n) -> std::optional<int64_t> {
    const int i = value_index(kind, n);
    return i >= 0 && static_cast<size_t>(i) < row.size() ? row[static_cast<size_t>(i)]
                                                         : std::nullopt;
  };
  int64_t kept = v;
  std::string unit;
  switch (kind) {
    case RowId::kGradient:
      // The cell holds gradient + 100 in a byte.
      kept = int64_t{low8(v + 100)} - 100;
      unit = " per mille";
      break;
    case RowId::kAdhesion:
      kept = low8(v);
      break;
    case RowId::kMontagna:
      kept = low8(v > 10 ? v - 10 : v);
      if (kept == (v > 10 ? v - 10 : v)) return {};
      return fmt::format(", and stores it as type {}", kept);
    case RowId::kSignal:
      if (name != "time" || named_value("left_type") != 2) return {};
      kept = low8(v);
      break;
    case RowId::kSlowDown:
    case RowId::kAbbattimento:
      if (name == "speed_kmh" || name == "second_speed") kept = low16(v);
      break;
    case RowId::kStation: {
      // Minutes and seconds carry over into the next unit; an hour has none.
      if (name != "minutes" && name != "seconds") return {};
      const auto h = named_value("hours"), m = named_value("minutes"), s = named_value("seconds");
      if (!h || !m || !s) return {};
      const int64_t t = clock_seconds(*h, *m, *s, unchanged);
      if (t < 0) return {};
      return fmt::format(", and the time counts as {}", clock_text(t));
    }
    default:
      break;
  }
  if (kept == v) return {};
  return fmt::format(", and stores it as {}{}", kept, unit);
}

/// Values the builder reads but that lie outside their documented range:
/// accepted silently, almost always a mistake. Returns false when there is
/// one.
bool lint_ranges(SourceOrigin::File file, int line, const RowKind& kind,
                 const std::vector<RowItem>& items, std::vector<Diagnostic>& out) {
  std::vector<std::optional<int64_t>> values;
  for (size_t k = 0; k < items.size(); ++k) {
    values.push_back(kind.values[k].type == ValueType::kText ? std::nullopt
                                                             : item_value(items[k].text));
  }
  bool in_range = true;
  for (size_t k = 0; k < items.size(); ++k) {
    const RowValue& expected = kind.values[k];
    if (!values[k] || (*values[k] >= expected.min && *values[k] <= expected.max)) continue;
    in_range = false;
    const int64_t v = *values[k];
    const RowItem& it = items[k];
    const std::string unit = expected.unit.empty() ? "" : " " + std::string(expected.unit);
    out.push_back(make(
        Severity::kWarning, "value-range", file, line, it.column,
        std::max(it.end_column, it.column + 1),
        fmt::format("{} {}{} is outside its range {} .. {}{}: the builder accepts it silently{}",
                    expected.name, v, it.text.empty() ? " (an empty item)" : "", expected.min,
                    expected.max, unit, kept_as(kind.id, expected.name, v, values))));
  }
  return in_range;
}

bool has_letter(std::string_view s) {
  return std::any_of(s.begin(), s.end(), [](char c) {
    const char l = lower_ascii(c);
    return l >= 'a' && l <= 'z';
  });
}

/// A curve key other than "curva", a side letter and a class digit: the
/// reader takes any key with an "s" as left-hand and any other as
/// right-hand, and the smallest digit 1 to 6 as the class, so a slip of
/// the side letter still bends the line, the wrong way or not as meant.
void lint_curve_key(SourceOrigin::File file, int line, const RowItem& key,
                    std::vector<Diagnostic>& out) {
  const auto [curve_class, left_hand] = curve_key(key.text);
  if (curve_class == 0) return;  // the reader refuses it (code 103)
  // Compared as written, quotes included: a quoted key is no spelling to
  // copy either.
  const std::string written = fmt::format("curva{}{}", left_hand ? 's' : 'd', curve_class);
  if (lowered(key.text) == written) return;
  out.push_back(make(
      Severity::kWarning, "curve-key", file, line, key.column, key.end_column,
      fmt::format("the curve key \"{}\" is read as a class {} {} curve (a key with an \"s\" is "
                  "left-hand, any other right-hand; the class is its smallest digit 1 to 6); "
                  "write \"curvas{}\" or \"curvad{}\"",
                  shown_item(key.text), curve_class, left_hand ? "left-hand" : "right-hand",
                  curve_class, curve_class)));
}

/// A key that matches no key word of its zone, with the key words it may
/// be a slip of.
Diagnostic unknown_key_warning(SourceOrigin::File file, const TextRow& r) {
  const RowItem& key = r.key;
  const std::span<const RowKind> kinds = row_kinds(*r.zone);
  // The key words are the first word of each key: "segnale 1" still finds
  // "segnale".
  const std::string_view word = key.text.substr(0, key.text.find_first_of(" \t"));
  std::vector<std::string_view> keys;
  std::vector<std::string_view> first_words;
  for (const RowKind& k : kinds) {
    keys.push_back(k.key);
    first_words.push_back(k.key.substr(0, k.key.find(' ')));
  }
  std::vector<std::string> near = closest_words(key.text, keys);
  for (const std::string& w : closest_words(word, first_words)) {
    for (const RowKind& k : kinds) {
      if (k.key.starts_with(w) && std::find(near.begin(), near.end(), k.key) == near.end()) {
        near.emplace_back(k.key);
      }
    }
  }
  if (near.size() > 3) near.resize(3);
  return make(Severity::kWarning, "unknown-key", file, r.line, key.column, key.end_column,
              fmt::format("unknown key word \"{}\": the builder ignores this row{}",
                          shown_item(key.text), did_you_mean(near)));
}

/// Whether the first digit of a key item written as a whole row stands
/// where the values would follow the key word: past the middle of the key
/// word's length. The key words that carry a digit ("curvas4",
/// "ripetizione segnali 4 codici") carry it past their middle, so what this
/// leaves out is a digit before where the key word could end
/// ("1 velocita 80").
bool number_follows_key_word(std::string_view item, const RowKind& kind) {
  const size_t digit = item.find_first_of("0123456789");
  return digit != std::string_view::npos && digit > kind.key.size() / 2;
}

/// A whole row in one item: blanks, tabs or semicolons where the commas
/// belong. Returns false when the row is not of that kind.
bool blank_separated_warning(SourceOrigin::File file, const TextRow& r,
                             std::vector<Diagnostic>& out) {
  const RowKind& kind = *r.kind;
  const std::string_view key = r.key.text;
  if (!r.values.empty() || !r.extra.empty()) return false;
  if (key.find_first_of(" \t;") == std::string_view::npos || kind.values.empty() ||
      kind.values.front().type == ValueType::kText || !number_follows_key_word(key, kind)) {
    return false;
  }
  out.push_back(make(Severity::kWarning, "blank-separated", file, r.line, r.key.column,
                     r.key.end_column,
                     fmt::format("the items of this \"{}\" row are separated by {}: the builder "
                                 "reads the whole row as its key and takes the values from the "
                                 "next rows; separate the items with commas",
                                 kind.key, separators_of(key))));
  return true;
}

/// The number items of a row the builder cannot read. Returns false when
/// there is one.
bool number_problems(SourceOrigin::File file, const TextRow& r, std::vector<Diagnostic>& out) {
  const size_t before = out.size();
  for (size_t k = 0; k < r.values.size(); ++k) {
    const RowValue& expected = r.kind->values[k];
    if (expected.type != ValueType::kText) lint_number(file, r.line, r.values[k], expected, out);
  }
  return out.size() == before;
}

/// A row short of values, which the builder fills from the next row, or
/// one with items past its values, which the builder reads as the next key.
/// `lines` are the text's, where a short row takes a missing text from.
/// Returns false when there is one.
bool value_count_warning(SourceOrigin::File file, const TextRow& r,
                         const std::vector<std::string_view>& lines, std::vector<Diagnostic>& out) {
  const RowKind& kind = *r.kind;
  const size_t taken = r.values.size();
  const int line_end = static_cast<int>(r.text.size()) + 1;
  if (taken < kind.values.size()) {
    std::string msg = fmt::format(
        "\"{}\" takes {}; this row has {}: the builder takes the missing "
        "{} from the next row",
        kind.key, values_text(kind), taken, kind.values.size() - taken == 1 ? "one" : "ones");
    // A missing number fails the read on the next row's key (an error of
    // its own); a missing text takes that key silently, and the row it
    // began is lost.
    const RowValue& missing = kind.values[taken];
    if (missing.type == ValueType::kText) {
      if (const std::optional<LineKey> next = next_key(lines, r.line)) {
        msg += fmt::format(": its {} becomes \"{}\" from line {}, and the row there is lost",
                           missing.name, shown_item(next->key.text), next->line);
      }
    }
    out.push_back(
        make(Severity::kWarning, "value-count", file, r.line, r.key.column, line_end, msg));
    return false;
  }
  if (r.extra.empty()) return true;
  const size_t extra = r.extra.size();
  Diagnostic d =
      make(Severity::kWarning, "value-count", file, r.line, r.extra.front().column, line_end,
           fmt::format("\"{}\" takes {}; this row has {}: the builder reads the extra "
                       "{} as the next key",
                       kind.key, values_text(kind), taken + extra, extra == 1 ? "item" : "items"));
  // The usual cause: a comma inside a name, which ends the name there.
  if (kind.values.back().type == ValueType::kText) {
    d.message +=
        fmt::format("; a {} with a comma in it goes in double quotes", kind.values.back().name);
  }
  out.push_back(std::move(d));
  // The values themselves are read as the row shows them.
  return true;
}

/// `lines` are the text's, where a row short of a text value takes it from
/// the next line that holds an item.
void lint_row(SourceOrigin::File file, const TextRow& r, const std::vector<std::string_view>& lines,
              LintResult& result) {
  std::vector<Diagnostic>& out = result.diagnostics;
  // An item the readers refuse to read (its quotes aside) stops the text
  // there, the readers' own error.
  if (r.key.text.size() > ItemStream::kMaxTextItem + 2) return;
  if (r.kind == nullptr) {
    // Values spilled from a row above are reported there.
    if (has_letter(r.key.text)) out.push_back(unknown_key_warning(file, r));
    return;
  }
  if (r.kind->id == RowId::kCurve) lint_curve_key(file, r.line, r.key, out);

  LintedRow row{r.kind->id, r.line, {}};
  if (blank_separated_warning(file, r, out)) {
    // The builder reads other values than the row shows.
    row.complete = false;
    result.rows.push_back(std::move(row));
    return;
  }
  row.values = r.values;
  // A value that cannot be read fails the row already; one that can is
  // judged against its documented range.
  row.complete = number_problems(file, r, out) && lint_ranges(file, r.line, *r.kind, r.values, out);
  if (!value_count_warning(file, r, lines, out)) row.complete = false;
  result.rows.push_back(std::move(row));
}

}  // namespace

LintResult lint_text(SourceOrigin::File file, std::string_view text, LintScope scope) {
  LintResult result;
  // With kCodes, what carries no code is dropped as soon as a line is
  // done, and no row is kept: a long text then leaves nothing behind.
  size_t kept = 0;
  const auto keep_in_scope = [&] {
    if (scope != LintScope::kCodes) return;
    std::vector<Diagnostic>& ds = result.diagnostics;
    ds.erase(std::remove_if(ds.begin() + static_cast<std::ptrdiff_t>(kept), ds.end(),
                            [](const Diagnostic& d) { return d.code == 0; }),
             ds.end());
    kept = ds.size();
    result.rows.clear();
  };
  TextRowReader reader(file, text);
  const std::vector<std::string_view>& lines = reader.lines();
  lint_encoding(file, lines, result.diagnostics);
  lint_validity(file, text, result.diagnostics);

  bool started = false;
  struct LastRow {
    int line;
    std::string_view key;
    size_t length;
  };
  std::optional<LastRow> last_row;
  TextRow r;
  while (reader.next(r)) {
    keep_in_scope();
    last_row = LastRow{r.line, r.key.text, r.text.size()};
    switch (r.role) {
      case RowRole::kPreamble:
      case RowRole::kSeparator:
        break;
      case RowRole::kStart:
        started = true;
        break;
      case RowRole::kHeader: {
        const RowItem& key = r.key;
        // Lowered only where it can be a header: a copy of a long item is
        // of no use.
        const std::string key_lower = key.text.size() <= longest_header() ? lowered(key.text) : "";
        const std::span<const std::string_view> headers = header_lines();
        if (std::find(headers.begin(), headers.end(), key_lower) == headers.end()) {
          // Ties go to the header the readers list first.
          const std::vector<std::string> near = closest_words(key.text, headers, 1);
          if (!near.empty()) {
            result.diagnostics.push_back(make(
                Severity::kWarning, "header-misspelt", file, r.line, key.column, key.end_column,
                fmt::format("unknown header \"{}\"; did you mean \"{}\"?", shown_item(key.text),
                            near.front())));
          }
        }
        break;
      }
      case RowRole::kRow:
        lint_row(file, r, lines, result);
        break;
    }
  }

  if (!started) {
    // The line reader records code 102 for this itself.
    if (file != SourceOrigin::File::kLineDescription) {
      Diagnostic d = make(Severity::kWarning, "no-general-header", file, 0, 0, 0,
                          "the text has no \"[generale]\" item: the builder reads nothing of it");
      // A misspelt "[generale]" is the usual cause.
      for (size_t k = 0; k < lines.size(); ++k) {
        LineItems items(lines[k]);
        if (items.at_end()) continue;
        const RowItem key = items.text();
        if (looks_like_header(key.text) && !closest_words(key.text, {&kGenerale, 1}, 1).empty()) {
          d.at.line = static_cast<int>(k) + 1;
          d.at.column = key.column;
          d.end_column = key.end_column;
          d.message +=
              fmt::format("; did you mean \"[generale]\" for \"{}\"?", shown_item(key.text));
          break;
        }
      }
      result.diagnostics.push_back(std::move(d));
    }
  } else if (last_row) {
    // A longer item is no header: only its start needs lowering.
    if (lowered(last_row->key.substr(0, longest_header() + 1)) != "[fine]") {
      result.diagnostics.push_back(make(
          Severity::kWarning, "no-end-header", file, last_row->line, 1,
          static_cast<int>(last_row->length) + 1,
          "the text ends without \"[fine]\": the builder never takes the last item of a text as "
          "read, so this row's last value may be lost; end the text with a \"[fine]\" row"));
    }
  }
  keep_in_scope();
  return result;
}

namespace {

std::optional<int64_t> number(const LintedRow& r, size_t k) {
  if (k >= r.values.size()) return std::nullopt;
  return item_value(r.values[k].text);
}

std::optional<int64_t> named(const LintedRow& r, std::string_view name) {
  const int k = value_index(r.kind, name);
  if (k < 0) return std::nullopt;
  return number(r, static_cast<size_t>(k));
}

DiagnosticNote note_at(SourceOrigin::File file, const LintedRow& r, std::string message) {
  return {{file, r.line, 1, {}}, std::move(message)};
}

struct Station {
  const LintedRow* row;
  int64_t position_m;
  std::optional<int64_t> time_s;
  std::string name;
};

}  // namespace

namespace {

/// A speed of 1 m/s is 3.6 km/h.
constexpr double kKmhPerMetrePerSecond = 3.6;

/// The seconds a train takes over `metres` at a steady `kmh`.
double seconds_to_cross(int64_t metres, int64_t kmh) {
  return static_cast<double>(metres) * kKmhPerMetrePerSecond / static_cast<double>(kmh);
}

/// The least running times of fastest_run_s, for any number of stretches:
/// the cells are taken as stretches of one speed, with the seconds of all
/// cells before each, so that a text with many timed stations costs a
/// search per pair of them rather than a walk through every cell between.
class FastestRun {
 public:
  explicit FastestRun(const std::vector<LintedRow>& train_rows);

  int64_t seconds(int64_t from_m, int64_t to_m) const {
    const int64_t from = from_m / kCellLengthM, to = to_m / kCellLengthM;
    if (from >= to) return 0;
    const auto s = static_cast<double>(before(to) - before(from));
    // Whole seconds, rounded down: still a bound no schedule can beat.
    return static_cast<int64_t>(std::floor(s + 1e-9));
  }

 private:
  /// Cells from `first` up to the next stretch's first each take `cell_s`
  /// seconds (0 where no speed is known); `earlier_s` is the sum of all
  /// cells before `first`.
  struct Stretch {
    int64_t first;
    long double cell_s;
    long double earlier_s;
  };

  /// Seconds of every cell below `cell`.
  long double before(int64_t cell) const {
    auto it = std::upper_bound(stretches_.begin(), stretches_.end(), cell,
                               [](int64_t c, const Stretch& s) { return c < s.first; });
    if (it == stretches_.begin()) return 0;
    --it;
    return it->earlier_s + static_cast<long double>(cell - it->first) * it->cell_s;
  }

  std::vector<Stretch> stretches_;
};

FastestRun::FastestRun(const std::vector<LintedRow>& train_rows) {
  // Speeds hold from their position on; a later row at a lower position
  // still takes over from there, as the reader fills the cells.
  std::map<int64_t, int64_t> speed_from_cell;
  struct Slow {
    int64_t first_cell, end_cell, speed;
  };
  std::vector<Slow> slows;
  for (const LintedRow& r : train_rows) {
    if (r.kind == RowId::kSpeedLimit) {
      const auto p = named(r, "position_m");
      const auto v = named(r, "speed_kmh");
      if (p && v) speed_from_cell[*p / kCellLengthM] = *v;
    } else if (r.kind == RowId::kSlowDown) {
      const auto p = named(r, "start_m");
      const auto v = named(r, "speed_kmh");
      const auto n = named(r, "length_m");
      // A slow-down at 0 km/h or less bounds nothing.
      if (p && v && n && *v > 0) slows.push_back({*p / kCellLengthM, (*p + *n) / kCellLengthM, *v});
    }
  }
  // The speed changes only where a speed row or a slow-down starts or ends.
  std::vector<int64_t> starts;
  for (const auto& [cell, v] : speed_from_cell) starts.push_back(cell);
  for (const Slow& s : slows) {
    starts.push_back(s.first_cell);
    starts.push_back(s.end_cell);
  }
  std::sort(starts.begin(), starts.end());
  starts.erase(std::unique(starts.begin(), starts.end()), starts.end());
  std::vector<const Slow*> by_first, by_end;
  for (const Slow& s : slows) {
    if (s.first_cell >= s.end_cell) continue;  // covers no cell
    by_first.push_back(&s);
    by_end.push_back(&s);
  }
  std::sort(by_first.begin(), by_first.end(),
            [](const Slow* a, const Slow* b) { return a->first_cell < b->first_cell; });
  std::sort(by_end.begin(), by_end.end(),
            [](const Slow* a, const Slow* b) { return a->end_cell < b->end_cell; });
  std::multiset<int64_t> slowed;  // the speeds of the slow-downs over the cell
  size_t entered = 0, left = 0;
  long double earlier_s = 0;
  for (const int64_t cell : starts) {
    if (!stretches_.empty()) {
      const Stretch& last = stretches_.back();
      earlier_s += static_cast<long double>(cell - last.first) * last.cell_s;
    }
    for (; entered < by_first.size() && by_first[entered]->first_cell <= cell; ++entered) {
      slowed.insert(by_first[entered]->speed);
    }
    for (; left < by_end.size() && by_end[left]->end_cell <= cell; ++left) {
      slowed.erase(slowed.find(by_end[left]->speed));
    }
    long double cell_s = 0;
    const auto speed = speed_from_cell.upper_bound(cell);
    if (speed != speed_from_cell.begin()) {
      int64_t v = std::prev(speed)->second;
      if (!slowed.empty()) v = std::min(v, *slowed.begin());
      if (v > 0) cell_s = seconds_to_cross(kCellLengthM, v);
    }
    stretches_.push_back({cell, cell_s, earlier_s});
  }
}

}  // namespace

int64_t fastest_run_s(const std::vector<LintedRow>& train_rows, int64_t from_m, int64_t to_m) {
  return FastestRun(train_rows).seconds(from_m, to_m);
}

namespace {

using File = SourceOrigin::File;

std::optional<int64_t> route_length(const LintResult& line) {
  std::optional<int64_t> route_m;
  for (const LintedRow& r : line.rows) {
    if (r.kind == RowId::kRouteLength) route_m = number(r, 0);
  }
  return route_m;
}

/// Rows whose position, their first value in metres, lies past the route.
void beyond_route(File file, const std::vector<LintedRow>& rows, int64_t route_m,
                  std::vector<Diagnostic>& out) {
  for (const LintedRow& r : rows) {
    const RowKind& k = row_kind(r.kind);
    if (k.zone == Zone::kLineGeneral || k.values.empty() || k.values[0].unit != "m") continue;
    const auto p = number(r, 0);
    if (!p || *p <= route_m) continue;
    Diagnostic d = make(Severity::kWarning, "beyond-route", file, r.line, r.values[0].column,
                        r.values[0].end_column,
                        fmt::format("\"{}\" at {} m stands beyond the route length of {} m: "
                                    "the train never gets there",
                                    k.key, *p, route_m));
    d.position_m = static_cast<int32_t>(*p);
    out.push_back(std::move(d));
  }
}

/// Speeds from a row the builder reads otherwise than written, or not at
/// all, would make a bound of no worth: the schedule waits for them.
bool speeds_known(const std::vector<LintedRow>& train_rows) {
  return std::none_of(train_rows.begin(), train_rows.end(), [](const LintedRow& r) {
    return (r.kind == RowId::kSpeedLimit || r.kind == RowId::kSlowDown) && !r.complete;
  });
}

/// The station rows with a readable position, in text order.
std::vector<Station> stations_of_rows(const std::vector<LintedRow>& train_rows) {
  std::vector<Station> stations;
  for (const LintedRow& r : train_rows) {
    if (r.kind != RowId::kStation) continue;
    const auto p = named(r, "position_m");
    if (!p) continue;
    Station s{&r, *p, std::nullopt, {}};
    const auto h = named(r, "hours");
    const auto m = named(r, "minutes");
    const auto sec = named(r, "seconds");
    // 0:00:00 is how the texts mark a station the train passes without a
    // time of its own.
    if (h && m && sec && (*h != 0 || *m != 0 || *sec != 0))
      s.time_s = clock_seconds(*h, *m, *sec, unchanged);
    const int n = value_index(r.kind, "name");
    if (n >= 0 && static_cast<size_t>(n) < r.values.size()) s.name = shown_item(r.values[n].text);
    // A row without its name still needs words in a message.
    s.name = s.name.empty() ? std::string("the unnamed station") : fmt::format("\"{}\"", s.name);
    stations.push_back(std::move(s));
  }
  return stations;
}

/// The columns a station row's time takes, from its hours to the end of
/// its seconds; nothing when the row stops short of its seconds.
std::optional<std::pair<int, int>> time_span(const LintedRow& r) {
  const int hours = value_index(RowId::kStation, "hours");
  const int seconds = value_index(RowId::kStation, "seconds");
  if (hours < 0 || seconds < 0 || static_cast<size_t>(seconds) >= r.values.size()) {
    return std::nullopt;
  }
  return std::pair{r.values[hours].column, r.values[seconds].end_column};
}

/// `b` listed after `a` but not further along the route. Returns false
/// when there is such a warning.
bool station_order(const Station& a, const Station& b, std::vector<Diagnostic>& out) {
  if (b.position_m > a.position_m) return true;
  const int pos_index = value_index(RowId::kStation, "position_m");
  const RowItem& pos = b.row->values[pos_index];
  Diagnostic d = make(Severity::kWarning, "station-order", File::kTrainDescription, b.row->line,
                      pos.column, pos.end_column,
                      fmt::format("{} at {} m comes after {} at {} m in the "
                                  "text but not along the route; list the stations in "
                                  "route order",
                                  b.name, b.position_m, a.name, a.position_m));
  d.position_m = static_cast<int32_t>(b.position_m);
  d.notes.push_back(note_at(File::kTrainDescription, *a.row,
                            fmt::format("the previous station, {}, is here", a.name)));
  out.push_back(std::move(d));
  return false;
}

/// `b`'s time before the time of `a`, the previous timed station. Returns
/// false when there is such a warning.
bool time_order(const Station& a, const Station& b, std::pair<int, int> span,
                std::vector<Diagnostic>& out) {
  if (*b.time_s >= *a.time_s) return true;
  Diagnostic d = make(Severity::kWarning, "station-time-order", File::kTrainDescription,
                      b.row->line, span.first, span.second,
                      fmt::format("{} is scheduled at {}, before {} at {}: "
                                  "station times must not go backwards",
                                  b.name, clock_text(*b.time_s), a.name, clock_text(*a.time_s)));
  d.notes.push_back(note_at(File::kTrainDescription, *a.row,
                            fmt::format("the previous station with a time, {}, is here", a.name)));
  out.push_back(std::move(d));
  return false;
}

/// Less time from `a` to `b` than the speed limits allow for the way.
void schedule_speed(const Station& a, const Station& b, std::pair<int, int> span,
                    const FastestRun& fastest, std::vector<Diagnostic>& out) {
  const int64_t least = fastest.seconds(a.position_m, b.position_m);
  const int64_t scheduled = *b.time_s - *a.time_s;
  if (scheduled >= least) return;
  Diagnostic d = make(Severity::kWarning, "schedule-too-fast", File::kTrainDescription, b.row->line,
                      span.first, span.second,
                      fmt::format("the schedule gives {} s from {} to {} ({} m), but the speed "
                                  "limits allow no run faster than {} s: {} s short",
                                  scheduled, a.name, b.name, b.position_m - a.position_m, least,
                                  least - scheduled));
  d.notes.push_back(note_at(File::kTrainDescription, *a.row,
                            fmt::format("the previous station with a time, {}, is here", a.name)));
  out.push_back(std::move(d));
}

}  // namespace

std::vector<Diagnostic> lint_semantics(const LintResult& line, const LintResult& train) {
  std::vector<Diagnostic> out;
  if (const std::optional<int64_t> route_m = route_length(line)) {
    beyond_route(File::kLineDescription, line.rows, *route_m, out);
    beyond_route(File::kTrainDescription, train.rows, *route_m, out);
  }
  const bool speeds = speeds_known(train.rows);
  std::optional<FastestRun> fastest;  // made at the first pair of timed stations
  const std::vector<Station> stations = stations_of_rows(train.rows);
  const Station* timed = nullptr;  // the last station with a time
  for (size_t i = 0; i < stations.size(); ++i) {
    const Station& b = stations[i];
    if (i > 0 && !station_order(stations[i - 1], b, out)) {
      timed = nullptr;  // times along a route out of order say nothing
      continue;
    }
    const std::optional<std::pair<int, int>> span = time_span(*b.row);
    if (!b.time_s || !span) continue;
    const Station* a = timed;
    timed = &b;
    if (a == nullptr || !time_order(*a, b, *span, out) || !speeds) continue;
    if (!fastest) fastest.emplace(train.rows);
    schedule_speed(*a, b, *span, *fastest, out);
  }
  return out;
}

}  // namespace scenario::authoring
