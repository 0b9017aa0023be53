#pragma once

#include <string>

// A message of str:: filled in printf-style, at whatever length its arguments take (a device
// path or a host name may be long).
std::string FormatMessage(const char* format, ...) __attribute__((format(printf, 1, 2)));
