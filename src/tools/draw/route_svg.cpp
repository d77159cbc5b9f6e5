/*
 * Renders a compiled route (cell grid, station table and optional line plan) as one SVG document.
 * route_svg hands the files to Drawing, which builds a RouteModel once and then lays out panels
 * from top to bottom: plan view, gradient, speed, adhesion, rows of marks, stations and a
 * kilometre axis. Each panel method takes the current y and returns the y below what it drew. All
 * elements accumulate in a single Svg body that is wrapped in the svg header only at the end, once
 * the total height is known. Labels is a greedy overlap check kept per panel, so crowded labels
 * are left out and, for station names, counted in a note.
 */
#include "tools/draw/route_svg.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <functional>

#include "authoring/route/cell_values.h"
#include "authoring/route/palette.h"
#include "authoring/route/route_model.h"
#include "authoring/text/text_encoding.h"

namespace scenario::tools {

using authoring::kGridLine;
using authoring::kInk;
using authoring::kLabelLeader;
using authoring::kPanelEdge;
using authoring::kPanelFill;
using authoring::kPlanRamp;
using authoring::kRowRule;
using authoring::kSmallText;
using authoring::kZeroLine;
using authoring::plan_points;
using authoring::route_colour;
using authoring::route_model;
using authoring::RouteModel;
using authoring::RouteProfiles;
using authoring::RouteStation;
using authoring::Run;
using authoring::SlowDownSpan;
using authoring::xml_text;
namespace {

// The plot runs from x = kLeft to kWidth - kRight, that is 120 to 1370, so kPlotWidth is 1250 px.
constexpr double kWidth = 1400;
constexpr double kLeft = 120;
constexpr double kTitleX = 10;
constexpr double kRight = 30;
constexpr double kPlotWidth = kWidth - kLeft - kRight;
// No font metrics are measured: every label's width is estimated from its byte count times this
// value, and the overlap boxes rest on that estimate.
constexpr double kCharWidth = 7.0;  // of the 11 px sans-serif labels, capitals included
constexpr double kLabelHeight = 12;

// One decimal place for every coordinate keeps the file small.
std::string num(double v) { return fmt::format("{:.1f}", v); }

// A text's fill colour and any further attributes, as Svg::text takes them.
std::string fill(std::string_view colour, std::string_view more = "") {
  return fmt::format(" fill=\"{}\"{}", colour, more);
}

// Whole kilometres print without decimals: 3000 gives "3 km", 2500 gives "2.5 km".
std::string km_text(int64_t metres) {
  if (metres % 1000 == 0) return fmt::format("{} km", metres / 1000);
  return fmt::format("{:.1f} km", static_cast<double>(metres) / 1000.0);
}

// A tick spacing from a 1-2-5 series that gives at most `max_ticks` ticks
// over `length_m`.
int64_t tick_step(double length_m, double max_ticks) {
  // The first step, smallest first, for which length / step does not exceed max_ticks is taken.
  // For 87 km and 30 ticks: 87000/2000 = 43.5 is too many, and 87000/5000 = 17.4 fits, so the step
  // is 5000. When no step fits, the largest is returned.
  static constexpr int64_t kSteps[] = {500,   1000,   2000,   5000,   10000,  20000,  25000,
                                       50000, 100000, 200000, 250000, 500000, 1000000};
  for (const int64_t s : kSteps) {
    if (length_m / static_cast<double>(s) <= max_ticks) return s;
  }
  return 1000000;
}

struct Box {
  double x0, y0, x1, y1;
};

// Greedy label placement: a label that would overlap one already placed is
// left out, which is what keeps a 1000 km route readable.
class Labels {
 public:
  // Strict comparisons mean boxes that only touch at an edge do not overlap. Each call scans every
  // box placed so far.
  bool place(const Box& b) {
    for (const Box& o : boxes_) {
      if (b.x0 < o.x1 && o.x0 < b.x1 && b.y0 < o.y1 && o.y0 < b.y1) return false;
    }
    boxes_.push_back(b);
    return true;
  }

 private:
  std::vector<Box> boxes_;
};

// One byte per code page 1252 character, so the byte count is the character count.
double text_width(const std::string& s) { return static_cast<double>(s.size()) * kCharWidth; }

class Svg {
 public:
  void line(double x0, double y0, double x1, double y1, std::string_view stroke, double width) {
    body_ += fmt::format(
        "<line x1=\"{}\" y1=\"{}\" x2=\"{}\" y2=\"{}\" stroke=\"{}\" stroke-width=\"{}\"/>\n",
        num(x0), num(y0), num(x1), num(y1), stroke, num(width));
  }
  // The width is floored at 0.5 so that a zero-width area still shows.
  void rect(double x, double y, double w, double h, std::string_view fill,
            std::string_view stroke) {
    body_ += fmt::format(
        "<rect x=\"{}\" y=\"{}\" width=\"{}\" height=\"{}\" fill=\"{}\" stroke=\"{}\"/>\n", num(x),
        num(y), num(std::max(w, 0.5)), num(h), fill, stroke);
  }
  void circle(double x, double y, double r, std::string_view fill) {
    body_ += fmt::format("<circle cx=\"{}\" cy=\"{}\" r=\"{}\" fill=\"{}\"/>\n", num(x), num(y),
                         num(r), fill);
  }
  // Every text drawn comes from the compiled files, one byte per character.
  void text(double x, double y, const std::string& raw_cp1252, std::string_view anchor = "start",
            std::string_view extra = "") {
    // `extra` is inserted verbatim after text-anchor, so it must begin with a space, as fill() and
    // the literal styles do. xml_text turns the raw code page bytes into escaped text.
    body_ += fmt::format("<text x=\"{}\" y=\"{}\" text-anchor=\"{}\"{}>{}</text>\n", num(x), num(y),
                         anchor, extra, xml_text(raw_cp1252));
  }
  void polyline(const std::vector<std::pair<double, double>>& pts, std::string_view stroke,
                double width) {
    // With fewer than two points nothing is emitted.
    if (pts.size() < 2) return;
    body_ += fmt::format(
        "<polyline fill=\"none\" stroke=\"{}\" stroke-width=\"{}\" stroke-linejoin=\"round\" "
        "points=\"",
        stroke, num(width));
    for (size_t i = 0; i < pts.size(); ++i) {
      if (i != 0) body_ += ' ';
      body_ += num(pts[i].first) + "," + num(pts[i].second);
    }
    body_ += "\"/>\n";
  }
  void raw(const std::string& s) { body_ += s; }

  // The white background rect comes before the body so that everything drawn lies over it.
  std::string document(double height) const {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" +
           num(kWidth) + "\" height=\"" + num(height) + "\" viewBox=\"0 0 " + num(kWidth) + " " +
           num(height) +
           "\" font-family=\"sans-serif\" font-size=\"11\">\n"
           "<rect x=\"0\" y=\"0\" width=\"" +
           num(kWidth) + "\" height=\"" + num(height) + "\" fill=\"white\"/>\n" + body_ +
           "</svg>\n";
  }

 private:
  std::string body_;
};

// A station's name and time as both rows of labels show them.
std::string station_label(const RouteStation& s) {
  return s.time.empty() ? s.name : s.name + " " + s.time;
}

// The plan's points, metre by metre, for looking up where a position lies.
struct PlanPoints {
  std::vector<int64_t> metre;
  std::vector<double> x, y;

  // The last point at or before `m`; the first point before the plan starts.
  size_t index_at(int64_t m) const {
    const auto it = std::upper_bound(metre.begin(), metre.end(), m);
    return it == metre.begin() ? 0 : static_cast<size_t>(it - metre.begin() - 1);
  }
};

// The three vectors are filled in step by plan_points' callback, so one index addresses the same
// point in each.
PlanPoints points_of(const PlanFile& plan, int64_t last_m) {
  PlanPoints p;
  plan_points(plan, last_m, [&](int64_t m, double x, double y) {
    p.metre.push_back(m);
    p.x.push_back(x);
    p.y.push_back(y);
  });
  return p;
}

class Drawing {
 public:
  // Members are initialised in declaration order, so model_ is built from the route before
  // axis_end_m_ is copied out of it.
  explicit Drawing(const RouteFiles& route)
      : route_(route),
        model_(route_model(route.cells, route.stations)),
        axis_end_m_(model_.axis_end_m) {}

  // profiles_top is kept so that the axis grid lines span every profile and mark row down to the
  // axis. The final height adds 16 px below the axis labels.
  std::string svg() {
    svg_.text(kLeft, 28, route_.title, "start", " font-size=\"16\" font-weight=\"bold\"");
    double y = 44;
    if (route_.plan) {
      y = plan_view(y) + 30;
    } else {
      svg_.text(kLeft, y + 14, "no line plan file: plan view left out");
      y += 34;
    }
    const double profiles_top = y;
    const RouteProfiles& p = model_.profiles;
    y = step_profile(y, 110, "gradient", p.gradient, route_colour("gradient"), true) + 14;
    y = speed_profile(y, 140) + 14;
    y = step_profile(y, 70, "adhesion", p.adhesion, route_colour("adhesion"), false) + 14;
    y = marks(y);
    y = axis(profiles_top, y);
    return svg_.document(y + 16);
  }

 private:
  // Positions are clamped to the axis, so anything past its end lands on the right edge. For
  // example, with a 50000 m axis, 25000 m maps to 120 + 0.5 × 1250 = 745.
  double mx(double metres) const {
    return kLeft + std::clamp(metres, 0.0, static_cast<double>(axis_end_m_)) /
                       static_cast<double>(axis_end_m_) * kPlotWidth;
  }

  // Where the plan's points land in the picture: one scale for both axes,
  // so that curves keep their shape.
  struct PlanFrame {
    double scale, off_x, off_y, min_x, max_y, span_x, span_y;
    double x(double v) const { return off_x + (v - min_x) * scale; }
    double y(double v) const { return off_y + (max_y - v) * scale; }
  };

  // The scale is the smaller of the two fits, so the limiting axis fills its space less the
  // padding and the other axis is centred. Spans are floored at 1e-9 so that a line straight along
  // one axis does not divide by zero. For spans of 20000 × 5000 m, a 560 px panel and pad 50:
  // min(1150/20000, 460/5000) = 0.0575, the drawing is 287.5 px tall, and off_y = top + 136.25.
  // y() inverts because SVG y grows downward.
  static PlanFrame plan_frame(const PlanPoints& pts, double top, double height, double pad) {
    const auto [min_x, max_x] = std::minmax_element(pts.x.begin(), pts.x.end());
    const auto [min_y, max_y] = std::minmax_element(pts.y.begin(), pts.y.end());
    const double span_x = std::max(*max_x - *min_x, 1e-9);
    const double span_y = std::max(*max_y - *min_y, 1e-9);
    const double scale = std::min((kPlotWidth - 2 * pad) / span_x, (height - 2 * pad) / span_y);
    return {scale,
            kLeft + (kPlotWidth - span_x * scale) / 2,
            top + (height - span_y * scale) / 2,
            *min_x,
            *max_y,
            span_x,
            span_y};
  }

  double plan_view(double top) {
    // The margin beyond the route is no part of the line.
    const PlanPoints pts = points_of(*route_.plan, axis_end_m_);
    constexpr double kHeight = 560;
    svg_.rect(kLeft, top, kPlotWidth, kHeight, kPanelFill, kPanelEdge);
    svg_.text(kTitleX, top + 14, "plan", "start", " font-weight=\"bold\"");
    // The check for two points also keeps minmax_element and index_at away from an empty plan.
    if (pts.metre.size() < 2) {
      svg_.text(kLeft + 10, top + 20, "the line plan holds no points");
      return top + kHeight;
    }
    const PlanFrame f = plan_frame(pts, top, kHeight, 50);
    plan_line(pts, f);
    plan_legend(f, top, kHeight);
    // The note sits below the panel, inside the 30 px gap that svg() leaves after it.
    const size_t unlabelled = plan_labels(pts, f);
    if (unlabelled != 0) {
      svg_.text(kLeft, top + kHeight + 16, unlabelled_note(unlabelled, "on the plan"), "start",
                note_style());
    }
    return top + kHeight;
  }

  static std::string note_style() {
    return fill(route_colour("problem"), " font-style=\"italic\"");
  }

  // A station name that finds no room is counted, never dropped silently.
  std::string unlabelled_note(size_t unlabelled, const char* where) const {
    return fmt::format(
        "{} of {} station names not labelled {} for want of room; `scenario_tool preview` "
        "shows them all",
        unlabelled, model_.stations.size(), where);
  }

  // The line in colours running from the start to the end of the route: a
  // long route crosses itself many times, and only the colour tells which
  // strand leads where.
  void plan_line(const PlanPoints& pts, const PlanFrame& f) {
    // The points are thinned to at most kMaxPlanPoints with stride = ceil((n - 1) / (cap - 1)),
    // and the last point is always kept. For n = 10 and a cap of 4, the stride is 4 and the picks
    // are 0, 4, 8 and 9.
    constexpr size_t kColours = std::size(kPlanRamp);
    const size_t n = pts.metre.size();
    const size_t stride = (n + kMaxPlanPoints - 2) / (kMaxPlanPoints - 1);
    std::vector<size_t> picked;
    for (size_t i = 0; i < n; i += stride) picked.push_back(i);
    if (picked.back() != n - 1) picked.push_back(n - 1);
    for (size_t c = 0; c < kColours; ++c) {
      // The picks are cut into consecutive slices, one per colour. `to` is the next slice's first
      // pick, so neighbouring strands share an endpoint and the line shows no gap. For 4 picks and
      // 2 colours, the slices are 0..2 and 2..3.
      const size_t from = picked.size() * c / kColours;
      const size_t to = std::min(picked.size() - 1, picked.size() * (c + 1) / kColours);
      std::vector<std::pair<double, double>> line;
      for (size_t k = from; k <= to; ++k) {
        line.emplace_back(f.x(pts.x[picked[k]]), f.y(pts.y[picked[k]]));
      }
      svg_.polyline(line, kPlanRamp[c], 2);
    }
  }

  void plan_legend(const PlanFrame& f, double top, double height) {
    // Scale bar: the equal scale is only worth something when it is shown.
    const int64_t bar_m = tick_step(std::max(f.span_x, f.span_y), 8);
    const double bar_px = static_cast<double>(bar_m) * f.scale;
    if (bar_px < kPlotWidth / 2) {
      svg_.line(kLeft + 20, top + height - 20, kLeft + 20 + bar_px, top + height - 20, kInk, 2);
      svg_.text(kLeft + 20, top + height - 26, "scale: " + km_text(bar_m));
    }
    // These labels take the colours at the two ends of the ramp, so they read as the key to the
    // strands.
    svg_.text(kLeft + kPlotWidth - 40, top + height - 12, "start", "end",
              fill(kPlanRamp[0], " font-size=\"10\""));
    svg_.text(kLeft + kPlotWidth - 10, top + height - 12, "end", "end",
              fill(kPlanRamp[std::size(kPlanRamp) - 1], " font-size=\"10\""));
  }

  // Station names and kilometre labels on the plan; returns how many
  // station names found no room.
  size_t plan_labels(const PlanPoints& pts, const PlanFrame& f) {
    Labels labels;
    size_t unlabelled = 0;
    // Stations first: their names matter more than the kilometre labels.
    for (const RouteStation& s : model_.stations) {
      // Each station marks the last plan point at or before its position. Its label takes the
      // first candidate box that lies inside the plot horizontally and overlaps no earlier label.
      // Placing stations first leaves the kilometre labels only the gaps.
      const size_t i = pts.index_at(s.position_m);
      const double x = f.x(pts.x[i]), y = f.y(pts.y[i]);
      svg_.circle(x, y, 4.5, route_colour("station"));
      const std::string label = station_label(s);
      const double w = text_width(label);
      // Beside the dot, then above and below it, then at its corners.
      const Box candidates[] = {
          {x + 8, y - 5, x + 8 + w, y + 7},      {x - 8 - w, y - 5, x - 8, y + 7},
          {x - w / 2, y - 20, x + w / 2, y - 8}, {x - w / 2, y + 9, x + w / 2, y + 21},
          {x + 6, y - 19, x + 6 + w, y - 7},     {x - 6 - w, y - 19, x - 6, y - 7},
          {x + 6, y + 7, x + 6 + w, y + 19},     {x - 6 - w, y + 7, x - 6, y + 19}};
      bool placed = false;
      for (const Box& b : candidates) {
        if (b.x0 < kLeft || b.x1 > kLeft + kPlotWidth) continue;
        if (labels.place(b)) {
          svg_.text(b.x0, b.y1 - 2, label, "start", fill(route_colour("station")));
          placed = true;
          break;
        }
      }
      if (!placed) ++unlabelled;
    }
    // Kilometre marks aim at up to 30 along the route. A dropped kilometre label is not counted,
    // and its dot is drawn anyway.
    const int64_t step = tick_step(static_cast<double>(axis_end_m_), 30);
    for (int64_t m = 0; m <= axis_end_m_; m += step) {
      const size_t i = pts.index_at(m);
      const double x = f.x(pts.x[i]), y = f.y(pts.y[i]);
      svg_.circle(x, y, 2.5, route_colour("board"));
      const std::string t = km_text(m);
      const double w = text_width(t);
      const Box candidates[] = {{x - 6 - w, y - 14, x - 6, y - 2},
                                {x + 6, y + 2, x + 6 + w, y + 14}};
      for (const Box& b : candidates) {
        if (labels.place(b)) {
          svg_.text(b.x0, b.y1 - 2, t, "start", fill(route_colour("board")));
          break;
        }
      }
    }
    return unlabelled;
  }

  struct Scale {
    double top, height, lo, hi;
    // lo maps to the panel's bottom edge and hi to its top.
    double y(double v) const { return top + height - (v - lo) / (hi - lo) * height; }
  };

  Scale panel(double top, double height, const std::string& title, double lo, double hi,
              const std::string& unit) {
    // A flat profile would divide by zero: lo = hi = 0 becomes the range 0..1.
    if (hi <= lo) hi = lo + 1;
    svg_.rect(kLeft, top, kPlotWidth, height, kPanelFill, kPanelEdge);
    svg_.text(kTitleX, top + 14, title, "start", " font-weight=\"bold\"");
    svg_.text(kTitleX, top + 28, unit, "start", fill(kSmallText));
    svg_.text(kLeft - 4, top + 10, fmt::format("{:g}", hi), "end",
              fill(kSmallText, " font-size=\"9\""));
    svg_.text(kLeft - 4, top + height, fmt::format("{:g}", lo), "end",
              fill(kSmallText, " font-size=\"9\""));
    return {top, height, lo, hi};
  }

  // Each run gives two points at one height, from the start of its first cell to the start of the
  // cell after its last. The polyline's joins then form the vertical risers. A run that starts
  // past the axis ends the loop, and a run that ends past it is clamped by mx.
  std::vector<std::pair<double, double>> steps(const std::vector<Run>& runs, const Scale& sc) {
    std::vector<std::pair<double, double>> pts;
    for (const Run& r : runs) {
      const double from = static_cast<double>(cell_start_m(r.first));
      if (from > static_cast<double>(axis_end_m_)) break;
      const double to = static_cast<double>(cell_start_m(r.last + 1));
      pts.emplace_back(mx(from), sc.y(r.value));
      pts.emplace_back(mx(to), sc.y(r.value));
    }
    return pts;
  }

  double step_profile(double top, double height, const std::string& title,
                      const std::vector<Run>& runs, std::string_view colour, bool zero_line) {
    // Starting both bounds at 0 keeps zero in the range. Gradients from -12 to 8 scale as -12..8
    // with a zero line drawn, while values from 3 to 15 scale as 0..15.
    int lo = 0, hi = 0;
    for (const Run& r : runs) {
      lo = std::min(lo, r.value);
      hi = std::max(hi, r.value);
    }
    const Scale sc = panel(top, height, title, lo, hi, zero_line ? "per mille" : "");
    if (zero_line && lo < 0) svg_.line(kLeft, sc.y(0), kLeft + kPlotWidth, sc.y(0), kZeroLine, 1);
    svg_.polyline(steps(runs, sc), colour, 1.5);
    return top + height;
  }

  // The top of the scale is the highest line speed or slow-down speed plus 10 km/h, so the bars
  // never touch the panel edge.
  double speed_profile(double top, double height) {
    const std::vector<Run>& runs = model_.profiles.speed;
    int hi = 0;
    for (const Run& r : runs) hi = std::max(hi, r.value);
    for (const SlowDownSpan& s : model_.slow_downs) hi = std::max(hi, s.speed_kmh);
    const Scale sc = panel(top, height, "speed", 0, hi + 10, "km/h");
    svg_.polyline(steps(runs, sc), route_colour("speed"), 1.5);
    Labels labels;
    // Each slow-down's speed label uses this panel's own Labels, and a label that would overlap is
    // left out while its bar is still drawn.
    for (const SlowDownSpan& s : model_.slow_downs) {
      const double x0 = mx(static_cast<double>(cell_start_m(s.start_cell)));
      // A short slow-down still gets a visible bar.
      const double x1 = std::max(mx(static_cast<double>(cell_start_m(s.end_cell))), x0 + 4);
      const double y = sc.y(s.speed_kmh);
      svg_.line(x0, y, x1, y, route_colour("slow"), 4);
      const std::string t = std::to_string(s.speed_kmh);
      const Box b{x0 - 2, y - 18, x0 + text_width(t), y - 6};
      if (labels.place(b))
        svg_.text(x0, y - 8, t, "start", fill(route_colour("slow"), " font-size=\"9\""));
    }
    // Warning boards are triangles drawn at the height of their value1 on the km/h scale. They are
    // not cut at the axis end, so mx clamps any that lie past it to the right edge.
    const auto& cells = route_.cells;
    for (size_t i = 0; i < cells.size(); ++i) {
      if (cells[i].kind != kSlowDownWarning) continue;
      const double x = mx(static_cast<double>(cell_start_m(static_cast<int64_t>(i)))),
                   y = sc.y(cells[i].value1);
      svg_.raw(fmt::format("<path d=\"M{},{} l-4,7 l8,0 z\" fill=\"{}\"/>\n", num(x), num(y - 9),
                           route_colour("warning")));
    }
    svg_.text(kLeft + kPlotWidth - 4, top + 12,
              "line speed (blue), slow-downs (red), warning boards (orange)", "end",
              fill(kSmallText, " font-size=\"9\""));
    return top + height;
  }

  // One row of ticks for the cells whose kind passes `select`.
  void tick_row(double top, double height, const std::string& title,
                const std::function<bool(const TrackCell&)>& select, std::string_view colour) {
    // The title sits at the row's vertical middle, and the rule marks the row's bottom edge.
    svg_.text(kTitleX, top + height / 2 + 4, title);
    svg_.line(kLeft, top + height, kLeft + kPlotWidth, top + height, kRowRule, 1);
    double last_x = -1;
    for (size_t i = 0; i < route_.cells.size(); ++i) {
      if (!select(route_.cells[i])) continue;
      const double metres = static_cast<double>(cell_start_m(static_cast<int64_t>(i)));
      if (metres > static_cast<double>(axis_end_m_)) break;
      // Ticks closer than a third of a pixel would only be drawn over each other.
      const double x = mx(metres);
      // On a long route many cells share a pixel: 1000 km over 1250 px is 800 m per pixel.
      if (x - last_x < 0.34) continue;
      last_x = x;
      svg_.line(x, top + 3, x, top + height - 3, colour, 1);
    }
  }

  // Four tick rows of 22 px each, then the text-board labels, then the station row. Each of these
  // returns the y below itself.
  double marks(double top) {
    constexpr double kRow = 22;
    double y = top;
    tick_row(
        y, kRow, "signals", [](const TrackCell& c) { return c.kind == kSignal; },
        route_colour("signal"));
    y += kRow;
    tick_row(
        y, kRow, "speed boards", [](const TrackCell& c) { return c.kind == kSpeedBoard; },
        route_colour("board"));
    y += kRow;
    tick_row(
        y, kRow, "abbattimento",
        [](const TrackCell& c) {
          return c.kind == kPointWithSpeed || c.kind == kPointWithoutSpeed;
        },
        route_colour("point"));
    y += kRow;

    tick_row(
        y, kRow, "text boards", [](const TrackCell& c) { return c.kind == kTextBoard; },
        route_colour("text"));
    y += kRow;
    y = text_board_labels(y);
    return station_row(y, kRow);
  }

  // Text boards with their texts, one lane of labels.
  double text_board_labels(double y) {
    const auto& cells = route_.cells;
    Labels labels;
    for (size_t i = 0; i < cells.size(); ++i) {
      if (cells[i].kind != kTextBoard) continue;
      // value1 indexes the station table for the board's text, and an index outside it is skipped.
      const int slot = cells[i].value1;
      if (slot < 0 || slot >= kStationSlots) continue;
      const double metres = static_cast<double>(cell_start_m(static_cast<int64_t>(i)));
      if (metres > static_cast<double>(axis_end_m_)) break;
      const std::string& t = route_.stations[static_cast<size_t>(slot)].name;
      const double x = mx(metres);
      const double w = text_width(t);
      // A label that would pass the right edge is anchored at its end so that it runs leftwards
      // from its position.
      const bool leftwards = x + w > kLeft + kPlotWidth;
      const Box b = leftwards ? Box{x - w, y, x + 2, y + kLabelHeight}
                              : Box{x - 2, y, x + w, y + kLabelHeight};
      if (labels.place(b)) {
        svg_.text(x, y + 10, t, leftwards ? "end" : "start",
                  fill(route_colour("text"), " font-size=\"10\""));
      }
    }
    return y + kLabelHeight + 4;
  }

  // Stations: areas as bands, positions as ticks, names and times over as
  // many lanes as a crowded route needs (up to kMaxLanes); a name that still
  // finds no room is counted in a note, never dropped silently.
  double station_row(double y, double row) {
    // A first pass draws each station's area band and position tick. A second pass places the
    // names, each lane sitting 14 px below the one above it.
    svg_.text(kTitleX, y + row / 2 + 4, "stations");
    for (const RouteStation& s : model_.stations) {
      const double x0 = mx(static_cast<double>(s.area_start_m));
      const double x1 = mx(static_cast<double>(s.area_end_m));
      if (x1 > x0) svg_.rect(x0, y + 4, x1 - x0, row - 8, route_colour("area"), "none");
      const double x = mx(static_cast<double>(s.position_m));
      svg_.line(x, y + 2, x, y + row - 2, route_colour("station"), 2);
    }
    y += row;
    constexpr int kMaxLanes = 6;
    int lanes_used = 0;
    size_t unlabelled = 0;
    Labels labels;
    for (const RouteStation& s : model_.stations) {
      const double x = mx(static_cast<double>(s.position_m));
      const std::string label = station_label(s);
      const double w = text_width(label);
      // Near the right edge a label runs leftwards from its tick.
      const bool leftwards = x + w > kLeft + kPlotWidth;
      bool placed = false;
      // Lanes are tried from the top, and a leader line joins the tick to the lane used. Lane 2,
      // for example, starts at y + 30.
      for (int lane = 0; lane < kMaxLanes && !placed; ++lane) {
        const double ly = y + 2 + lane * (kLabelHeight + 2);
        const Box b = leftwards ? Box{x - w - 4, ly, x + 2, ly + kLabelHeight}
                                : Box{x - 2, ly, x + w + 4, ly + kLabelHeight};
        if (!labels.place(b)) continue;
        svg_.line(x, y - 2, x, ly + 2, kLabelLeader, 1);
        svg_.text(leftwards ? x - 1 : x + 1, ly + 10, label, leftwards ? "end" : "start",
                  fill(route_colour("station")));
        lanes_used = std::max(lanes_used, lane + 1);
        placed = true;
      }
      if (!placed) ++unlabelled;
    }
    // Height is kept only for the lanes actually used, and at least one lane is always kept.
    y += std::max(lanes_used, 1) * (kLabelHeight + 2) + 6;
    if (unlabelled != 0) {
      svg_.text(kLeft, y + 10, unlabelled_note(unlabelled, "in this row"), "start", note_style());
      y += kLabelHeight + 6;
    }
    return y;
  }

  double axis(double top, double bottom) {
    // The major step aims at about 1250 / 75 ≈ 16.7 ticks: for 50 km, 5000 m gives 10 ticks. Minor
    // ticks are a fifth of that (1000 m) unless that would be under 100 m, in which case every
    // tick is major.
    const int64_t major = tick_step(static_cast<double>(axis_end_m_), kPlotWidth / 75);
    const int64_t minor = major / 5 >= 100 ? major / 5 : major;
    for (int64_t m = 0; m <= axis_end_m_; m += minor) {
      const double x = mx(static_cast<double>(m));
      const bool is_major = m % major == 0;
      if (is_major) svg_.line(x, top, x, bottom, kGridLine, 1);
      svg_.line(x, bottom, x, bottom + (is_major ? 7 : 4), kInk, 1);
      if (is_major) svg_.text(x, bottom + 20, km_text(m), "middle");
    }
    svg_.line(kLeft, bottom, kLeft + kPlotWidth, bottom, kInk, 1);
    svg_.text(kTitleX, bottom + 20, "route", "start", " font-weight=\"bold\"");
    return bottom + 26;
  }

  // Drawing holds a reference to the route, so it must not outlive the RouteFiles it was given.
  // route_svg uses it only within a single call.
  const RouteFiles& route_;
  const RouteModel model_;
  const int64_t axis_end_m_;
  Svg svg_;
};

}  // namespace

std::string route_svg(const RouteFiles& route) {
  // An empty grid gives a blank 20 px white picture, and no RouteModel is built from it.
  if (route.cells.empty()) return Svg().document(20);
  return Drawing(route).svg();
}

}  // namespace scenario::tools
