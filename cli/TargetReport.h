#pragma once

#include "cli/TargetSend.h"

#include <QString>

#include <vector>

// What the send to many targets tells at its end, on standard output.
namespace target_report {

// True when the target got the whole list.
bool Sent(const SendReport& report);
// The result as the table gives it: sent, or what failed in the system's words with the
// control's reason. `brief` leaves the reason out.
QString ResultText(const SendReport& report, bool brief = false);
// The target with the screen it was sent to: "COM1@5".
QString Where(const Target& target, const TargetResult& result);

// A table of every target (name, target, time, result) and a line of the totals.
void PrintTable(const std::vector<Target>& targets, const std::vector<TargetResult>& results);
// The same as one JSON object, for scripts.
void PrintJson(const std::vector<Target>& targets, const std::vector<TargetResult>& results);

} // namespace target_report
