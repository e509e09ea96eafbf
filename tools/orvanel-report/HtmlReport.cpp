/*
 * Builds the report page from a Report: a summary, the list of logs, an SVG column chart per day,
 * bar charts per program version and per data version, count tables beside them, and a table of
 * machines. Each piece is built as a string and handed to FillTemplate under its slot name. Text
 * that lands in the markup goes through EscapeHtml. Each chart scales its bars by the largest
 * installs or uninstalls count among its rows, so the tallest bar spans the plot.
 */
#include "HtmlReport.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <map>

#include "Html.h"
#include "ReportTemplate.h"

namespace orvanel::report {
namespace {

// Rows a bar chart draws (the rest are summed as one) and rows a table lists.
constexpr size_t kChartRows = 20;
// Tables show the first kTableRows rows in the order given and sum up the rest in one closing
// line.
constexpr size_t kTableRows = 100;
// Characters of a label a chart shows; the table beside it has the whole text.
constexpr size_t kLabelChars = 28;

// Width of every SVG in user units; each chart's plot area is what its margins leave.
constexpr double kChartWidth = 760;

std::string Number(int64_t n) {
  char text[32];
  std::snprintf(text, sizeof text, "%" PRId64, n);
  return text;
}

// One decimal place, so 12.345 is written as "12.3".
std::string Coordinate(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f", value);
  return text;
}

// The title is shown as the bar's tooltip, holding the exact count the bar stands for.
std::string Rect(const char* kind, double x, double y, double width, double height,
                 const std::string& title) {
  return "<rect class=\"" + std::string(kind) + "\" x=\"" + Coordinate(x) + "\" y=\"" +
         Coordinate(y) + "\" width=\"" + Coordinate(width) + "\" height=\"" +
         Coordinate(height) + "\"><title>" + EscapeHtml(title) + "</title></rect>";
}

std::string Label(double x, double y, const char* anchor, const std::string& text) {
  return "<text x=\"" + Coordinate(x) + "\" y=\"" + Coordinate(y) + "\" text-anchor=\"" +
         anchor + "\">" + EscapeHtml(text) + "</text>";
}

// A longer key keeps its first 25 characters plus "...", so the label is exactly kLabelChars long.
std::string Shortened(const std::string& text) {
  return text.size() <= kLabelChars ? text : text.substr(0, kLabelChars - 3) + "...";
}

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

// Starting at 0, empty rows or all-zero counts give 0; the charts raise this to 1 before dividing
// by it.
int64_t Largest(const std::vector<CountRow>& rows) {
  int64_t largest = 0;
  for (const CountRow& row : rows)
    largest = std::max({largest, row.counts.installs, row.counts.uninstalls});
  return largest;
}

std::string Svg(double height, const std::string& label, const std::string& body) {
  return "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + Coordinate(kChartWidth) +
         "\" height=\"" + Coordinate(height) + "\" role=\"img\" aria-label=\"" +
         EscapeHtml(label) + "\">" + body + "</svg>\n";
}

// Two columns a day, installs then uninstalls, over a time axis labelled sparsely.
std::string DayChart(const std::vector<CountRow>& days) {
  if (days.empty()) return "<p>No reports.</p>\n";
  constexpr double kLeft = 50, kTop = 10, kPlotHeight = 200, kLabelWidth = 80;
  const double plotWidth = kChartWidth - kLeft - 10;
  // Each day gets an equal share of the plot: 700 units over 35 days gives 20 units a day.
  const double slot = plotWidth / static_cast<double>(days.size());
  // The floor of 1 keeps the scale finite when every count is 0; the bars are then 0 high.
  const double scale = kPlotHeight / static_cast<double>(std::max<int64_t>(Largest(days), 1));
  // Labels are spaced about kLabelWidth units apart. With 20-unit slots, 80 / 20 + 1 = 5, so every
  // fifth day is labelled; with slots wider than 80, every day is.
  const size_t labelEvery = std::max<size_t>(1, static_cast<size_t>(kLabelWidth / slot) + 1);
  std::string body;
  const double base = kTop + kPlotHeight;
  body += "<line class=\"axis\" x1=\"" + Coordinate(kLeft) + "\" y1=\"" + Coordinate(base) +
          "\" x2=\"" + Coordinate(kLeft + plotWidth) + "\" y2=\"" + Coordinate(base) + "\"/>";
  body += Label(kLeft - 6, base, "end", "0");
  // The largest count is printed near the top of the plot, because that is the height a bar of
  // that count reaches.
  body += Label(kLeft - 6, kTop + 8, "end", Number(Largest(days)));
  for (size_t i = 0; i < days.size(); ++i) {
    const CountRow& day = days[i];
    const double x = kLeft + slot * static_cast<double>(i);
    // The two columns side by side in the middle of the day's slot.
    const double bar = std::clamp(slot * 0.4, 0.5, 24.0);
    const double middle = x + slot / 2;
    // A rect's y is the axis minus the bar's height, so the bars grow upward from the axis.
    const double installs = day.counts.installs * scale, uninstalls = day.counts.uninstalls * scale;
    body += Rect("install", middle - bar, base - installs, bar, installs,
                 day.key + ": " + Number(day.counts.installs) + " installs");
    body += Rect("uninstall", middle, base - uninstalls, bar, uninstalls,
                 day.key + ": " + Number(day.counts.uninstalls) + " uninstalls");
    if (i % labelEvery == 0) body += Label(x + slot / 2, base + 16, "middle", day.key);
  }
  // The 26 units below the axis leave room for the day labels drawn 16 units below it.
  return Svg(base + 26, "installs and uninstalls per day", body);
}

// A pair of bars a row, the largest rows first; what the chart leaves out is one row.
std::string BarChart(std::vector<CountRow> rows, bool quoted, const std::string& what) {
  if (rows.empty()) return "<p>No reports.</p>\n";
  // Keys are quoted before any rows are folded, so the "others" row added below stays unquoted.
  if (quoted)
    for (CountRow& row : rows) row.key = Quoted(row.key);
  // With more than kChartRows rows, the first 19 are kept and the rest are summed into one row, so
  // at most 20 are drawn. For example, 25 rows give 19 rows and "6 others".
  if (rows.size() > kChartRows) {
    CountRow others;
    for (size_t i = kChartRows - 1; i < rows.size(); ++i) {
      others.counts.installs += rows[i].counts.installs;
      others.counts.uninstalls += rows[i].counts.uninstalls;
    }
    others.key = Number(static_cast<int64_t>(rows.size() - (kChartRows - 1))) + " others";
    rows.resize(kChartRows - 1);
    rows.push_back(others);
  }
  constexpr double kLeft = 200, kRowHeight = 30, kBarHeight = 11;
  const double plotWidth = kChartWidth - kLeft - 70;
  // Bars share 760 - 200 - 70 = 490 units; the 70 left on the right hold the count printed after
  // the longest bar.
  const double scale = plotWidth / static_cast<double>(std::max<int64_t>(Largest(rows), 1));
  std::string body;
  for (size_t i = 0; i < rows.size(); ++i) {
    const CountRow& row = rows[i];
    // Each row is 30 units tall: an install bar of 11, a 1-unit gap and an uninstall bar of 11,
    // starting 6 units down.
    const double y = 6 + kRowHeight * static_cast<double>(i);
    const double installs = row.counts.installs * scale, uninstalls = row.counts.uninstalls * scale;
    // The shortened key is right-aligned 8 units left of the axis, with its baseline between the
    // two bars; the tooltips keep the whole key.
    body += Label(kLeft - 8, y + kBarHeight + 4, "end", Shortened(row.key));
    body += Rect("install", kLeft, y, installs, kBarHeight,
                 row.key + ": " + Number(row.counts.installs) + " installs");
    body += Label(kLeft + installs + 4, y + kBarHeight - 1, "start", Number(row.counts.installs));
    body += Rect("uninstall", kLeft, y + kBarHeight + 1, uninstalls, kBarHeight,
                 row.key + ": " + Number(row.counts.uninstalls) + " uninstalls");
    body += Label(kLeft + uninstalls + 4, y + 2 * kBarHeight, "start", Number(row.counts.uninstalls));
  }
  body += "<line class=\"axis\" x1=\"" + Coordinate(kLeft) + "\" y1=\"0\" x2=\"" +
          Coordinate(kLeft) + "\" y2=\"" + Coordinate(kRowHeight * rows.size() + 6) + "\"/>";
  return Svg(kRowHeight * static_cast<double>(rows.size()) + 10, "installs and uninstalls per " + what,
             body);
}

std::string CountTable(const std::vector<CountRow>& rows, const char* heading, bool quoted) {
  // No rows give an empty string, so the slot is still filled.
  if (rows.empty()) return "";
  std::string table = "<table>\n<tr><th>" + std::string(heading) +
                      "</th><th>installs</th><th>uninstalls</th></tr>\n";
  const size_t shown = std::min(rows.size(), kTableRows);
  for (size_t i = 0; i < shown; ++i) {
    const CountRow& row = rows[i];
    // The key is quoted before it is escaped, so quotes in the key and the added quotes alike
    // become &quot;.
    table += "<tr><td><code>" + EscapeHtml(quoted ? Quoted(row.key) : row.key) +
             "</code></td><td class=\"n\">" + Number(row.counts.installs) +
             "</td><td class=\"n\">" + Number(row.counts.uninstalls) + "</td></tr>\n";
  }
  // Rows past kTableRows are only counted.
  if (rows.size() > shown) {
    table += "<tr><td colspan=\"3\">and " + Number(static_cast<int64_t>(rows.size() - shown)) +
             " more with fewer reports</td></tr>\n";
  }
  return table + "</table>\n";
}

std::string MachinesTable(const Report& report) {
  // Every machine in installedMachines is listed; HtmlReport's summary compares their number with
  // installedMachineCount.
  if (report.installedMachines.empty()) return "";
  std::string table =
      "<table>\n<tr><th>machine</th><th>last report</th><th>version</th><th>data version</th></tr>\n";
  for (const InstalledMachine& machine : report.installedMachines) {
    table += "<tr><td><code>" + EscapeHtml(machine.machine) + "</code></td><td>" +
             EscapeHtml(UtcTimeText(machine.unixSeconds)) + "</td><td><code>" +
             EscapeHtml(machine.software) + "</code></td><td><code>" +
             EscapeHtml(Quoted(machine.data)) + "</code></td></tr>\n";
  }
  return table + "</table>\n";
}

// Names are comma-separated and escaped one by one; no logs give an empty string.
std::string LogList(const std::vector<std::string>& logs) {
  std::string list;
  for (size_t i = 0; i < logs.size(); ++i) {
    if (i > 0) list += ", ";
    list += "<code>" + EscapeHtml(logs[i]) + "</code>";
  }
  return list;
}

}  // namespace

std::optional<std::string> HtmlReport(const Report& report) {
  const LineTally& tally = report.tally;
  const std::string summary =
      Number(tally.lines) + " log lines: " + Number(tally.reports) + " reports (installs " +
      Number(report.totals.installs) + ", uninstalls " + Number(report.totals.uninstalls) +
      "), " + Number(tally.refused) + " refused requests, " +
      Number(tally.malformed) + " lines skipped that do not parse.";
  std::string machinesSummary = Number(report.installedMachineCount) + " machines";
  const int64_t listed = static_cast<int64_t>(report.installedMachines.size());
  // The note appears only when fewer machines are listed than counted: 250 machines with 100
  // listed gives "250 machines; the 100 latest are listed."
  if (report.installedMachineCount > listed)
    machinesSummary += "; the " + Number(listed) + " latest are listed";
  machinesSummary += ".";
  // The template is read as a view of kReportTemplateSize characters. Every slot it names must be
  // in this map, and every entry of the map must be used, or the result is empty.
  return FillTemplate(std::string_view(kReportTemplate, kReportTemplateSize),
                      {{"summary", EscapeHtml(summary)},
                       {"logs", LogList(report.logs)},
                       {"per_day_chart", DayChart(report.perDay)},
                       {"per_day_table", CountTable(report.perDay, "day", false)},
                       {"per_software_chart", BarChart(report.perSoftware, false, "program version")},
                       {"per_software_table", CountTable(report.perSoftware, "version", false)},
                       {"per_data_chart", BarChart(report.perData, true, "data version")},
                       {"per_data_table", CountTable(report.perData, "data version", true)},
                       {"machines_summary", EscapeHtml(machinesSummary)},
                       {"machines_table", MachinesTable(report)}});
}

}  // namespace orvanel::report
