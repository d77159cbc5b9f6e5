/*
 * Offers key-word and header completions for the item a cursor sits on in a description text.
 * section_kinds reads two texts with the row reader and records which row kinds follow each
 * header; carried_section_kinds does this once for the carried scenario and keeps the result.
 * completions first decides whether the cursor is in key position and what range an accepted item
 * replaces. It then lists the zone's kinds, with those already written under the current header
 * first, followed by the zone's header lines and "[fine]".
 */
#include "authoring/editor/completion.h"

#include <algorithm>

#include "authoring/reference/format_reference.h"
#include "sources/scenario_data.h"
#include "sources/text_writer.h"

namespace scenario::authoring {
namespace {

std::string lowered(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = lower_ascii(c);
  return out;
}

// Each start or header row opens a fresh entry, so a header written twice gets two entries and
// under() finds the first. Rows before any header have no entry and are dropped, and a kind
// already listed under the entry is not added again.
void add_kinds(SectionKinds& out, SourceOrigin::File file, std::string_view text) {
  TextRowReader reader(file, text);
  TextRow r;
  std::vector<RowId>* under = nullptr;
  while (reader.next(r)) {
    if (r.role == RowRole::kStart || r.role == RowRole::kHeader) {
      out.by_header.emplace_back(lowered(r.key.text), std::vector<RowId>{});
      under = &out.by_header.back().second;
    } else if (r.role == RowRole::kRow && r.kind != nullptr && under != nullptr &&
               std::find(under->begin(), under->end(), r.kind->id) == under->end()) {
      under->push_back(r.kind->id);
    }
  }
}

/// "$", "}" and "\" stand for themselves in a snippet only when escaped.
std::string snippet_escaped(std::string_view s) {
  std::string out;
  for (const char c : s) {
    if (c == '$' || c == '}' || c == '\\') out += '\\';
    out += c;
  }
  return out;
}

Completion kind_completion(const RowKind& k) {
  Completion c;
  c.label = std::string(k.key);
  for (const RowValue& v : k.values) {
    if (!c.detail.empty()) c.detail += ", ";
    c.detail += v.name;
  }
  c.documentation = row_kind_text(k);
  // The example's values, read as the readers read them, so that an
  // accepted row reads as the carried one.
  LineItems items(k.example);
  // Skips the example's first item, the key word, so the loop below starts at the first value.
  items.text();
  c.snippet = snippet_escaped(k.key);
  c.plain = std::string(k.key);
  // The example may hold fewer items than the kind has values, and the snippet stops at the last
  // one read. With values position_m and speed_kmh and example values 0 and 100, the snippet ends
  // ", ${1:0}, ${2:100}".
  int n = 0;
  for (const RowValue& v : k.values) {
    if (items.at_end()) break;
    const RowItem it = v.type == ValueType::kText ? items.text() : items.number();
    c.snippet += ", ${" + std::to_string(++n) + ":" + snippet_escaped(it.text) + "}";
    c.plain += ", " + std::string(it.text);
  }
  return c;
}

Completion header_completion(std::string_view header, std::string_view zone_title) {
  Completion c;
  c.label = std::string(header);
  c.detail = std::string(zone_title);
  c.snippet = snippet_escaped(header);
  c.plain = c.label;
  c.header = true;
  return c;
}

}  // namespace

// Matching ignores ASCII case. When a header is repeated the first entry wins, which is the line
// text's when both texts write it.
const std::vector<RowId>* SectionKinds::under(std::string_view header) const {
  const std::string h = lowered(header);
  for (const auto& [name, kinds] : by_header) {
    if (name == h) return &kinds;
  }
  return nullptr;
}

SectionKinds section_kinds(std::string_view line_text, std::string_view train_text) {
  SectionKinds out;
  add_kinds(out, SourceOrigin::File::kLineDescription, line_text);
  add_kinds(out, SourceOrigin::File::kTrainDescription, train_text);
  return out;
}

const SectionKinds& carried_section_kinds() {
  static const SectionKinds kinds = [] {
    const std::string line = text_file_bytes(carried_scenario().line_description);
    const std::string train = text_file_bytes(carried_scenario().train_description);
    return section_kinds(line, train);
  }();
  return kinds;
}

Completions completions(const EditorText& text, TextPlace at, const SectionKinds& kinds) {
  Completions out;
  out.replace = {at, at};
  const std::string_view line = text.line(at.line);
  const size_t cursor = std::min(line.size(), static_cast<size_t>(std::max(at.column, 1) - 1));
  if (at.line < 1 || at.line > std::max(text.line_count(), 1) ||
      line.substr(0, cursor).find(',') != std::string_view::npos) {
    return out;
  }
  // The first item, up to its comma: what the accepted key word replaces.
  const size_t from = std::min(line.find_first_not_of(" \t"), cursor);
  size_t to = std::min(line.find(','), line.size());
  while (to > from && (line[to - 1] == ' ' || line[to - 1] == '\t')) --to;
  out.replace = {{at.line, static_cast<int>(from) + 1},
                 {at.line, static_cast<int>(std::max(to, cursor)) + 1}};

  const std::optional<Zone> zone = text.zone_before(at.line);
  if (!zone) {
    out.items.push_back(header_completion("[generale]", zone_rules(Zone::kTrain).title));
    return out;
  }
  // The kinds written under this header first, then the rest in the order
  // of the zone's key tests.
  std::vector<RowId> order;
  // On the header's own line nothing is put first. Kinds written under this header in another zone
  // are filtered out.
  if (const TextSection* s = text.section_at(at.line); s != nullptr && s->line != at.line) {
    if (const std::vector<RowId>* written = kinds.under(s->header)) {
      for (const RowId id : *written) {
        if (row_kind(id).zone == *zone) order.push_back(id);
      }
    }
  }
  for (const RowKind& k : row_kinds(*zone)) {
    if (std::find(order.begin(), order.end(), k.id) == order.end()) order.push_back(k.id);
  }
  for (const RowId id : order) out.items.push_back(kind_completion(row_kind(id)));
  // The headers: a line text's general section ends at the first header,
  // which opens the features.
  std::vector<Zone> header_zones{*zone};
  if (*zone == Zone::kLineGeneral) header_zones.push_back(Zone::kLineFeature);
  std::vector<std::string_view> seen;
  for (const Zone z : header_zones) {
    for (const std::string_view h : zone_rules(z).header_lines) {
      if (h == "[generale]" || std::find(seen.begin(), seen.end(), h) != seen.end()) continue;
      seen.push_back(h);
      out.items.push_back(header_completion(h, zone_rules(z).title));
    }
  }
  // "[fine]" is added unless a zone already lists it as a header line.
  if (std::find(seen.begin(), seen.end(), "[fine]") == seen.end())
    out.items.push_back(header_completion("[fine]", "the end of the text"));
  return out;
}

}  // namespace scenario::authoring
