#pragma once

#include "cli/Targets.h"
#include "comm/sending/SendList.h"
#include "data/QsdFile.h"

#include <vector>

class Invocation;
class ProgramSlots;

// send --to, --to-file: the list to every target, its progress a line a target on a
// terminal, then the table of results (or --json). 0 when every target got the whole list,
// else 4.
int SendToTargets(const Invocation& run, const std::vector<Target>& targets,
                  const qsd::Header& header, const ProgramSlots& programs,
                  const SerialSettings& settings, const SendOptions& options);
