/*
 * Checks the model against a log of what the window did. Between Begin and End, Ask and Call each
 * compare what the model is about to do with the next event, step past it and hand back the
 * recorded answer, which decides how the model goes on. A difference throws Mismatch, and so does
 * an event still left over at End.
 */
#include "model/Model.h"

namespace model {

namespace {

std::string Describe(::Prompt::Kind kind, const QString& text, const QString& caption,
                     const QString& folder, const QString& name) {
    // Indexed by the value of Prompt::Kind, so the order must follow that enumeration.
    static const char* const kKinds[] = {"question", "failure", "open dialog", "save dialog"};
    std::string d = std::string(kKinds[kind]) + " \"" + text.toStdString() + "\"";
    if (!caption.isEmpty())
        d += " caption \"" + caption.toStdString() + "\"";
    if (!folder.isEmpty())
        d += " in \"" + folder.toStdString() + "\"";
    if (!name.isEmpty())
        d += " name \"" + name.toStdString() + "\"";
    return d;
}

std::string Describe(const Event& e) {
    if (e.kind == Event::Call)
        return "call " + e.call + (e.result ? " -> true" : " -> false");
    return Describe(e.prompt.kind, e.prompt.text, e.prompt.caption, e.prompt.folder,
                    e.prompt.name);
}

} // namespace

void Model::Begin(const EventLog& log) {
    m_log = &log;
    m_next = 0;
}

void Model::End() {
    if (m_log && m_next < m_log->events.size())
        throw Mismatch("not expected: " + Describe(m_log->events[m_next]));
    // From here until the next Begin, any Ask or Call throws.
    m_log = nullptr;
}

PromptReply Model::Ask(::Prompt::Kind kind, const QString& text, const QString& caption,
                       const QString& folder, const QString& name) {
    const std::string wanted = Describe(kind, text, caption, folder, name);
    if (!m_log || m_next >= m_log->events.size())
        throw Mismatch("expected " + wanted + ", none came");
    const Event& e = m_log->events[m_next];
    // Folder and name are compared only for the two file dialogs; for other kinds a difference
    // there is let through.
    const bool fileDialog = kind == ::Prompt::OpenFile || kind == ::Prompt::SaveFile;
    if (e.kind != Event::Ask || e.prompt.kind != kind || e.prompt.text != text ||
        e.prompt.caption != caption ||
        (fileDialog && (e.prompt.folder != folder || e.prompt.name != name)))
        throw Mismatch("expected " + wanted + ", came " + Describe(e));
    // Advanced before the ticks run, because their own calls and prompts are matched against the
    // events that follow this one.
    ++m_next;
    // The ticks that arrived while it was open run here, inside the command that asked.
    for (int i = 0; i < e.ticksInside; ++i)
        Tick();
    return e.reply;
}

bool Model::Call(const std::string& entry) {
    if (!m_log || m_next >= m_log->events.size())
        throw Mismatch("expected call " + entry + ", none came");
    const Event& e = m_log->events[m_next];
    if (e.kind != Event::Call || e.call != entry)
        throw Mismatch("expected call " + entry + ", came " + Describe(e));
    ++m_next;
    return e.result;
}

bool Model::Question(const char* text, const char* caption, const QString& arg) {
    // Tests for null, not empty, so an empty but non-null argument is still filled into the text.
    const QString t = arg.isNull() ? QString::fromUtf8(text) : QString::fromUtf8(text).arg(arg);
    return Ask(::Prompt::Question, t, QString::fromUtf8(caption)).yes;
}

// The reply is dropped, but the message still uses up an event and runs the ticks that came inside
// it.
void Model::Failure(const char* text, const char* caption, const QString& arg) {
    const QString t = arg.isNull() ? QString::fromUtf8(text) : QString::fromUtf8(text).arg(arg);
    Ask(::Prompt::Failure, t, QString::fromUtf8(caption));
}

} // namespace model
