#include "authoring/check/lint.h"

#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <optional>
#include <span>

#include "authoring/check/lint_parts.h"
#include "authoring/check/stored_values.h"
#include "authoring/text/shown_text.h"
#include "authoring/text/spelling.h"
#include "authoring/text/text_encoding.h"
#include "authoring/text/text_rows.h"
#include "compiler/item_scan.h"
#include "compiler/item_stream.h"
#include "model/error_code.h"
#include "sources/scenario_data.h"
#include "sources/scenario_validity.h"
#include "sources/text_lines.h"

namespace scenario::authoring {
namespace {

using lint_parts::item_value;
using lint_parts::make;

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

std::string lowered(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = lower_ascii(c);
  return out;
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

/// Whether the builder reads `t` as a number of type `type`; an empty item
/// is 0.
bool reads_as(std::string_view t, ValueType type) {
  if (t.empty()) return true;
  const WholeNumber n = whole_number(t);
  const auto [lo, hi] = type_range(type);
  return n.form == NumberForm::kWhole && n.value >= lo && n.value <= hi;
}

/// Digits, then a decimal point or an exponent: a number written as the
/// author meant it, which the builder cannot take whole.
bool decimal_item(std::string_view t) {
  const size_t digits_from = (!t.empty() && (t[0] == '+' || t[0] == '-')) ? 1 : 0;
  const size_t first_other = t.find_first_not_of("0123456789", digits_from);
  return first_other != std::string_view::npos && first_other > digits_from &&
         (t[first_other] == '.' || t[first_other] == 'e' || t[first_other] == 'E');
}

/// A number item the builder cannot read: a decimal point, an exponent,
/// anything else but digits, or a value outside its type.
void lint_number(SourceOrigin::File file, int line, const RowItem& it, const RowValue& expected,
                 int64_t step, std::vector<Diagnostic>& out) {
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
  Diagnostic d;
  if (decimal_item(t)) {
    const std::vector<int64_t> near = whole_number_suggestions(t, step);
    std::string hint;
    if (near.size() == 1) hint = fmt::format("; write {}", near[0]);
    if (near.size() == 2) hint = fmt::format("; write {} or {}", near[0], near[1]);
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

/// Values the builder reads but that lie outside their documented range:
/// accepted silently, almost always a mistake. Returns false when there is
/// one.
bool lint_ranges(SourceOrigin::File file, int line, const RowKind& kind,
                 const std::vector<RowItem>& items, const StoredContext& context,
                 std::vector<Diagnostic>& out) {
  std::vector<std::optional<int64_t>> values;
  for (size_t k = 0; k < items.size(); ++k) {
    values.push_back(kind.values[k].type == ValueType::kText ? std::nullopt
                                                             : item_value(items[k].text));
  }
  bool in_range = true;
  for (size_t k = 0; k < items.size(); ++k) {
    const RowValue& expected = kind.values[k];
    if (!values[k]) continue;
    if (*values[k] >= expected.min && *values[k] <= expected.max) {
      // In its range, but not always stored as written: the row is still
      // read as it shows, so it stays complete.
      if (std::optional<std::string> stored =
              stored_otherwise(kind.id, expected.name, *values[k], values, context)) {
        const RowItem& it = items[k];
        out.push_back(make(Severity::kWarning, "stored-otherwise", file, line, it.column,
                           std::max(it.end_column, it.column + 1), std::move(*stored)));
      }
      continue;
    }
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
  return make(
      Severity::kWarning, "unknown-key", file, r.line, key.column, key.end_column,
      fmt::format("unknown key word \"{}\": the builder ignores this row{}", shown_item(key.text),
                  did_you_mean(key_word_suggestions(*r.zone, key.text))));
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
    if (expected.type != ValueType::kText) {
      lint_number(file, r.line, r.values[k], expected, value_step(r.kind->id, expected.name), out);
    }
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
    std::string msg =
        fmt::format("\"{}\" takes {}; this row has {}", kind.key, values_text(kind), taken);
    // One account of what the builder does, beside the error that follows
    // from it: a value left out in the middle shifts the rest onto names of
    // another type, where the read fails before the next row is reached.
    size_t unreadable = 0;
    while (unreadable < taken &&
           (kind.values[unreadable].type == ValueType::kText ||
            reads_as(r.values[unreadable].text, kind.values[unreadable].type)))
      ++unreadable;
    if (unreadable < taken) {
      msg += fmt::format(
          ": the builder takes the values in order, so \"{}\" is read as the {} and the read "
          "fails there (code {}); add the missing value where it belongs",
          shown_item(r.values[unreadable].text), kind.values[unreadable].name, kReadFailure);
    } else {
      msg += fmt::format(": the builder takes the missing {} from the next row",
                         kind.values.size() - taken == 1 ? "one" : "ones");
      // A missing number fails the read on the next row's key (an error of
      // its own); a missing text takes that key silently. Either way the
      // row the key began is lost.
      const RowValue& missing = kind.values[taken];
      if (const std::optional<LineKey> next = next_key(lines, r.line)) {
        if (missing.type == ValueType::kText) {
          msg += fmt::format(": its {} becomes \"{}\" from line {}, and the row there is lost",
                             missing.name, shown_item(next->key.text), next->line);
        } else if (!reads_as(next->key.text, missing.type)) {
          msg += fmt::format(
              ": its {} becomes \"{}\" from line {}, which is no number, so the read fails there "
              "(code {}) and the row at line {} is lost",
              missing.name, shown_item(next->key.text), next->line, kReadFailure, next->line);
        }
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

/// The lines whose first item a row that takes `count` items past its
/// line takes: the next line's key, and on while its items run short.
std::vector<int> swallowed_lines(const std::vector<std::string_view>& lines, int line,
                                 size_t count) {
  std::vector<int> out;
  while (count > 0) {
    const std::optional<LineKey> next = next_key(lines, line);
    if (!next) break;
    out.push_back(next->line);
    LineItems items(lines[static_cast<size_t>(next->line - 1)]);
    size_t n = 0;
    while (n < count && !items.at_end()) {
      items.text();
      ++n;
    }
    count -= n;
    line = next->line;
  }
  return out;
}

/// The row as a short row whose values run on into the next lines, or
/// nothing. `text` holds the row; a row whose read fails on an item of its
/// own never reaches the next line.
std::optional<ShortRow> short_row(std::string_view text, const TextRow& r,
                                  const std::vector<std::string_view>& lines,
                                  bool blank_separated) {
  const RowKind& kind = *r.kind;
  const size_t taken = blank_separated ? 0 : r.values.size();
  if (taken >= kind.values.size()) return std::nullopt;
  for (size_t k = 0; k < taken; ++k) {
    if (kind.values[k].type != ValueType::kText && !reads_as(r.values[k].text, kind.values[k].type))
      return std::nullopt;
  }
  const std::optional<LineKey> next = next_key(lines, r.line);
  if (!next) return std::nullopt;
  ShortRow s;
  s.line = r.line;
  s.value_name = kind.values[taken].name;
  s.taken_key = shown_item(next->key.text);
  s.swallowed_lines = swallowed_lines(lines, r.line, kind.values.size() - taken);
  const size_t line_at = static_cast<size_t>(r.text.data() - text.data());
  if (blank_separated) {
    // The key word as the kind spells it, then the items the blanks, tabs
    // or semicolons cut, joined by commas.
    const std::string_view key = r.key.text;
    if (lowered(key.substr(0, kind.key.size())) != kind.key) return std::nullopt;
    s.at = line_at + static_cast<size_t>(r.key.column - 1) + kind.key.size();
    s.length = key.size() - kind.key.size();
    const std::string_view rest = key.substr(kind.key.size());
    for (size_t i = 0; i < rest.size();) {
      const size_t from = rest.find_first_not_of(" \t;", i);
      if (from == std::string_view::npos) break;
      const size_t to = std::min(rest.find_first_of(" \t;", from), rest.size());
      s.mend += ", ";
      s.mend += rest.substr(from, to - from);
      i = to;
    }
    if (s.mend.empty()) return std::nullopt;
  } else {
    // An empty item reads as 0 or an empty text; it needs a comma of its
    // own after the one that ends the row's last item, else the next item
    // read starts past the line end again.
    const std::string_view line = r.text;
    const size_t last = line.find_last_not_of(" \t");
    const bool ends_with_comma = last != std::string_view::npos && line[last] == ',';
    s.at = line_at + line.size();
    s.mend.assign(kind.values.size() - taken + (ends_with_comma ? 0 : 1), ',');
  }
  return s;
}

/// `lines` are the text's, where a row short of a text value takes it from
/// the next line that holds an item.
void lint_row(SourceOrigin::File file, std::string_view text, const TextRow& r,
              const std::vector<std::string_view>& lines, StoredContext& stored,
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
  row.key = r.key;
  if (blank_separated_warning(file, r, out)) {
    // The builder reads other values than the row shows.
    row.complete = false;
    row.blank_separated = true;
    result.rows.push_back(std::move(row));
    if (std::optional<ShortRow> s = short_row(text, r, lines, true))
      result.short_rows.push_back(std::move(*s));
    return;
  }
  row.values = r.values;
  // A value that cannot be read fails the row already; one that can is
  // judged against its documented range.
  row.complete =
      number_problems(file, r, out) && lint_ranges(file, r.line, *r.kind, r.values, stored, out);
  // What the next rows' stored values hang on.
  note_row(stored, r.kind->id, r.line, r.values);
  if (!value_count_warning(file, r, lines, out)) {
    row.complete = false;
    if (std::optional<ShortRow> s = short_row(text, r, lines, false))
      result.short_rows.push_back(std::move(*s));
  }
  result.rows.push_back(std::move(row));
}

}  // namespace

std::vector<Diagnostic> encoding_problems(SourceOrigin::File file, std::string_view bytes) {
  std::vector<Diagnostic> out;
  lint_encoding(file, TextRowReader(file, bytes).lines(), out);
  std::vector<Diagnostic> validity;
  lint_validity(file, bytes, validity);
  for (Diagnostic& d : validity) {
    if (d.rule == "not-cp1252") out.push_back(std::move(d));
  }
  return out;
}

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
    result.short_rows.clear();
  };
  TextRowReader reader(file, text);
  const std::vector<std::string_view>& lines = reader.lines();
  lint_encoding(file, lines, result.diagnostics);
  lint_validity(file, text, result.diagnostics);

  bool started = false;
  StoredContext stored;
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
          if (const std::optional<std::string> near = header_suggestion(key.text)) {
            result.diagnostics.push_back(make(
                Severity::kWarning, "header-misspelt", file, r.line, key.column, key.end_column,
                fmt::format("unknown header \"{}\"; did you mean \"{}\"?", shown_item(key.text),
                            *near)));
          }
        }
        break;
      }
      case RowRole::kRow:
        lint_row(file, text, r, lines, stored, result);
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

std::vector<std::string> key_word_suggestions(Zone zone, std::string_view key) {
  const std::span<const RowKind> kinds = row_kinds(zone);
  // The key words are the first word of each key: "segnale 1" still finds
  // "segnale".
  const std::string_view word = key.substr(0, key.find_first_of(" \t"));
  std::vector<std::string_view> keys;
  std::vector<std::string_view> first_words;
  for (const RowKind& k : kinds) {
    keys.push_back(k.key);
    first_words.push_back(k.key.substr(0, k.key.find(' ')));
  }
  std::vector<std::string> near = closest_words(key, keys);
  for (const std::string& w : closest_words(word, first_words)) {
    for (const RowKind& k : kinds) {
      if (k.key.starts_with(w) && std::find(near.begin(), near.end(), k.key) == near.end()) {
        near.emplace_back(k.key);
      }
    }
  }
  if (near.size() > 3) near.resize(3);
  return near;
}

std::optional<std::string> header_suggestion(std::string_view item) {
  // Ties go to the header the readers list first.
  std::vector<std::string> near = closest_words(item, header_lines(), 1);
  if (near.empty()) return std::nullopt;
  return std::move(near.front());
}

std::vector<int64_t> whole_number_suggestions(std::string_view item, int64_t step) {
  if (!decimal_item(item) || step <= 0) return {};
  double v = 0;
  const auto [ptr, ec] = std::from_chars(item.data(), item.data() + item.size(), v);
  if (ec != std::errc() || ptr != item.data() + item.size() || !(std::abs(v) < 1e12)) return {};
  // The nearest whole numbers the value is stored as, on its step.
  const auto s = static_cast<double>(step);
  const auto lo = static_cast<int64_t>(std::floor(v / s) * s);
  const auto hi = static_cast<int64_t>(std::ceil(v / s) * s);
  if (lo == hi) return {lo};
  return {lo, hi};
}

StoredContext context_before(const std::vector<LintedRow>& rows, int line) {
  StoredContext context;
  for (const LintedRow& r : rows) {
    if (r.line >= line) break;
    if (!r.blank_separated) note_row(context, r.kind, r.line, r.values);
  }
  return context;
}

}  // namespace scenario::authoring
