/*
 * Plays the screen's part in the protocol. Bytes go into the decoder; each whole frame it yields
 * passes the address check, the fault checks and the repeat check before Apply hands it to the
 * engine, and replies are collected for the caller to send. The engine changes the shared state
 * and play-out, while this code builds the reply and the log entries. LineQuiet must be called
 * when the line falls idle, or an unfinished frame stays in the decoder. View moves the play-out
 * on and logs a change of program.
 */
#include "sim/screen/ScreenEngine.h"

#include "comm/protocol/ProgramImage.h"
#include "comm/protocol/Requests.h"

const char* CommandName(std::uint8_t command) {
    switch (command) {
    case frame::kSendScreenNumber:
        return "SendScreenNumber";
    case frame::kResetScreen:
        return "ResetScreen";
    case frame::kSendScreenValue:
        return "SendScreenValue";
    case frame::kSetProgramCount:
        return "SetProgramCount";
    case frame::kSetScreenWidth:
        return "SetScreenWidth";
    case frame::kLivePlay:
        return "LivePlay";
    case frame::kInsertPlay:
        return "InsertPlay";
    case frame::kSendProgram:
        return "SendProgram";
    case frame::kSetClock:
        return "SetClock";
    default:
        return "unknown";
    }
}

// The frame faults get their own generator, with an offset seed so that its choices do not mirror
// those of one seeded with the plain seed.
ScreenEngine::ScreenEngine(std::uint8_t number, std::uint16_t width, const FaultPlan& faults)
    : m_faults(faults), m_frameRng(faults.seed + 2) {
    m_state.number = number;
    m_state.width = width;
    m_playback.Reset(0);
}

// The bytes may end inside a frame or hold several; the decoder keeps the remainder for the next
// call.
std::vector<ScreenEngine::Reply> ScreenEngine::Receive(const std::uint8_t* data, std::size_t size,
                                                       Millis now) {
    std::vector<Reply> replies;
    m_decoder.Feed(data, size);
    HandleDecoded(now, replies);
    return replies;
}

std::vector<ScreenEngine::Reply> ScreenEngine::LineQuiet(Millis now) {
    std::vector<Reply> replies;
    // Each frame given up may have hidden a sound one behind it, itself complete or not.
    while (m_decoder.Pending()) {
        // Nothing comes back when the frame given up has no header worth answering, and then no
        // reply is sent.
        if (std::optional<frame::Damaged> cut = m_decoder.Expire())
            HandleDamaged(*cut, now, replies);
        HandleDecoded(now, replies);
    }
    return replies;
}

// An event holds either a frame or a damaged header, so the second is read without a check when
// the first is absent.
void ScreenEngine::HandleDecoded(Millis now, std::vector<Reply>& replies) {
    while (std::optional<frame::Decoder::Event> event = m_decoder.Next()) {
        if (event->frame)
            HandleFrame(*event->frame, now, replies);
        else
            HandleDamaged(*event->damaged, now, replies);
    }
}

BarView ScreenEngine::View(Millis now) {
    BarView view = m_playback.View(m_state, now);
    // Must follow the playback's View, which is what changes the program on show.
    LogShow(now);
    return view;
}

// With silentAfter at 3, three frames are counted and let through; the fourth finds the count at 3
// and gets false. The count then stays put, so the silence lasts.
bool ScreenEngine::CountFrame() {
    if (m_faults.silentAfter >= 0 && m_framesSeen >= m_faults.silentAfter)
        return false;
    ++m_framesSeen;
    return true;
}

// Replaces or clears only the waiting rejection. One that has already met its frame goes on until
// another frame arrives.
void ScreenEngine::RejectNextCall(std::optional<std::uint8_t> command) {
    m_reject.armed = command;
}

// A rejection has two stages: armed waits for a command, then command and sequence pin it to the
// one frame that met it. Resends keep both values and so are rejected again.
bool ScreenEngine::Rejects(const frame::Frame& f) {
    if (m_reject.command && (f.command != *m_reject.command || f.sequence != m_reject.sequence))
        m_reject.command.reset(); // the control gave up on that frame
    if (m_reject.armed == f.command) {
        const std::optional<requests::ProgramPart> part = requests::ReadProgramPart(f);
        // A program comes in several parts, so the rejection starts only at part index 0; later
        // parts of a program already under way pass.
        if (!requests::CarriesProgram(f.command) || (part && part->index == 0)) {
            m_reject.command = f.command;
            m_reject.sequence = f.sequence;
            m_reject.armed.reset();
        }
    }
    return m_reject.command.has_value();
}

void ScreenEngine::Send(const frame::Frame& reply, Millis now, std::vector<Reply>& replies) {
    replies.push_back(Reply{frame::Encode(reply), now + m_faults.replyDelayMs});
}

void ScreenEngine::HandleFrame(const frame::Frame& f, Millis now, std::vector<Reply>& replies) {
    if (f.reply)
        return; // another screen's answer
    QJsonObject entry{{"event", "frame"},
                      {"t", static_cast<qint64>(now)},
                      {"command", CommandName(f.command)},
                      {"screen", f.screen},
                      {"sequence", f.sequence}};
    // The lambda holds the entry by reference, so arguments added further down still reach the
    // log.
    auto log = [&](const char* outcome, const char* reply) {
        entry["outcome"] = outcome;
        entry["reply"] = reply;
        if (onLog)
            onLog(entry);
    };
    // Frames for other screens are logged but neither counted nor answered, so they do not use up
    // the fault limits.
    if (f.screen != m_state.number)
        return log("other-screen", "none");
    // Tested before counting: with hangUpAfter at 2, two frames are handled and the third sets the
    // flag. It also wins over silence when both limits are equal.
    if (m_faults.hangUpAfter >= 0 && m_framesSeen >= m_faults.hangUpAfter) {
        m_hangUp = true;
        return log("hang-up", "none");
    }
    if (!CountFrame())
        return log("silent", "none");
    // The frame has been counted by now, so a dropped one still uses up the silence and hang-up
    // limits. The generator is drawn from only when the fault is on.
    if (m_faults.dropFrames > 0 && m_unit(m_frameRng) < m_faults.dropFrames)
        return log("dropped", "none");
    // Returns before the engine sees the frame, so nothing is applied or remembered and a resend
    // is not taken for a repeat.
    if (Rejects(f)) {
        Send(requests::Nak(f.screen, f.sequence, f.command, frame::kNakDamaged), now, replies);
        return log("rejected", "nak");
    }

    // Encoding the frame again recovers its checksum from the last two bytes, high byte first:
    // 0x12 and 0x34 give 0x1234. It is compared along with the sequence number, so a new frame
    // that reuses a number can be told from a resend.
    const frame::Bytes wire = frame::Encode(f);
    const std::uint16_t crc =
        static_cast<std::uint16_t>((wire[wire.size() - 2] << 8) | wire.back());
    // Only the answer is lost. The command below still takes effect, and the resend that follows
    // meets the repeat branch.
    const bool dropReply = m_faults.dropReplies > 0 && m_unit(m_frameRng) < m_faults.dropReplies;
    const char* replyText;
    // A repeat gets the stored acknowledgement and is not applied again, so an insert or live
    // program is not restarted by a resend.
    if (m_screen.Repeats(f.sequence, crc, now)) {
        replyText = dropReply ? "dropped" : "ack";
        if (!dropReply)
            Send(m_lastReply, now, replies);
        log("repeat", replyText);
    } else {
        Outcome outcome = Apply(f, now);
        const bool taken = outcome.reply->command == frame::kAck;
        // A refused frame is not taken: a copy of the frame taken before it is still a repeat.
        if (taken) {
            m_screen.Took(f.sequence, crc, now);
            m_lastReply = *outcome.reply;
        }
        replyText = dropReply ? "dropped" : taken ? "ack" : "nak";
        if (!dropReply)
            Send(*outcome.reply, now, replies);
        if (!outcome.args.isEmpty())
            entry["args"] = outcome.args;
        log(outcome.text, replyText);
    }
}

// Checks the silence limit without calling CountFrame, so damaged frames do not use it up. The
// engine never sees them.
void ScreenEngine::HandleDamaged(const frame::Damaged& d, Millis now, std::vector<Reply>& replies) {
    if (d.reply || d.screen != m_state.number)
        return;
    QJsonObject entry{
        {"event", "frame"},   {"t", static_cast<qint64>(now)}, {"command", CommandName(d.command)},
        {"screen", d.screen}, {"sequence", d.sequence},        {"outcome", "damaged"}};
    const bool silent = m_faults.silentAfter >= 0 && m_framesSeen >= m_faults.silentAfter;
    const bool dropReply = m_faults.dropReplies > 0 && m_unit(m_frameRng) < m_faults.dropReplies;
    if (silent || dropReply) {
        entry["reply"] = silent ? "none" : "dropped";
    } else {
        entry["reply"] = "nak";
        Send(requests::Nak(d.screen, d.sequence, d.command, frame::kNakDamaged), now, replies);
    }
    if (onLog)
        onLog(entry);
}

// A clock set to 12:00:00 when the line's clock read 5000 reads 12:00:10 at 15000. Otherwise the
// host's local date and time are relabelled as UTC, keeping their digits without a zone shift.
QDateTime ScreenEngine::ClockAt(Millis now) const {
    if (m_clockSet)
        return m_clockSet->addMSecs(now - m_clockSetAt);
    const QDateTime host = QDateTime::currentDateTime();
    return QDateTime(host.date(), host.time(), Qt::UTC);
}

ScreenEngine::Outcome ScreenEngine::Apply(const frame::Frame& f, Millis now) {
    using Change = engine::Outcome::Change;
    engine::ProgramPart part;
    // The simulated refusals come before the engine's Apply, so a refused command leaves state and
    // play-out unchanged.
    if (m_faults.refuseProgram >= 0 && f.command == frame::kSendProgram &&
        engine::ReadProgramPart(f.command, f.payload.data(), f.payload.size(), part) &&
        part.number == m_faults.refuseProgram)
        return Outcome{requests::Nak(f.screen, f.sequence, f.command, frame::kNakBadArguments),
                       "refused",
                       {{"program", part.number}}};
    if (m_faults.noClock && f.command == frame::kSetClock)
        return Outcome{requests::Nak(f.screen, f.sequence, f.command, frame::kNakUnknownCommand),
                       "refused",
                       {}};
    // The engine changes the state here; what follows only reports it, apart from the clock and
    // the counter kept in this class.
    const engine::Outcome out = m_screen.Apply(f.command, f.payload.data(), f.payload.size(), now);
    QJsonObject args;
    if (out.hasPart) {
        // Index and last both count from 0: index 0 with last 2 is logged as "1/3".
        args["part"] = QString("%1/%2").arg(out.part.index + 1).arg(out.part.last + 1);
        if (out.part.hasNumber)
            args["program"] = out.part.number;
    }
    // A refusal still logs the values it was sent with, but is not counted as applied.
    if (!out.Taken()) {
        if (out.hasClock)
            args["clock"] = ClockText(out.clock);
        if (f.command == frame::kSetProgramCount)
            args["count"] = out.argument;
        else if (f.command == frame::kSetScreenWidth)
            args["width"] = out.argument;
        return Outcome{requests::Nak(f.screen, f.sequence, f.command, out.reason), "refused", args};
    }
    // Counts frames, not programs: one sent in three accepted parts adds three.
    ++m_applied[f.command];
    // More parts are to come, so this one is acknowledged without a state entry.
    if (out.kind == engine::Outcome::Kind::Part)
        return Outcome{requests::Ack(f), "part", args};
    if (out.hasPart)
        args["length"] = out.length;
    switch (out.change) {
    case Change::None:
        break;
    case Change::Reset:
        LogState({{"change", "play"}, {"mode", "reset"}}, now);
        break;
    case Change::Value:
        args["value"] = out.argument;
        LogState({{"change", "value"}, {"value", out.argument}}, now);
        break;
    case Change::Count:
        args["count"] = out.argument;
        LogState({{"change", "count"}, {"count", out.argument}}, now);
        break;
    case Change::Width:
        args["width"] = out.argument;
        LogState({{"change", "width"}, {"width", out.argument}}, now);
        break;
    case Change::Program:
        LogState({{"change", "program"}, {"program", out.part.number}, {"length", out.length}},
                 now);
        break;
    case Change::Live:
        LogState({{"change", "play"}, {"mode", "live"}, {"length", out.length}}, now);
        break;
    case Change::Insert:
        LogState({{"change", "play"}, {"mode", "insert"}, {"length", out.length}}, now);
        break;
    case Change::Clock: {
        // The screen's clock runs on from the time set, by the line's own clock.
        const QString text = ClockText(out.clock);
        m_clockSet = DateTimeOf(out.clock);
        m_clockSetAt = now;
        args["clock"] = text;
        LogState({{"change", "clock"}, {"clock", text}}, now);
        break;
    }
    }
    return Outcome{requests::Ack(f), "applied", args};
}

// The entry is taken by value so that the fields common to all state entries can be added to it.
void ScreenEngine::LogState(QJsonObject entry, Millis now) {
    if (!onLog)
        return;
    entry["event"] = "state";
    entry["t"] = static_cast<qint64>(now);
    entry["screen"] = m_state.number;
    onLog(entry);
}

void ScreenEngine::LogShow(Millis now) {
    // The source is compared too, because inserted and live programs both have number -1. The
    // logged number starts at -2, which matches neither a program nor a blank bar, so the first
    // look is always logged.
    if (m_playback.ShownProgram() == m_loggedProgram && m_playback.ShownSource() == m_loggedSource)
        return;
    // Remembered even with no log attached, so a handler set later hears only of the next change.
    m_loggedProgram = m_playback.ShownProgram();
    m_loggedSource = m_playback.ShownSource();
    if (onLog)
        onLog({{"event", "show"},
               {"t", static_cast<qint64>(now)},
               {"screen", m_state.number},
               {"program", m_loggedProgram},
               {"source", QString::fromStdString(m_loggedSource)}});
}
