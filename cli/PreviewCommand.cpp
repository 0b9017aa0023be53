// preview: each program as the screen shows it, one row a program, in a PNG picture.
#include "cli/Commands.h"
#include "cli/Inputs.h"
#include "cli/Messages.h"
#include "cli/Options.h"
#include "cli/Outputs.h"
#include "comm/protocol/ListFit.h"
#include "data/ProgramSlots.h"
#include "platform/MessageText.h"
#include "res/Strings.h"
#include "sim/picture/ListPicture.h"
#include "sim/screen/DotFont.h"

namespace {

// Has to lie within 2-8 by itself, as options::Number does not check its fallback.
constexpr int kDefaultPitch = 4;

} // namespace

// Mistakes that show on the command line alone are told before the list is read. The output is
// checked before the font is loaded and the picture drawn, so a refusal costs none of that work.
int RunPreview(const Invocation& run) {
    if (!run.IsSet("o"))
        return say::Usage(QString::asprintf(str::kSenderNeedsOutput, "preview"));
    const std::optional<int> pitch = options::Number(run, "dot", 2, 8, kDefaultPitch);
    if (!pitch)
        return kExitUsage;
    // Standard input can be read through just once, so the list and the font cannot both come from
    // it.
    if (inputs::IsStdin(run.operands[0]) && inputs::IsStdin(run.Value("font")))
        return say::Usage(Text(str::kSenderStdinTwice));
    qsd::Header header{};
    ProgramSlots programs;
    if (const int status = inputs::ReadList(run.operands[0], header, programs))
        return status;

    // 0 stands for no single program; it cannot clash with a choice, since ListNumber counts from
    // 1.
    int only = 0;
    if (run.IsSet("program")) {
        // This waits for the list, whose length bounds the number. The power-on number is accepted
        // only if the list has that program switched on.
        const std::optional<int> number =
            options::ListNumber(run, "program", programs.GetCount(), programs.m_bPowerOn != 0);
        if (!number)
            return kExitUsage;
        only = *number;
    }
    if (const int status = outputs::Check(run.Value("o"), run.operands[0], run.IsSet("force"),
                                          str::kSenderOutputIsInput))
        return status;
    // Other results of the fit go on to the drawing; a bad width alone ends the command here.
    if (ListFitsScreen(header.screenNo, header.width) == ListFit::BadWidth)
        return say::Failure(kExitInput, QString::asprintf(str::kSenderBadWidth, header.width));
    DotFont font;
    // "-": the font on standard input, read as a file.
    const std::string fontPath = !run.IsSet("font") ? DotFont::kDefaultPath
                                 : inputs::IsStdin(run.Value("font"))
                                     ? "/dev/stdin"
                                     : run.Value("font").toStdString();
    std::string error;
    if (!font.Load(fontPath, error))
        return say::Failure(kExitInput, QString::asprintf(str::kSenderNoFont, fontPath.c_str()));

    ListPictureFault fault = ListPictureFault::None;
    const QImage picture = DrawList(font, header, programs, only, *pitch, fault);
    if (fault == ListPictureFault::NothingToDraw)
        return say::Failure(kExitInput, Text(str::kSenderNothingToDraw));
    // Any fault other than an empty picture is told as one too large, so a new kind of fault would
    // need its own test above.
    if (fault != ListPictureFault::None)
        return say::Failure(kExitInput, Text(str::kSenderPictureTooLarge));

    // The format is named because a device has no suffix to tell it by; the output is PNG whatever
    // the file is called.
    return outputs::Write(run.Value("o"),
                          [&](QIODevice& file) { return picture.save(&file, "PNG"); });
}
