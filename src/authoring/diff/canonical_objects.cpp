#include "authoring/diff/canonical_objects.h"

#include <algorithm>

#include "authoring/diff/change_words.h"
#include "authoring/diff/scenario_diff.h"
#include "authoring/diff/scenario_objects.h"
#include "authoring/text/text_encoding.h"

namespace scenario::authoring {
namespace {

/// A text value quoted, unambiguous whatever it holds: `"` and `\` are
/// escaped, control characters written as \xNN. Never cut: a cut would
/// hide a change from a line diff.
std::string quoted(std::string_view cp1252) {
  std::string escaped;
  for (char c : cp1252_to_utf8(cp1252)) {
    if (c == '"' || c == '\\') escaped += '\\';
    escaped += c;
  }
  return "\"" + escape_controls(escaped) + "\"";
}

std::string item_text(std::string_view cp1252) { return escape_controls(cp1252_to_utf8(cp1252)); }

std::string values_text(const SceneObject& o) {
  std::string s;
  for (const NamedValue& v : o.values) {
    if (o.kind == RowId::kStation && v.name == "name") continue;
    if (!s.empty()) s += ", ";
    s += v.name;
    s += ' ';
    if (const int64_t* n = std::get_if<int64_t>(&v.value)) {
      s += std::to_string(*n);
    } else {
      s += quoted(std::get<std::string>(v.value));
    }
  }
  return s;
}

std::string object_line(const SceneObject& o) {
  const bool curve = o.kind == RowId::kCurve;
  std::string s = curve ? "curva" : std::string(row_kind(o.kind).key);
  if (o.at_m) s += " km " + km_text(*o.at_m);
  if (o.kind == RowId::kStation) s += " " + quoted(o.name);
  s += ":";
  std::string values = values_text(o);
  if (curve && o.curve) {
    const std::string side = o.curve->left_hand ? "left" : "right";
    values = side + ", class " + std::to_string(o.curve->curve_class) +
             (values.empty() ? "" : ", " + values);
  }
  if (!values.empty()) s += " " + values;
  return s;
}

/// Kinds the builder reads in any order: sorted by position, so that
/// moving a row in the text is no change. The others keep text order,
/// where a reordering means something.
bool any_order(RowId kind) {
  return kind == RowId::kSignal || kind == RowId::kSpeedBoards || kind == RowId::kSlowDown ||
         kind == RowId::kAbbattimento;
}

}  // namespace

std::vector<std::string> canonical_lines(SourceOrigin::File file, std::string_view text) {
  const TextObjects objects = objects_of(file, text);
  std::vector<std::string> lines;
  const std::string_view what = file == SourceOrigin::File::kLineDescription ? "line description"
                                : file == SourceOrigin::File::kTrainDescription
                                    ? "train description"
                                    : "text";
  lines.push_back("# " + std::string(what) +
                  ": one line per object, by kind in route order (scenario_tool objects)");
  for (const SceneObject& o : objects.objects) {
    if (section_of(o.kind) == Section::kGeneral) lines.push_back(object_line(o));
  }
  for (const RowKind& kind : row_kinds()) {
    if (section_of(kind.id) == Section::kGeneral) continue;
    std::vector<const SceneObject*> of_kind;
    for (const SceneObject& o : objects.objects)
      if (o.kind == kind.id) of_kind.push_back(&o);
    if (any_order(kind.id)) {
      // Unreadable positions first, as written.
      std::stable_sort(
          of_kind.begin(), of_kind.end(),
          [](const SceneObject* a, const SceneObject* b) { return a->at_m < b->at_m; });
    }
    for (const SceneObject* o : of_kind) lines.push_back(object_line(*o));
  }
  for (const UnreadRow& row : objects.unrecognised) {
    std::string s = "rows no reader takes:";
    for (size_t k = 0; k < row.items.size(); ++k) s += (k ? ", " : " ") + item_text(row.items[k]);
    lines.push_back(std::move(s));
  }
  return lines;
}

}  // namespace scenario::authoring
