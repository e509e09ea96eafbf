/*
 * Sorts one access-log line into a UsageReport. ParseLogLine splits the line into time, method,
 * status and a quoted query, then calls it malformed, refused (not a GET with a 2xx status), or a
 * report. Only a report has its query parsed for machine id, action, data and software.
 * ParseLogTime turns the log's timestamp with its UTC offset into Unix seconds, and UtcDay turns
 * Unix seconds into a UTC date.
 */
#include "LogLine.h"

#include <cstdio>

namespace orvanel::report {
namespace {

// Any byte outside 0x20 to 0x7E, tabs and non-ASCII bytes included, makes the line malformed.
bool IsPrintableAscii(std::string_view text) {
  for (unsigned char c : text)
    if (c < 0x20 || c > 0x7e) return false;
  return true;
}

// Exactly `text.size()` decimal digits.
bool ReadDigits(std::string_view text, int& value) {
  // No sign is accepted, so "-1" fails; at most 4 digits are read, so the value cannot overflow.
  if (text.empty()) return false;
  value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + (c - '0');
  }
  return true;
}

// 2000 is a leap year; 1900 is not.
bool IsLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int DaysInMonth(int year, int month) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // `month` must be 1 to 12; ParseLogTime checks that before it gets here.
  return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

// Days since 1970-01-01 of a date of the proleptic Gregorian calendar (Howard Hinnant's
// days_from_civil).
int64_t DaysFromCivil(int64_t year, int month, int day) {
  // Years are counted from March, so a leap day falls at the end of a year. For example,
  // 1970-01-01 gives 0 and 2000-03-01 gives 11017.
  year -= month <= 2;
  const int64_t era = (year >= 0 ? year : year - 399) / 400;
  const int64_t yearOfEra = year - era * 400;
  const int64_t dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  const int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
  return era * 146097 + dayOfEra - 719468;
}

// Upper-case digits fail, so an id written in capitals makes the line malformed.
bool IsLowerHex(std::string_view text) {
  for (char c : text)
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  return true;
}

// Splits off the text before the first `separator`, or fails.
bool TakeUntil(std::string_view& rest, char separator, std::string_view& field) {
  // A field may be empty, as with two spaces in a row; `rest` keeps everything after the
  // separator.
  const size_t end = rest.find(separator);
  if (end == std::string_view::npos) return false;
  field = rest.substr(0, end);
  rest.remove_prefix(end + 1);
  return true;
}

bool TakePrefix(std::string_view& rest, std::string_view prefix) {
  if (rest.substr(0, prefix.size()) != prefix) return false;
  rest.remove_prefix(prefix.size());
  return true;
}

// The query as the program forms it, without escaping any of its pieces:
//   ID=<id>&install=true|&uninstall=true&data=<data text>&software=<version>&pub=tovix
// The data text is the one piece that may hold '&' or '=', so it runs from "&data=" to
// the last "&software=".
bool ParseQuery(std::string_view query, UsageReport& report) {
  if (!TakePrefix(query, "ID=")) return false;
  std::string_view machine;
  if (!TakeUntil(query, '&', machine)) return false;
  if (machine.size() != kMachineIdBytes || !IsLowerHex(machine)) return false;
  // Only "install=true" or "uninstall=true" may follow the id, each followed at once by "&data=".
  if (TakePrefix(query, "install=true&data=")) {
    report.action = Action::Install;
  } else if (TakePrefix(query, "uninstall=true&data=")) {
    report.action = Action::Uninstall;
  } else {
    return false;
  }
  constexpr std::string_view kSoftware = "&software=";
  constexpr std::string_view kPublisher = "&pub=tovix";
  // The fixed publisher ending is checked and cut off first so that the last "&software=" can be
  // found from the end. For example, "data=a&software=b&software=1.2" before that ending gives
  // data "a&software=b" and software "1.2".
  if (query.size() < kPublisher.size() ||
      query.substr(query.size() - kPublisher.size()) != kPublisher)
    return false;
  query.remove_suffix(kPublisher.size());
  const size_t softwareAt = query.rfind(kSoftware);
  if (softwareAt == std::string_view::npos) return false;
  const std::string_view data = query.substr(0, softwareAt);
  const std::string_view software = query.substr(softwareAt + kSoftware.size());
  // Data may be empty; software may not, and it must hold no '&'.
  if (data.size() > kMaxDataBytes) return false;
  if (software.empty() || software.size() > kMaxSoftwareBytes ||
      software.find('&') != std::string_view::npos)
    return false;
  // The fields are copied only after every check passes, though report.action may already have
  // been set.
  report.machine.assign(machine);
  report.data.assign(data);
  report.software.assign(software);
  return true;
}

}  // namespace

bool ParseLogTime(std::string_view text, int64_t& unixSeconds) {
  // 2026-12-13T08:07:24+01:00
  if (text.size() != 25 || text[4] != '-' || text[7] != '-' || text[10] != 'T' ||
      text[13] != ':' || text[16] != ':' || (text[19] != '+' && text[19] != '-') ||
      text[22] != ':')
    return false;
  int year, month, day, hour, minute, second, offsetHours, offsetMinutes;
  if (!ReadDigits(text.substr(0, 4), year) || !ReadDigits(text.substr(5, 2), month) ||
      !ReadDigits(text.substr(8, 2), day) || !ReadDigits(text.substr(11, 2), hour) ||
      !ReadDigits(text.substr(14, 2), minute) || !ReadDigits(text.substr(17, 2), second) ||
      !ReadDigits(text.substr(20, 2), offsetHours) || !ReadDigits(text.substr(23, 2), offsetMinutes))
    return false;
  // Only 1970 and later is accepted. Leap days are checked, and a second of 60 fails.
  if (year < 1970 || month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month) ||
      hour > 23 || minute > 59 || second > 59 || offsetHours > 23 || offsetMinutes > 59)
    return false;
  const int64_t offset = (offsetHours * 60 + offsetMinutes) * 60;
  // Subtracting the offset turns local time into UTC: 08:07:24+01:00 becomes 07:07:24 UTC.
  unixSeconds = DaysFromCivil(year, month, day) * 86400 + hour * 3600 + minute * 60 + second -
                (text[19] == '+' ? offset : -offset);
  return true;
}

std::string UtcDay(int64_t unixSeconds) {
  // civil_from_days, the inverse of DaysFromCivil.
  int64_t days = unixSeconds >= 0 ? unixSeconds / 86400 : (unixSeconds - 86399) / 86400;
  // Undoes DaysFromCivil's final subtraction.
  days += 719468;
  const int64_t era = (days >= 0 ? days : days - 146096) / 146097;
  const int64_t dayOfEra = days - era * 146097;
  const int64_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
  const int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
  const int64_t monthIndex = (5 * dayOfYear + 2) / 153;
  const int day = static_cast<int>(dayOfYear - (153 * monthIndex + 2) / 5 + 1);
  // monthIndex counts from March, so 10 and 11 are January and February; those belong to the next
  // year, hence the year bump below.
  const int month = static_cast<int>(monthIndex < 10 ? monthIndex + 3 : monthIndex - 9);
  const int64_t year = yearOfEra + era * 400 + (month <= 2);
  char text[32];
  std::snprintf(text, sizeof text, "%04lld-%02d-%02d", static_cast<long long>(year), month, day);
  return text;
}

LineKind ParseLogLine(std::string_view line, UsageReport& report) {
  // Length and character checks come first, so the rest of the parse sees only short, printable
  // ASCII.
  if (line.size() > kMaxLineBytes || !IsPrintableAscii(line)) return LineKind::Malformed;
  std::string_view rest = line;
  std::string_view time, method, status;
  if (!TakeUntil(rest, ' ', time) || !TakeUntil(rest, ' ', method) ||
      !TakeUntil(rest, ' ', status))
    return LineKind::Malformed;
  // The quoted query is the rest of the line; nginx escapes any quote inside it.
  if (rest.size() < 2 || rest.front() != '"' || rest.back() != '"') return LineKind::Malformed;
  const std::string_view query = rest.substr(1, rest.size() - 2);
  // A quote left inside the query makes the line malformed.
  if (query.find('"') != std::string_view::npos) return LineKind::Malformed;
  int statusCode = 0;
  // Exactly three digits from 100 to 999.
  if (status.size() != 3 || !ReadDigits(status, statusCode) || statusCode < 100)
    return LineKind::Malformed;
  if (method.empty() || method.size() > 16) return LineKind::Malformed;
  if (!ParseLogTime(time, report.unixSeconds)) return LineKind::Malformed;
  // The method and status mark a line refused only once its shape and time have been checked, so
  // unixSeconds is set; a refused line's query is never parsed.
  if (method != "GET" || statusCode < 200 || statusCode > 299) return LineKind::Refused;
  if (!ParseQuery(query, report)) return LineKind::Malformed;
  return LineKind::Report;
}

}  // namespace orvanel::report
