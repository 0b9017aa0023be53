// send, live, insert and reset: the window's sending commands, with no window.
#include "cli/Commands.h"
#include "cli/ForOption.h"
#include "cli/Inputs.h"
#include "cli/Messages.h"
#include "cli/Options.h"
#include "cli/Progress.h"
#include "cli/TargetsCommand.h"
#include "comm/protocol/SerialControl.h"
#include "comm/protocol/SerialSettingsStore.h"
#include "comm/sending/SendList.h"
#include "data/ProgramSlots.h"
#include "platform/AnsweringPrompt.h"
#include "platform/MessageText.h"
#include "res/Strings.h"
#include "tools/ProgramText.h"

#include <QDateTime>

#include <memory>
#include <thread>

#include <unistd.h>

namespace {

// Each call loads the stored settings afresh and hands the new control to the caller, who must
// keep it alive for as long as a SendingRun works through it.
std::unique_ptr<SerialControl> ControlFor(const PortChoice& port) {
    return std::make_unique<SerialControl>(LoadSerialSettings(), EnvironmentFor(port));
}

// What an immediate command met when it failed: the port, or the screen.
int ImmediateFailure(const SendingRun& sending) {
    // A null failure means the run recorded none: nothing is printed, but the command still ends
    // with the screen's status and not as done.
    const RunFailure* failure = sending.LastFailure();
    if (failure == nullptr)
        return kExitScreen;
    // Only a port that could not be opened gives the port's status; a failure of another kind
    // counts as the screen's.
    return say::Failure(failure->kind == RunFailure::PortNotOpened ? kExitPort : kExitScreen,
                        QString::fromStdString(failure->message), failure->reason);
}

// Live and insert differ in one call only. The options, the text and the device are checked in
// that order before a control exists, so wrong input ends the command before anything is sent. A
// status other than zero from a check is the exit status.
int RunPlay(const Invocation& run, bool live) {
    const std::optional<PortChoice> port = options::Port(run);
    const std::optional<options::ProgramChoices> choices = options::Program(run, str::kEntryModes);
    const std::optional<std::chrono::seconds> length = options::For(run);
    // All three are read before this test, so a fault in one does not keep the others from being
    // read.
    if (!port || !choices || !length)
        return kExitUsage;
    std::string text;
    if (const int status = inputs::ProgramText(run.operands[0], text))
        return status;
    if (const int status = options::DeviceFound(*port))
        return status;
    // The program is laid out for the default width, the same one the target gets below; the two
    // must change together.
    const ProgramRecord program =
        textconv::ProgramOfText(text, options::Settings(*choices, options::kDefaultWidthChars));

    // The control and the prompt are declared before the run that is given them, so they are
    // destroyed after it.
    const std::unique_ptr<SerialControl> control = ControlFor(*port);
    AnsweringPrompt prompt(false);
    SendingRun sending(*control, prompt);
    // The target's width is 16 times the width in characters.
    const SendTarget target{port->port, static_cast<std::uint16_t>(choices->screen),
                            options::kDefaultWidthChars * 16};
    const bool played =
        live ? sending.LivePlay(program, target) : sending.InsertPlay(program, target);
    if (!played)
        return ImmediateFailure(sending);
    // A length of zero leaves the program up: the command returns without waiting and without
    // EndLive.
    if (length->count() == 0)
        return kExitDone;
    // With no agent on a port, the command itself waits out the time; an interrupt ends it
    // there and leaves the program up.
    if (!run.IsSet("quiet") && ::isatty(STDERR_FILENO) == 1)
        say::Line(QString::asprintf(
            str::kSenderLiveUntil,
            qUtf8Printable(QDateTime::currentDateTime()
                               .addSecs(length->count())
                               .toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")))));
    // This blocks the command for the whole length; the control stays alive meanwhile, and EndLive
    // then works through it on the same target.
    std::this_thread::sleep_for(*length);
    return sending.EndLive(target) ? kExitDone : ImmediateFailure(sending);
}

} // namespace

// Either many targets, handed over to SendToTargets once the list is read, or one port, sent to
// here with a control of its own. Conflicting options are refused first, before settings or files
// are read.
int RunSend(const Invocation& run) {
    const bool many = run.IsSet("to") || run.IsSet("to-file");
    if (many && run.IsSet("port"))
        return say::Usage(Text(str::kTargetPortAndTo));
    if (!many && run.IsSet("json"))
        return say::Usage(Text(str::kTargetJsonAlone));
    const SerialSettings settings = LoadSerialSettings();
    std::vector<Target> targets;
    std::optional<PortChoice> port;
    // The else branch assigns the outer port in its own condition, so past this block port holds a
    // value whenever many is false. The later uses of *port rely on that.
    if (many) {
        if (const int status = ReadTargets(run, settings, targets))
            return status;
    } else if (port = options::Port(run); !port) {
        return kExitUsage;
    }
    qsd::Header header{};
    ProgramSlots programs;
    if (const int status = inputs::ReadList(run.operands[0], header, programs))
        return status;
    const int count = programs.GetCount();
    SendOptions options;
    options.keepGoing = run.IsSet("keep-going");
    if (run.IsSet("from")) {
        const std::optional<int> number = options::ListNumber(run, "from", count, false);
        if (!number)
            return kExitUsage;
        // The option counts from 1 and the index from 0: --from 3 starts at index 2.
        options.from = *number - 1;
    }
    if (many)
        return SendToTargets(run, targets, header, programs, settings, options);
    if (const int status = options::DeviceFound(*port))
        return status;

    SerialControl control(settings, EnvironmentFor(*port));
    const SendTarget target{port->port, header.screenNo, header.width};
    // The count gets the same first index as the sending, so that the progress matches the
    // programs that SendList goes through.
    const SendCount sending(programs, options.from);
    SendReport report;
    {
        // The progress lives in this block only, so it is gone before any failure is printed
        // below. onStep refers to it, and must not be called once the block has ended.
        Progress progress(run.IsSet("quiet"), sending.Total());
        options.onStep = [&](const SendStep& step) {
            if (step.kind == SendStep::Sent)
                progress.Show(sending.Done(step), control.BytesWritten());
        };
        report = SendList(control, programs, target, options);
    }

    // Passed over, each failure is told once the run is over; a failure that stopped the run
    // is its message.
    if (run.IsSet("keep-going"))
        for (const SendReport::Failure& failure : report.failed)
            say::Line(QString::asprintf(str::kProgramFailed, failure.program + 1), failure.reason);
    // A result without a return of its own here leaves the switch and is told by its message at
    // the end, with the screen's status.
    switch (report.result) {
    case SendReport::Done:
        // Done means that the run reached its end, not that each program went: with failures
        // passed over, the summary is said and the status is still a failure.
        if (report.failed.empty())
            return kExitDone;
        return say::Failure(kExitScreen, QString::asprintf(str::kSenderSummary, report.sent,
                                                           int(report.failed.size())));
    case SendReport::PortFailed:
        return say::Failure(kExitPort, QString::fromStdString(report.message), report.reason);
    case SendReport::NoProgram:
        return kExitUsage;
    case SendReport::ProgramFailed:
    case SendReport::FinishFailed:
        break;
    }
    return say::Failure(kExitScreen, QString::fromStdString(report.message), report.reason);
}

int RunLive(const Invocation& run) {
    return RunPlay(run, true);
}

int RunInsert(const Invocation& run) {
    return RunPlay(run, false);
}

int RunReset(const Invocation& run) {
    const std::optional<PortChoice> port = options::Port(run);
    const std::optional<int> screen = options::Number(run, "screen", 0, 63, 0);
    const std::optional<int> width = options::WidthChars(run);
    if (!port || !screen || !width)
        return kExitUsage;
    if (const int status = options::DeviceFound(*port))
        return status;
    const std::unique_ptr<SerialControl> control = ControlFor(*port);
    AnsweringPrompt prompt(false);
    SendingRun sending(*control, prompt);
    // The width is given in characters and becomes 16 times that: 8 characters make 128. The
    // product has to fit 16 bits, which holds up to 4095 characters.
    const SendTarget target{port->port, static_cast<std::uint16_t>(*screen),
                            static_cast<std::uint16_t>(*width * 16)};
    return sending.ResetScreen(target) ? kExitDone : ImmediateFailure(sending);
}
