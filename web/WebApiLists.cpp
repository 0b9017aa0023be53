// The library of lists, the field checks and the previews.
#include "data/ListFile.h"
#include "data/ProgramSlots.h"
#include "fleet/ScreenMessage.h"
#include "platform/AnsweringPrompt.h"
#include "platform/Gbk.h"
#include "platform/MessageText.h"
#include "res/Strings.h"
#include "sim/picture/EntryPicture.h"
#include "sim/picture/ListPicture.h"
#include "sim/screen/DotFont.h"
#include "tools/ConvertRun.h"
#include "tools/ProgramText.h"
#include "web/ListJson.h"
#include "web/WebApi.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QUrl>

namespace {

// Taken when a preview's "dot" is missing or no whole number; it has to lie within the 2 to 8 that
// Preview accepts.
constexpr int kDefaultPitch = 4;

// Only for results other than Ok: the default branch would answer Ok with a 500, so callers
// compare with Ok first. NotValid is a 422, as the request was understood but its list was
// refused.
WebReply Failure(ListLibrary::Result result) {
    switch (result) {
    case ListLibrary::Result::BadName:
        return WebReply::Error(400, Text(str::kWebBadListName));
    case ListLibrary::Result::NotFound:
        return WebReply::Error(404, Text(str::kWebNoList));
    case ListLibrary::Result::NotValid:
        return WebReply::Error(422, Text(str::kNotValid));
    default:
        return WebReply::Error(500, Text(str::kWebListNotSaved));
    }
}

// Serves removals as well as writes: a DELETE that worked is answered with the name of the list
// that went.
WebReply Saved(const QString& name, ListLibrary::Result result) {
    return result == ListLibrary::Result::Ok ? WebReply::Json(QJsonObject{{"name", name}})
                                             : Failure(result);
}

// A text file turned into a list as barscreen-cli convert turns it, with its default choices
// and the width given.
std::optional<QByteArray> Converted(const QByteArray& text, int widthChars, QString& error) {
    // Holds the text and the list made from it. It is declared before both QFile objects, so on
    // return they are closed before the directory and its contents are removed.
    QTemporaryDir dir;
    QFile in(dir.filePath("text.txt"));
    // The directory is tested first, so that no file is opened in one that was not made; a write
    // that took fewer bytes than the text has counts as a failure too.
    if (!dir.isValid() || !in.open(QIODevice::WriteOnly) || in.write(text) != text.size()) {
        error = Text(str::kWebListNotSaved);
        return std::nullopt;
    }
    // Closing flushes the buffered text: ConvertFile is given only the name and would otherwise
    // read a short or empty file.
    in.close();
    // The second setting is the width counted from 5: the 5 to 30 that Lists lets through becomes
    // 0 to 25. A narrower width would go in as a negative number.
    const textconv::ConvertSettings settings{0, widthChars - 5, 0, 0, 0, 0, 0};
    AnsweringPrompt prompt(true);
    const QString out = dir.filePath("list.qsd");
    // Nobody is there to answer a question, so the prompt made above stands in for the user and
    // keeps the last failure for the reply. Any outcome but Written is treated as a failure.
    if (textconv::ConvertFile(QFile::encodeName(in.fileName()), QFile::encodeName(out), settings,
                              prompt) != textconv::ConvertOutcome::Written) {
        // May be null when the conversion stopped without saying why; the general text is used
        // then.
        const Prompt* failure = prompt.LastFailure();
        error = failure ? failure->text : Text(str::kNotValid);
        return std::nullopt;
    }
    QFile list(out);
    if (!list.open(QIODevice::ReadOnly)) {
        error = Text(str::kNotValid);
        return std::nullopt;
    }
    // The bytes are read into memory here because the file does not outlast this function.
    return list.readAll();
}

// Encodes in memory: the buffer writes straight into the array that becomes the reply's body. The
// headers are left empty, for the caller to add to.
WebReply Png(const QImage& picture) {
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    return {200, "image/png", png, {}};
}

} // namespace

// Chooses by the number of path parts, then by the fourth part and the method. Two parts mean the
// library as a whole, a third names a list, and a fourth says what is wanted of it. The caller has
// to pass at least two, since anything but exactly two goes on to read parts[2].
WebReply WebApi::Lists(const WebRequest& request, const QList<QString>& parts) {
    const QByteArray& method = request.method;
    if (parts.size() == 2) {
        if (method != "GET")
            return WebReply::Error(405, Text(str::kWebNoSuchThing));
        QJsonArray lists;
        for (const ListLibrary::Entry& e : m_lists.Lists())
            lists.append(QJsonObject{{"name", e.name},
                                     {"size", e.size},
                                     {"modified", e.modified.toString(Qt::ISODate)}});
        return WebReply::Json(lists);
    }
    const QString name = parts[2];
    // Checked ahead of all the branches below, so that none of them reads, writes or removes under
    // a name ValidName refuses.
    if (!ListLibrary::ValidName(name))
        return Failure(ListLibrary::Result::BadName);
    // An absent fourth part reads as an empty one, and both mean the list itself.
    const QString leaf = parts.value(3);
    if (parts.size() > 4)
        return WebReply::Error(404, Text(str::kWebNoSuchThing));
    QByteArray bytes;
    if (leaf.isEmpty() && method == "GET") {
        if (const auto result = m_lists.Read(name, bytes); result != ListLibrary::Result::Ok)
            return Failure(result);
        QJsonObject list = *weblist::ToJson(bytes);
        // ToJson is given the bytes alone, so the name is added to its object here.
        list["name"] = name;
        return WebReply::Json(list);
    }
    if (leaf.isEmpty() && method == "PUT") {
        // Empty both for a body that does not parse and for valid JSON of another kind, such as an
        // array; either is a 400.
        const std::optional<QJsonObject> body = [&]() -> std::optional<QJsonObject> {
            const QJsonDocument d = QJsonDocument::fromJson(request.body);
            return d.isObject() ? std::optional(d.object()) : std::nullopt;
        }();
        if (!body)
            return WebReply::Error(400, Text(str::kWebNotJson));
        std::vector<weblist::Problem> problems;
        QString error;
        const std::optional<QByteArray> made = weblist::FromJson(*body, problems, error);
        // Nothing is stored unless the whole list converts. With three programs refused, the
        // message carries the count 3 and "problems" has three entries; with none refused singly,
        // the message is FromJson's own error and "problems" is an empty array.
        if (!made) {
            QJsonArray refused;
            for (const weblist::Problem& p : problems)
                refused.append(QJsonObject{{"program", p.program}, {"error", p.error}});
            return WebReply::Error(422,
                                   problems.empty() ? error
                                                    : QString::asprintf(str::kWebProgramsRefused,
                                                                        int(problems.size())),
                                   {{"problems", refused}});
        }
        return Saved(name, m_lists.Write(name, *made));
    }
    if (leaf.isEmpty() && method == "DELETE")
        return Saved(name, m_lists.Remove(name));
    if (leaf == QLatin1String("file") && method == "GET") {
        if (const auto result = m_lists.Read(name, bytes); result != ListLibrary::Result::Ok)
            return Failure(result);
        // The filename*=UTF-8'' form takes percent-encoded UTF-8, which also keeps the header in
        // ASCII: a list named "a b" is offered as a%20b.qsd.
        const QByteArray file = QUrl::toPercentEncoding(name + QStringLiteral(".qsd"));
        return {200,
                "application/octet-stream",
                bytes,
                {{"Content-Disposition", "attachment; filename*=UTF-8''" + file}}};
    }
    // The body is the list file itself, not JSON. It goes to Write as it came, and a NotValid from
    // there becomes a 422.
    if (leaf == QLatin1String("file") && method == "PUT")
        return Saved(name, m_lists.Write(name, request.body));
    if (leaf == QLatin1String("convert") && method == "POST") {
        // Starts true so that a request without a width passes with the default; toInt clears it
        // for a width such as "abc".
        bool ok = true;
        const int width = request.query.hasQueryItem("width")
                              ? request.query.queryItemValue("width").toInt(&ok)
                              : ScreenMessage::kDefaultWidthChars;
        // Converted subtracts 5 from the width and relies on this range.
        if (!ok || width < 5 || width > 30)
            return WebReply::Error(
                400,
                QString::asprintf(str::kWebBadValue, "width",
                                  qUtf8Printable(QString::asprintf(str::kSenderRange, 5, 30))));
        QString error;
        const std::optional<QByteArray> list = Converted(request.body, width, error);
        // A text that cannot be converted is refused before Write is reached, so a list already
        // stored under the name stays as it was.
        return list ? Saved(name, m_lists.Write(name, *list)) : WebReply::Error(422, error);
    }
    if (leaf == QLatin1String("from-screen") && method == "POST") {
        // A body that is no JSON object leaves the screen's name empty; it gets no 400 of its own.
        const QJsonDocument d = QJsonDocument::fromJson(request.body);
        const QString screen = d.object().value("screen").toString();
        const auto it = m_fleet.Screens().find(screen);
        // The published list is saved only when the screen has reported and its digest equals the
        // published one, that is, when the screen confirms holding it. A screen still reporting
        // the digest of an earlier list gives a 404. The test against end() must stay first, as
        // the others use the iterator.
        if (it == m_fleet.Screens().end() || !it->second.reported ||
            it->second.status.digest != it->second.published ||
            m_fleet.PublishedList(screen).isEmpty())
            return WebReply::Error(404, Text(str::kWebScreenHoldsNone));
        return Saved(name, m_lists.Write(name, m_fleet.PublishedList(screen)));
    }
    return WebReply::Error(404, Text(str::kWebNoSuchThing));
}

// Answers 200 even for a text that is refused; the verdict is in "ok". The byte count comes from
// encoding the text separately, so it is given for a refused text too and can be shown against the
// limit.
WebReply WebApi::Check(const QJsonObject& body) const {
    const QString text = body.value("text").toString();
    std::string gbk;
    QString error;
    const bool ok = textconv::ProgramTextBytes(text, gbk, error);
    return WebReply::Json(QJsonObject{{"ok", ok},
                                      {"bytes", int(gbk::Encode(text).size())},
                                      {"limit", int(textconv::kMaxTextBytes)},
                                      {"error", error}});
}

// Turns the body, a whole list or a single program, into the bytes of a list file and reads those
// back for drawing. A list goes through the same FromJson as one being saved, so the picture shows
// what a save would store.
WebReply WebApi::Preview(const QJsonObject& body) const {
    // toInt falls back for anything but a whole number: "dot" sent as the string "6" draws at 4,
    // while the number 9 is kept and refused below.
    const int pitch = body.value("dot").toInt(kDefaultPitch);
    if (pitch < 2 || pitch > 8)
        return WebReply::Error(
            400, QString::asprintf(str::kWebBadValue, "dot",
                                   qUtf8Printable(QString::asprintf(str::kSenderRange, 2, 8))));
    QString error;
    std::optional<QByteArray> bytes;
    if (body.value("list").isObject()) {
        std::vector<weblist::Problem> problems;
        bytes = weblist::FromJson(body.value("list").toObject(), problems, error);
        // A preview has room for one message, so the first refused program's error takes the place
        // of the general one.
        if (!problems.empty())
            error = problems.front().error;
    } else {
        bytes = weblist::OneProgram(body.value("program").toObject(),
                                    body.value("width").toInt(128), error);
    }
    if (!bytes)
        return WebReply::Error(422, error);
    // The buffer reads from the array inside `bytes`, which must stay unchanged while it is in
    // use.
    QBuffer buffer(&*bytes);
    buffer.open(QIODevice::ReadOnly);
    qsd::Header header{};
    auto programs = std::make_unique<ProgramSlots>();
    qsd::ReadList(buffer, header, *programs);
    ListPictureFault fault = ListPictureFault::None;
    const QImage picture =
        DrawList(m_font, header, *programs, body.value("only").toInt(0), pitch, fault);
    // Faults other than NothingToDraw are all told as a picture too large; a new fault needs its
    // own text here. An animated preview must get past this as well.
    if (fault != ListPictureFault::None)
        return WebReply::Error(422, Text(fault == ListPictureFault::NothingToDraw
                                             ? str::kSenderNothingToDraw
                                             : str::kSenderPictureTooLarge));
    if (!body.value("animate").toBool())
        return Png(picture);
    // The entry in motion: the first program drawn, as the screen plays it.
    const int first = body.value("only").toInt(0) > 0 ? body.value("only").toInt() - 1 : 0;
    // "only" counts from 1 and the slots from 0: 3 picks slot 2, while 0 or no value picks slot 0.
    // A list with a count of zero plays its power-on slot, whichever program was asked for.
    const ProgramRecord& program = first == ProgramSlots::kSlotPowerOn || programs->GetCount() == 0
                                       ? programs->m_slots[ProgramSlots::kSlotPowerOn]
                                       : programs->m_slots[first];
    const EntryFrames entry = DrawEntry(m_font, program, header.width, pitch);
    if (entry.strip.isNull())
        return WebReply::Error(422, Text(str::kSenderNothingToDraw));
    WebReply reply = Png(entry.strip);
    // The body is one image holding all the frames, so their number and the time between them
    // travel as headers; the strip alone does not tell them.
    reply.headers += {{"X-Frames", QByteArray::number(entry.frames)},
                      {"X-Frame-Interval", QByteArray::number(EntryFrames::kIntervalMs)}};
    return reply;
}
