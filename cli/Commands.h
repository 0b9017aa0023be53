#pragma once

class Invocation;

// The commands of barscreen-cli, each returning its exit status.
int RunSend(const Invocation& run);
int RunLive(const Invocation& run);
int RunInsert(const Invocation& run);
int RunReset(const Invocation& run);
int RunConvert(const Invocation& run);
int RunShow(const Invocation& run);
int RunPreview(const Invocation& run);
int RunClock(const Invocation& run);
int RunSchedule(const Invocation& run);
// schedule publish, and schedule show --to: the schedules of the fleet's screens.
int RunScheduleOverBroker(const Invocation& run);
// publish and status, and live, insert and reset with --broker: through the fleet's broker.
int RunOverBroker(const Invocation& run);
