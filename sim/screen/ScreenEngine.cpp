#include "sim/screen/ScreenEngine.h"

#include "comm/protocol/ProgramImage.h"
#include "comm/protocol/Requests.h"

namespace {

constexpr ScreenEngine::Millis kRepeatWindow = 10000;

} // namespace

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

ScreenEngine::ScreenEngine(std::uint8_t number, std::uint16_t width, const FaultPlan& faults)
    : m_faults(faults), m_frameRng(faults.seed + 2) {
    m_state.number = number;
    m_state.width = width;
    m_playback.Reset(0);
}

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
        if (std::optional<frame::Damaged> cut = m_decoder.Expire())
            HandleDamaged(*cut, now, replies);
        HandleDecoded(now, replies);
    }
    return replies;
}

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
    LogShow(now);
    return view;
}

bool ScreenEngine::CountFrame() {
    if (m_faults.silentAfter >= 0 && m_framesSeen >= m_faults.silentAfter)
        return false;
    ++m_framesSeen;
    return true;
}

void ScreenEngine::RejectNextCall(std::optional<std::uint8_t> command) {
    m_reject.armed = command;
}

bool ScreenEngine::Rejects(const frame::Frame& f) {
    if (m_reject.command && (f.command != *m_reject.command || f.sequence != m_reject.sequence))
        m_reject.command.reset(); // the control gave up on that frame
    if (m_reject.armed == f.command) {
        const std::optional<requests::ProgramPart> part = requests::ReadProgramPart(f);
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
    auto log = [&](const char* outcome, const char* reply) {
        entry["outcome"] = outcome;
        entry["reply"] = reply;
        if (onLog)
            onLog(entry);
    };
    if (f.screen != m_state.number)
        return log("other-screen", "none");
    if (m_faults.hangUpAfter >= 0 && m_framesSeen >= m_faults.hangUpAfter) {
        m_hangUp = true;
        return log("hang-up", "none");
    }
    if (!CountFrame())
        return log("silent", "none");
    if (m_faults.dropFrames > 0 && m_unit(m_frameRng) < m_faults.dropFrames)
        return log("dropped", "none");
    if (Rejects(f)) {
        Send(requests::Nak(f.screen, f.sequence, f.command, frame::kNakDamaged), now, replies);
        return log("rejected", "nak");
    }

    const frame::Bytes wire = frame::Encode(f);
    const std::uint16_t crc =
        static_cast<std::uint16_t>((wire[wire.size() - 2] << 8) | wire.back());
    const bool dropReply = m_faults.dropReplies > 0 && m_unit(m_frameRng) < m_faults.dropReplies;
    const char* replyText;
    if (m_last.valid && m_last.sequence == f.sequence && m_last.crc == crc &&
        now - m_last.time < kRepeatWindow) {
        replyText = dropReply ? "dropped" : "ack";
        if (!dropReply)
            Send(m_last.reply, now, replies);
        log("repeat", replyText);
    } else {
        Outcome outcome = Apply(f, now);
        const bool taken = outcome.reply->command == frame::kAck;
        // A refused frame is not taken: a copy of the frame taken before it is still a repeat.
        if (taken)
            m_last = Last{true, f.sequence, crc, now, *outcome.reply};
        replyText = dropReply ? "dropped" : taken ? "ack" : "nak";
        if (!dropReply)
            Send(*outcome.reply, now, replies);
        if (!outcome.args.isEmpty())
            entry["args"] = outcome.args;
        log(outcome.text, replyText);
    }
}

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

QDateTime ScreenEngine::ClockAt(Millis now) const {
    if (m_clockSet)
        return m_clockSet->addMSecs(now - m_clockSetAt);
    const QDateTime host = QDateTime::currentDateTime();
    return QDateTime(host.date(), host.time(), Qt::UTC);
}

ScreenEngine::Outcome ScreenEngine::Apply(const frame::Frame& f, Millis now) {
    auto refuse = [&](std::uint8_t reason, QJsonObject args = {}) {
        return Outcome{requests::Nak(f.screen, f.sequence, f.command, reason), "refused", args};
    };
    auto take = [&](QJsonObject args = {}) {
        ++m_applied[f.command];
        return Outcome{requests::Ack(f), "applied", args};
    };
    // Parts of a program follow one another: any other frame ends an assembly under way.
    if (!requests::CarriesProgram(f.command))
        m_assembly.active = false;
    const std::optional<std::uint16_t> arg = requests::ReadArgument(f);
    switch (f.command) {
    case frame::kSendScreenNumber:
    case frame::kResetScreen:
        if (!f.payload.empty())
            return refuse(frame::kNakBadArguments);
        m_playback.Command(now);
        if (f.command == frame::kResetScreen) {
            m_playback.Reset(now);
            LogState({{"change", "play"}, {"mode", "reset"}}, now);
        }
        return take();
    case frame::kSendScreenValue:
        if (!arg)
            return refuse(frame::kNakBadArguments);
        m_playback.Command(now);
        m_state.value = *arg;
        LogState({{"change", "value"}, {"value", *arg}}, now);
        return take({{"value", *arg}});
    case frame::kSetProgramCount:
        if (!arg || *arg > ScreenState::kListSize)
            return refuse(frame::kNakBadArguments, {{"count", arg ? *arg : -1}});
        m_playback.Command(now);
        m_state.count = *arg;
        LogState({{"change", "count"}, {"count", *arg}}, now);
        return take({{"count", *arg}});
    case frame::kSetScreenWidth:
        if (!arg || *arg == 0 || *arg > ScreenState::kMaxWidth)
            return refuse(frame::kNakBadArguments, {{"width", arg ? *arg : -1}});
        m_playback.Command(now);
        m_state.width = *arg;
        LogState({{"change", "width"}, {"width", *arg}}, now);
        return take({{"width", *arg}});
    case frame::kSetClock: {
        const std::optional<ScreenClock> clock = requests::ReadClock(f);
        if (!clock)
            return refuse(frame::kNakBadArguments);
        const QString text = ClockText(*clock);
        if (!IsPossible(*clock))
            return refuse(frame::kNakBadArguments, {{"clock", text}});
        m_playback.Command(now);
        m_clockSet = DateTimeOf(*clock);
        m_clockSetAt = now;
        LogState({{"change", "clock"}, {"clock", text}}, now);
        return take({{"clock", text}});
    }
    case frame::kSendProgram:
    case frame::kLivePlay:
    case frame::kInsertPlay:
        return ApplyProgramPart(f, now);
    default:
        return refuse(frame::kNakUnknownCommand);
    }
}

ScreenEngine::Outcome ScreenEngine::ApplyProgramPart(const frame::Frame& f, Millis now) {
    const std::optional<requests::ProgramPart> part = requests::ReadProgramPart(f);
    auto refuse = [&](QJsonObject args = {}) {
        m_assembly.active = false;
        return Outcome{requests::Nak(f.screen, f.sequence, f.command, frame::kNakBadArguments),
                       "refused", args};
    };
    if (!part)
        return refuse();
    QJsonObject args{{"part", QString("%1/%2").arg(part->index + 1).arg(part->last + 1)}};
    if (part->number) {
        args["program"] = *part->number;
        if (m_state.Program(*part->number) == nullptr)
            return refuse(args);
    }
    if (part->index == 0)
        m_assembly = Assembly{true, f.command, part->number, part->last, 0, {}};
    else if (!m_assembly.active || m_assembly.command != f.command ||
             m_assembly.number != part->number || m_assembly.last != part->last ||
             m_assembly.next != part->index)
        return refuse(args);
    m_assembly.image.insert(m_assembly.image.end(), part->bytes.begin(), part->bytes.end());
    ++m_assembly.next;
    if (part->index < part->last) {
        ++m_applied[f.command];
        return Outcome{requests::Ack(f), "part", args};
    }

    m_assembly.active = false;
    const std::optional<ProgramRecord> record = program_image::Decode(m_assembly.image);
    if (!record)
        return refuse(args);
    ++m_applied[f.command];
    args["length"] = record->TextLength();
    if (f.command == frame::kSendProgram) {
        m_playback.Command(now);
        *m_state.Program(*part->number) = *record;
        LogState(
            {{"change", "program"}, {"program", *part->number}, {"length", record->TextLength()}},
            now);
    } else if (f.command == frame::kLivePlay) {
        m_playback.Live(*record, m_state.width, now);
        LogState({{"change", "play"}, {"mode", "live"}, {"length", record->TextLength()}}, now);
    } else {
        m_playback.Command(now);
        m_playback.Insert(*record, m_state.width, now);
        LogState({{"change", "play"}, {"mode", "insert"}, {"length", record->TextLength()}}, now);
    }
    return Outcome{requests::Ack(f), "applied", args};
}

void ScreenEngine::LogState(QJsonObject entry, Millis now) {
    if (!onLog)
        return;
    entry["event"] = "state";
    entry["t"] = static_cast<qint64>(now);
    entry["screen"] = m_state.number;
    onLog(entry);
}

void ScreenEngine::LogShow(Millis now) {
    if (m_playback.ShownProgram() == m_loggedProgram && m_playback.ShownSource() == m_loggedSource)
        return;
    m_loggedProgram = m_playback.ShownProgram();
    m_loggedSource = m_playback.ShownSource();
    if (onLog)
        onLog({{"event", "show"},
               {"t", static_cast<qint64>(now)},
               {"screen", m_state.number},
               {"program", m_loggedProgram},
               {"source", QString::fromStdString(m_loggedSource)}});
}
