/*
 * Holds one description text as bytes, with its lines as views into them, and indexes it once:
 * where the zone changes and where each section opens. row() and section_at() answer later queries
 * from those indexes; row() re-reads a single line in the zone that zone_before gives it.
 */
#include "authoring/editor/editor_text.h"

#include <algorithm>

#include "sources/text_lines.h"

namespace scenario::authoring {

EditorText::EditorText(SourceOrigin::File file, std::string bytes)
    : file_(file), bytes_(std::move(bytes)), lines_(split_lines(bytes_)) {
  // One pass records where the zone changes and where each section opens;
  // a row is read again, on its own, when a feature asks for it.
  const bool line_text = file == SourceOrigin::File::kLineDescription;
  std::optional<Zone> zone;
  zones_.emplace_back(1, zone);
  TextRow r;
  for (size_t k = 0; k < lines_.size(); ++k) {
    const int n = static_cast<int>(k) + 1;
    const std::optional<Zone> before = zone;
    if (!read_line_row(lines_[k], n, line_text, zone, r)) continue;
    if (zone != before) zones_.emplace_back(n + 1, zone);
    if ((r.role == RowRole::kStart || r.role == RowRole::kHeader) && r.zone) {
      if (!sections_.empty()) sections_.back().last_line = n - 1;
      // last_line is the text's last line until the next section closes it at the line before its
      // own.
      sections_.push_back({n, line_count(), r.key.text, *r.zone});
    }
  }
}

std::string_view EditorText::line(int n) const {
  if (n < 1 || n > line_count()) return {};
  return lines_[static_cast<size_t>(n - 1)];
}

std::optional<Zone> EditorText::zone_before(int n) const {
  const auto after = std::upper_bound(zones_.begin(), zones_.end(), n,
                                      [](int v, const auto& z) { return v < z.first; });
  if (after == zones_.begin()) return std::nullopt;
  return std::prev(after)->second;
}

std::optional<TextRow> EditorText::row(int n) const {
  if (n < 1 || n > line_count()) return std::nullopt;
  std::optional<Zone> zone = zone_before(n);
  TextRow r;
  if (!read_line_row(line(n), n, file_ == SourceOrigin::File::kLineDescription, zone, r))
    return std::nullopt;
  return r;
}

const TextSection* EditorText::section_at(int n) const {
  const auto after = std::upper_bound(sections_.begin(), sections_.end(), n,
                                      [](int v, const TextSection& s) { return v < s.line; });
  if (after == sections_.begin()) return nullptr;
  return &*std::prev(after);
}

const LintResult& EditorText::lint() const {
  if (!lint_) lint_ = std::make_unique<LintResult>(lint_text(file_, bytes_));
  return *lint_;
}

}  // namespace scenario::authoring
