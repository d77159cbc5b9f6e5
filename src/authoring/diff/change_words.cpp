/*
 * Turns one Change into a single UTF-8 sentence. change_words dispatches on the change's kind:
 * whole texts that were added, removed or edited get a line count, a stretch gets its span and its
 * old → new value, an unread row gets its items, and everything else goes through object_words.
 * Curve and montagna values are decoded into words before they are shown. Every item the author
 * wrote passes through shown, which escapes control characters before any output reaches a
 * terminal.
 */
#include "authoring/diff/change_words.h"

#include <fmt/format.h>

#include "authoring/diff/profile_steps.h"
#include "authoring/text/clock_text.h"
#include "authoring/text/shown_text.h"
#include "authoring/text/text_encoding.h"

namespace scenario::authoring {
namespace {

constexpr std::string_view kArrow = "\xE2\x86\x92";   // →
constexpr std::string_view kEnDash = "\xE2\x80\x93";  // –

/// An author's item as a message shows it: UTF-8, cut in its middle when
/// wide, control characters written out so that none reaches a terminal.
std::string shown(std::string_view cp1252) { return escape_controls(shown_item(cp1252)); }

// A value one side lacks reads "missing", so an added value shows as "missing → 5".
std::string value_text(const std::optional<Value>& v) {
  if (!v) return "missing";
  if (const int64_t* n = std::get_if<int64_t>(&*v)) return std::to_string(*n);
  // Texts and numbers that do not read alike: quoted, so that an empty one
  // and one of blanks still show.
  return "\"" + shown(std::get<std::string>(*v)) + "\"";
}

std::string value_list(const std::vector<ValueChange>& values, bool old_side) {
  std::string s;
  for (const ValueChange& v : values) {
    if (!s.empty()) s += ", ";
    s += fmt::format("{} {}", v.name, value_text(old_side ? v.old_value : v.new_value));
  }
  return s;
}

// "?" stands for a time one side could not read.
std::string time_text(const std::optional<int64_t>& seconds) {
  return seconds ? clock_text(*seconds) : std::string("?");
}

// Class 0 reads as straight whatever the side bit holds; otherwise the result is, for example,
// "left, class 3".
std::string curve_text(int64_t value) {
  const CurveValue c = curve_value(static_cast<int32_t>(value));
  if (c.curve_class == 0) return "straight";
  return fmt::format("{}, class {}", c.left_hand ? "left" : "right", c.curve_class);
}

std::string montagna_text(int64_t value) {
  const MontagnaValue m = montagna_value(static_cast<int32_t>(value));
  if (m.type == 0 && !m.markers) return "none";
  return fmt::format("montagna type {}{}", m.type, m.markers ? " with markers" : "");
}

// A closed stretch reads "km 20.750–28.750: ", and one with no end reads "from km 20.750 on: ". A
// missing start is shown as km 0.000. Only the first value change is described.
std::string stretch_words(const Change& c) {
  std::string s =
      c.to_m ? fmt::format("km {}{}{}: ", km_text(c.new_m.value_or(0)), kEnDash, km_text(*c.to_m))
             : fmt::format("from km {} on: ", km_text(c.new_m.value_or(0)));
  if (c.values.empty()) return s;
  const ValueChange& v = c.values.front();
  const int64_t* a = v.old_value ? std::get_if<int64_t>(&*v.old_value) : nullptr;
  const int64_t* b = v.new_value ? std::get_if<int64_t>(&*v.new_value) : nullptr;
  // If either side is not a number, the plain value texts are shown instead of decoded words.
  if (a == nullptr || b == nullptr)
    return s + fmt::format("{} {} {}", value_text(v.old_value), kArrow, value_text(v.new_value));
  if (c.row_kind == RowId::kCurve)
    return s + fmt::format("{} {} {}", curve_text(*a), kArrow, curve_text(*b));
  if (c.row_kind == RowId::kMontagna)
    return s + fmt::format("{} {} {}", montagna_text(*a), kArrow, montagna_text(*b));
  s += fmt::format("{} {} {}", *a, kArrow, *b);
  if (!v.unit.empty()) s += fmt::format(" {}", v.unit);
  return s;
}

std::optional<int64_t> number_of(const std::optional<Value>& v) {
  if (!v) return std::nullopt;
  if (const int64_t* n = std::get_if<int64_t>(&*v)) return *n;
  return std::nullopt;
}

/// "changed: a 1 → 2, b 3 → 4", and what a value change means where the
/// value alone does not say it.
std::string changed_words(const Change& c) {
  std::string s = "changed: ";
  bool first = true;
  for (const ValueChange& v : c.values) {
    if (!first) s += ", ";
    first = false;
    s += fmt::format("{} {} {} {}", v.name, value_text(v.old_value), kArrow,
                     value_text(v.new_value));
  }
  // For example, start 1000 on both sides and length_m 500 → 800 appends ", ends at km 1.800
  // instead of 1.500". The clause is skipped unless both lengths and both positions read as
  // numbers.
  if (c.row_kind == RowId::kSlowDown) {
    // A longer slow-down is a moved end: say where it ends.
    for (const ValueChange& v : c.values) {
      const std::optional<int64_t> a = number_of(v.old_value);
      const std::optional<int64_t> b = number_of(v.new_value);
      if (v.name != "length_m" || !a || !b || !c.old_m || !c.new_m) continue;
      s += fmt::format(", ends at km {} instead of {}", km_text(*c.new_m + *b),
                       km_text(*c.old_m + *a));
    }
  }
  // Clock rows append their times only when the old and new times differ.
  if (c.row_kind == RowId::kClock && c.old_time_s != c.new_time_s)
    s += fmt::format(", {} {} {}", time_text(c.old_time_s), kArrow, time_text(c.new_time_s));
  return s;
}

std::string object_words(const Change& c) {
  std::string s;
  // General rows, and rows with no position on either side, are named by their kind key. A moved
  // object shows both kilometres; otherwise its one kilometre is shown, preferring the new side.
  if (c.section == Section::kGeneral || !(c.old_m || c.new_m)) {
    if (c.row_kind) s = std::string(row_kind(*c.row_kind).key);
  } else if (c.old_m && c.new_m && *c.old_m != *c.new_m) {
    s = fmt::format("km {} {} {}", km_text(*c.old_m), kArrow, km_text(*c.new_m));
  } else {
    s = fmt::format("km {}", km_text(c.new_m ? *c.new_m : *c.old_m));
  }
  if (c.row_kind == RowId::kStation) {
    // When there is an old side, the station is named as it was, so that "renamed X" then supplies
    // the new name.
    const std::string& name = c.old_at ? c.old_name : c.new_name;
    if (!name.empty()) s += " " + shown(name);
  }
  // Clauses follow a fixed order: added, removed, renamed, moved, retimed, changed. The {:+}
  // format always prints the sign, as in "moved -200 m".
  std::vector<std::string> parts;
  if (c.has(ChangeKind::kAdded)) parts.push_back("added: " + value_list(c.values, false));
  if (c.has(ChangeKind::kRemoved)) parts.push_back("removed: " + value_list(c.values, true));
  if (c.has(ChangeKind::kRenamed)) parts.push_back("renamed " + shown(c.new_name));
  if (c.has(ChangeKind::kMoved) && c.old_m && c.new_m)
    parts.push_back(fmt::format("moved {:+} m", *c.new_m - *c.old_m));
  if (c.has(ChangeKind::kRetimed))
    parts.push_back(
        fmt::format("retimed {} {} {}", time_text(c.old_time_s), kArrow, time_text(c.new_time_s)));
  if (c.has(ChangeKind::kChanged)) parts.push_back(changed_words(c));
  for (const std::string& p : parts) {
    if (!s.empty()) s += " ";
    s += p;
    // Comparing addresses marks the last clause even when two clauses have the same text.
    if (&p != &parts.back()) s += ",";
  }
  return s;
}

// The items come from the new side for an added row and the old side for a removed one. A change
// with no values gives an empty sentence.
std::string unread_words(const Change& c) {
  if (c.values.empty()) return "";
  const ValueChange& v = c.values.front();
  const std::optional<Value>& items = c.has(ChangeKind::kAdded) ? v.new_value : v.old_value;
  const std::string* text = items ? std::get_if<std::string>(&*items) : nullptr;
  return fmt::format("{}: {}", c.has(ChangeKind::kAdded) ? "added" : "removed",
                     text ? shown(*text) : std::string());
}

}  // namespace

std::string km_text(int64_t metres) {
  // The magnitude is taken in unsigned arithmetic so that negating the most negative value cannot
  // overflow; -1250 gives m = 1250 and then "-1.250".
  const uint64_t m = metres < 0 ? 0 - static_cast<uint64_t>(metres) : static_cast<uint64_t>(metres);
  return fmt::format("{}{}.{:03}", metres < 0 ? "-" : "", m / 1000, m % 1000);
}

std::string change_words(const Change& c) {
  // Text-level kinds are tested first, so a change that carries one never reaches the per-object
  // wording.
  if (c.has(ChangeKind::kTextAdded))
    return fmt::format("{} added, {} lines", text_title(c.text), c.new_lines);
  if (c.has(ChangeKind::kTextRemoved))
    return fmt::format("{} removed, {} lines", text_title(c.text), c.old_lines);
  if (c.has(ChangeKind::kDocumentChanged))
    return fmt::format("{} changed, {} of {} lines", text_title(c.text), c.lines_changed,
                       c.new_lines);
  if (c.has(ChangeKind::kStretch)) return stretch_words(c);
  if (c.section == Section::kUnread) return unread_words(c);
  return object_words(c);
}

}  // namespace scenario::authoring
