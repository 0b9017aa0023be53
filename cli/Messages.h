#pragma once

#include "cli/ExitStatus.h"

#include <QString>

#include <string>

// What barscreen-cli tells, on standard error after its name, in UTF-8.
namespace say {

// One message line; `reason`, when given, follows it (the control's words for a failure).
void Line(const QString& text, const std::string& reason = {});
// The message of a failure, then the status to end with.
int Failure(ExitStatus status, const QString& text, const std::string& reason = {});
// A wrong command line, with the advice to look at --help.
int Usage(const QString& text);

} // namespace say
