/*
 * Implements the `times` subcommand. It reads both description texts, lints the train text,
 * derives a Schedule of legs between stopping stations at the given running rates, and prints that
 * schedule as an aligned table or as JSON. The exit status comes after printing and depends on the
 * legs alone: a leg whose fastest run exceeds its scheduled time gives kExitProblem. print_text
 * also takes the lint result, only to say whether the row that left the speeds unknown is a speed
 * or a slow-down row.
 */
#include "tools/times/times_command.h"

#include <fmt/format.h>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cmath>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <vector>

#include "authoring/check/lint.h"
#include "authoring/timetable/schedule.h"
#include "tools/exit_status.h"
#include "tools/running_options.h"
#include "tools/text_inputs.h"
#include "tools/tool_files.h"

namespace scenario::tools {

namespace {

using authoring::Leg;
using authoring::RunningRates;
using authoring::Schedule;

// Held as UTF-8 bytes, so width() counts the dash as one character.
constexpr std::string_view kNone = "\xE2\x80\x94";  // "—": no figure

/// The slack as a share of the fastest run, to one decimal; nothing for a
/// run of no time.
std::optional<double> share_of(int64_t slack_s, int64_t fastest_s) {
  // A fastest run of 0 s would divide by zero, so it gets no share, and neither does a negative
  // one.
  if (fastest_s <= 0) return std::nullopt;
  // Gives a percentage to one decimal. Slack 30 s over a fastest 400 s gives 1000*30/400 = 75,
  // which becomes 7.5. Slack -12 s over 300 s gives -4.0.
  return std::round(1000.0 * static_cast<double>(slack_s) / static_cast<double>(fastest_s)) / 10;
}

std::string why_not_judged(const std::string& rule) {
  // Any rule other than station-order is worded as a time going backwards.
  return rule == "station-order" ? fmt::format("stations out of order ({})", rule)
                                 : fmt::format("a time going backwards ({})", rule);
}

/// Characters, not bytes, so that names with accents line up.
size_t width(std::string_view utf8) {
  // Counts every byte that is not a UTF-8 continuation byte (10xxxxxx), so "é", two bytes, counts
  // as one.
  return static_cast<size_t>(std::count_if(utf8.begin(), utf8.end(), [](char c) {
    return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  }));
}

std::string padded(const std::string& s, size_t w, bool right) {
  // A cell already as wide as the column, or wider, gets no fill instead of an underflowing count.
  const std::string fill(w > width(s) ? w - width(s) : 0, ' ');
  return right ? fill + s : s + fill;
}

/// "the speed row at PATH:LINE", or the slow-down row.
std::string faulty_row(const authoring::LintResult& train, int line, const std::string& path) {
  // When no linted row has that line, the row is called the speed row.
  const auto row = std::find_if(train.rows.begin(), train.rows.end(),
                                [&](const authoring::LintedRow& r) { return r.line == line; });
  const bool slow = row != train.rows.end() && row->kind == RowId::kSlowDown;
  return fmt::format("the {} row at {}:{}", slow ? "slow-down" : "speed", path, line);
}

std::string named(const std::string& name) {
  return name.empty() ? std::string("(no name)") : name;
}

std::string leg_name(const Leg& leg) {
  return named(leg.from_name) + " \xE2\x86\x92 " + named(leg.to_name);
}

std::string counted(size_t n, std::string_view what) {
  return fmt::format("{} {}{}", n, what, n == 1 ? "" : "s");
}

void print_text(const Schedule& s, const authoring::LintResult& train, const RunningRates& rates,
                const std::string& train_path, std::ostream& out) {
  out << "legs between the stations where the train stops (" << train_path << "); "
      << rates_in_words(rates) << "\n";
  if (s.legs.empty()) {
    out << "no leg: fewer than two stations with a time\n";
    return;
  }
  std::vector<std::vector<std::string>> rows;
  std::vector<std::string> tails;
  // rows and tails run in step, one tail per row, so the header gets an empty tail.
  rows.push_back({"from", "to", "distance", "scheduled", "fastest", "slack", "share"});
  tails.emplace_back();
  // Sums the metres without a speed limit over judged legs only, for the footnote.
  int64_t unlimited_m = 0;
  std::vector<std::string> without_slack;
  size_t unjudged = 0;
  for (const Leg& leg : s.legs) {
    std::vector<std::string> row{named(leg.from_name), named(leg.to_name),
                                 fmt::format("{} m", leg.to_m - leg.from_m),
                                 fmt::format("{} s", leg.scheduled_s)};
    std::string tail;
    if (leg.fastest_s) {
      const int64_t slack = leg.scheduled_s - *leg.fastest_s;
      const std::optional<double> share = share_of(slack, *leg.fastest_s);
      // The asterisk ties this fastest run to the footnote about track without a speed limit.
      row.push_back(fmt::format("{} s{}", *leg.fastest_s, leg.unlimited_m > 0 ? "*" : ""));
      row.push_back(fmt::format("{} s", slack));
      row.push_back(share ? fmt::format("{:.1f} %", *share) : std::string(kNone));
      unlimited_m += leg.unlimited_m;
      // Zero slack is listed among the legs without slack, but only a negative one changes the
      // exit status in run_times.
      if (slack <= 0) {
        tail = slack == 0 ? "  no slack" : "  too fast";
        without_slack.push_back(leg_name(leg));
      }
    } else {
      // The fastest, slack and share cells take the dash, so every row has the header's seven
      // cells.
      for (int k = 0; k < 3; ++k) row.emplace_back(kNone);
      // A leg without a fastest run and without a rule gets no tail here; the note after the table
      // covers it.
      if (!leg.not_judged.empty()) tail = "  not judged: " + why_not_judged(leg.not_judged);
      ++unjudged;
    }
    rows.push_back(std::move(row));
    tails.push_back(std::move(tail));
  }
  std::vector<size_t> widths(rows.front().size(), 0);
  for (const auto& row : rows) {
    for (size_t c = 0; c < row.size(); ++c) widths[c] = std::max(widths[c], width(row[c]));
  }
  for (size_t r = 0; r < rows.size(); ++r) {
    std::string line;
    for (size_t c = 0; c < rows[r].size(); ++c) {
      if (c > 0) line += "  ";
      // from and to are padded on the right, and the figures from distance onward are padded on
      // the left, so numbers line up at their ends.
      line += padded(rows[r][c], widths[c], c >= 2);
    }
    out << line << tails[r] << "\n";
  }
  if (unlimited_m > 0) {
    out << "* " << unlimited_m << " m without a speed limit "
        << (rates.bounded() ? "count at the rates alone" : "take no time at unbounded rates")
        << "\n";
  }
  // An unjudged leg without a rule is one whose fastest run could not be worked out.
  // speeds_unknown_at then gives the row to blame.
  const bool speeds_unknown = std::any_of(s.legs.begin(), s.legs.end(), [](const Leg& leg) {
    return leg.not_judged.empty() && !leg.fastest_s;
  });
  if (speeds_unknown) {
    out << "no fastest run while " << faulty_row(train, s.speeds_unknown_at, train_path)
        << " has a fault (scenario_tool check tells it)\n";
  }
  // Picks the summary. With 5 legs, 2 of them unjudged and none without slack, judged is 3 and the
  // line reads "3 legs judged, each with slack; 2 not judged".
  const size_t judged = s.legs.size() - unjudged;
  std::string summary;
  if (!without_slack.empty()) {
    summary = counted(without_slack.size(), "leg") + " without slack: ";
    for (size_t k = 0; k < without_slack.size(); ++k) {
      summary += (k > 0 ? ", " : "") + without_slack[k];
    }
  } else if (judged == 0) {
    summary = counted(s.legs.size(), "leg") + ", none judged";
  } else if (unjudged == 0) {
    summary = counted(judged, "leg") + ", each with slack";
  } else {
    summary = counted(judged, "leg") + " judged, each with slack";
  }
  // When no leg is judged, the suffix is left out, since "none judged" already says it.
  if (unjudged > 0 && judged > 0) summary += fmt::format("; {} not judged", unjudged);
  out << summary << "\n";
}

void print_json(const Schedule& s, const RunningRates& rates, const std::string& train_path,
                std::ostream& out) {
  using Json = nlohmann::ordered_json;
  // An infinite rate stands for an unbounded one. JSON has no infinity, so it is written as null.
  const auto rate = [](double r) { return std::isinf(r) ? Json(nullptr) : Json(r); };
  Json j;
  j["train_text"] = train_path;
  j["accel_mps2"] = rate(rates.accel_mps2);
  j["brake_mps2"] = rate(rates.brake_mps2);
  j["dwell_s"] = rates.dwell_s;
  j["legs"] = Json::array();
  for (const Leg& leg : s.legs) {
    Json l;
    l["from"] = leg.from_name;
    l["from_line"] = leg.from_row->line;
    l["from_m"] = leg.from_m;
    l["to"] = leg.to_name;
    l["to_line"] = leg.to_row->line;
    l["to_m"] = leg.to_m;
    l["distance_m"] = leg.to_m - leg.from_m;
    l["scheduled_s"] = leg.scheduled_s;
    l["dwell_s"] = leg.dwell_s;
    // These keys are set to null first so that every leg object has the same keys in the same
    // order, because ordered_json keeps insertion order.
    l["fastest_run_s"] = nullptr;
    l["slack_s"] = nullptr;
    l["slack_percent"] = nullptr;
    if (leg.fastest_s) {
      const int64_t slack = leg.scheduled_s - *leg.fastest_s;
      l["fastest_run_s"] = *leg.fastest_s;
      l["slack_s"] = slack;
      // slack_percent stays null for a fastest run of 0 s or less.
      if (const std::optional<double> share = share_of(slack, *leg.fastest_s)) {
        l["slack_percent"] = *share;
      }
    }
    l["unlimited_m"] = leg.unlimited_m;
    l["not_judged"] = leg.not_judged.empty() ? Json(nullptr) : Json(leg.not_judged);
    j["legs"].push_back(std::move(l));
  }
  j["speeds_unknown_at"] = nullptr;
  // Only a positive line is reported; otherwise the key stays null.
  if (s.speeds_unknown_at > 0) {
    j["speeds_unknown_at"] = Json{{"file", train_path}, {"line", s.speeds_unknown_at}};
  }
  out << j.dump(2) << "\n";
}

}  // namespace

int run_times(const std::string& line_text_path, const std::string& train_text_path,
              const RunningRates& rates, TimesFormat format, std::ostream& out, std::ostream& err) {
  std::string line_text, train_text;
  // The line text says nothing of the times, but a command of the two texts
  // reads both, so that a missing one is named the same way everywhere.
  if (const int status = read_description("line description", line_text_path, &line_text, err);
      status != 0) {
    return status;
  }
  if (const int status = read_description("train description", train_text_path, &train_text, err);
      status != 0) {
    return status;
  }
  const authoring::LintResult train =
      authoring::lint_text(SourceOrigin::File::kTrainDescription, train_text);
  const Schedule s = authoring::schedule_of(train, rates, false);
  if (format == TimesFormat::kJson) {
    print_json(s, rates, train_text_path, out);
  } else {
    print_text(s, train, rates, train_text_path, out);
  }
  // Only a fastest run strictly longer than the schedule fails. Unjudged legs and legs with 0 s
  // slack never do.
  const bool too_fast = std::any_of(s.legs.begin(), s.legs.end(), [](const Leg& leg) {
    return leg.fastest_s && *leg.fastest_s > leg.scheduled_s;
  });
  return too_fast ? kExitProblem : kExitClean;
}

Runner add_times_command(CLI::App& app, const ToolContext& context) {
  struct Options {
    TextArguments texts;
    std::string format = "text";
    RunningRates rates;
  };
  const auto o = std::make_shared<Options>();
  CLI::App* cmd = app.add_subcommand(
      "times", "List the legs between the stops: distance, scheduled time, fastest run, slack");
  add_texts_option(cmd, o->texts);
  cmd->add_option("--format", o->format, "text or json")
      ->check(CLI::IsMember({"text", "json"}))
      ->capture_default_str();
  add_running_options(cmd, o->rates);
  return [o, context] {
    TextInputs in;
    // Whether the texts are a folder or two paths is settled only at run time, after CLI11 has
    // filled o->texts.
    if (const int status = text_inputs(o->texts, &in, context.err); status != 0) return status;
    return run_times(in.line_text_path, in.train_text_path, o->rates,
                     o->format == "json" ? TimesFormat::kJson : TimesFormat::kText, context.out,
                     context.err);
  };
}

}  // namespace scenario::tools
