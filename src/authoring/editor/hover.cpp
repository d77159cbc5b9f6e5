/*
 * Builds the hover for the item under a cursor in a description text. hover re-reads the line's
 * row and finds the key, value or extra item under the column. key_said, value_said or a fixed
 * paragraph then says what the readers and builder make of that item. hover_text joins the
 * paragraphs into plain and Markdown text over the item's range. When scenario facts are given,
 * where_it_lands adds the cell and station a row ends in.
 */
#include "authoring/editor/hover.h"

#include <fmt/format.h>

#include <limits>

#include "authoring/check/lint.h"
#include "authoring/check/stored_values.h"
#include "authoring/reference/format_reference.h"
#include "authoring/route/footprints.h"
#include "authoring/route/scenario_facts.h"
#include "authoring/text/shown_text.h"
#include "authoring/text/spelling.h"
#include "compiler/item_scan.h"
#include "model/cell_geometry.h"
#include "model/error_code.h"

namespace scenario::authoring {
namespace {

/// Paragraphs of plain text, each also a Markdown paragraph; a block, when
/// given, is kept as written in both.
struct Said {
  std::vector<std::string> paragraphs;
  std::string block;
};

HoverText hover_text(const EditorText& text, int line, const RowItem& item, const Said& said) {
  HoverText h;
  // The range is at least one column wide, so an empty item still has something to mark.
  h.range = {{line, item.column}, {line, std::max(item.end_column, item.column + 1)}};
  (void)text;
  for (const std::string& p : said.paragraphs) {
    if (!h.plain.empty()) {
      h.plain += "\n\n";
      h.markdown += "\n\n";
    }
    h.plain += p;
    h.markdown += p;
  }
  if (!said.block.empty()) {
    if (!h.plain.empty()) {
      h.plain += "\n\n";
      h.markdown += "\n\n";
    }
    h.plain += said.block;
    // In Markdown the block is fenced as text, and a line end is added when missing so the closing
    // fence stays on its own line.
    h.markdown += "```text\n" + said.block + (said.block.ends_with('\n') ? "" : "\n") + "```";
  }
  return h;
}

std::string range_text(const RowValue& v) {
  // Text values are bounded by length, numbers by value, with their unit when there is one.
  if (v.type == ValueType::kText) return fmt::format("{} .. {} characters", v.min, v.max);
  const std::string unit = v.unit.empty() ? "" : " " + std::string(v.unit);
  return fmt::format("{} .. {}{}", v.min, v.max, unit);
}

// Example: 12345 m gives "km 12.345", with the metres padded to three digits.
std::string km_text(int64_t m) { return fmt::format("km {}.{:03}", m / 1000, m % 1000); }

/// What a position, station or object row says once placed.
void where_it_lands(const TextRow& r, size_t value, const ScenarioFacts& facts, Said& said) {
  const RowKind& kind = *r.kind;
  // Only the first value counts as the row's position, and only when it is named position_m or
  // start_m.
  const bool position = value == 0 && !kind.values.empty() &&
                        (kind.values[0].name == "position_m" || kind.values[0].name == "start_m");
  if (position) {
    // Train-zone rows are looked up in the train text, all others in the line text.
    const RowFact* fact =
        facts.row_at(r.zone == Zone::kTrain ? SourceOrigin::File::kTrainDescription
                                            : SourceOrigin::File::kLineDescription,
                     r.line);
    // A missing fact and a negative cell both mean the row was not placed.
    if (fact == nullptr || fact->cell < 0) {
      said.paragraphs.push_back("placed in no cell: see the diagnostics");
    } else {
      // The kilometre is the one written; the cell is where the writers put
      // the object, which for most kinds is a cell further on.
      const int64_t from = cell_start_m(fact->cell);
      const WholeNumber written = whole_number(r.values[0].text);
      std::string s =
          fmt::format("lands in cell {} ({} m to {} m)", fact->cell, from, from + kCellLengthM);
      // The written kilometre is prefixed only when it reads as a non-negative whole number;
      // otherwise only the cell is told.
      if (written.form == NumberForm::kWhole && written.value >= 0)
        s = fmt::format("at {}, {}", km_text(written.value), s);
      said.paragraphs.push_back(std::move(s));
      // Signals and slow-downs also show their footprint, built from every value of the row as
      // written and the placed cell. An empty footprint adds nothing.
      if (kind.id == RowId::kSignal || kind.id == RowId::kSlowDown) {
        std::vector<std::string> items;
        for (const RowItem& it : r.values) items.emplace_back(it.text);
        const std::string fp = footprint_text(row_footprint(kind.id, items, fact->cell));
        if (!fp.empty()) said.paragraphs.push_back(fp);
      }
    }
  }
  // A station's facts are shown when its position or any text value is hovered. The time part is
  // chosen in order: passed, then no time, then the time itself.
  if (kind.id == RowId::kStation && (position || kind.values[value].type == ValueType::kText)) {
    if (const RouteStation* s = facts.station_at(r.line)) {
      said.paragraphs.push_back(fmt::format(
          "station \"{}\", slot {}, at {} m ({}); its area {} m .. {} m; {}", shown_item(s->name),
          s->slot, s->position_m, km_text(s->position_m), s->area_start_m, s->area_end_m,
          s->passed         ? "the train passes without stopping"
          : s->time.empty() ? "no time"
                            : "time " + s->time));
    }
  }
}

Said value_said(const EditorText& text, const TextRow& r, size_t value,
                const ScenarioFacts* facts) {
  const RowKind& kind = *r.kind;
  const RowValue& v = kind.values[value];
  const RowItem& item = r.values[value];
  Said said;
  const std::string type = v.type == ValueType::kText ? "text" : "whole number";
  said.paragraphs.push_back(fmt::format("{}: {}, {}; value {} of \"{}\"", v.name, type,
                                        range_text(v), value + 1, kind.key));
  said.paragraphs.emplace_back(v.effect);
  if (v.type != ValueType::kText) {
    const WholeNumber n = whole_number(item.text);
    // A number that does not read whole makes the builder fail. One or two suggestions are named;
    // any other count of suggestions names none.
    if (n.form != NumberForm::kWhole) {
      std::string s =
          fmt::format("\"{}\" is no whole number: the builder fails to read it (code {})",
                      shown_item(item.text), kReadFailure);
      const std::vector<int64_t> near =
          whole_number_suggestions(item.text, value_step(kind.id, v.name));
      if (near.size() == 1) s += fmt::format("; write {}", near[0]);
      if (near.size() == 2) s += fmt::format("; write {} or {}", near[0], near[1]);
      said.paragraphs.push_back(std::move(s));
    } else {
      // Every numeric value of the row that reads whole is gathered, and text and unreadable
      // values are left empty. kept_as and stored_otherwise take the whole row's values.
      std::vector<std::optional<int64_t>> values;
      for (size_t k = 0; k < r.values.size(); ++k) {
        std::optional<int64_t> x;
        if (kind.values[k].type != ValueType::kText) {
          const WholeNumber w = whole_number(r.values[k].text);
          if (w.form == NumberForm::kWhole) x = w.value;
        }
        values.push_back(x);
      }
      const std::string unit = v.unit.empty() ? "" : " " + std::string(v.unit);
      // Three cases, checked in order: the value is outside the kind's range, it is stored as
      // something else given the rows above (from the lint), or it is stored as written.
      if (n.value < v.min || n.value > v.max) {
        said.paragraphs.push_back(
            fmt::format("{}{} is outside its range: the builder accepts it silently{}", n.value,
                        unit, kept_as(kind.id, v.name, n.value, values)));
      } else if (std::optional<std::string> stored = stored_otherwise(
                     kind.id, v.name, n.value, values, context_before(text.lint().rows, r.line))) {
        said.paragraphs.push_back(std::move(*stored));
      } else {
        said.paragraphs.push_back(fmt::format("stored as written: {}{}", n.value, unit));
      }
    }
  }
  if (facts != nullptr) where_it_lands(r, value, *facts, said);
  return said;
}

Said key_said(const TextRow& r) {
  Said said;
  const std::string key = shown_item(r.key.text);
  // Start, separator and known-kind rows take their text from the zone rules or the kind's
  // reference. A header is told whether a zone writes it, with a suggestion when none does.
  switch (r.role) {
    case RowRole::kPreamble:
      said.paragraphs.push_back(
          "before \"[generale]\": the readers read nothing of the text up to there");
      break;
    case RowRole::kStart:
      said.paragraphs.push_back(fmt::format("\"{}\": {}", key, zone_rules(*r.zone).starts));
      break;
    case RowRole::kSeparator:
      said.paragraphs.push_back(std::string(zone_rules(*r.zone).hyphen_rule));
      break;
    case RowRole::kHeader:
      if (const ZoneRules* z = header_line_zone(r.key.text)) {
        said.paragraphs.push_back(fmt::format(
            "\"{}\": a header line of the {}; it means nothing to the readers, which only look "
            "for key words",
            key, z->title));
      } else {
        std::string s = fmt::format("\"{}\": no header the carried texts write", key);
        if (const std::optional<std::string> near = header_suggestion(r.key.text))
          s += fmt::format("; did you mean \"{}\"?", *near);
        said.paragraphs.push_back(std::move(s));
      }
      if (r.zone == Zone::kLineFeature) {
        said.paragraphs.push_back(fmt::format("{}: {}", zone_rules(Zone::kLineFeature).title,
                                              zone_rules(Zone::kLineFeature).starts));
      }
      break;
    case RowRole::kRow:
      if (r.kind != nullptr) {
        // A known kind's reference text is given as a block, kept as written.
        said.block = row_kind_text(*r.kind);
      } else {
        said.paragraphs.push_back(
            fmt::format("unknown key word \"{}\": the builder ignores this row{}", key,
                        did_you_mean(key_word_suggestions(*r.zone, r.key.text))));
      }
      break;
  }
  return said;
}

bool under(const RowItem& item, int column) {
  // A cursor just past an item still points at it.
  return column >= item.column && column <= std::max(item.end_column, item.column + 1);
}

}  // namespace

std::optional<HoverText> hover(const EditorText& text, TextPlace at, const ScenarioFacts* facts) {
  const std::optional<TextRow> r = text.row(at.line);
  if (!r) return std::nullopt;
  // The key is tried first, whatever the row's role; values and extras are tried only for a row of
  // a known kind.
  if (under(r->key, at.column)) return hover_text(text, at.line, r->key, key_said(*r));
  if (r->role != RowRole::kRow || r->kind == nullptr) return std::nullopt;
  for (size_t k = 0; k < r->values.size(); ++k) {
    if (under(r->values[k], at.column))
      return hover_text(text, at.line, r->values[k], value_said(text, *r, k, facts));
  }
  // Extras are tried last, only when no value is under the cursor.
  for (const RowItem& extra : r->extra) {
    if (under(extra, at.column)) {
      Said said;
      said.paragraphs.push_back(
          fmt::format("an item past the {} values of \"{}\": the builder reads it as the next key",
                      r->kind->values.size(), r->kind->key));
      return hover_text(text, at.line, extra, said);
    }
  }
  return std::nullopt;
}

}  // namespace scenario::authoring
