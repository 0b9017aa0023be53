// preview: each program as the screen shows it, one row a program, in a PNG picture.
#include "cli/Commands.h"
#include "cli/Inputs.h"
#include "cli/Messages.h"
#include "cli/Options.h"
#include "comm/protocol/ListFit.h"
#include "data/ProgramSlots.h"
#include "platform/MessageText.h"
#include "platform/ReplaceFile.h"
#include "res/Strings.h"
#include "sim/picture/DotPicture.h"

#include <QFile>

#include <vector>

namespace {

constexpr int kDefaultPitch = 4;
// Pictures beyond this many pixels are refused before they are made (4 bytes a pixel).
constexpr qint64 kMaxPixels = 64 * 1024 * 1024;

PictureRow Row(const DotFont& font, int number, const ProgramRecord& program, int width) {
    const QByteArray label = QByteArray::number(number).rightJustified(3, '0');
    const std::vector<std::uint8_t> colours(static_cast<std::size_t>(label.size()), 0);
    return {RenderText(font, reinterpret_cast<const std::uint8_t*>(label.constData()),
                       colours.data(), colours.size()),
            RenderFirstPage(font, program, width)};
}

bool WritePicture(const QImage& picture, const QString& output) {
    if (inputs::IsStdin(output)) { // "-": standard output
        QFile out;
        return out.open(stdout, QIODevice::WriteOnly) && picture.save(&out, "PNG") && out.flush();
    }
    return ReplaceFile(output, [&](QIODevice& file) { return picture.save(&file, "PNG"); });
}

} // namespace

int RunPreview(const Invocation& run) {
    if (!run.IsSet("o"))
        return say::Usage(QString::asprintf(str::kSenderNeedsOutput, "preview"));
    const std::optional<int> pitch = options::Number(run, "dot", 2, 8, kDefaultPitch);
    if (!pitch)
        return kExitUsage;
    qsd::Header header{};
    ProgramSlots programs;
    if (const int status = inputs::ReadList(run.operands[0], header, programs))
        return status;

    // Numbers as the list shows them, from 1; the power-on program's is 224.
    const int powerOnNumber = ProgramSlots::kSlotPowerOn + 1;
    const bool powerOn = programs.m_bPowerOn != 0;
    int only = 0;
    if (run.IsSet("program")) {
        const std::optional<int> number =
            options::ListNumber(run, "program", programs.GetCount(), powerOn);
        if (!number)
            return kExitUsage;
        only = *number;
    }
    if (ListFitsScreen(header.screenNo, header.width) == ListFit::BadWidth)
        return say::Failure(kExitInput, QString::asprintf(str::kSenderBadWidth, header.width));
    DotFont font;
    const std::string fontPath =
        run.IsSet("font") ? run.Value("font").toStdString() : DotFont::kDefaultPath;
    std::string error;
    if (!font.Load(fontPath, error))
        return say::Failure(kExitInput, QString::asprintf(str::kSenderNoFont, fontPath.c_str()));

    // The power-on program first, as the screen plays it after a reset.
    std::vector<PictureRow> rows;
    if (powerOn && (only == 0 || only == powerOnNumber))
        rows.push_back(
            Row(font, powerOnNumber, programs.m_slots[ProgramSlots::kSlotPowerOn], header.width));
    for (int i = 0; i < programs.GetCount(); ++i)
        if (only == 0 || only == i + 1)
            rows.push_back(Row(font, i + 1, programs.m_slots[i], header.width));
    if (rows.empty())
        return say::Failure(kExitInput, Text(str::kSenderNothingToDraw));
    const QSize size = RowsLayout(rows, *pitch).Size();
    if (qint64{size.width()} * size.height() > kMaxPixels)
        return say::Failure(kExitInput, Text(str::kSenderPictureTooLarge));

    const QString output = run.Value("o");
    if (!WritePicture(DrawRows(rows, *pitch), output))
        return say::Failure(kExitInput,
                            WithPath(str::kSenderWriteFailed, QFile::encodeName(output)));
    return kExitDone;
}
